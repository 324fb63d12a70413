// The PDF/A-1b conversion and save.
#include "pdf/writer/pdfa_save.h"

#include "foundation/atomic_file.h"
#include "foundation/switch_for.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/writer/content_snapshot.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/font_program_embedding.h"
#include "pdf/writer/page_regeneration.h"
#include "pdf/writer/pdfa_findings.h"
#include "pdf/writer/written_objects.h"

#include <algorithm>

namespace halvora {

namespace {

// A font that a PDF/A file would need embedded but whose program is neither in the file nor
// available (Type3 glyphs are part of the file).
bool CannotBeEmbedded(const TPDFFont& f) {
    if (f.fontsubtype == 3 || f.hasfontfile) return false;
    return f.fontdata.empty() || f.fontsubtype == 1;
}

std::vector<std::string> FontsThatCannotBeEmbedded(const DocumentState& doc) {
    std::vector<std::string> names;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (!CannotBeEmbedded(f)) continue;
        const std::string name = "font without embedded program: " + ToUtf8(f.fontname);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// The switches and settings of the PDF/A save, put back when it ends.
class PdfaSwitches {
public:
    explicit PdfaSwitches(DocumentState& doc) : doc_(doc), kept_(doc.saveinputs), version_(doc.opening.PDFVersionBox) {
        SaveInputs& in = doc.saveinputs;
        in.BWList = 0;         // JBIG2
        in.PalettePics = 0;    // to true colour
        in.TrueColorPics = 1;  // JPEG
        in.createpdfa = true;
        in.shrinkpdfnow = true;
        in.reducerate = 100;
        in.limitpicwidth = false;
        in.RewriteStreamLength = true;
        in.dibsettings.SetJPEGQual(75);
        in.dibsettings.SetJPEG2000Qual(5000);
        doc.opening.PDFVersionBox = 2;  // PDF/A-1 is based on PDF 1.4
    }
    ~PdfaSwitches() { doc_.opening.PDFVersionBox = version_; }
    PdfaSwitches(const PdfaSwitches&) = delete;
    PdfaSwitches& operator=(const PdfaSwitches&) = delete;

private:
    DocumentState& doc_;
    SaveSwitchesKept kept_;
    int32_t version_ = 0;
};

PdfaSaveResult Refused(DocumentState& doc, PdfaSaveResult result) {
    std::u16string text = u"The file was not saved as PDF/A-1b:";
    for (const std::string& f : result.findings) text += u"\n- " + FromUtf8(f);
    doc.services().messages.show(MessageKind::Error, text);
    return result;
}

}  // namespace

PdfaSaveResult ConvertAndSavePDFA(DocumentState& doc, const std::string& name) {
    PdfaSaveResult result;
    if (doc.pages.count == 0 || name.empty()) return result;
    TryToLoadAllFonts(doc);
    result.findings = FontsThatCannotBeEmbedded(doc);
    if (!result.findings.empty()) {
        Refused(doc, result);
        // Type1 fonts cannot be embedded: the user replaces them in the font list.
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(185));
        return result;
    }
    ContentSnapshot snapshot(doc);
    std::string bytes;
    bool saved = false;
    {
        PdfaSwitches switches(doc);
        doc.flags.escapepressed = false;
        {
            SwitchFor calrgb(doc.objectedit.tocalrgb);
            RepaitFileActionExecute(doc);
        }
        if (doc.flags.escapepressed || doc.services().progress.cancelled()) {
            result.findings.push_back("the conversion was cancelled");
        } else {
            saved = SavePDFToMemory(doc, bytes);
            if (!saved) result.findings.push_back("the document could not be written");
        }
    }
    snapshot.Restore(doc);
    if (!saved) return Refused(doc, std::move(result));
    // The regenerated pages no longer name the objects of their old resources (CMYK colour,
    // transparency, ...): the file keeps only what its trailer reaches.
    DropUnreachableObjects(bytes);
    result.findings = PdfaFindings(bytes);
    if (!result.findings.empty()) return Refused(doc, std::move(result));
    if (!WriteFileAtomically(name, bytes)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(name));
        result.findings.push_back("the file could not be written");
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace halvora
