#include "pdf/file/open_with_prepass.h"

#include "model/clear_all.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/recent_files.h"
#include "foundation/utf.h"
#include "pdf/file/open_document.h"
#include "pdf/file/open_from_memory.h"
#include "pdf/file/prepass/prepass_reader.h"
#include "pdf/file/prepass/prepass_state.h"
#include "pdf/file/prepass/rewriter.h"

#include <memory>
#include <vector>

namespace halvora {

namespace {

// Copies what the pre-pass found into the save options, so that a save encrypts again.
void TakeOverEncryption(SaveEncryptionOptions& o, const SecurityResults& r) {
    o.EncryptCheck = r.encryptionFound;
    o.NoEncryptCheck = !o.EncryptCheck;
    if (o.AutoDecryptCheck) {
        o.EncryptCheck = false;
        o.NoEncryptCheck = true;
    }
    if (!o.EncryptCheck) return;
    o.OPassED = r.ownerPassword;
    o.UPassEd = r.userPassword;
    o.CheckBox2 = r.print;
    o.CheckBox3 = r.modify;
    o.CheckBox4 = r.copy;
    o.CheckBox5 = r.annotate;
    o.CheckBox6 = r.fillin;
    o.CheckBox7 = r.accessibility;
    o.CheckBox8 = r.assemble;
    o.CheckBox9 = r.highquality;
    o.bit128encCheck = r.use128;
}

}  // namespace

bool openthePDFnow(DocumentState& doc, const std::string& s, PageListRows rows) {
    if (!OpenPDFFile(doc, s, rows)) return false;
    AddToLastOpenedFiles(doc.program, s);
    return true;
}

bool OpenPDFFile(DocumentState& doc, const std::string& s, PageListRows rows) {
    doc.saveoptions.NoEncryptCheck = true;
    doc.saveoptions.EncryptCheck = false;
    if (openfilenow(doc, s, rows) == kOpenRead) return true;

    ClearAll(doc);
    doc.fb.Free();
    // The pre-pass holds the whole file and its decrypted objects only for this call.
    auto prepass = std::make_unique<PrepassState>();
    if (LoadAndDecryptPDF(*prepass, doc.services(), s) != 1) return false;
    TakeOverEncryption(doc.saveoptions, prepass->results);

    RewriteOptions plain;
    // Which objects the file held in object streams; the copy holds them as classic objects.
    std::vector<int32_t> packed;
    for (size_t n = prepass->objs.Next(0); n < prepass->objs.size(); n = prepass->objs.Next(n + 1)) {
        if (prepass->objs[n].inuse && prepass->objs[n].unpacked) packed.push_back(static_cast<int32_t>(n));
    }
    // The plain copy stays in memory and becomes the file buffer: no temporary file is written,
    // synced to disk and read back.
    std::vector<uint8_t> copy;
    if (RewritePDFToMemory(*prepass, doc.services(), copy, plain, s) != 1) return false;
    prepass.reset();

    if (openbytesnow(doc, std::move(copy), s, rows) == kOpenRead) {
        for (const int32_t n : packed) {
            if (n < doc.xref.aobs()) doc.xref.objs[static_cast<size_t>(n)].packed = true;
        }
        SetStateToNotModified(doc);
        return true;
    }
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(27) + FromUtf8(s) + u".");
    return false;
}

}  // namespace halvora
