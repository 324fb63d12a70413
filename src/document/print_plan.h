// The arithmetic of printing one page: the zoom the page is rendered at, the stretch onto the
// printer, the clip of the margins, the position and the large-page limit. The print job itself
// (rendering and the printer) is the window layer's; this part has no device.
#pragma once

#include "foundation/options_file.h"
#include "model/page_record.h"

#include <cstdint>

namespace halvora {

// What the job knows of its printer and screen.
struct PrintDevice {
    double pdev = 600;       // printer pixels per inch
    int32_t PW = 0, PH = 0;  // printable page in printer pixels
    double sdpi = 96;        // screen pixels per inch (the zoom is a percentage of screen size)
};

struct PrintRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PrintPagePlan {
    bool valid = false;       // false: the page box has no area, the page is skipped
    double zoom = 0;          // the zoom before rounding
    int32_t renderzoom = 0;   // the zoom the page is rendered at, a whole percent
    double s = 1;             // stretch from the page bitmap to printer pixels
    int32_t bitmapw = 0, bitmaph = 0;    // the upright page bitmap
    int32_t printedw = 0, printedh = 0;  // its size on the printer (turned for /Rotate)
    int32_t x = 0, y = 0;     // where it goes, printer pixels
    PrintRect clip;           // the margins' clip
};

// Millimetres per inch of the print settings.
inline constexpr double kPrintMillimetresPerInch = 25.39995;
// The page bitmap stays below about this many points times the zoom per cent.
inline constexpr double kLargePageLimit = 5000;

// The page box printing uses: the crop box with its upper right lowered to the media box's, or the
// media box.
TPageBox PrintPageBox(const TPageRec& page);

PrintPagePlan PlanPrintPage(const TOptions& settings, const PrintDevice& device, const TPageRec& page);

}  // namespace halvora
