#include "export/svg_export.h"

#include "model/document_state.h"
#include "edit/text/text_unicode.h"
#include "export/dxf_file.h"
#include "export/page_interpretation.h"
#include "export/svg_fills.h"
#include "export/svg_page_writer.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace halvora {

namespace {

constexpr size_t kBlockBytes = 1 << 16;

// A path that also sets a clip (W f, W B) is painted all the same; only an unpainted clip (W n)
// and the q and Q markers draw nothing.
bool IsDrawnPath(const ttext& t) {
    if (t.objtyp != kObjPath || IsStateMarker(t)) return false;
    return t.setclip == 0 || t.fill != 0 || t.stroke;
}

std::u16string FontNameOf(const DocumentState& doc, int32_t fontnr) {
    const auto& fonts = doc.fontrecords.fonts;
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= fonts.count) return u"Verdana";
    return fonts[static_cast<size_t>(fontnr)].fontname;
}

int64_t WholePart(float v) { return std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0; }

class LineWriter {
public:
    explicit LineWriter(DxfFile& file) : file_(file) { text_.reserve(kBlockBytes + 4096); }
    void Line(std::string_view line) {
        text_ += line;
        EndLine();
    }
    // A line written straight into the block through Text(), then ended.
    std::string& Text() { return text_; }
    void EndLine() {
        text_ += "\r\n";
        if (text_.size() >= kBlockBytes) Flush();
    }
    void Flush() {
        file_.Write(text_);
        text_.clear();
    }

private:
    DxfFile& file_;
    std::string text_;
};

void ReportNotWritten(DocumentState& doc, const std::string& fname) {
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) + FromUtf8(fname));
}

// Writes the text record at index i of the page's records and returns the index of the last
// record written: shows of one tiling pattern one after another (a word shown a glyph at a time)
// share one picture, and the records of such a run up to the last are followed by the clip.
size_t WriteText(DocumentState& doc, LineWriter& out, SvgPaintedFills* fills, int32_t page, float top, size_t i) {
    const ttext& t = doc.texte[i];
    if (!fills || !fills->WritesText(t)) {
        out.Line(SvgTextElement(t, top, FontNameOf(doc, t.fontnr), ExtractedText(doc, t)));
        return i;
    }
    SvgPaintedFills::TextRun run;
    fills->AddShow(run, {&t, FontNameOf(doc, t.fontnr), ExtractedText(doc, t)});
    size_t last = i;
    for (size_t j = i + 1; j < doc.texte.count; ++j) {
        const ttext& next = doc.texte[j];
        if (next.page != page) break;
        if (next.objtyp == kObjBeginText || next.objtyp == kObjEndText) continue;
        if (next.objtyp != kObjText || !fills->JoinsPicture(run, next)) break;
        fills->AddShow(run, {&next, FontNameOf(doc, next.fontnr), ExtractedText(doc, next)});
        last = j;
    }
    if (fills->AppendTextRun(out.Text(), run)) {
        out.EndLine();
    } else {
        for (const SvgPaintedFills::TextShow& show : run.shows)
            out.Line(SvgTextElement(*show.t, top, show.fontname, show.text));
    }
    for (; i < last; ++i) fills->Follow(doc.texte[i]);
    return last;
}

}  // namespace

bool SVGExportPage(DocumentState& doc, const std::string& fname, bool converttext, SvgFillPainter* painter) {
    const int32_t page = ExportPageNumber(doc);
    DxfFile file;
    if (page == 0 || !file.Create(fname)) {
        ReportNotWritten(doc, fname);
        return false;
    }
    InterpretPageForExport(doc, page);
    const TPageBox& media = doc.pages[static_cast<size_t>(page - 1)].mediabox;
    const float top = std::max(media.y1, media.y2);
    const float right = std::max(media.x1, media.x2);

    LineWriter out(file);
    out.Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    out.Line("<!DOCTYPE svg>");
    out.Line("<svg width=\"" + std::to_string(WholePart(right)) + "\" height=\"" + std::to_string(WholePart(top)) +
             R"(" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)");
    std::optional<SvgPaintedFills> fills;
    if (painter) fills.emplace(doc, *painter, page, top, media);
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page != page) continue;
        if (t.objtyp == kObjText) {
            if (converttext) i = WriteText(doc, out, fills ? &*fills : nullptr, page, top, i);
        } else if (fills && fills->Writes(t)) {
            if (fills->Append(out.Text(), t)) out.EndLine();
        } else if (IsDrawnPath(t)) {
            if (AppendSvgPathElement(out.Text(), t, top)) out.EndLine();
        }
        if (fills) fills->Follow(doc.texte[i]);
    }
    out.Line("</svg>");
    out.Flush();
    if (!file.Commit()) {
        ReportNotWritten(doc, fname);
        return false;
    }
    return true;
}

SvgExportResult ExportAsSVGFile(DocumentState& doc, const std::string& fname, bool converttext,
                                SvgFillPainter* painter) {
    SvgExportResult result;
    Progress& progress = doc.services().progress;
    const auto count = static_cast<int32_t>(doc.pages.count);
    for (int32_t i = 1; i <= count; ++i) {
        if (progress.cancelled()) {
            result.cancelled = true;
            break;
        }
        // Only one page's objects are held at a time, so long documents stay small.
        if (ExportPageNumber(doc) != i) deinterpretall(doc);
        doc.view.pageed = i;
        const std::string name = NumberedFileName(fname, i);
        if (SVGExportPage(doc, name, converttext, painter)) {
            result.files.push_back(name);
        } else {
            ++result.failed;
        }
        progress.step(static_cast<int>(int64_t{i} * 100 / count));
    }
    progress.step(0);
    return result;
}

}  // namespace halvora
