// Integer HSL to RGB.
#include "imageeditor/hsl_colour.h"

#include <algorithm>

namespace halvora {

RGBColour HueSatLumToRGB(int32_t hue, int32_t saturation, int32_t luminance) {
    hue = std::clamp(hue, 0, 255);
    saturation = std::clamp(saturation, 0, 255);
    luminance = std::clamp(luminance, 0, 255);
    // Stretches the hue over six ramps of 256 steps. Hue 85 gives 511, which is pure green; 0 and
    // 255 both give pure red.
    const int32_t h6 = hue * 1535 / 255;
    int32_t c[3] = {0, 0, 0};
    if (h6 <= 255) {
        c[0] = 255, c[1] = h6;
    } else if (h6 <= 511) {
        c[0] = 511 - h6, c[1] = 255;
    } else if (h6 <= 767) {
        c[1] = 255, c[2] = h6 - 512;
    } else if (h6 <= 1023) {
        c[1] = 1023 - h6, c[2] = 255;
    } else if (h6 <= 1279) {
        c[0] = h6 - 1024, c[2] = 255;
    } else {
        c[0] = 255, c[2] = 1535 - h6;
    }
    for (int32_t& v : c) {
        // Mixes each channel with grey 128 in proportion to the missing saturation.
        v = (v * saturation + (255 - saturation) * 128) / 255;
        if (luminance > 127) {
            const int32_t a = luminance - 127;
            // The shift divides by 128, the largest a, so luminance 255 lifts every channel to
            // exactly 255. At 191, a is 64 and grey 128 rises by 63 to 191.
            v += ((255 - v) * a) >> 7;
        } else if (luminance < 127) {
            const int32_t a = 127 - luminance;
            v -= (a * v) >> 7;
        }
    }
    return {c[0], c[1], c[2]};
}

}  // namespace halvora
