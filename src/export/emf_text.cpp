#include "export/emf_text.h"

#include "edit/text/text_unicode.h"
#include "export/text_lines.h"
#include "foundation/surrogates.h"
#include "model/page_object.h"
#include "pdf/content/word_gaps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace halvora {

namespace {

int32_t Round(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// Advances between the positions of consecutive units; the last position is where the run ends.
std::vector<int32_t> Differences(const std::vector<double>& positions, double scale) {
    std::vector<int32_t> out;
    out.reserve(positions.size());
    for (size_t i = 0; i + 1 < positions.size(); ++i)
        out.push_back(Round(positions[i + 1] * scale) - Round(positions[i] * scale));
    return out;
}

// The run's width on the page: its glyphs' advances and the spacing between them (not the
// spacing after its last glyph), along its base line.
double RunWidth(const ttextobj& o) {
    double width = 0;
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        width += i < o.wids.size() ? o.wids[i] : 0;
        if (i + 1 < o.codetext.size() && i < o.adds.size()) width += o.adds[i];
    }
    width *= o.hscaling / 100.0 * std::hypot(o.matrix2[0], o.matrix2[1]);
    return std::isfinite(width) ? std::fabs(width) : 0;
}

}  // namespace

std::vector<int32_t> AdvancesByGlyphWidths(const ttextobj& o, std::u16string_view text,
                                           const std::vector<size_t>& starts, std::u16string_view shown,
                                           double scale) {
    const size_t n = o.codetext.size();
    if (n == 0 || starts.size() != n) return {};
    const auto spans = CodeSpans(text.size(), starts, n);
    // Where each unit of text starts along the base line, in text space, and where a blank put in
    // before the unit would start: at the end of the glyph before it.
    std::vector<double> at(text.size(), 0);
    std::vector<std::optional<double>> blankat(text.size() + 1);
    double pen = 0, end = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t from = spans[i].first, to = spans[i].second;
        const auto second = [&](size_t u) { return u > from && StartsSurrogatePair(text, u - 1); };
        size_t characters = 0;
        for (size_t u = from; u < to; ++u) characters += second(u) ? 0 : 1;
        const double width = i < o.wids.size() ? o.wids[i] : 0;
        const double share = characters > 0 ? width / static_cast<double>(characters) : 0;
        double x = pen;
        for (size_t u = from; u < to; ++u) {
            if (!second(u) && u > from) x += share;
            // The second half starts where the next character does: the first carries the width.
            at[u] = second(u) ? x + share : x;
        }
        pen += width;
        end = pen;
        if (i + 1 < n) {
            if (from < to && !blankat[spans[i + 1].first]) blankat[spans[i + 1].first] = pen;
            pen += i < o.adds.size() ? o.adds[i] : 0;
        }
    }
    // The shown text is the text with blanks put in: a unit that differs from the text's next unit
    // is such a blank.
    std::vector<double> positions;
    positions.reserve(shown.size() + 1);
    size_t src = 0;
    for (const char16_t c : shown) {
        if (src < text.size() && c == text[src]) {
            positions.push_back(at[src++]);
        } else {
            positions.push_back(blankat[src].value_or(src < text.size() ? at[src] : end));
        }
    }
    if (src != text.size()) return {};
    positions.push_back(end);
    if (end * scale < 0) scale = -scale;
    return Differences(positions, scale);
}

EmfRunText EmfTextOfRun(DocumentState& doc, const ttext& t, double k) {
    EmfRunText r;
    if (!t.textobj) return r;
    const ttextobj& o = *t.textobj;
    std::vector<size_t> starts;
    const std::u16string text = RecordUnicode(doc, t, starts);
    r.text = InsertWordGaps(text, starts, WordGapsAfter(t));
    if (r.text.empty()) return r;
    const double scale = o.hscaling / 100.0 * std::hypot(o.matrix2[0], o.matrix2[1]) * k;
    r.advances = AdvancesByGlyphWidths(o, text, starts, r.text, scale);
    if (r.advances.size() == r.text.size()) return r;
    // The run's width shared evenly.
    const double each = RunWidth(o) * k / static_cast<double>(r.text.size());
    std::vector<double> positions(r.text.size() + 1);
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = each * static_cast<double>(i);
    r.advances = Differences(positions, 1);
    return r;
}

}  // namespace halvora
