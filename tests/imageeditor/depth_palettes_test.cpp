// Depth changes, the standard palettes, popularity palettes, palette files, colour counts,
// channel pictures and error diffusion.
#include "imageeditor/depth_palettes.h"

#include "frame_fixture.h"
#include "imageeditor/standard_palettes.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_dither.h"
#include "platform/dib/dib_popularity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

TEST(StandardPalettes, CubeTranslation) {
    const auto& cube = CubeTranslation();
    auto entry = [](uint8_t i) { return kStandardPalette256[i]; };
    EXPECT_EQ(entry(cube[0]), 0x000000u);
    EXPECT_EQ(entry(cube[215]), 0xFFFFFFu);
    EXPECT_EQ(entry(cube[1 + 6 * 2 + 36 * 3]), 0x3366 * 0x100u + 0x99);
    // The four cube colours the palette lacks.
    EXPECT_EQ(entry(cube[0 + 6 * 1 + 36 * 5]), 0x0000FFu);
    EXPECT_EQ(entry(cube[1 + 6 * 0 + 36 * 5]), 0x0000FFu);
    EXPECT_EQ(entry(cube[0 + 6 * 5 + 36 * 1]), 0x00FF00u);
    EXPECT_EQ(entry(cube[1 + 6 * 5 + 36 * 0]), 0x00FF00u);
}

TEST(Popularity, QuicksortOrderAndHalvedCounters) {
    // Equal counts come out in the order this quicksort leaves them, which the palette relies on.
    std::vector<uint16_t> counts = {3, 1, 3, 2, 3, 1};
    std::vector<uint16_t> index = {0, 1, 2, 3, 4, 5};
    SortColorCounts(counts, index, 0, 5);
    EXPECT_EQ(counts, (std::vector<uint16_t>{1, 1, 2, 3, 3, 3}));
    EXPECT_EQ(index, (std::vector<uint16_t>{1, 5, 3, 4, 0, 2}));
    // 70,000 pixels of one colour and 10,000 of another: the counters are halved at 65,535 and the
    // frequent colour stays in front, cut to its top bits.
    dib d = Flat(800, 100, 24, Rgb(0xFF, 0x80, 0x13));
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) setpixel(d, x, y, Rgb(0x10, 0x20, 0x30));
    const std::vector<uint16_t> cells = CountColoursByCell(d, 4);
    EXPECT_EQ(cells[15 * 1024 + 8 * 32 + 1], 70000 - 65535 + 65535 / 2 + 0 - 5000 + 5000);
    const std::vector<PALETTEENTRY> popular = PopularColours(d, 2, 4);
    EXPECT_EQ(popular[0].peRed, 0xF0);
    EXPECT_EQ(popular[0].peGreen, 0x80);
    EXPECT_EQ(popular[0].peBlue, 0x10);
    EXPECT_EQ(popular[1].peRed, 0x10);
}

