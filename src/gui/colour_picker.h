// The main window's colour-picker picture: hue down, luminance across, full saturation.
#pragma once

#include <QImage>

namespace halvora {

// 48 x 96 pixels, 24 bits: pixel (x, y) has hue y x 255 / 95 and luminance x x 255 / 47.
QImage ColourPickerPicture();

}  // namespace halvora
