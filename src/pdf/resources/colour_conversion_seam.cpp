// The plain CMYK converter and the Lab conversion used until colour management is set up.
#include "pdf/resources/colour_conversion_seam.h"

#include <cmath>

namespace halvora {

namespace {

uint8_t Subtractive(int32_t colourant, int32_t black) {
    const int32_t sum = colourant + black;
    return sum > 254 ? 0 : static_cast<uint8_t>(255 - sum);
}

uint8_t ClampToByte(float v) {
    const float t = std::trunc(v);
    if (!(t >= 0)) return 0;  // also NaN
    if (t > 255) return 255;
    return static_cast<uint8_t>(t);
}

}  // namespace

void PlainCMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = Subtractive(c, k);
    g = Subtractive(m, k);
    b = Subtractive(y, k);
}

void LabToRGB(int32_t L, int32_t a, int32_t b, uint8_t& R, uint8_t& G, uint8_t& B) {
    constexpr float kEpsilon = 0.008856f;
    constexpr float kSixteenOver116 = 16.0f / 116.0f;
    float fy = (static_cast<float>(L) + 16.0f) / 116.0f;
    float Y = fy * fy * fy;
    if (Y < kEpsilon) Y = static_cast<float>(L) / 903.3f;
    fy = Y <= kEpsilon ? 7.787f * Y + kSixteenOver116 : std::cbrt(Y);
    const float fx = static_cast<float>(a) / 500.0f + fy;
    float X = fx <= 0.206893f ? (fx - kSixteenOver116) / 7.787f : fx * fx * fx;
    const float fz = fy - static_cast<float>(b) / 200.0f;
    float Z = fz <= 0.206893f ? (fz - kSixteenOver116) / 7.787f : fz * fz * fz;
    X *= 242.36628f;
    Y *= 255.0f;
    Z *= 277.63227f;
    R = ClampToByte(3.240479f * X - 1.53715f * Y - 0.498535f * Z + 0.5f);
    G = ClampToByte(-0.969256f * X + 1.875992f * Y + 0.041556f * Z + 0.5f);
    B = ClampToByte(0.055648f * X - 0.204043f * Y + 1.057311f * Z + 0.5f);
}

}  // namespace halvora
