// Measuring: the shoelace sum over the chain and the scale rule of the measure window.
#include "annotations/measuring.h"

#include "foundation/length_units.h"
#include "foundation/ui_messages.h"
#include "foundation/utf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace halvora {

namespace {

// The position in this table is the unit's index, and the cases of MeasureUnitFactor follow the
// same order; a new unit needs both and kMeasureUnitCount.
constexpr std::array<std::string_view, kMeasureUnitCount> kNames = {"inch", "ft", "yd", "mi", "nm",
                                                                   "mm",   "cm", "m",  "km"};

using Point = std::pair<float, float>;

// Fixed notation with the window's decimals and "." as the decimal point; nothing for a value
// that fixed notation cannot show (not finite, or 18 digits and more before the point).
std::optional<std::string> Fixed(double v, int32_t digits) {
    // Together with the limit of 18 decimals this bounds the text to a sign, 18 digits, a point
    // and 18 digits, 38 characters, which fits the buffer.
    if (!std::isfinite(v) || std::fabs(v) >= 1e18) return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(digits, 0, 18), v);
    return std::string(buffer);
}

// Page points to the unit of the reality side: the page-side unit's factor times s2 / s1.
double ScaleFactor(const MeasureScale& scale) {
    // Callers rule out s1 == 0 before this division. With 1 inch = 50 m, 72 points give 72 / 72 *
    // 50 / 1 = 50; u2 supplies only the name, not a factor.
    return static_cast<double>(MeasureUnitFactor(scale.u1)) * scale.s2 / scale.s1;
}

}  // namespace

float MeasureUnitFactor(int32_t u) {
    const float m = static_cast<float>(kMillimetresPerInch);
    switch (u) {
        case 0: return 1.0f / 72;
        // 864 is 72 points times 12 inches, and 2592 below is 72 times 36.
        case 1: return 1.0f / 864;
        case 2: return 1.0f / 2592;
        // Points become millimetres, then metres, then miles of 1609.344 m; the next case divides
        // by the nautical mile's 1852 m.
        case 3: return m / 72 / 1000 / 1609.344f;
        case 4: return m / 72 / 1000 / 1852;
        case 5: return m / 72;
        case 6: return m / 72 / 10;
        case 7: return m / 72 / 1000;
        case 8: return m / 72 / 1000000;
        default: return 0;
    }
}

std::string_view MeasureUnitName(int32_t u) {
    return u >= 0 && u < kMeasureUnitCount ? kNames[static_cast<size_t>(u)] : std::string_view{};
}

std::optional<int32_t> MeasureUnitIndex(std::string_view name) {
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end()) return std::nullopt;
    return static_cast<int32_t>(it - kNames.begin());
}

MeasureFigures CalcMeasureFigures(std::span<const Point> chain, std::optional<Point> live) {
    MeasureFigures f;
    if (chain.empty()) return f;
    // The area sum runs relative to the smallest corner so that far-off coordinates keep their
    // precision.
    float minx = chain[0].first, miny = chain[0].second;
    for (const Point& p : chain) {
        minx = std::min(minx, p.first);
        miny = std::min(miny, p.second);
    }
    double sum = 0;
    // Each call overwrites f.segment, so the last edge's length remains, while perimeter and sum
    // add up. The casts come before the subtractions to keep the arithmetic in double precision.
    auto segment = [&](Point a, Point b) {
        const double dx = static_cast<double>(b.first) - a.first, dy = static_cast<double>(b.second) - a.second;
        f.segment = std::sqrt(dx * dx + dy * dy);
        f.perimeter += f.segment;
        sum += (static_cast<double>(a.first) - minx) * (static_cast<double>(b.second) - miny) -
               (static_cast<double>(b.first) - minx) * (static_cast<double>(a.second) - miny);
    };
    for (size_t k = 1; k < chain.size(); ++k) segment(chain[k - 1], chain[k]);
    // Comes last, so the edge to the mouse is the current segment; it also counts in the perimeter
    // and the area.
    if (live) segment(chain.back(), *live);
    // The sign of the sum only tells the direction of the clicks. A closed square with sides of 72
    // points sums to 10368 either way round, an area of 5184.
    f.area = std::fabs(sum) / 2;
    return f;
}

MeasureCaptions EnglishMeasureCaptions() { return {UIMessages[153], UIMessages[154], UIMessages[155]}; }

MeasureLabels CalcMeasure(std::span<const Point> chain, std::optional<Point> live, const MeasureScale& scale,
                          const MeasureCaptions& captions) {
    if (scale.s1 == 0) return {};
    const MeasureFigures f = CalcMeasureFigures(chain, live);
    const double k = ScaleFactor(scale);
    const auto segment = Fixed(std::fabs(f.segment * k), scale.digits);
    const auto perimeter = Fixed(std::fabs(f.perimeter * k), scale.digits);
    // An area takes the factor twice: at 1 inch = 1 inch, 5184 square points become 5184 / 72 / 72
    // = 1.
    const auto area = Fixed(f.area * k * k, scale.digits);
    // One figure that cannot be shown empties all three labels.
    if (!segment || !perimeter || !area) return {};
    const std::string unit(MeasureUnitName(scale.u2));
    return {ToUtf8(captions.segment) + " " + *segment + " " + unit,
            ToUtf8(captions.perimeter) + " " + *perimeter + " " + unit,
            ToUtf8(captions.area) + " " + *area + " " + unit + "\u00B2"};
}

std::string GetMeasureText(Point a, Point b, const MeasureScale& scale) {
    if (scale.s1 == 0) return {};
    const Point chain[] = {a, b};
    // With two points and no live end, the only segment is the distance from a to b.
    const auto length = Fixed(std::fabs(CalcMeasureFigures(chain, std::nullopt).segment * ScaleFactor(scale)), scale.digits);
    return length ? *length + " " + std::string(MeasureUnitName(scale.u2)) : std::string{};
}

}  // namespace halvora
