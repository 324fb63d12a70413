// The preview's geometry (a column of pages in a paint box) and its headless pass: drawing every
// page with the preview's rules does the work the first screen drawing does for the layout
// (table widths into millimetres, text flowing around frames, frame anchors).
#pragma once

#include "tools/word/word_drawing.h"

namespace halvora::word {

struct PreviewSizes {
    int32_t pw = 0, ph = 0;              // the paper in pixels
    int32_t boxwidth = 0, boxheight = 0; // the paint box that holds every page
    int32_t StripTop(int32_t page) const { return (ph + 21) * page; }
};

PreviewSizes PreviewSizesOf(const WordDocument& doc, int32_t dpi, double zoom);

inline constexpr int kMaxPreviewRounds = 8;

// Draws every page onto surface (a NullSurface when nothing is shown) until no new layout is
// needed, at most kMaxPreviewRounds times; renews the frame anchors, and lays the document out
// again when the table widths were refreshed. Returns the rounds drawn.
int PreviewPass(WordDocument& doc, WordSurface& surface, int32_t dpi);

}  // namespace halvora::word
