// Colours from an integer hue, saturation and luminance, as the colour pickers of the raster
// image editor and of the main window build them.
#pragma once

#include <cstdint>

namespace halvora {

struct RGBColour {
    int32_t red = 0, green = 0, blue = 0;
    friend bool operator==(const RGBColour&, const RGBColour&) = default;
};

// hue, saturation, luminance: 0..255 each (values outside are clamped). Saturation 0 gives grey
// 128 before the luminance; luminance 127 keeps the colour, 0 is black and 255 white.
RGBColour HueSatLumToRGB(int32_t hue, int32_t saturation, int32_t luminance);

}  // namespace halvora