TEST(DepthChanges, RaisingAndReducingInTheFrame) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    // 4 -> 8 keeps every pixel's colour; 1 -> 24 is black and white whatever the palette.
    dib four = Flat(3, 2, 4, 0);
    four.SetPaletteEntry(5, 1, 2, 3);
    setpixel(four, 1, 1, 5);
    ASSERT_TRUE(f.LoadPicture(std::move(four), u"t"));
    FrameDepthUpTo(f, 8);
    EXPECT_EQ(DibBitCount(f.di), 8);
    EXPECT_EQ(f.di.pal.pal[getpixel(f.di, 1, 1)].peBlue, 3);
    EXPECT_EQ(f.col2, 255u);
    dib bw = Flat(2, 1, 1, 0);
    bw.SetPaletteEntry(0, 255, 255, 255);
    bw.SetPaletteEntry(1, 0, 0, 0);
    setpixel(bw, 1, 0, 1);
    ASSERT_TRUE(f.LoadPicture(std::move(bw), u"t"));
    FrameDepthUpTo(f, 24);
    EXPECT_EQ(getpixel(f.di, 0, 0), 0u);
    EXPECT_EQ(getpixel(f.di, 1, 0), 0xFFFFFFu);
    // To one bit by nearest colour: the mean of the channels decides.
    dib grey = Flat(2, 1, 24, Rgb(127, 128, 129));
    setpixel(grey, 1, 0, Rgb(127, 127, 128));
    ASSERT_TRUE(f.LoadPicture(std::move(grey), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 1, kNearestColour, false, false));
    EXPECT_EQ(getpixel(f.di, 0, 0), 1u);
    EXPECT_EQ(getpixel(f.di, 1, 0), 0u);
    // Ten colours on multiples of 32 come through an optimised 16-colour palette exactly.
    dib ten = Flat(10, 4, 24, 0);
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 4; ++y) setpixel(ten, x, y, Rgb(32 * (x % 8), 32 * (x / 8), 224 - 32 * (x % 5)));
    const dib tenCopy = MakeDIBCopy(ten);
    ASSERT_TRUE(f.LoadPicture(std::move(ten), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 4, kNearestColour, true, false));
    ASSERT_EQ(DibBitCount(f.di), 4);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(RgbValue(ColourOfValue(f.di, getpixel(f.di, x, 2))), getpixel(tenCopy, x, 2)) << x;
    // Eight bits onto the standard palette by ordered dither, and a free number of colours.
    ASSERT_TRUE(f.LoadPicture(Flat(8, 8, 24, Rgb(0, 51, 255)), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 8, kOrderedDither, false, false));
    EXPECT_EQ(RgbValue(ColourOfValue(f.di, getpixel(f.di, 3, 3))), Rgb(0, 0, 255));
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(tenCopy), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 0, kErrorDiffusion, true, true, 40));
    EXPECT_EQ(DibBitCount(f.di), 8);
    EXPECT_EQ(f.di.pal.pal[255].peRed, 255);  // merged with the fixed colours
    EXPECT_FALSE(DepthDownTo(f, 8, kNearestColour, true, false));  // 8 from 8: nothing
    // Four bits have no ordered dither: method 2 maps to the nearest colour like method 0.
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(tenCopy), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 4, kOrderedDither, false, false));
    const dib ordered = MakeDIBCopy(f.di);
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(tenCopy), u"t"));
    ASSERT_TRUE(DepthDownTo(f, 4, kNearestColour, false, false));
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(getpixel(f.di, x, 1), getpixel(ordered, x, 1)) << x;
}

TEST(DepthChanges, CountsAndChannelPictures) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(4, 3, 24, Rgb(10, 20, 30));
    setpixel(d, 3, 2, Rgb(200, 100, 50));
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(d), u"t"));
    EXPECT_EQ(CountColors(f), 2);
    setpixel(f.seldib, 0, 0, 1);
    f.UpdateSelddib();
    EXPECT_EQ(CountColors(f), 1);
    dib r, g, b, back;
    ASSERT_TRUE(SplittTORGB(f, r, g, b));
    EXPECT_EQ(getpixel(g, 3, 2), 100u);
    ASSERT_TRUE(CombineFromRGB(f, r, g, b, back));
    EXPECT_EQ(getpixel(back, 3, 2), getpixel(d, 3, 2));
    EXPECT_EQ(getpixel(back, 0, 0), getpixel(d, 0, 0));
    dib small = Flat(1, 1, 8, 0);
    dib none;
    EXPECT_FALSE(CombineFromRGB(f, r, small, b, none));
    EXPECT_EQ(none.poi, nullptr);
}

class PaletteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("halvora_pal_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(PaletteFiles, SavedLoadedAndRefused) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(2, 2, 4, 3);
    d.SetPaletteEntry(3, 10, 20, 30);
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    const auto file = folder_ / "a.pal";
    ASSERT_TRUE(savepal(f, file));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1028u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x03\x10\x00", 4));
    EXPECT_EQ(bytes.substr(4 + 12, 3), "\x0A\x14\x1E");
    // Loaded into a picture with another palette of 16 colours: entries replaced, pixels kept.
    ASSERT_TRUE(f.LoadPicture(Flat(2, 2, 4, 3), u"t"));
    ASSERT_TRUE(loadpal(f, file));
    EXPECT_EQ(f.di.pal.pal[3].peGreen, 20);
    EXPECT_EQ(f.di.pmi->bmiColors[3].rgbBlue, 30);
    // A 16-colour file into a 256-colour picture, a short file, a foreign one: nothing changes.
    ASSERT_TRUE(f.LoadPicture(Flat(2, 2, 8, 3), u"t"));
    const PALETTEENTRY kept = f.di.pal.pal[3];
    EXPECT_FALSE(loadpal(f, file));
    EXPECT_EQ(fx.messages.shown().back(), u"The color palette does not fit to the picture or it is an illegal palette!");
    std::ofstream(folder_ / "short.pal", std::ios::binary) << bytes.substr(0, 1000);
    EXPECT_FALSE(loadpal(f, folder_ / "short.pal"));
    EXPECT_EQ(fx.messages.shown().back(), u"Error while opening the color palette!");
    std::ofstream(folder_ / "foreign.pal", std::ios::binary) << "xx" + bytes.substr(2);
    EXPECT_FALSE(loadpal0(f, folder_ / "foreign.pal", false));
    EXPECT_EQ(fx.messages.shown().back(), u"Illegal color palette!");
    EXPECT_EQ(f.di.pal.pal[3].peRed, kept.peRed);
    EXPECT_EQ(DibBitCount(f.di), 8);
    // Adapting a true-colour picture to the file's palette by nearest colour.
    ASSERT_TRUE(f.LoadPicture(Flat(2, 1, 24, Rgb(12, 19, 33)), u"t"));
    ASSERT_TRUE(loadpal0(f, file, false));
    EXPECT_EQ(DibBitCount(f.di), 4);
    EXPECT_EQ(getpixel(f.di, 1, 0), 3u);
    // A palette picture of another colour count cannot be saved.
    ASSERT_TRUE(f.LoadPicture(Flat(2, 2, 1, 0), u"t"));
    EXPECT_FALSE(savepal(f, folder_ / "b.pal"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.pal"));
}

// Error diffusion onto a destination palette.
dib Target(int32_t w, int32_t h, int32_t bits, std::initializer_list<uint32_t> colours) {
    dib d;
    newdib(d, w, h, bits);
    int32_t i = 0;
    for (uint32_t c : colours) d.SetPaletteEntry(i++, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
    return d;
}

TEST(Dither, ExactColoursGreyAndThinPictures) {
    // Colours already in the palette map exactly, with no error spreading.
    dib exact = Flat(5, 4, 24, Rgb(255, 0, 0));
    setpixel(exact, 2, 1, Rgb(0, 0, 255));
    dib out = Target(5, 4, 8, {Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0)});
    DitherToPalette(exact, out);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(getpixel(out, x, y), x == 2 && y == 1 ? 0u : 1u);
    // Mid grey onto black and white: about half each.
    const dib grey = Flat(40, 40, 24, Rgb(128, 128, 128));
    dib bw = Target(40, 40, 1, {0, 0xFFFFFF});
    SilentProgress progress;
    DitherToPalette(grey, bw, &progress);
    int32_t white = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) white += static_cast<int32_t>(getpixel(bw, x, y));
    EXPECT_NEAR(white, 800, 40);
    EXPECT_EQ(progress.lastStep(), 0);
    // One pixel wide: only the share below (5/16) reaches the next row; the others fall outside.
    const dib column = Flat(1, 8, 24, Rgb(100, 100, 100));
    dib col = Target(1, 8, 1, {0, 0xFFFFFF});
    DitherToPalette(column, col);
    std::string pattern;
    for (int32_t y = 0; y < 8; ++y) pattern += getpixel(col, 0, y) ? '#' : '.';
    EXPECT_EQ(pattern, ".#..#..#");
    // The scanned-page editor's reduction: one colour comes back as its cell colour.
    dib one = Flat(3, 3, 24, Rgb(0x37, 0x9B, 0xFF));
    DibDepthDownTo(one, 8);
    ASSERT_EQ(DibBitCount(one), 8);
    EXPECT_EQ(one.pal.pal[0].peRed, 0x30);
    EXPECT_EQ(one.pal.pal[0].peGreen, 0x90);
    EXPECT_EQ(one.pal.pal[0].peBlue, 0xF0);
    DibDepthDownTo(one, 8);
    DibDepthDownTo(one, 2);
    EXPECT_EQ(DibBitCount(one), 8);
}

TEST(Dither, SerpentineRowsCarryEachShareToItsPixel) {
    // Worked by hand. A top-row pixel sends 1/16 of its error ahead, 5/16 below and 3/16 behind it
    // in the middle row, which runs right to left: there 7/16 go to the left-hand neighbour.
    // Every row left to right gives "#.# #.. .##"; the 3/16 and 1/16 shares swapped, "#.# .#. .##".
    const int32_t grey[3][3] = {{128, 40, 200}, {200, 128, 100}, {100, 100, 200}};
    dib picture = Flat(3, 3, 24, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) setpixel(picture, x, y, Rgb(grey[y][x], grey[y][x], grey[y][x]));
    dib bw = Target(3, 3, 1, {0, 0xFFFFFF});
    DitherToPalette(picture, bw);
    std::string rows;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) rows += getpixel(bw, x, y) ? '#' : '.';
        rows += ' ';
    }
    EXPECT_EQ(rows, "#.# .#. #.# ");
}

}  // namespace
}  // namespace halvora
