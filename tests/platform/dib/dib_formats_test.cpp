// Reading and writing every picture format: our writers read back by our readers, pictures
// written by PIL read by ours, and damaged files that must fail cleanly.
#include "platform/dib/dib.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/jp2_opacity.h"
#include "render/jp2_with_opacity.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace halvora {
namespace {

// Writes generated pictures to memory, reads them back by their content and compares colours
// instead of raw pixel values, so a picture may change depth on the way. Lossless cases use a
// many-coloured picture of odd size, lossy ones four flat areas compared away from their edges.
// Other tests hold stored sample files against raw reference pixels, check how CMYK inks and an
// opacity channel come out, and feed cut or altered data to the readers. The tests share no
// pictures, only the fixtures folder and the helpers that read files, look up colours and draw.
const std::filesystem::path kFixtures = std::filesystem::path(HALVORA_FIXTURES_DIR) / "pictures";

// A file that cannot be opened gives an empty vector, not an error, so callers have to notice that
// themselves. Binary mode keeps line-end bytes as they are in the file.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The colour of pixel (x, y) from the top, red in the low byte, whatever the depth.
uint32_t Colour(const dib& d, int32_t x, int32_t y) {
    const uint32_t v = getpixel(d, x, y);
    if (DibBitCount(d) > 8) return v;
    // Up to 8 bits the pixel value is an index into the colour table. An RGBQUAD stores blue
    // first, so the value is put together field by field to match the red-low order of the deeper
    // pictures.
    const RGBQUAD q = d.pmi->bmiColors[v];
    return static_cast<uint32_t>(q.rgbRed | q.rgbGreen << 8 | q.rgbBlue << 16);
}

// A picture with every depth's worth of distinct colours.
dib TestPicture(int bits) {
    dib d;
    // Both sizes are odd on purpose: 19 pixels end in the middle of a byte at 1 and 4 bits, and at
    // 24 bits a row has 57 bytes, which is no multiple of four. Mistakes in row padding therefore
    // show up.
    newdib(d, 19, 11, bits);
    if (bits <= 8) {
        const int n = 1 << bits;
        // The factor 37 is odd, so i * 37 taken modulo 256 differs for each of up to 256 entries.
        // No two palette entries share a colour, and a wrong index cannot pass unnoticed.
        for (int i = 0; i < n; ++i)
            d.SetPaletteEntry(i, static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5));
    }
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 19; ++x) {
            // The product of x / 4 and y / 3 keeps the rows from being mere shifted copies of each
            // other. The largest value is 126 + 30 + 12 = 168 at (18, 10), so an 8-bit picture
            // uses indices up to 168 only, while 1 and 4 bits wrap around.
            const uint32_t i = static_cast<uint32_t>(x * 7 + y * 3 + (x / 4) * (y / 3));
            setpixel(d, x, y, bits <= 8 ? i % (1u << bits) : (i * 0x0B1D3F) & 0xFFFFFF);
        }
    return d;
}

// One run of the round trip. The tolerance also picks the picture: 0 takes TestPicture, anything
// above takes Quadrants.
struct FormatCase {
    DibFileType type;
    int bits;
    int tolerance;  // per channel; 0 for lossless
};

class FormatRoundTrip : public ::testing::TestWithParam<FormatCase> {};

// Four flat quadrants of 16 x 16 pixels: what a lossy encoder must keep, and what still shows
// swapped channels or rows read upside down.
dib Quadrants(int bits) {
    dib d;
    newdib(d, 32, 32, bits);
    // Written as 0xBBGGRR, so the first is mostly red (E0, 40, 20). Exchanging red and blue
    // changes the first three, and no two are alike, so turning the picture upside down changes
    // every quadrant.
    const uint32_t colours[4] = {0x2040E0, 0xD02010, 0x10C030, 0xF0F0F0};
    for (int i = 0; i < 4 && bits <= 8; ++i)
        d.SetPaletteEntry(i, static_cast<uint8_t>(colours[i]), static_cast<uint8_t>(colours[i] >> 8),
                          static_cast<uint8_t>(colours[i] >> 16));
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // Numbers the quadrants 0 and 1 in the upper half, 2 and 3 in the lower: (20, 5) gives
            // 1 + 0 = 1, (20, 20) gives 1 + 2 = 3.
            const int q = (x / 16) + 2 * (y / 16);
            setpixel(d, x, y, bits <= 8 ? static_cast<uint32_t>(q) : colours[q]);
        }
    return d;
}

