#include "export/dxf_export.h"

#include "model/document_state.h"
#include "edit/objects/page_rotation.h"
#include "edit/text/text_unicode.h"
#include "export/dxf_file.h"
#include "export/dxf_output.h"
#include "export/dxf_page_writer.h"
#include "export/page_interpretation.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/page_content.h"

#include <cmath>
#include <filesystem>

namespace halvora {

namespace {

// Millimetres: 72 points divided by 25.39995 mm, both held as 32-bit values.
float UnitScale(bool millimetres) {
    if (!millimetres) return 72.0f;
    const float mm = 25.39995f;
    return 72.0f / mm;
}

void WriteTables(DxfOutput& out) {
    out.Lines({" 0", "SECTION", "  2", "TABLES"});
    out.Lines({" 0", "TABLE", " 2", "LTYPE", "70", "1"});
    out.Lines({"0", "LTYPE", "2", "AUSGEZOGEN", "70", "0", "3", "Ausgezogenen Linie", "72", "65", "73", "0", "40", "0.0"});
    out.Lines({"0", "ENDTAB"});
    out.Lines({" 0", "TABLE", " 2", "LAYER", "70", "1"});
    for (int i = 0; i < 256; ++i) {
        const std::string number = std::to_string(i);
        out.Lines({"0", "LAYER", "2", number, "70", "0", "62", i == 0 ? std::string("7") : number, "6", "AUSGEZOGEN"});
    }
    out.Lines({" 0", "ENDTAB", " 0", "ENDSEC"});
}

// A path that also sets a clip (W f, W B) is painted all the same; only an unpainted clip (W n)
// and the q and Q markers draw nothing.
bool IsDrawnPath(const ttext& t) {
    if (t.objtyp != kObjPath || IsStateMarker(t)) return false;
    return t.setclip == 0 || t.fill != 0 || t.stroke;
}

}  // namespace

DxfExportResult DXFExportPage(DocumentState& doc, const std::string& fname, const DxfExportOptions& options) {
    DxfExportResult result;
    RemovePageRotationExecute(doc);
    const double pageed = doc.view.pageed;
    if (!std::isfinite(pageed)) return result;
    const auto p = static_cast<int64_t>(std::trunc(pageed));
    if (p < 1 || p > static_cast<int64_t>(doc.pages.count)) return result;
    const auto page = static_cast<int32_t>(p);

    DxfFile file;
    if (!file.Create(fname)) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
        return result;
    }
    DxfOutput out(UnitScale(options.UsemmCheck), &file);
    WriteTables(out);
    out.Lines({" 0", "SECTION", "  2", "ENTITIES"});
    InterpretPageForExport(doc, page);

    DxfPageWriter writer(out, options);
    for (const ttext& t : doc.texte) {
        if (t.page != page) continue;
        if (t.objtyp == kObjText) {
            // Glyph outlines are placed code by code. Words that a move parts, not a space glyph,
            // become TEXT entities of their own where the page has them: a CAD font's widths
            // differ from the page's, and one entity would shift every word after a gap.
            if (options.ConvertTextCheck && options.TextasVectorCheck) {
                writer.WriteTextObject(t, MakeUpStr2tt2W(doc, t, false));
            } else if (options.ConvertTextCheck) {
                for (const ExtractedPiece& piece : ExtractedPieces(doc, t)) writer.WriteTextObject(t, piece.text, piece.advance);
            }
        } else if (IsDrawnPath(t)) {
            ++result.vectorcount;
            writer.WritePathObject(t);
        }
    }
    out.Lines({"  0", "ENDSEC", "  0", "EOF"});
    out.Flush();

    if (!file.Commit()) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
        return result;
    }
    result.written = true;
    return result;
}

DxfExportResult DXFExportFile(DocumentState& doc, const std::string& fname, const DxfExportOptions& options) {
    DxfExportResult result;
    if (options.AllPagesCheck && !options.CurrentPageCheck) {
        // Every page into a file of its own: name_1.dxf, name_2.dxf, ...
        const std::filesystem::path target(fname);
        const std::string stem = (target.parent_path() / target.stem()).string();
        const std::string extension = target.extension().string();
        for (uint32_t n = 1; n <= doc.pages.count; ++n) {
            doc.view.pageed = n;
            const DxfExportResult one = DXFExportPage(doc, stem + "_" + std::to_string(n) + extension, options);
            if (!one.written) return one;
            result.written = true;
            result.vectorcount += one.vectorcount;
        }
    } else {
        result = DXFExportPage(doc, fname, options);
    }
    if (result.written && result.vectorcount == 0) {
        doc.services().messages.show(MessageKind::Information, doc.translation.LanguageMessage(161));
    }
    return result;
}

std::string DxfNameForDocument(const std::string& afilename) {
    const size_t dot = afilename.rfind('.');
    const size_t slash = afilename.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return afilename + ".dxf";
    return afilename.substr(0, dot) + ".dxf";
}

}  // namespace halvora
