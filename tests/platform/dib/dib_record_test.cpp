// The picture record: ownership, accessors, new pictures and pixel access.
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(DibRecord, EmptyRecordAnswersZeroAndFreesTwiceHarmlessly) {
    dib d;
    EXPECT_EQ(DibWidth(d), 0);
    EXPECT_EQ(DibHeight(d), 0);
    EXPECT_EQ(DibBitCount(d), 0);
    EXPECT_EQ(DibByteWidth(d), 0);
    FreeDib(d);
    newdib(d, 5, 3, 24);
    ASSERT_NE(d.poi, nullptr);
    EXPECT_NE(d.poih, 0u);
    EXPECT_NE(d.pmih, 0u);
    FreeDib(d);
    EXPECT_EQ(d.poi, nullptr);
    EXPECT_EQ(d.pmi, nullptr);
    EXPECT_EQ(d.poih, 0u);
    EXPECT_EQ(d.pmih, 0u);
    FreeDib(d);
    EXPECT_EQ(DibWidth(d), 0);
}

TEST(DibRecord, PowerOfTwoAndColourCount) {
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(-3), 1);
    EXPECT_EQ(PowerOfTwo(8), 256);
    EXPECT_EQ(PowerOfTwo(24), 16777216);
    for (auto [bits, colours] : {std::pair{1, 2}, {4, 16}, {8, 256}, {24, 16777216}}) {
        dib d;
        newdib(d, 3, 2, bits);
        EXPECT_EQ(DibColorCount(d), colours) << bits;
    }
}

TEST(DibRecord, CopiesAreDeepAndMovesHandOver) {
    dib a;
    newdib(a, 4, 4, 8);
    setpixel(a, 1, 2, 77);
    dib b = a;
    ASSERT_NE(b.poi, a.poi);
    ASSERT_NE(b.pmi, a.pmi);
    EXPECT_EQ(getpixel(b, 1, 2), 77u);
    setpixel(b, 1, 2, 5);
    EXPECT_EQ(getpixel(a, 1, 2), 77u);
    dib c = std::move(b);
    EXPECT_EQ(getpixel(c, 1, 2), 5u);
    EXPECT_EQ(b.poi, nullptr);  // NOLINT(bugprone-use-after-move): the move empties the source
    a = c;
    EXPECT_EQ(getpixel(a, 1, 2), 5u);
    EXPECT_NE(a.poi, c.poi);
}

TEST(DibLibrary, NewPicturesHavePaddedRowsZeroBitsAndDefaultPalettes) {
    struct Case {
        int32_t w, bits, stride;
    };
    for (const Case& c : {Case{1, 1, 4}, Case{33, 1, 8}, Case{9, 4, 8}, Case{5, 8, 8}, Case{3, 16, 8}, Case{5, 24, 16},
                          Case{3, 32, 12}}) {
        dib d;
        newdib(d, c.w, 3, c.bits);
        ASSERT_NE(d.poi, nullptr) << c.bits;
        EXPECT_EQ(d.bytew, c.stride) << c.w << "x" << c.bits;
        for (int32_t i = 0; i < d.bytew * 3; ++i) EXPECT_EQ(d.poi[i], 0);
    }
    dib one;
    newdib(one, 8, 1, 1);
    EXPECT_EQ(one.pmi->bmiColors[0].rgbRed, 0);
    EXPECT_EQ(one.pmi->bmiColors[1].rgbRed, 255);
    dib grey;
    newdib(grey, 8, 1, 8);
    for (int i : {0, 1, 100, 255}) {
        EXPECT_EQ(grey.pmi->bmiColors[static_cast<size_t>(i)].rgbGreen, i);
        EXPECT_EQ(grey.pal.pal[static_cast<size_t>(i)].peBlue, i);
    }
    RGBQUAD pal[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    dib given;
    newdib(given, 2, 2, 1, pal, 2);
    EXPECT_EQ(given.pmi->bmiColors[1].rgbBlue, 4);
    EXPECT_EQ(given.pal.pal[1].peRed, 6);
}

TEST(DibLibrary, RefusesEmptyAndOversizedPictures) {
    for (auto [w, h, bits] : {std::tuple{0, 5, 24}, {5, 0, 8}, {-1, 5, 8}, {5, 5, 3}, {100000, 100000, 24},
                              {0x7FFFFFFF, 2, 32}}) {
        dib d;
        newdib(d, w, h, bits);
        EXPECT_EQ(d.poi, nullptr) << w << "x" << h << "x" << bits;
    }
}

TEST(DibLibrary, PixelsAreAddressedFromTheTopAndStayInside) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        dib d;
        newdib(d, 7, 3, bits);
        const uint32_t value = bits == 1 ? 1 : bits == 4 ? 9 : bits == 8 ? 200 : bits == 16 ? 0x7ABC : 0x123456;
        setpixel(d, 6, 0, value);
        EXPECT_EQ(getpixel(d, 6, 0), value) << bits;
        EXPECT_EQ(getpixel(d, 5, 0), 0u) << bits;
        // Row 0 from the top is the last row in memory.
        const uint8_t* last = d.poi + static_cast<size_t>(2) * d.bytew;
        bool any = false;
        for (int32_t i = 0; i < d.bytew; ++i) any = any || last[i] != 0;
        EXPECT_TRUE(any) << bits;
        setpixel(d, 7, 0, value);
        setpixel(d, -1, 0, value);
        setpixel(d, 0, 3, value);
        EXPECT_EQ(getpixel(d, 7, 0), 0u);
        EXPECT_EQ(getpixel(d, 0, -1), 0u);
    }
    dib rgb;
    newdib(rgb, 1, 1, 24);
    setpixel(rgb, 0, 0, 0x00332211);  // red in the low byte
    EXPECT_EQ(rgb.poi[0], 0x33);      // stored blue, green, red
    EXPECT_EQ(rgb.poi[2], 0x11);
}

}  // namespace
}  // namespace halvora
