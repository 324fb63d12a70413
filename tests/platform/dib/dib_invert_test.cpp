// Inverting pictures at every depth the picture commands pass.
#include "platform/dib/dib_invert.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(DibInvert, EachDepth) {
    // 1 bit: every row byte with its padding; 4 and 8 bits: the palette only; 24 bits: the pixel
    // bytes but not the padding.
    for (int32_t bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        dib d;
        newdib(d, 3, 2, bits);
        d.SetPaletteEntry(1, 10, 20, 30);
        setpixel(d, 1, 0, bits == 24 ? 0x1E140Au : 1u);
        const dib before = d;
        DibInvert(d);
        const size_t bytes = static_cast<size_t>(d.bytew) * 2;
        for (size_t i = 0; i < bytes; ++i) {
            const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(d.bytew));
            const bool padding = bits == 24 && x >= 9;
            const uint8_t expected = bits == 1 ? static_cast<uint8_t>(~before.poi[i])
                                     : (bits == 24 && !padding) ? static_cast<uint8_t>(255 - before.poi[i])
                                                                : before.poi[i];
            EXPECT_EQ(d.poi[i], expected) << i;
        }
        if (bits == 4 || bits == 8) {
            EXPECT_EQ(d.pmi->bmiColors[1].rgbRed, 245);
            EXPECT_EQ(d.pal.pal[1].peBlue, 225);
            EXPECT_EQ(d.pmi->bmiColors[(1 << bits) - 1].rgbGreen, 0);  // the grey ramp's white
        }
        DibInvert(d);
        EXPECT_EQ(getpixel(d, 1, 0), getpixel(before, 1, 0));
    }
    dib none;
    DibInvert(none);
    EXPECT_EQ(none.poi, nullptr);
}

}  // namespace
}  // namespace halvora
