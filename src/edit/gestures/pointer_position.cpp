/*
 * Turns a pointer position in page pixels into the status bar text through one factor, the length
 * that a pixel covers.
 */
#include "edit/gestures/pointer_position.h"

#include <charconv>
#include <cmath>

namespace halvora {

namespace {

// Fixed notation with "." whatever the locale.
std::u16string Fixed(double v, int decimals) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0, std::chars_format::fixed, decimals);
    return std::u16string(text, r.ptr);
}

}  // namespace

std::u16string PointerPositionText(int32_t x, int32_t y, double zoom, int32_t dpi, LengthUnit unit) {
    // At zoom 100 and 96 dpi, x = 120 gives 1.25 inches or 31.75 mm; a zoom or dpi of zero or less
    // makes both values zero instead of dividing by it.
    const double inches = zoom > 0 && dpi > 0 ? 100.0 / zoom / dpi : 0.0;
    const bool mm = unit == LengthUnit::Millimetre;
    const double f = mm ? inches * kMillimetresPerInch : inches;
    const int decimals = mm ? 2 : 4;
    const std::u16string label = mm ? u" mm" : u" inch";
    return u"(" + Fixed(x * f, decimals) + label + u", " + Fixed(y * f, decimals) + label + u")";
}

}  // namespace halvora
