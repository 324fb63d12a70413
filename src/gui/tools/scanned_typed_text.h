// Typed text of the scanned-page editor drawn as the page's pixels: black on white for the mask
// that is cut into objects, and in the chosen colour for the objects' colours. Drawn by QPainter
// on a QImage without smoothing, so every pixel is text or not.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <string>

namespace halvora {

struct TypedTextStyle {
    std::u16string family = u"Arial";
    int32_t cellHeight = 24;  // ascent plus descent, in picture pixels
    bool bold = false;
    bool underline = false;
    uint32_t colour = 0;  // red in the low byte
};

// Draws text with the bottom-left of its cell at (x, y) on a width x height page into two new
// 24-bit pictures. False when they cannot be made.
bool DrawTypedText(std::u16string_view text, const TypedTextStyle& style, int32_t x, int32_t y, int32_t width,
                   int32_t height, dib& mask, dib& colours);

}  // namespace halvora
