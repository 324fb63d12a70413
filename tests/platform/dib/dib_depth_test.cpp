// Depth raising, error-diffused reduction, resampling and copies of pictures, and the JPEG 2000
// quality scale.
#include "platform/dib/dib.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_resize.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace halvora {
namespace {

uint32_t Rgb(DibRgb c) { return static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16); }

// A 5 x 3 picture at `bits` whose pixel colours are known through DibColourAt.
dib Sample(int32_t bits) {
    dib d;
    newdib(d, 5, 3, bits);
    if (bits <= 8) {
        const int32_t n = 1 << bits;
        for (int32_t i = 0; i < n; ++i) d.SetPaletteEntry(i, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i), 9);
    }
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t v = static_cast<uint32_t>(x + 5 * y);
            if (bits == 16)
                setpixel(d, x, y, v * 1057 & 0x7FFF);
            else if (bits >= 24)
                setpixel(d, x, y, v * 0x0A0B0C);
            else
                setpixel(d, x, y, v % (1u << bits));
        }
    }
    return d;
}

TEST(DibDepth, CheckDepth16MakesTrueColourOfSixteenAndThirtyTwoBits) {
    dib d;
    newdib(d, 2, 1, 16);
    setpixel(d, 0, 0, 0x7FFF);
    setpixel(d, 1, 0, 0x8000 | 31 << 10);  // the top bit is no colour
    DIBCheckDepth16(d);
    ASSERT_EQ(DibBitCount(d), 24);
    EXPECT_EQ(Rgb(DibColourAt(d, 0, 0)), 0xF8F8F8u);
    EXPECT_EQ(Rgb(DibColourAt(d, 1, 0)), 0x0000F8u);
    dib eight = Sample(8);
    const dib kept = MakeDIBCopy(eight);
    DIBCheckDepth16(eight);
    EXPECT_EQ(DibBitCount(eight), 8);
    EXPECT_EQ(Rgb(DibColourAt(eight, 3, 2)), Rgb(DibColourAt(kept, 3, 2)));
    dib none;
    DIBCheckDepth16(none);
    EXPECT_EQ(none.poi, nullptr);
}

TEST(DibDepth, RaisingKeepsEveryColour) {
    // (from, to, depth afterwards)
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
        {1, 24, 24}, {1, 8, 8}, {1, 4, 4}, {4, 8, 8}, {4, 24, 24}, {8, 24, 24},
        {16, 24, 24}, {32, 24, 24}, {24, 24, 24}, {8, 4, 8}, {8, 8, 8},
    };
    for (const auto& [from, to, after] : cases) {
        const dib before = Sample(from);
        dib d = MakeDIBCopy(before);
        DepthUpTo(d, to);
        ASSERT_EQ(DibBitCount(d), after) << from << " -> " << to;
        ASSERT_EQ(DibWidth(d), 5);
        ASSERT_EQ(DibHeight(d), 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(Rgb(DibColourAt(d, x, y)), Rgb(DibColourAt(before, x, y))) << from << " -> " << to << " at " << x << "," << y;
    }
    dib none;
    DepthUpTo(none, 24);
    EXPECT_EQ(none.poi, nullptr);
}

TEST(DibDepth, ErrorDiffusionKeepsTheGreyLevel) {
    // (grey, share of white pixels expected in percent)
    for (const auto& [grey, white] : std::vector<std::pair<uint8_t, int>>{{0, 0}, {255, 100}, {128, 50}, {64, 25}, {192, 75}}) {
        dib d;
        newdib(d, 64, 64, 24);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) setpixel(d, x, y, grey * 0x010101u);
        DibDepthDownTo(d, 1);
        ASSERT_EQ(DibBitCount(d), 1);
        int32_t whites = 0;
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) whites += Rgb(DibColourAt(d, x, y)) == 0xFFFFFF;
        EXPECT_NEAR(whites * 100.0 / (64 * 64), white, 2.0) << int(grey);
    }
    dib one = Sample(1);
    const dib kept = MakeDIBCopy(one);
    DibDepthDownTo(one, 1);
    EXPECT_EQ(Rgb(DibColourAt(one, 1, 0)), Rgb(DibColourAt(kept, 1, 0)));
}

TEST(DibDepth, ResizeSizesAndInterpolation) {
    // The writers' reductions: 1000 x 500 limited to 400 wide, 101 x 51 at 50 percent.
    for (const auto& [w, h, nw, nh] : std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{
             {1000, 500, 400, 200}, {101, 51, 50, 25}, {3, 3, 7, 1}}) {
        dib d;
        newdib(d, w, h, 24);
        ResizeDIB(d, nw, nh, true);
        EXPECT_EQ(DibWidth(d), nw);
        EXPECT_EQ(DibHeight(d), nh);
    }
    // A black-to-white pair doubled: 10-bit weights up to 1023, so white comes out 253 and the
    // blends sit at the left pixel's steps.
    dib d;
    newdib(d, 2, 1, 24);
    setpixel(d, 1, 0, 0xFFFFFF);
    ResizeDIB(d, 4, 1, true);
    for (const auto& [x, red] : std::vector<std::pair<int32_t, int>>{{0, 0}, {1, 126}, {2, 253}, {3, 253}})
        EXPECT_EQ(DibColourAt(d, x, 0).r, red) << x;
    // Palette pictures keep depth and palette; sizes below one become one.
    dib bw = Sample(1);
    ResizeDIB(bw, 10, 6, true);
    EXPECT_EQ(DibBitCount(bw), 1);
    EXPECT_EQ(Rgb(DibColourAt(bw, 2, 0)), Rgb(DibColourAt(Sample(1), 1, 0)));
    ResizeDIB(bw, 0, 6, true);
    EXPECT_EQ(DibWidth(bw), 1);
    EXPECT_EQ(DibHeight(bw), 6);
}

