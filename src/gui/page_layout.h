// The layout of the continuous page view: every page of the document stacked from top to bottom
// with a 10-pixel gap, its size on the screen by the turn it is shown in, the scroll ranges, and
// the page at a row. Plain arithmetic on the page records; the page view draws from it.
#pragma once

#include "model/page_record.h"

#include <cstdint>
#include <span>

namespace halvora {

class DocumentState;

// Rotation codes: 0 upright, 2 turned 90 degrees clockwise, 3 by 180, 1 by 270.
// The code a page is shown in: the view's turn followed by the page's /Rotate. A /Rotate other
// than 0, 90, 180 and 270 leaves the view's turn.
int32_t CombinedRotation(int32_t viewrotation, int32_t rotate);
// One clockwise quarter turn more (+90) or less (-90).
int32_t TurnClockwise(int32_t code);
int32_t TurnCounterClockwise(int32_t code);
// Width and height change places on the screen.
inline bool IsTurnedSideways(int32_t code) { return code == 1 || code == 2; }

// The box the view lays a page out with: the crop box with its upper corner lowered to the media
// box's, or the media box.
TPageBox ViewPageBox(const TPageRec& page);

struct ViewScale {
    float scale = 0;  // pixels per point: zoom x (dpi / 72) / 100, held as a float
    double zoom = 100;
    double dpi = 96;
};
ViewScale MakeViewScale(double zoom, double dpi);

// The page's width and height on the screen at scale, without the gap.
struct ScreenSize {
    int32_t width = 0, height = 0;
};
ScreenSize PageScreenSize(const TPageRec& page, int32_t viewrotation, const ViewScale& vs);

// The slot a page takes in the strip: its height on the screen plus 10.
int32_t PageSlot(const TPageRec& page, int32_t viewrotation, const ViewScale& vs);

struct ScrollRanges {
    int32_t horzMax = 0, vertMax = 0;
};
// Refreshes every page's box for the view and gives the scroll bars' maxima for a paint box of
// boxWidth x boxHeight.
ScrollRanges CalcScrollRange(std::span<TPageRec> pages, int32_t viewrotation, const ViewScale& vs, int32_t boxWidth,
                             int32_t boxHeight);

// The vertical position at which page n (1-based, lowered to the page count) starts at the top.
int32_t ScrollPosOfPage(std::span<const TPageRec> pages, int32_t n, int32_t viewrotation, const ViewScale& vs);

// The 1-based page whose slot holds paint-box row clicky with the view scrolled to vertPos; 0 when
// the row lies beyond the last page.
int32_t PageAtRow(std::span<const TPageRec> pages, int32_t clicky, int32_t vertPos, int32_t viewrotation,
                  const ViewScale& vs);

// The left edge of a page in the paint box: centred in the strip, 5 pixels in.
int32_t PageLeftEdge(const TPageRec& page, int32_t viewrotation, const ViewScale& vs, int32_t horzMax,
                     int32_t horzPos, int32_t boxWidth);

}  // namespace halvora
