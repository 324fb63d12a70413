// Units of the word-processor model: lengths are millimetres at 25.39995 mm per inch, font sizes
// points, measured pixels printer pixels at WordDocument::printerdpi.
#pragma once

#include <cmath>
#include <cstdint>

namespace halvora::word {

inline constexpr double kMmPerInch = 25.39995;
inline constexpr double kMmPerPoint = kMmPerInch / 72.0;

// Truncation towards zero into an int, as the model's pixel and point positions are taken.
inline int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// The nearest whole number, a half going to the even neighbour.
inline int32_t RoundEven(double v) {
    const double f = std::floor(v);
    const double d = v - f;
    double r = d > 0.5 ? f + 1 : (d < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1));
    return static_cast<int32_t>(r);
}

// The character height in pixels of a font of size points at dpi and zoom per cent.
inline int32_t EmPixels(int32_t dpi, double size, double zoom) { return Trunc(dpi * size / 72.0 * zoom / 100.0); }

}  // namespace halvora::word
