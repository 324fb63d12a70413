// Rounding of computed view positions to whole pixels. Positions come from file values (annotation
// rectangles, path points) and may be absurd or not finite: those give no pixel, so that nothing
// derived from them is hit, and the integer zone arithmetic around a pixel cannot overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace halvora {

// Pixels beyond this distance from the page are treated as no position at all.
inline constexpr double kMaxPixel = 1e8;

// Round half to even; nullopt when not finite or beyond kMaxPixel.
inline std::optional<int32_t> RoundPixel(double v) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxPixel) return std::nullopt;
    return static_cast<int32_t>(std::nearbyint(v));
}

inline int32_t RoundPixelOr(double v, int32_t fallback) { return RoundPixel(v).value_or(fallback); }

// A pixel that lies beyond every zone: far outside the page but safe to add small offsets to.
inline constexpr int32_t kNoPixel = 1 << 29;

}  // namespace halvora
