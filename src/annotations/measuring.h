// The figures of the measuring tools: the length of the current segment, the perimeter and the
// area of a chain of page points, and the label of a dimension line, in the scale and unit the
// user chose ("s1 u1 on the page = s2 u2 in reality").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace halvora {

// Units of both sides of the scale, by index: inch, ft, yd, mi, nm, mm, cm, m, km.
inline constexpr int32_t kMeasureUnitCount = 9;
// Page points to unit u (single precision, 25.39995 mm per inch); 0 for an index out of range.
float MeasureUnitFactor(int32_t u);
// The unit's name; empty out of range.
std::string_view MeasureUnitName(int32_t u);
// The index of a unit name; nothing when it is none of the table's.
std::optional<int32_t> MeasureUnitIndex(std::string_view name);

struct MeasureScale {
    double s1 = 1, s2 = 1;
    int32_t u1 = 0, u2 = 0;
    int32_t digits = 4;  // decimals shown
};

// Lengths in page points (x, y); the chain is in the order clicked.
struct MeasureFigures {
    double segment = 0, perimeter = 0, area = 0;
};
// Without `live` the chain is finished: no segment follows the mouse.
MeasureFigures CalcMeasureFigures(std::span<const std::pair<float, float>> chain,
                                  std::optional<std::pair<float, float>> live);

// The three labels of the measure window (UTF-8): "Length of segment: 50.0000 m", "Perimeter:
// ...", "Area: ... m²"; all empty when s1 is 0 or a value cannot be shown.
// The captions come first in each label: messages 153 to 155 unless the window passes them in its
// language.
struct MeasureLabels {
    std::string segment, perimeter, area;
};
struct MeasureCaptions {
    std::u16string_view segment, perimeter, area;
};
MeasureCaptions EnglishMeasureCaptions();
MeasureLabels CalcMeasure(std::span<const std::pair<float, float>> chain,
                          std::optional<std::pair<float, float>> live, const MeasureScale& scale,
                          const MeasureCaptions& captions = EnglishMeasureCaptions());

// The label of a dimension line from a to b: "<length> <unit>", empty when s1 is 0.
std::string GetMeasureText(std::pair<float, float> a, std::pair<float, float> b, const MeasureScale& scale);

}  // namespace halvora