// The depth of the picture read back is not compared, because a format may return another one than
// was written; Colour resolves both sides to RGB first. Sizes are asserted before the loop, since
// it reads both pictures at the same coordinates.
TEST_P(FormatRoundTrip, WrittenPictureReadsBackWithItsColours) {
    const FormatCase c = GetParam();
    const dib d = c.tolerance > 0 ? Quadrants(c.bits) : TestPicture(c.bits);
    std::vector<uint8_t> bytes;
    DibSettings settings;
    settings.SetJPEGQual(100);
    settings.SetJPEG2000Qual(7500);  // three quarters of the raw size
    ASSERT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(c.type), bytes, settings));
    dib back;
    OpenDibFromMemory(back, bytes, kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    ASSERT_EQ(DibWidth(back), DibWidth(d));
    ASSERT_EQ(DibHeight(back), DibHeight(d));
    // Only the largest channel difference is kept, so a broken format fails once with its worst
    // error instead of once per pixel.
    int worst = 0;
    // For lossy formats the skipped band is columns and rows 13 to 18, for |12 - 15.5| = 3.5 is
    // already outside it. That leaves 13 x 13 pixels to compare in each quadrant.
    for (int32_t y = 0; y < DibHeight(d); ++y)
        for (int32_t x = 0; x < DibWidth(d); ++x) {
            // Chroma is smoothed across quadrant edges; the flat insides must keep their colour.
            if (c.tolerance > 0 && (std::abs(x - 15.5) < 3 || std::abs(y - 15.5) < 3)) continue;
            const uint32_t a = Colour(d, x, y), b = Colour(back, x, y);
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(static_cast<int>(a >> s & 255) - static_cast<int>(b >> s & 255)));
        }
    EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, FormatRoundTrip,
    ::testing::Values(FormatCase{DibFileType::Bmp, 1, 0}, FormatCase{DibFileType::Bmp, 4, 0},
                      FormatCase{DibFileType::Bmp, 8, 0}, FormatCase{DibFileType::Bmp, 24, 0},
                      FormatCase{DibFileType::Dib, 24, 0}, FormatCase{DibFileType::Rle, 8, 0},
                      FormatCase{DibFileType::Rle, 4, 0}, FormatCase{DibFileType::Rle, 1, 0},
                      FormatCase{DibFileType::Gif, 8, 0}, FormatCase{DibFileType::Gif, 1, 0},
                      FormatCase{DibFileType::Iff, 4, 0}, FormatCase{DibFileType::Iff, 24, 0},
                      FormatCase{DibFileType::Lbm, 8, 0}, FormatCase{DibFileType::Pcx, 1, 0},
                      FormatCase{DibFileType::Pcx, 8, 0}, FormatCase{DibFileType::Pcx, 24, 0},
                      FormatCase{DibFileType::Tga, 8, 0}, FormatCase{DibFileType::Tga, 24, 0},
                      FormatCase{DibFileType::Tif, 1, 0}, FormatCase{DibFileType::Tif, 4, 0},
                      FormatCase{DibFileType::Tif, 24, 0}, FormatCase{DibFileType::Png, 1, 0},
                      FormatCase{DibFileType::Png, 8, 0}, FormatCase{DibFileType::Png, 24, 0},
                      FormatCase{DibFileType::Jpg, 24, 24}, FormatCase{DibFileType::Jif, 8, 24},
                      FormatCase{DibFileType::Jp2, 24, 24}));