// One routine serves the picture editor, the scanned-page editor and the writers; they differ in
// how 1-bit rows are counted and whether a size of 0 becomes 1.
TEST(DibResize, RulesOfTheCallers) {
    // A 1 x 3 one-bit picture, top row set, halved in height: counted from the top the set row is
    // picked, in storage order (bottom row first) it is not.
    dib column;
    newdib(column, 1, 3, 1);
    setpixel(column, 0, 0, 1);
    struct Case {
        ResizeRules rules;
        int32_t width, height;
        bool made;
        uint32_t top;
    };
    for (const Case& c : std::vector<Case>{{{.oneBitRowsFromTop = true, .zeroToOne = false}, 1, 2, true, 1},
                                           {{.oneBitRowsFromTop = false, .zeroToOne = true}, 1, 2, true, 0},
                                           {{.oneBitRowsFromTop = true, .zeroToOne = false}, 0, 2, false, 0},
                                           {{.oneBitRowsFromTop = false, .zeroToOne = true}, 0, 0, true, 0}}) {
        const dib r = ResizePicture(column, c.width, c.height, false, c.rules);
        ASSERT_EQ(r.poi != nullptr, c.made) << c.width << "x" << c.height;
        if (c.made) {
            EXPECT_EQ(getpixel(r, 0, 0), c.top) << c.width << "x" << c.height;
        }
    }
    // Same size: exact without interpolation, every byte b as (1023 x ((1023 x b) >> 10)) >> 10 with.
    dib grey;
    newdib(grey, 3, 2, 24);
    setpixel(grey, 0, 0, 0xFF8001);
    EXPECT_EQ(getpixel(ResizePicture(grey, 3, 2, false), 0, 0), 0xFF8001u);
    EXPECT_EQ(getpixel(ResizePicture(grey, 3, 2, true), 0, 0), 0xFD7E00u);
    // Shrinking never interpolates; a 4-bit picture doubled repeats each pixel.
    setpixel(grey, 1, 0, 0x102030);
    EXPECT_EQ(getpixel(ResizePicture(grey, 1, 1, true), 0, 0), getpixel(grey, 0, 1));
    dib nibbles;
    newdib(nibbles, 3, 1, 4);
    for (uint32_t x = 0; x < 3; ++x) setpixel(nibbles, static_cast<int32_t>(x), 0, 5 + x);
    const dib doubled = ResizePicture(nibbles, 6, 1, true);
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(getpixel(doubled, x, 0), static_cast<uint32_t>(5 + x / 2)) << x;
}

TEST(DibDepth, ScannedRaisingIgnoresTheOneBitPalette) {
    // White on black in the colour table still comes out black for 0 and white for 1; palette
    // pictures show their colours.
    dib bw;
    newdib(bw, 2, 1, 1);
    bw.SetPaletteEntry(0, 255, 255, 255);
    bw.SetPaletteEntry(1, 0, 0, 0);
    setpixel(bw, 1, 0, 1);
    ScannedDepthUpTo(bw);
    ASSERT_EQ(DibBitCount(bw), 24);
    EXPECT_EQ(Rgb(DibColourAt(bw, 0, 0)), 0u);
    EXPECT_EQ(Rgb(DibColourAt(bw, 1, 0)), 0xFFFFFFu);
    for (int32_t bits : {4, 8}) {
        const dib before = Sample(bits);
        dib d = MakeDIBCopy(before);
        ScannedDepthUpTo(d);
        ASSERT_EQ(DibBitCount(d), 24);
        EXPECT_EQ(Rgb(DibColourAt(d, 4, 2)), Rgb(DibColourAt(before, 4, 2))) << bits;
    }
}

TEST(DibDepth, CopyIsDeep) {
    dib d = Sample(8);
    dib c = MakeDIBCopy(d);
    setpixel(d, 0, 0, 7);
    EXPECT_EQ(getpixel(c, 0, 0), 0u);
    EXPECT_EQ(MakeDIBCopy(dib()).poi, nullptr);
}

TEST(DibDepth, Jpeg2000QualityIsTheSizeRatio) {
    // q asks for 10 / q of the raw size: the shrink's 50 (q 500) for a twentieth.
    for (const auto& [q, ratio] : std::vector<std::pair<int32_t, float>>{
             {100, 100.0f}, {500, 20.0f}, {1000, 10.0f}, {5000, 2.0f}, {1, 1000.0f}, {10000, 0.0f}}) {
        EXPECT_FLOAT_EQ(Jpeg2000RatioOf(q), ratio) << q;
    }
    DibSettings s;
    s.SetJPEG2000Qual(20000);
    EXPECT_EQ(s.jpeg2000_quality, 10000);
    s.SetJPEG2000Qual(500);
    s.SetJPEGQual(30);
    s.RestoreStandingQualities(15);
    EXPECT_EQ(s.jpeg_quality, 85);
    EXPECT_EQ(s.jpeg2000_quality, 100);
    // A noisy picture at q 500 comes out near a twentieth of its raw size, at 10000 losslessly.
    dib d;
    newdib(d, 128, 128, 24);
    uint32_t seed = 7;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) setpixel(d, x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    std::vector<uint8_t> coded;
    s.SetJPEG2000Qual(500);
    ASSERT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(DibFileType::Jp2), coded, s));
    EXPECT_LT(coded.size(), 128u * 128u * 3u / 20u * 12u / 10u);
    s.SetJPEG2000Qual(10000);
    ASSERT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(DibFileType::Jp2), coded, s));
    dib back;
    OpenDibFromMemory(back, coded, kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    EXPECT_EQ(getpixel(back, 77, 33), getpixel(d, 77, 33));
}

}  // namespace
}  // namespace halvora
