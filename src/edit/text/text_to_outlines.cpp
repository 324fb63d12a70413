#include "edit/text/text_to_outlines.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/text_position.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/text_outlines.h"

#include <algorithm>
#include <map>

namespace halvora {

namespace {

bool IsRun(const ttext& t, int32_t n) {
    return t.page == n && t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty();
}

// Fill (0), fill and stroke (2): the modes whose look a filled path keeps. Invisible text (the
// text layer of a scan) and clipping text stay text.
bool FilledMode(const ttext& t) { return t.textobj->rendermode == 0 || t.textobj->rendermode == 2; }

// "r g b rg" of the run's fill colour (red in the low byte).
std::string FillColour(uint32_t c) {
    const auto part = [](uint32_t v) { return FloatToStrPlain(static_cast<float>(v & 0xFF) / 255.0f); };
    return part(c) + " " + part(c >> 8) + " " + part(c >> 16) + " rg\r\n";
}

// The bytes of a run: its operand and operator, and for a double quote the spacing in front.
struct Range {
    int32_t from = 0, end = 0;  // end: the byte after the operator
    auto operator<=>(const Range&) const = default;
};

Range RangeOf(std::span<const uint8_t> content, const ttext& t) {
    const bool doublequote = !t.textcommand.empty() && t.textcommand.back() == u'"';
    const int32_t from =
        doublequote ? OperandStartBefore(content, OperandStartBefore(content, t.streampos)) : t.streampos;
    return {from, t.streamend2};
}

struct Group {
    std::vector<size_t> records;
    std::string inplace;   // outlines in the user space of the text object, drawn after its ET
    std::string appended;  // outlines in page points, for a text object without ET
    bool ok = true;
    std::string reason;
};

void Keep(OutlineConversion& result, int32_t n, const ttext& t, const std::string& reason) {
    result.kept.push_back({n, t.textobj->disptext.empty() ? t.textobj->unitext : t.textobj->disptext, reason});
}

// The outlines of run t filled in its colour: in the user space of its text object when the CTM
// can be undone, else in page points (with page set).
bool RunOutlines(DocumentState& doc, const ttext& t, Group& g) {
    TMatrixx ctm = t.textobj->matrix1;
    const bool user = invertmatrix(ctm);
    TextOutlines o;
    if (!CollectTextOutlines(doc, t, user ? multiplicateMatrix(t.textobj->matrix2, ctm) : t.textobj->matrix2, o)) {
        return false;
    }
    // A run of blanks has nothing to fill: it only goes.
    if (o.path.empty()) return true;
    const std::string fill = FillColour(t.col2) + o.path + "h f\r\n";
    (user ? g.inplace : g.appended) += user ? "q\r\n" + fill + "Q\r\n" : fill;
    return true;
}

}  // namespace

bool ConvertPageTextToOutlines(DocumentState& doc, int32_t n, const std::function<bool(const ttext&)>& which,
                               OutlineConversion& result) {
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const std::span<const uint8_t> content = PageContent(*page);
    const auto length = static_cast<int32_t>(content.size());
    // Where each text object of the page ends: the outlines of its runs are drawn right after its
    // ET, so that whatever the page draws later still covers them.
    std::vector<int32_t> ends;
    for (const ttext& t : doc.texte) {
        if (t.page == n && t.objtyp == kObjEndText && t.streampos >= 0 && t.streamend <= length) {
            ends.push_back(t.streampos);
        }
    }
    std::sort(ends.begin(), ends.end());
    // Records read from one operator share its bytes: they are emptied and framed together.
    std::map<Range, Group> groups;
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (!IsRun(t, n) || !which(t)) continue;
        const Range r = RangeOf(content, t);
        Group& g = groups[r];
        g.records.push_back(i);
        if (!g.ok) continue;
        if (r.from < 0 || r.from > t.streampos || r.end <= t.streamend || r.end > length) {
            g.ok = false, g.reason = "its bytes are not where the page was read";
        } else if (!FilledMode(t)) {
            g.ok = false, g.reason = "it is not drawn filled";
        } else if (t.gstate->pat0 > 0) {
            g.ok = false, g.reason = "it is filled with a pattern";
        } else if (!RunOutlines(doc, t, g)) {
            g.ok = false, g.reason = "its font gives no glyph outlines";
        }
    }
    std::vector<ContentReplacement> replacements;
    std::map<int32_t, std::string> afterend;  // by the ET's position
    std::string appended;
    int32_t converted = 0;
    int32_t lastend = -1;
    for (auto& [r, g] : groups) {
        // The run ending last along the line gives the jump that puts the pen after the operator.
        const ttext* last = nullptr;
        for (const size_t i : g.records) {
            const ttext& t = doc.texte[i];
            if (!last || t.textobj->xoffset > last->textobj->xoffset) last = &t;
        }
        const TextPositionTexts frame = TextPositionPieces(*last, last->matrix0, last->matrix0, false, 0);
        if (g.ok && frame.prefix.empty()) g.ok = false, g.reason = "its position cannot be restated";
        if (g.ok && r.from < lastend) g.ok = false, g.reason = "its bytes overlap another run's";
        if (!g.ok) {
            for (const size_t i : g.records) Keep(result, n, doc.texte[i], g.reason);
            continue;
        }
        const std::vector<uint8_t> emptied =
            WithEmptyStrings(content.subspan(static_cast<size_t>(r.from), static_cast<size_t>(r.end - r.from)));
        replacements.push_back(
            {r.from, r.end - 1, frame.prefix + std::string(emptied.begin(), emptied.end()) + frame.suffix});
        const auto et = std::lower_bound(ends.begin(), ends.end(), r.end);
        if (et != ends.end()) {
            afterend[*et] += g.inplace;
        } else {
            // No ET: the text object runs to the end of the content.
            appended += g.inplace;
        }
        appended += g.appended;
        converted += static_cast<int32_t>(g.records.size());
        lastend = r.end;
    }
    if (converted == 0) return false;
    for (auto& [et, text] : afterend) {
        if (!text.empty()) replacements.push_back({et, et + 1, "ET\r\n" + text});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const ContentReplacement& a, const ContentReplacement& b) { return a.from < b.from; });
    StoreContent(*page, WithReplacements(content, std::move(replacements)));
    // Outlines without a text object's end go behind the old content, which keeps its state to
    // itself.
    const int32_t current = CurrentPageNumber(doc);
    doc.view.pageed = n;
    const bool deferred = doc.objectedit.deferinterpretation;
    doc.objectedit.deferinterpretation = false;
    const bool added = appended.empty() ? (InterpretAndPaint(doc, n), SetStateToModified(doc), true)
                                        : AddToPageSourceCode(doc, "q\r\n", "\r\nQ\r\n" + appended);
    doc.objectedit.deferinterpretation = deferred;
    doc.view.pageed = current;
    if (!added) return false;
    result.converted += converted;
    ++result.pages;
    return true;
}

