// Predefined sizes, page size presets and aspect ratio, and the page setup preview.
#include "app/dialogs/length_dialogs.h"

#include "foundation/options_file.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// The twelve fields in the dialog's order, const or not with the options.
template <class Options>
auto SizeFields(Options& o) {
    // Position is the contract: pointer i belongs to PredefinedSizes::inches[i] and to
    // kPredefinedSizeLabels[i]. Loading and storing both go through this list, so a field moved
    // here alone would appear under another field's label. The pointers lead into o and are valid
    // only as long as it is.
    return std::array{&o.predefwidthform,  &o.predefheightform,  &o.predefwidthcheck, &o.predefheightcheck,
            &o.predefwidthcombo, &o.predefheightcombo, &o.predefwidthlist,  &o.predefheightlist,
            &o.predefwidthstamp, &o.predefheightstamp, &o.predefwidthother, &o.predefheightother};
}

struct PresetRow {
    double mmWidth, mmHeight;
    double inchWidth, inchHeight;  // 0: the millimetres converted
};
// Indexed by the value of PaperPreset, so the rows must stay in the enum's order. Letter and Legal
// carry both units because 8.5 inches is 215.9 mm, and converting the rounded 216 would not give
// 8.5 back.
constexpr std::array<PresetRow, 6> kPresets = {{
    {216, 279, 8.5, 11},
    {216, 356, 8.5, 14},
    {148, 210, 0, 0},
    {210, 297, 0, 0},
    {297, 420, 0, 0},
    {420, 594, 0, 0},
}};

// The nearest integer, halves to the even neighbour.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

PredefinedSizes PredefinedSizesOf(const TOptions& options) {
    PredefinedSizes sizes;
    const auto fields = SizeFields(options);
    for (size_t i = 0; i < fields.size(); ++i) sizes.inches[i] = *fields[i];
    return sizes;
}

void StorePredefinedSizes(TOptions& options, const PredefinedSizes& sizes) {
    const auto fields = SizeFields(options);
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = sizes.inches[i];
}

PaperSize PresetSize(PaperPreset preset, LengthUnit unit) {
    const PresetRow& row = kPresets[static_cast<size_t>(preset)];
    if (unit == LengthUnit::Millimetre) return {row.mmWidth, row.mmHeight};
    if (row.inchWidth > 0) return {row.inchWidth, row.inchHeight};
    return {InchesFromMillimetres(row.mmWidth), InchesFromMillimetres(row.mmHeight)};
}

void ApplyPreset(PageBox& box, PaperPreset preset, LengthUnit unit) {
    // Left and bottom are kept; only the size and this flag change.
    box.maintainAspect = false;
    const PaperSize size = PresetSize(preset, unit);
    box.width = size.width;
    box.height = size.height;
}

std::optional<double> AspectPartner(double value, double oldThis, double oldOther) {
    // Written as a negation so that a NaN old side is refused too, which oldThis <= 0 would let
    // through. With old sides 210 and 297, a typed 105 gives 148.5.
    if (!(oldThis > 0) || !std::isfinite(oldOther)) return std::nullopt;
    return value * oldOther / oldThis;
}

PageSetupValues PageSetupOf(const TOptions& options) {
    PageSetupValues v;
    v.dpi = options.printDPI;
    v.usePhysicalResolution = options.printusephysicalres;
    // The stored number is clamped before the cast so that the result is a named mode: -1 becomes
    // Percent, 7 becomes FitLargePages.
    v.scaleMode = static_cast<PrintScaleMode>(std::clamp(options.printscaletopage, 0, 2));
    v.scale = options.printzoom;
    v.moveX = options.printmovex;
    v.moveY = options.printmovey;
    v.marginX = options.printmarginx;
    v.marginY = options.printmarginy;
    return v;
}

// The options hold floats, so a typed 12.3 comes back from PageSetupOf as the nearest float and
// does not compare equal to the double.
void StorePageSetup(TOptions& options, const PageSetupValues& v) {
    options.printDPI = static_cast<float>(v.dpi);
    options.printusephysicalres = v.usePhysicalResolution;
    options.printscaletopage = static_cast<int32_t>(v.scaleMode);
    options.printzoom = static_cast<float>(v.scale);
    options.printmovex = static_cast<float>(v.moveX);
    options.printmovey = static_cast<float>(v.moveY);
    options.printmarginx = static_cast<float>(v.marginX);
    options.printmarginy = static_cast<float>(v.marginY);
}

