// Text printed bold without a bold font: a glyph, a move back by its width and the same glyph
// again. The page shows one letter and readers (pdftotext, MuPDF) give one; the text, CSV and RTF
// exports leave the repeat out.
#pragma once

#include <vector>

namespace halvora {

struct ttextobj;

// For each code of the show, whether it repeats the code before it on the same spot.
std::vector<bool> CodesRepeatedOnTheSameSpot(const ttextobj& o);

}  // namespace halvora