bool TextToVectorDo(DocumentState& doc, size_t index, OutlineConversion& result) {
    if (index >= doc.texte.count) return false;
    const ttext& target = doc.texte[index];
    const int32_t n = target.page;
    if (!IsRun(target, n)) return false;
    doc.viewoptions.EmbFontCheck = true;
    const int32_t from = target.streampos, end = target.streamend2;
    return ConvertPageTextToOutlines(
        doc, n, [&](const ttext& t) { return t.streampos == from && t.streamend2 == end; }, result);
}

bool ConvertAllTextToVectorBtnExecute(DocumentState& doc, OutlineConversion& result,
                                      const std::function<bool(int32_t, int32_t)>& progress) {
    doc.viewoptions.EmbFontCheck = true;
    const auto pages = static_cast<int32_t>(doc.pages.count);
    bool reported = false;
    for (int32_t n = 1; n <= pages; ++n) {
        if (progress && !progress(n, pages)) {
            result.cancelled = true;
            break;
        }
        TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
        if (page.deleted) continue;
        // Message 53 once for the whole command.
        if (!PageToEdit(doc, n, !reported)) {
            reported = true;
            continue;
        }
        if (!page.interpreted) InterpretPageAgain(doc, n - 1);
        ConvertPageTextToOutlines(doc, n, [](const ttext&) { return true; }, result);
    }
    return result.converted > 0;
}

}  // namespace halvora
