// The drawing tool bar's line styles: the cap, join and dash buttons each show their style and
// step to the next one on a click; and the line-width box's hint in millimetres.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

// Styles the buttons cycle through: cap 0 flat, 1 round, 2 square; join 0 mitre, 1 round,
// 2 bevel; dash 0 solid and four dash patterns.
inline constexpr int32_t kLineCaps = 3;
inline constexpr int32_t kLineJoins = 3;
inline constexpr int32_t kLineDashes = 5;

struct LineStyles {
    int32_t cap = 0, join = 0, dash = 0;
};

// The next style of a button with `count` styles (after the last, the first).
inline int32_t NextLineStyle(int32_t style, int32_t count) { return count > 0 ? ((style % count) + 1) % count : 0; }

// The width in points as the box's hint shows it: millimetres with four decimals, "0.3528 mm".
std::string LineWidthHint(double points);

}  // namespace halvora
