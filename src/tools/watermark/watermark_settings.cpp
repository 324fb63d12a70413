/*
 * Sets up the initial watermark settings and provides the unit, proportion and folder-name
 * calculations.
 */
#include "tools/watermark/watermark_settings.h"

#include "foundation/length_units.h"

namespace halvora {

WatermarkSettings::WatermarkSettings() {
    text2.pages = MarkPages::None;
    text2.colour = 0;
    text2.font.colour = 0;
    text1.font.colour = text1.colour;
    pic.picture.Allocate(kDefaultPictureWidth, kDefaultPictureHeight, 24);
}

double InchOf(double mm) { return mm / kMillimetresPerInch; }
double MmOf(double inch) { return inch * kMillimetresPerInch; }

double HeightForWidth(const dib& picture, double width) {
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    // A 320 x 200 picture at width 100 gives 62.5; the cast to double keeps the fraction.
    return w > 0 && h > 0 ? static_cast<double>(h) * width / w : width;
}

double WidthForHeight(const dib& picture, double height) {
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    return w > 0 && h > 0 ? static_cast<double>(w) * height / h : height;
}

bool PlainFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes above 0x7F are negative; without the cast they would
        // count as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace halvora
