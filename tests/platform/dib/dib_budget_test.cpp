// Sizes claimed by a picture file are checked before anything is allocated, and device samples
// are coded in their own colour space.
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_sample_coding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

namespace halvora {
namespace {

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBe32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG of a few hundred bytes whose header claims width x height RGB pixels.
std::vector<uint8_t> ClaimingPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, width);
    PutBe32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> row(1 + 3 * 4, 0);  // one short row of data
    std::vector<uint8_t> z(compressBound(static_cast<uLong>(row.size())));
    uLongf n = static_cast<uLongf>(z.size());
    compress(z.data(), &n, row.data(), static_cast<uLong>(row.size()));
    z.resize(n);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

TEST(DibBudget, ClaimedSizesBeyondTheDataOrTheBudgetAreRefusedAtOnce) {
    const std::vector<uint8_t> png = ClaimingPng(16000, 16000);
    ASSERT_LT(png.size(), 300u);
    const auto start = std::chrono::steady_clock::now();
    dib d;
    OpenDibFromMemory(d, png, kOpenByContent);
    EXPECT_EQ(d.poi, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // A claim the data can fill still opens.
    dib small;
    OpenDibFromMemory(small, ClaimingPng(4, 1), kOpenByContent);
    ASSERT_NE(small.poi, nullptr);
    EXPECT_EQ(DibWidth(small), 4);
}

// Decoded back, the CMYK samples of a coded picture are the ones given (JPEG 2000 lossless),
// and a CMYK JPEG keeps its inks uninverted.
TEST(DibSampleCoding, CmykAndGreySamplesKeepTheirSpace) {
    const int32_t w = 24, h = 20;
    std::vector<uint8_t> cmyk(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = static_cast<uint8_t>((i * 37) % 256 / 64 * 64);
    DibSettings settings;
    settings.SetJPEG2000Qual(10000);  // lossless
    settings.SetJPEGQual(100);
    settings.SetJPEGWantCMYK(1);
    settings.SetJPEG2000GetBackCMYK();
    settings.jpeg_adobe_inverted = false;
    for (const DibFileType type : {DibFileType::Jp2, DibFileType::Jpg}) {
        std::vector<uint8_t> coded;
        ASSERT_TRUE(EncodeDeviceSamples(cmyk, w, h, 4, type, settings, coded));
        dib back;
        OpenDibFromMemory(back, coded, type == DibFileType::Jp2 ? kOpenJpeg2000 : kOpenJpeg, settings);
        ASSERT_NE(back.poi, nullptr);
        ASSERT_EQ(DibBitCount(back), 32);
        int worst = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    // JPEG gives K, Y, M, C; JPEG 2000 C, M, Y, K.
                    const int got = back.TopRow(y)[4 * x + (type == DibFileType::Jpg ? 3 - c : c)];
                    worst = std::max(worst, std::abs(got - cmyk[(static_cast<size_t>(y) * w + x) * 4 + c]));
                }
        EXPECT_LE(worst, type == DibFileType::Jp2 ? 0 : 24) << static_cast<int>(type);
    }
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h, 77), coded;
    ASSERT_TRUE(EncodeDeviceSamples(grey, w, h, 1, DibFileType::Jpg, settings, coded));
    dib back;
    OpenDibFromMemory(back, coded, kOpenJpeg, settings);
    ASSERT_NE(back.poi, nullptr);
    EXPECT_NEAR(back.TopRow(3)[5 * 3], 77, 2);
    EXPECT_FALSE(EncodeDeviceSamples(grey, w, h + 1, 1, DibFileType::Jpg, settings, coded));
}

}  // namespace
}  // namespace halvora
