// Page view layout arithmetic.
#include "gui/page_layout.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// The index is the number of clockwise quarter turns and the entry is the rotation code, so
// turning is addition modulo 4 on the index, not on the code.
constexpr int32_t kCycle[4] = {0, 2, 3, 1};  // clockwise quarter turns

// A code outside the table counts as upright.
int32_t CycleIndex(int32_t code) {
    for (int32_t i = 0; i < 4; ++i)
        if (kCycle[i] == code) return i;
    return 0;
}

// Halves go to the even neighbour in the default rounding mode (2.5 gives 2). NaN and infinity
// give 0, and the clamp keeps the cast within int32_t.
int32_t RoundToInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -2e9, 2e9));
}

// Width and height in points as the page is shown. The box is taken afresh: painting leaves the
// page's box clipped on all four sides.
void ShownExtent(const TPageRec& page, int32_t viewrotation, double& width, double& height) {
    const TPageBox b = ViewPageBox(page);
    width = static_cast<double>(b.x2) - b.x1;
    height = static_cast<double>(b.y2) - b.y1;
    if (IsTurnedSideways(CombinedRotation(viewrotation, page.rotate))) std::swap(width, height);
}

}  // namespace

// Example: view code 2 is index 1 and a /Rotate of 270 adds 3 steps; 4 % 4 is index 0, so the page
// is shown upright.
int32_t CombinedRotation(int32_t viewrotation, int32_t rotate) {
    int32_t steps = 0;
    switch (rotate) {
        case 90: steps = 1; break;
        case 180: steps = 2; break;
        case 270: steps = 3; break;
        default: break;
    }
    return kCycle[(CycleIndex(viewrotation) + steps) % 4];
}

int32_t TurnClockwise(int32_t code) { return kCycle[(CycleIndex(code) + 1) % 4]; }
// Three steps forward equal one step back and keep the index from going negative.
int32_t TurnCounterClockwise(int32_t code) { return kCycle[(CycleIndex(code) + 3) % 4]; }

// Only the upper corner is limited: a crop x2 of 620 on a media x2 of 612 gives 612, while x1 and
// y1 stay as the crop box has them.
TPageBox ViewPageBox(const TPageRec& page) {
    if (!page.croppresent) return page.mediabox;
    TPageBox b = page.cropbox;
    b.x2 = std::min(b.x2, page.mediabox.x2);
    b.y2 = std::min(b.y2, page.mediabox.y2);
    return b;
}

ViewScale MakeViewScale(double zoom, double dpi) {
    ViewScale vs;
    vs.zoom = zoom;
    vs.dpi = dpi;
    // Zoom 100 at 96 dpi gives about 1.3333 pixels per point.
    vs.scale = static_cast<float>(zoom * (dpi / 72) / 100);
    return vs;
}

ScreenSize PageScreenSize(const TPageRec& page, int32_t viewrotation, const ViewScale& vs) {
    double w = 0, h = 0;
    ShownExtent(page, viewrotation, w, h);
    return {RoundToInt(vs.scale * w), RoundToInt(vs.scale * h)};
}

int32_t PageSlot(const TPageRec& page, int32_t viewrotation, const ViewScale& vs) {
    double w = 0, h = 0;
    ShownExtent(page, viewrotation, w, h);
    // Example: 842 points at scale 1.3333 give 1122.67 + 10, rounded to 1133.
    return RoundToInt(h * vs.scale + 10);
}

ScrollRanges CalcScrollRange(std::span<TPageRec> pages, int32_t viewrotation, const ViewScale& vs, int32_t boxWidth,
                             int32_t boxHeight) {
    // Sums run in 64 bits so that long documents at high zoom do not overflow before the clamp.
    int64_t widest = 0, sum = 0;
    for (TPageRec& page : pages) {
        // This writes into the caller's records, which is why the span is not const.
        page.pagebox = ViewPageBox(page);
        const ScreenSize s = PageScreenSize(page, viewrotation, vs);
        widest = std::max<int64_t>(widest, s.width);
        sum += s.height;
    }
    ScrollRanges r;
    const int64_t count = static_cast<int64_t>(pages.size());
    r.horzMax = static_cast<int32_t>(std::clamp<int64_t>(widest - boxWidth + 10, 0, INT32_MAX));
    // Three pages 1000 pixels high in a box of 700 give 30 + 3000 - 700 = 2330; a document that
    // fits gives 0.
    r.vertMax = static_cast<int32_t>(std::clamp<int64_t>(10 * count + sum - boxHeight, 0, INT32_MAX));
    return r;
}

int32_t ScrollPosOfPage(std::span<const TPageRec> pages, int32_t n, int32_t viewrotation, const ViewScale& vs) {
    n = std::min<int64_t>(n, static_cast<int64_t>(pages.size()));
    int64_t sum = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        sum += PageScreenSize(pages[static_cast<size_t>(i)], viewrotation, vs).height;
    }
    // With pages 1000 pixels high, page 3 starts at 30 + 2000 - 10 = 2020 and page 1 at 0.
    return static_cast<int32_t>(std::clamp<int64_t>(10 * int64_t{n} + sum - 10, INT32_MIN, INT32_MAX));
}

int32_t PageAtRow(std::span<const TPageRec> pages, int32_t clicky, int32_t vertPos, int32_t viewrotation,
                  const ViewScale& vs) {
    // Scrolling moves the first slot up. With vertPos 1500 and slots of 1010, page 2 covers rows
    // -490 to 519, so row 100 finds it.
    int64_t top = -int64_t{vertPos};
    for (size_t i = 0; i < pages.size(); ++i) {
        const int64_t next = top + PageSlot(pages[i], viewrotation, vs);
        if (clicky >= top && clicky < next) return static_cast<int32_t>(i + 1);
        top = next;
    }
    return 0;
}

int32_t PageLeftEdge(const TPageRec& page, int32_t viewrotation, const ViewScale& vs, int32_t horzMax,
                     int32_t horzPos, int32_t boxWidth) {
    double w = 0, h = 0;
    ShownExtent(page, viewrotation, w, h);
    const int64_t shown = RoundToInt(vs.zoom * (w * vs.dpi / 72) / 100 + 10);
    // When the strip is wider than the box, horzMax + boxWidth is the widest page plus 10. Example
    // without scrolling: box 800 and shown 610 give 190 / 2 + 5 = 100.
    return static_cast<int32_t>((int64_t{horzMax} + boxWidth - shown) / 2 + 5 - horzPos);
}

}  // namespace halvora
