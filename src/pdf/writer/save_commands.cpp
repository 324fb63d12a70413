// Save, Save as and the encrypted save.
#include "pdf/writer/save_commands.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "foundation/switch_for.h"
#include "foundation/utf.h"
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/rewriter.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/font_program_embedding.h"
#include "pdf/writer/pdfa_save.h"
#include "pdf/writer/save_backup.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace halvora {

namespace {

// Whether the security settings are still those that opening the source took over from it.
bool SettingsOfTheSource(const SaveEncryptionOptions& o, const SecurityResults& r) {
    return o.OPassED.empty() && o.CheckBox2 == r.print && o.CheckBox3 == r.modify && o.CheckBox4 == r.copy &&
           o.CheckBox5 == r.annotate && o.CheckBox6 == r.fillin && o.CheckBox7 == r.accessibility &&
           o.CheckBox8 == r.assemble && o.CheckBox9 == r.highquality && o.bit128encCheck == r.use128;
}

// The rewrite's encryption: the settings of the security tab. While they are those the source
// file was opened with, its own handler is used again (its revision, method, permissions, owner
// password and file key, which the settings cannot express); new settings for a file that was
// encrypted with AES get AES-256, never a weaker method. source is kept alive by the caller.
RewriteOptions EncryptionOf(const DocumentState& doc, const std::optional<SourceHandler>& source) {
    const SaveEncryptionOptions& o = doc.saveoptions;
    RewriteOptions r;
    r.encrypt = true;
    r.userpw = o.UPassEd;
    r.ownerpw = o.OPassED;
    r.print = o.CheckBox2;
    r.modify = o.CheckBox3;
    r.copy = o.CheckBox4;
    r.annotate = o.CheckBox5;
    r.fillin = o.CheckBox6;
    r.accessibility = o.CheckBox7;
    r.assemble = o.CheckBox8;
    r.highquality = o.CheckBox9;
    r.use128 = o.bit128encCheck;
    r.pdfVersionIndex = doc.opening.PDFVersionBox;
    if (!source) return r;
    if (SettingsOfTheSource(o, source->results)) {
        r.keep = &source->security;
    } else if (source->security.stringsAES || source->security.streamsAES) {
        r.aes256 = true;
    }
    return r;
}

// Save or Save as to one name, plain or encrypted.
void SaveTo(DocumentState& doc, const std::string& target, bool backup) {
    if (!doc.saveoptions.EncryptCheck) {
        if (SavePDFNEW(doc, target) == 1) doc.flags.SaveWasSuccessful = true;
        return;
    }
    if (SaveEncrypted(doc, target, doc.opening.afilename, backup)) doc.flags.SaveWasSuccessful = true;
}

}  // namespace

bool SaveEncrypted(DocumentState& doc, const std::string& target, const std::string& nameBefore, bool backup,
                   const std::string& source) {
    // The handler of the file the document came from, read before the target may replace it.
    const std::optional<SourceHandler> handler =
        ReadSourceHandler(doc.services(), source.empty() ? doc.opening.afilename : source, doc.saveoptions.UPassEd);
    // The plain file never reaches the disk: it goes from memory through the pre-pass.
    std::string plain;
    if (!SavePDFToMemory(doc, plain)) return false;
    auto prepass = std::make_unique<PrepassState>();
    int32_t written = 0;
    if (LoadAndDecryptPDFBytes(*prepass, doc.services(), std::vector<uint8_t>(plain.begin(), plain.end()), target) == 1) {
        std::error_code ec;
        if (backup && doc.program.options.CreateBackupCopyCheck && std::filesystem::exists(target, ec)) {
            MakeBackupCopy(target);
        }
        written = RewritePDFFile(*prepass, doc.services(), target, EncryptionOf(doc, handler));
    }
    if (written == 1) {
        doc.opening.afilename = target;
        SetStateToNotModified(doc);
        return true;
    }
    doc.opening.afilename = nameBefore;
    SetStateToModified(doc);
    return false;
}

bool SaveWithSecuritySettings(DocumentState& doc, const std::string& target, const std::string& source) {
    if (!doc.saveoptions.EncryptCheck) return SavePDFNEW(doc, target) == 1;
    return SaveEncrypted(doc, target, doc.opening.afilename, true, source);
}

void SaveActionExecute(DocumentState& doc, const std::string& saveAsName) {
    if (doc.pages.count == 0) return;
    if (doc.opening.afilename.empty()) {
        SaveBtnClick(doc, saveAsName);
        return;
    }
    doc.flags.insavedocument = true;
    SaveTo(doc, doc.opening.afilename, true);
    doc.flags.insavedocument = false;
}

void SaveandEmbedAllFontsBtnExecute(DocumentState& doc, const std::string& name) {
    SwitchFor embed(doc.saveinputs.embedallfonts);
    TryToLoadAllFonts(doc);
    SaveBtnClick(doc, name);
}

void SaveCMYKEmbeddedFontsBtnExecute(DocumentState& doc, const std::function<void(DocumentState&)>& saveAsCMYK) {
    SwitchFor embed(doc.saveinputs.embedallfonts);
    TryToLoadAllFonts(doc);
    if (saveAsCMYK) saveAsCMYK(doc);
}

bool MarkAsPDFAcompilantBtnExecute(DocumentState& doc, const std::string& name) {
    return ConvertAndSavePDFA(doc, name).written;
}

bool SaveAllPicturesBtnExecute(DocumentState& doc, const std::string& folder,
                               const std::function<void(DocumentState&, const std::string&)>& saveAllPicturesIn) {
    if (folder.empty()) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(158));
        return false;
    }
    std::string path = folder;
    if (path.back() != '/') path += '/';
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(path));
        return false;
    }
    if (saveAllPicturesIn) saveAllPicturesIn(doc, path);
    return true;
}

void SaveBtnClick(DocumentState& doc, const std::string& name) {
    if (doc.pages.count == 0 || name.empty()) return;
    doc.flags.insavedocument = true;
    SaveTo(doc, name, false);
    doc.flags.insavedocument = false;
}

}  // namespace halvora
