// The colour-picker picture.
#include "gui/colour_picker.h"

#include "imageeditor/hsl_colour.h"

namespace halvora {

QImage ColourPickerPicture() {
    QImage picture(48, 96, QImage::Format_RGB888);
    if (picture.isNull()) return picture;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Integer scaling still reaches both ends: row 95 gives hue 255 and column 47
            // luminance 255, while column 24 gives 24 * 255 / 47 = 130.
            const RGBColour c = HueSatLumToRGB(y * 255 / 95, 255, x * 255 / 47);
            picture.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    }
    return picture;
}

}  // namespace halvora
