// Printing arithmetic: rounding is to the nearest integer with halves to even.
#include "document/print_plan.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

TPageBox PrintPageBox(const TPageRec& page) {
    if (!page.croppresent) return page.mediabox;
    TPageBox b = page.cropbox;
    b.x2 = std::min(b.x2, page.mediabox.x2);
    b.y2 = std::min(b.y2, page.mediabox.y2);
    return b;
}

PrintPagePlan PlanPrintPage(const TOptions& o, const PrintDevice& d, const TPageRec& page) {
    PrintPagePlan plan;
    const TPageBox box = PrintPageBox(page);
    const double bw = static_cast<double>(box.x2) - box.x1, bh = static_cast<double>(box.y2) - box.y1;
    const double pres = o.printusephysicalres ? d.pdev : o.printDPI;
    // The negated comparisons also reject NaN, which "<= 0" would let through. The plan returned
    // here still has valid = false.
    if (!(bw > 0) || !(bh > 0) || !(pres > 0) || !(d.sdpi > 0)) return plan;
    plan.s = d.pdev / pres;
    // Zoom is relative to screen size, so 100 % at pres 300 and sdpi 96 becomes 312.5. On a 600
    // dpi printer s is then 2, and the two together give the printed size.
    double zoom = o.printzoom * pres / d.sdpi;

    const bool turned = page.rotate == 90 || page.rotate == 270;
    const int32_t w = Round(d.pdev * (turned ? bh : bw) / 72);
    const int32_t h = Round(d.pdev * (turned ? bw : bh) / 72);
    const auto mx = static_cast<float>(d.pdev * o.printmarginx / kPrintMillimetresPerInch);
    const auto my = static_cast<float>(d.pdev * o.printmarginy / kPrintMillimetresPerInch);
    const int32_t AW = d.PW - Round(2.0 * mx);
    const int32_t AH = d.PH - Round(2.0 * my);

    // "Large pages" are those larger than the printable area at their printed size.
    const double printedw = w * o.printzoom / 100, printedh = h * o.printzoom / 100;
    const bool fit = o.printscaletopage == 1 || (o.printscaletopage == 2 && (AW < printedw || AH < printedh));
    if (fit && w > 0 && h > 0) {
        const double F = 100 * pres / d.sdpi;
        // The smaller of the two ratios wins, so the whole page fits. With h = 7000, AH = 6300, w
        // = 5000 and AW = 4800, the height ratio 0.9 is below 0.96, and zoom becomes 0.9 * F.
        zoom = static_cast<double>(AH) / h <= static_cast<double>(AW) / w ? AH * F / h : AW * F / w;
    }
    plan.clip = {Round(mx), Round(my), Round(AW + static_cast<double>(mx)), Round(AH + static_cast<double>(my))};

    // What the zoom loses, the stretch gains, so the printed size stays about the same. A box 3000
    // points wide at zoom 400 reaches 12000, so zoom drops to about 166.7 and s grows by 2.4.
    if (bw * zoom / 100 >= kLargePageLimit) {
        const double limited = 500000.0 / Round(bw);
        plan.s *= zoom / limited;
        zoom = limited;
    }
    plan.zoom = zoom;
    plan.renderzoom = Round(zoom);
    // Uses the rounded zoom, since the page is rendered at that whole percent and the size must
    // agree with it.
    plan.bitmapw = Round(bw * d.sdpi / 72 * plan.renderzoom / 100);
    plan.bitmaph = Round(bh * d.sdpi / 72 * plan.renderzoom / 100);
    plan.printedw = Round((turned ? plan.bitmaph : plan.bitmapw) * plan.s);
    plan.printedh = Round((turned ? plan.bitmapw : plan.bitmaph) * plan.s);
    // The move shifts the page but not the clip, which was built from the margins alone.
    plan.x = Round(d.pdev * (o.printmarginx + o.printmovex) / kPrintMillimetresPerInch);
    plan.y = Round(d.pdev * (o.printmarginy + o.printmovey) / kPrintMillimetresPerInch);
    // A very small zoom can round to 0 percent, or a side to 0 pixels; such a page is not valid
    // either.
    plan.valid = plan.renderzoom > 0 && plan.bitmapw > 0 && plan.bitmaph > 0;
    return plan;
}

}  // namespace halvora
