// Words set apart by a move instead of a space glyph: TeX and many drawing programs write a line
// as one TJ array whose numbers open the gaps between its words. Text extraction (copying,
// searching, the text, DXF, SVG and EMF exports) must see those gaps as blanks, as pdftotext and
// MuPDF do, while editing keeps working on the codes alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

struct ttext;

// For each code of the show, whether the extra advance after it (TJ numbers, character and word
// spacing) is wide enough to part two words: at least kWordGapEm of the font size. The last code
// never opens a gap: what follows the show is another text object.
std::vector<bool> WordGapsAfter(const ttext& t);

// The share of the font size from which an extra advance parts words. Kerning inside words stays
// well below it (TeX's widest kerns are about 0.08 em), the narrowest interword space of a
// justified TeX line (0.22 em) lies above it.
inline constexpr double kWordGapEm = 0.15;

// text with a blank put in before the text of code i + 1 wherever gaps[i] is set, unless a blank
// is already there. starts gives where the text of each code begins in text (as many entries as
// codes); without it (codes and text do not pair) text is returned unchanged.
std::u16string InsertWordGaps(std::u16string_view text, const std::vector<size_t>& starts,
                              const std::vector<bool>& gaps);

}  // namespace halvora
