// Image samples to bitmaps, case by case, and CCITT Group 4 data to a 1-bit bitmap.
#include "pdf/resources/picture_samples.h"
#include "platform/dib/dib_library.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace halvora {
namespace {

using Bytes = std::vector<uint8_t>;

// Pixel (x, y) from the top as R, G, B (through the colour table for palette bitmaps).
std::array<int, 3> Rgb(const dib& d, int32_t x, int32_t y) {
    const uint32_t v = getpixel(d, x, y);
    if (DibBitCount(d) <= 8) {
        const RGBQUAD q = d.pmi->bmiColors[v];
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    return {static_cast<int>(v & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v >> 16 & 255)};
}

struct SampleCase {
    const char* name;
    int32_t farbmode, bpp, width, height;
    Bytes data;
    bool readcolorspace, invert;
    int32_t bits;                   // depth of the bitmap
    int32_t x, y;                   // the pixel looked at
    std::array<int, 3> rgb;         // its colour
    uint32_t value = 0xFFFFFFFF;    // or its raw value, for palette bitmaps
};

class SampleCases : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleCases, ConvertAsTheTableSays) {
    const SampleCase& c = GetParam();
    dib d;
    InterPretPicData(c.data, c.farbmode, c.bpp, c.width, c.height, d, c.readcolorspace, c.invert);
    ASSERT_NE(d.poi, nullptr) << c.name;
    EXPECT_EQ(DibBitCount(d), c.bits) << c.name;
    EXPECT_EQ(DibWidth(d), c.width);
    EXPECT_EQ(DibHeight(d), c.height);
    if (c.value != 0xFFFFFFFF)
        EXPECT_EQ(getpixel(d, c.x, c.y), c.value) << c.name;
    else
        EXPECT_EQ(Rgb(d, c.x, c.y), c.rgb) << c.name;
}

// Plain CMYK: R = 255 - C - K (0 below), G from M, B from Y.
INSTANTIATE_TEST_SUITE_P(
    Table, SampleCases,
    ::testing::Values(
        // CMYK 2-bit: second pixel C=1 (85) M=0 Y=2 (170) K=0
        SampleCase{"cmyk2", 4, 2, 2, 1, {0x00, 0x48}, false, false, 24, 1, 0, {170, 255, 85}},
        SampleCase{"rgb2", 3, 2, 1, 1, {0x6C}, false, false, 24, 0, 0, {85, 170, 255}},
        // CMYK 1-bit, odd width: rows of (3 x 4 + 7) div 8 = 2 bytes; row 1 pixel 2 is C only
        SampleCase{"cmyk1 odd width", 4, 1, 3, 2, {0x00, 0x00, 0x00, 0x80}, false, false, 24, 2, 1, {0, 255, 255}},
        SampleCase{"rgb1", 3, 1, 2, 1, {0x08}, false, false, 24, 1, 0, {0, 255, 0}},
        SampleCase{"cmyk8", 4, 8, 1, 1, {10, 20, 30, 40}, false, false, 24, 0, 0, {205, 195, 185}},
        SampleCase{"rgb8", 3, 8, 2, 1, {1, 2, 3, 4, 5, 6}, false, false, 24, 1, 0, {4, 5, 6}},
        // any data of exactly three bytes a pixel is RGB, whatever the component count
        SampleCase{"grey as rgb", 1, 8, 2, 2, Bytes(12, 9), false, false, 24, 1, 1, {9, 9, 9}},
        SampleCase{"bilevel", 1, 1, 9, 1, {0x80, 0x00}, false, false, 1, 0, 0, {}, 1},
        // an image mask has no colour space, and so no components
        SampleCase{"image mask", 0, 1, 9, 2, {0x80, 0x00, 0x00, 0x80}, false, false, 1, 8, 1, {}, 1},
        // ... however long its data: three bytes a pixel do not make it an RGB picture
        SampleCase{"image mask with RGB-sized data", 0, 1, 2, 2, {0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false, 1, 1, 0, {}, 1},
        SampleCase{"bilevel inverted", 1, 1, 9, 1, {0x80, 0x00}, false, true, 1, 0, 0, {}, 0},
        SampleCase{"grey2 top level is white", 1, 2, 4, 1, {0x1B}, false, false, 8, 3, 0, {}, 255},
        SampleCase{"grey2 indexes", 1, 2, 4, 1, {0x1B}, true, false, 8, 2, 0, {}, 2},
        SampleCase{"grey4 top level is white", 1, 4, 2, 1, {0x0F}, false, false, 8, 1, 0, {}, 255},
        SampleCase{"grey4 indexes", 1, 4, 2, 1, {0x0F}, true, false, 8, 1, 0, {}, 15},
        SampleCase{"rgb4", 3, 4, 1, 1, {0x12, 0xF0}, false, false, 24, 0, 0, {17, 34, 255}},
        SampleCase{"grey8 copied", 1, 8, 3, 2, {1, 2, 3, 4, 5, 6}, false, false, 8, 2, 1, {}, 6},
        // two colourants: the first half of each source row is kept
        SampleCase{"devicen8", 2, 8, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}, false, false, 8, 1, 1, {}, 6},
        SampleCase{"cmyk4", 4, 4, 1, 1, {0xF0, 0x00}, false, false, 24, 0, 0, {0, 255, 255}},
        SampleCase{"grey16", 1, 16, 2, 1, {0x12, 0x34, 0xAB, 0xCD}, false, false, 8, 1, 0, {}, 0xAB},
        SampleCase{"rgb16", 3, 16, 1, 1, {0x10, 0, 0x20, 0, 0x30, 0}, false, false, 24, 0, 0, {16, 32, 48}}));

TEST(InterPretPicData, GreyTenByTenWithThreeHundredBytesIsRgb) {
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    dib d;
    InterPretPicData(data, 1, 8, 10, 10, d, false, false);
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(DibBitCount(d), 24);
    EXPECT_EQ(Rgb(d, 1, 0), (std::array<int, 3>{3, 4, 5}));
}

TEST(InterPretPicData, FourComponentSamplesGoThroughTheGivenConverter) {
    TCMYKTORGB black = +[](uint8_t, uint8_t, uint8_t, uint8_t, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 7; };
    dib d;
    InterPretPicData(Bytes{0, 0, 0, 0}, 4, 8, 1, 1, d, false, false, black);
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(Rgb(d, 0, 0), (std::array<int, 3>{7, 7, 7}));
}

// Short data never leads to a read past it: every case gets one byte, or nothing, for a picture
// of many rows; the pixels without data are sample value 0.
TEST(InterPretPicData, ShortDataIsReadOnlyAsFarAsItGoes) {
    for (auto [farbmode, bpp] : {std::pair{4, 2}, {3, 2}, {4, 1}, {3, 1}, {4, 8}, {3, 8}, {1, 1}, {1, 2}, {1, 4}, {3, 4},
                                 {1, 8}, {2, 8}, {4, 4}, {1, 16}, {3, 16}, {4, 16}, {2, 16}}) {
        for (size_t n : {size_t{0}, size_t{1}, size_t{37}}) {
            Bytes data(n, 0xFF);
            dib d;
            InterPretPicData(std::span<const uint8_t>(data.data(), n), farbmode, bpp, 31, 17, d, false, false);
            if (d.poi == nullptr) continue;
            // Sample value 0 is black, or white for CMYK.
            const uint32_t zero = farbmode == 4 ? 0xFFFFFFu : 0u;
            EXPECT_EQ(getpixel(d, 30, 16), zero) << farbmode << "/" << bpp << " " << n;
        }
    }
    // Grey levels copied as they are: the ten samples there, then zeros.
    dib d;
    InterPretPicData(Bytes(10, 5), 1, 8, 4, 4, d, false, false);
    ASSERT_NE(d.poi, nullptr);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(d.TopRow(i / 4)[i % 4], i < 10 ? 5 : 0) << i;
}

TEST(InterPretPicData, NoPictureWithoutRowsOrColumnsOrForUnknownDepths) {
    for (auto [w, h, farbmode, bpp] : {std::tuple{0, 4, 1, 8}, {4, 0, 1, 8}, {4, 4, 4, 3}, {4, 4, 2, 2}}) {
        dib d;
        InterPretPicData(Bytes(64, 1), farbmode, bpp, w, h, d, false, false);
        EXPECT_EQ(d.poi, nullptr) << w << "x" << h << " " << farbmode << "/" << bpp;
    }
}

Bytes FixtureBytes(const char* name) {
    std::ifstream f(std::filesystem::path(HALVORA_FIXTURES_DIR) / "bilevel" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// fax_picture.pbm: P4, 203 x 61, 1 = black.
bool PbmBlack(const Bytes& pbm, int32_t x, int32_t y) {
    const size_t header = 10;  // "P4\n203 61\n"
    return (pbm[header + static_cast<size_t>(y) * 26 + static_cast<size_t>(x >> 3)] >> (7 - (x & 7)) & 1) != 0;
}

TEST(FaxG4ToDib, DecodesTheFixtureBlackAsZero) {
    const Bytes g4 = FixtureBytes("fax_g4.bin"), pbm = FixtureBytes("fax_picture.pbm");
    ASSERT_FALSE(g4.empty());
    ASSERT_FALSE(pbm.empty());
    const dib d = FaxG4ToDib(g4, 203, 61, false, false);
    ASSERT_NE(d.poi, nullptr);
    ASSERT_EQ(DibBitCount(d), 1);
    for (int32_t y = 0; y < 61; ++y)
        for (int32_t x = 0; x < 203; ++x)
            ASSERT_EQ(getpixel(d, x, y), PbmBlack(pbm, x, y) ? 0u : 1u) << x << "," << y;
    const dib inverted = FaxG4ToDib(g4, 203, 61, true, false);
    ASSERT_NE(inverted.poi, nullptr);
    EXPECT_EQ(getpixel(inverted, 10, 10), PbmBlack(pbm, 10, 10) ? 1u : 0u);
}

TEST(FaxG4ToDib, RowsWithoutDataStayBlankAndBadSizesGiveNothing) {
    const dib blank = FaxG4ToDib({}, 16, 4, false, false);
    ASSERT_NE(blank.poi, nullptr);
    EXPECT_EQ(DibWidth(blank), 16);
    EXPECT_EQ(getpixel(blank, 3, 3), 0u);
    const dib filled = FaxG4ToDib({}, 16, 4, true, false);
    ASSERT_NE(filled.poi, nullptr);
    EXPECT_EQ(getpixel(filled, 3, 3), 1u);
    EXPECT_EQ(FaxG4ToDib(Bytes{1, 2, 3}, 0, 4, false, false).poi, nullptr);
    EXPECT_EQ(FaxG4ToDib(Bytes{1, 2, 3}, 1 << 20, 1 << 20, false, false).poi, nullptr);
    // Damaged data: whatever rows decode, nothing more.
    Bytes g4 = FixtureBytes("fax_g4.bin");
    for (size_t i = 0; i < g4.size(); i += 7) g4[i] ^= 0x5A;
    (void)FaxG4ToDib(g4, 203, 61, false, false);
}

}  // namespace
}  // namespace halvora