std::optional<PageSetupPreview> PageSetupPreviewGeometry(int32_t B, int32_t C, const PrinterPage& printer, double pw,
                                                         double ph, const PageSetupValues& v) {
    const int64_t W = printer.width, H = printer.height;
    // The frame takes 4 pixels on each side, so a box side of 8 or less leaves no paper. The size
    // and dpi tests also guard the divisions below.
    if (W <= 0 || H <= 0 || printer.dpi <= 0 || B <= 8 || C <= 8) return std::nullopt;
    // The paper, as large as the box allows less a 4-pixel frame, keeping the printer's proportion.
    int64_t h = H * B / W;
    int64_t w = 0;
    // h is the height that goes with the full box width. For a 4960 x 7016 printer page in a 200 x
    // 200 box it is 282, more than the 192 available, so the height decides and w becomes 141.
    if (C - 8 < h) {
        w = W * C / H;
        h = C - 8;
    } else {
        w = B - 8;
    }
    PageSetupPreview p;
    // Paper and frame are centred together, then the frame is stepped over: w = 141 in a box of
    // 200 gives (200 - 149) / 2 + 4 = 29.
    const int32_t x0 = static_cast<int32_t>((B - (w + 8)) / 2 + 4);
    const int32_t y0 = static_cast<int32_t>((C - (h + 8)) / 2 + 4);
    p.paper = {x0, y0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    // Physical paper size in inches (real division: whole inches would shift every margin).
    const double paperW = static_cast<double>(W) / printer.dpi, paperH = static_cast<double>(H) / printer.dpi;
    // Inches times preview pixels per paper inch. At 600 dpi the 4960 pixels are 8.27 inches, so a
    // 10 mm margin on w = 141 is 6.7, rounded to 7.
    const int32_t mx = Round(InchesFromMillimetres(v.marginX) * static_cast<double>(w) / paperW);
    const int32_t my = Round(InchesFromMillimetres(v.marginY) * static_cast<double>(h) / paperH);
    const int32_t f = static_cast<int32_t>(w) - 2 * mx, l = static_cast<int32_t>(h) - 2 * my;
    // The stored percentage counts only in Percent mode. The fit modes start from the natural
    // size, which FitLargePages needs for its comparison.
    const double scale = v.scaleMode == PrintScaleMode::Percent ? v.scale : 100;
    int32_t o = Round(static_cast<double>(w) * (scale * pw / 100) / paperW);
    int32_t m = Round(static_cast<double>(h) * (scale * ph / 100) / paperH);
    // FitLargePages compares with the whole paper, not with the area inside the margins;
    // FitAllPages also enlarges small pages.
    const bool fit = v.scaleMode == PrintScaleMode::FitAllPages ||
                     (v.scaleMode == PrintScaleMode::FitLargePages && (w < o || h < m));
    // Either side can round to 0 for a tiny page, and both are divisors below.
    if (fit && o > 0 && m > 0) {
        const int32_t t = Round(static_cast<double>(f) * m / o);
        // t is the height when the width between the margins is filled. With f = 127, l = 180 and
        // a 141 x 192 picture, t is 173, which fits, so the picture becomes 127 x 173; a t above l
        // would make the height decide.
        if (l < t) {
            o = Round(static_cast<double>(l) * o / m);
            m = l;
        } else {
            o = f;
            m = t;
        }
    }
    p.clip = {x0 + mx + 1, y0 + my + 1, f - 2, l - 2};
    // The offset starts at the margin corner and is scaled like the margins, so the picture may
    // reach beyond the clip rectangle.
    p.picture = {x0 + mx + Round(static_cast<double>(w) * InchesFromMillimetres(v.moveX) / paperW),
                 y0 + my + Round(static_cast<double>(h) * InchesFromMillimetres(v.moveY) / paperH), o, m};
    return p;
}

int64_t zweihoch(int32_t i) {
    int64_t r = 1;
    // A 63rd doubling would overflow the signed result.
    for (int32_t n = 0; n < std::min(i, 62); ++n) r *= 2;
    return r;
}

}  // namespace halvora