// A GIF palette holds at most 256 colours, so a 24-bit picture can only be approximated. Pixel (5,
// 5) has i = 35 + 15 + 1 = 51, which makes the colour (141, 211, 54); each channel may come back
// up to 64 away from it.
TEST(DibFiles, GifOfManyColoursKeepsTheCube) {
    const dib d = TestPicture(24);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(SaveDibToMemory(d, static_cast<int32_t>(DibFileType::Gif), bytes));
    dib back;
    OpenDibFromMemory(back, bytes, kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    for (int s = 0; s < 24; s += 8)
        EXPECT_NEAR(static_cast<int>(Colour(back, 5, 5) >> s & 255), static_cast<int>(Colour(d, 5, 5) >> s & 255), 64);
}

TEST(DibFiles, SaveAndOpenThroughFiles) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "dib_files";
    std::filesystem::create_directories(folder);
    const dib d = TestPicture(8);
    const std::string name = (folder / "picture.png").string();
    ASSERT_TRUE(SaveDib(d, name, static_cast<int32_t>(DibFileType::Png)));
    dib back;
    OpenDib(back, name, kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    EXPECT_EQ(Colour(back, 3, 4), Colour(d, 3, 4));
    // The target still holds the picture opened above, so this also checks that a failed open
    // empties it and does not leave the old pixels in place.
    OpenDib(back, (folder / "missing.png").string(), kOpenByContent);
    EXPECT_EQ(back.poi, nullptr);
    // Three refusals: a folder that does not exist is not created, an empty picture is not
    // written, and a number that stands for no type is turned down.
    EXPECT_FALSE(SaveDib(d, (folder / "no" / "such" / "folder.png").string(), static_cast<int32_t>(DibFileType::Png)));
    EXPECT_FALSE(SaveDib(dib{}, name, static_cast<int32_t>(DibFileType::Png)));
    EXPECT_FALSE(SaveDib(d, name, 99));
    std::filesystem::remove_all(folder);
}

TEST(DibFiles, SaveFilterListsThirteenTypesInOrder) {
    const std::string filter = GetDIBSaveFilter();
    size_t at = 0;
    for (const char* ext : {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm", ".pcx", ".rle", ".tga", ".tif",
                            ".jp2", ".png"}) {
        // The search resumes behind the previous hit, so an extension that stands earlier than
        // expected is not found. The leading bar ties the match to the pattern, not to the
        // description before it.
        const size_t next = filter.find(std::string("|*") + ext, at);
        ASSERT_NE(next, std::string::npos) << ext;
        at = next + 1;
    }
}

// Pictures PIL wrote, against the pixels PIL wrote them from.
class ForeignFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(ForeignFiles, ReadAsTheirWriterMeantThem) {
    const auto bytes = ReadFile(kFixtures / GetParam());
    const std::string name = GetParam();
    const bool jpeg = name.find(".jpg") != std::string::npos;
    // The JPEG has a reference of its own because its compression changed the colours. The JPEG
    // 2000 sample is held to sample.rgb with no tolerance, like the other formats.
    const auto reference = ReadFile(kFixtures / (jpeg ? "sample_jpg.rgb" : "sample.rgb"));
    ASSERT_FALSE(bytes.empty());
    ASSERT_GT(reference.size(), 5u);
    // The reference starts with one line of text; the pixels begin right after its line feed.
    const size_t header = static_cast<size_t>(std::find(reference.begin(), reference.end(), '\n') - reference.begin()) + 1;
    dib d;
    OpenDibFromMemory(d, bytes, kOpenByContent);
    ASSERT_NE(d.poi, nullptr);
    ASSERT_EQ(DibWidth(d), 13);
    ASSERT_EQ(DibHeight(d), 7);
    const int tolerance = jpeg ? 3 : 0;  // inverse transforms may round differently
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 13; ++x) {
            // Three bytes per pixel, red first, top row first and without row padding: pixel (2,
            // 1) lies (13 + 2) * 3 = 45 bytes behind the header.
            const uint8_t* want = reference.data() + header + (static_cast<size_t>(y) * 13 + x) * 3;
            const uint32_t got = Colour(d, x, y);
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(static_cast<int>(got >> (8 * c) & 255), want[c], tolerance) << name << " " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Pil, ForeignFiles,
                         ::testing::Values("sample.png", "sample.bmp", "sample_pal.bmp", "sample_pal.png", "sample.gif",
                                           "sample.tif", "sample.pcx", "sample.tga", "sample_rle.tga", "sample.jpg",
                                           "sample.jp2"));

TEST(DibFiles, JpegModesAndCmyk) {
    const auto grey = ReadFile(kFixtures / "grey.jpg");
    dib d;
    OpenDibFromMemory(d, grey, kOpenJpeg);
    // A grey JPEG comes back as 24 bits with three equal channels, not as a palette picture.
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(DibBitCount(d), 24);
    EXPECT_EQ(d.poi[0], d.poi[1]);
    EXPECT_EQ(d.poi[1], d.poi[2]);
    EXPECT_NEAR(d.poi[0], 100, 2);
    // A JPEG handed to the JPEG 2000 reader is not read.
    OpenDibFromMemory(d, grey, kOpenJpeg2000);
    EXPECT_EQ(d.poi, nullptr);
    DibSettings want;
    want.SetJPEGWantCMYK(1);
    int c = 0, m = 0, y = 0, k = 0;
    std::ifstream(kFixtures / "cmyk.txt") >> c >> m >> y >> k;
    // The Adobe marker says the inks are stored inverted: they come back as the inks themselves,
    // and the same bytes without the marker are taken as they stand.
    for (const auto& [file, adobe] : {std::pair{"cmyk.jpg", true}, std::pair{"cmyk_plain.jpg", false}}) {
        SCOPED_TRACE(file);
        const auto cmyk = ReadFile(kFixtures / file);
        OpenDibFromMemory(d, cmyk, kOpenJpeg, want);
        ASSERT_NE(d.poi, nullptr);
        ASSERT_EQ(DibBitCount(d), 32);
        // Both files hold 255 minus the ink. For k = 40 the marked file must therefore give 40,
        // and the unmarked one, taken as it stands, 215.
        const int sign = adobe ? 1 : -1, base = adobe ? 0 : 255;
        EXPECT_NEAR(d.poi[0], base + sign * k, 2);  // K, Y, M, C
        EXPECT_NEAR(d.poi[1], base + sign * y, 2);
        EXPECT_NEAR(d.poi[2], base + sign * m, 2);
        EXPECT_NEAR(d.poi[3], base + sign * c, 2);
        // Without the CMYK setting the same bytes are converted to 24-bit colour. With c = 100 and
        // k = 51, red is 155 * 204 / 255 = 124.
        OpenDibFromMemory(d, cmyk, kOpenJpeg);
        ASSERT_EQ(DibBitCount(d), 24);
        if (adobe) {  // as RGB: (255 - C)(255 - K) / 255 and so on, blue first
            EXPECT_NEAR(d.poi[2], (255 - c) * (255 - k) / 255, 2);
            EXPECT_NEAR(d.poi[1], (255 - m) * (255 - k) / 255, 2);
            EXPECT_NEAR(d.poi[0], (255 - y) * (255 - k) / 255, 2);
        }
        // Asked for the samples as stored, the marker changes nothing.
        DibSettings stored = want;
        // With the inversion switched off, both files must give the stored samples, 255 minus the
        // ink.
        stored.jpeg_adobe_inverted = false;
        OpenDibFromMemory(d, cmyk, kOpenJpeg, stored);
        ASSERT_EQ(DibBitCount(d), 32);
        EXPECT_NEAR(d.poi[0], 255 - k, 2);
        EXPECT_NEAR(d.poi[3], 255 - c, 2);
    }
}

// Every format, cut short and with bytes changed: a picture or none, never a crash or a read
// outside the data (the sanitizers watch).
// The opacity channel of a JPEG 2000 picture comes apart from its colours; a picture without one
// gives none, and a cut picture nothing.
TEST(DibFiles, JpegTwoThousandOpacityChannel) {
    std::vector<uint8_t> coded;
    const std::string_view hex = testing::kJp2WithOpacity;
    // Two hex digits make one byte; the bound i + 1 keeps substr from taking half a pair at the
    // end.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        coded.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    dib d;
    std::vector<uint8_t> alpha;
    ASSERT_TRUE(ReadJp2WithOpacity(coded, d, false, alpha));
    ASSERT_EQ(DibBitCount(d), 24);
    // One opacity byte for each pixel of the 2 x 2 picture, kept apart from the 24-bit colours.
    EXPECT_EQ(alpha, (std::vector<uint8_t>{255, 128, 0, 64}));
    EXPECT_EQ(Colour(d, 0, 0), 0x0000FFu);
    EXPECT_EQ(Colour(d, 1, 0), 0x408080u);
    EXPECT_EQ(Colour(d, 0, 1), 0xFF0000u);
    EXPECT_EQ(Colour(d, 1, 1), 0x404040u);
    std::vector<uint8_t> opaque;
    ASSERT_TRUE(SaveDibToMemory(TestPicture(24), static_cast<int32_t>(DibFileType::Jp2), opaque));
    // The vector still holds the four values read above. Success with an empty vector is how a
    // picture without opacity is reported, so the reader has to clear it.
    EXPECT_TRUE(ReadJp2WithOpacity(opaque, d, false, alpha));
    EXPECT_TRUE(alpha.empty());
    EXPECT_FALSE(ReadJp2WithOpacity(std::span<const uint8_t>(coded.data(), coded.size() / 2), d, false, alpha));
    EXPECT_TRUE(alpha.empty());
}

TEST(DibFiles, DamagedFilesFailCleanly) {
    // The fixed seed makes the damage the same on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (DibFileType t : {DibFileType::Bmp, DibFileType::Rle, DibFileType::Gif, DibFileType::Iff, DibFileType::Jpg,
                          DibFileType::Pcx, DibFileType::Tga, DibFileType::Tif, DibFileType::Jp2, DibFileType::Png}) {
        for (int bits : {1, 8, 24}) {
            std::vector<uint8_t> bytes;
            // A writer that refuses a depth is passed over here; the round trip above covers the
            // pairs that must work.
            if (!SaveDibToMemory(TestPicture(bits), static_cast<int32_t>(t), bytes)) continue;
            for (size_t cut : {size_t{0}, size_t{1}, size_t{8}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
                dib d;
                // A cut file may still give a picture, as some readers can keep what they got;
                // only its width is then checked.
                OpenDibFromMemory(d, std::span<const uint8_t>(bytes.data(), cut), kOpenByContent);
                if (d.poi != nullptr) {
                    EXPECT_GT(DibWidth(d), 0);
                }
            }
            for (int round = 0; round < 30; ++round) {
                std::vector<uint8_t> damaged = bytes;
                for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
                dib d;
                // No result is expected of altered bytes, since they may still form a valid
                // picture. The check is that the call returns.
                OpenDibFromMemory(d, damaged, kOpenByContent);
            }
        }
    }
    // Headers that promise more than the file holds.
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0,
                                0xFF, 0xFF, 0, 0, 1, 0, 24, 0};
    // The header claims 65535 x 65535 pixels at 24 bits, about 12.9 GB and more than 32 bits can
    // count, while only 6 bytes follow its 54.
    bmp.resize(60, 0);
    dib d;
    OpenDibFromMemory(d, bmp, kOpenByContent);
    EXPECT_EQ(d.poi, nullptr);
    std::vector<uint8_t> tga(18, 0);
    // An uncompressed true-colour header of 65535 x 65535 pixels at 24 bits, with no pixel data
    // behind its 18 bytes.
    tga[2] = 2, tga[12] = 0xFF, tga[13] = 0xFF, tga[14] = 0xFF, tga[15] = 0xFF, tga[16] = 24;
    OpenDibFromMemory(d, tga, kOpenByContent);
    EXPECT_EQ(d.poi, nullptr);
}

}  // namespace
}  // namespace halvora
