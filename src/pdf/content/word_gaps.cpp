/*
 * Turns wide advances between codes into blanks in extracted text. WordGapsAfter yields one flag
 * per code, and InsertWordGaps pairs these flags with the text positions of the same codes.
 */
#include "pdf/content/word_gaps.h"

#include "model/page_object.h"

#include <cmath>

namespace halvora {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == 0x00A0 || c == u'\t' || (c >= 0x2000 && c <= 0x200B) || c == 0x3000; }

}  // namespace

std::vector<bool> WordGapsAfter(const ttext& t) {
    std::vector<bool> gaps;
    if (!t.textobj) return gaps;
    const ttextobj& o = *t.textobj;
    const size_t n = o.codetext.size();
    gaps.assign(n, false);
    const double size = std::fabs(static_cast<double>(t.textobj->fsizeTf));
    if (!(size > 0) || !std::isfinite(size)) return gaps;
    const double scale = std::fabs(static_cast<double>(o.hscaling)) / 100.0;
    // Codes without an entry in adds keep false.
    for (size_t i = 0; i + 1 < n && i < o.adds.size(); ++i) {
        const double extra = static_cast<double>(o.adds[i]) * scale;
        // At size 10 the threshold is 1.5: an extra of 2 parts words at 100 percent scaling, but
        // at 50 percent it shrinks to 1 and does not.
        gaps[i] = std::isfinite(extra) && extra >= kWordGapEm * size;
    }
    return gaps;
}

std::u16string InsertWordGaps(std::u16string_view text, const std::vector<size_t>& starts,
                              const std::vector<bool>& gaps) {
    if (starts.empty() || starts.size() != gaps.size()) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size() + 8);
    size_t copied = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        if (!gaps[i]) continue;
        const size_t at = starts[i + 1];
        if (at > text.size() || at < copied) continue;
        out.append(text.substr(copied, at - copied));
        // Codes without text share a start. For "ab" with starts 0, 1, 1 and both gaps set, the
        // second finds the blank just written and adds none.
        copied = at;
        // Only between two written characters: a blank already there, or nothing on one side,
        // needs none.
        if (out.empty() || at >= text.size() || IsBlank(out.back()) || IsBlank(text[at])) continue;
        out += u' ';
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace halvora
