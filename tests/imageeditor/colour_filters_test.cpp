// The twelve colour filters by their formulas, on true-colour pixels and on palettes.
#include "imageeditor/colour_filters.h"

#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;

// Checks the colour filters on tiny pictures loaded into an ImageFrame. A table covers single
// true-colour pixels, one test covers the histogram stretch within a selection, and one covers
// palette and one-bit pictures, where a filter may change the palette instead of the pixels.
// Expected colours are packed with red in the lowest byte, as getpixel returns them: Rgb(200, 100,
// 50) is 0x3264C8. Channels must lie in 0 to 255, or they spill into the next one.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

// Wraps each filter with its arguments in op, so that filters with different signatures run
// through one loop.
struct Case {
    std::string name;
    std::function<void(ImageFrame&)> op;
    uint32_t in, out;
};

TEST(ColourFilters, FormulasOnTrueColourPixels) {
    // Some values worked out. Saturation 100 doubles the distance from 128: 127 gives 126 and 129
    // gives 130. Poster with 35 clears the low three bits: 77 gives 72. Solar 0 inverts only a
    // pixel white in all channels, so (255, 254, 255) stays. Contrast 150 lies halfway between
    // unchanged (100) and a black-or-white split (200): 100 gives (100 + 0) / 2 = 50, and 200
    // gives (200 + 255) / 2, rounded to 228.
    const std::vector<Case> cases = {
        {"invert", [](ImageFrame& f) { DibInvert(f); }, Rgb(0, 100, 255), Rgb(255, 155, 0)},
        {"saturation 0", [](ImageFrame& f) { Saettigung(f, 0); }, Rgb(3, 127, 250), Rgb(3, 127, 250)},
        {"saturation -100", [](ImageFrame& f) { Saettigung(f, -100); }, Rgb(3, 127, 250), Rgb(128, 128, 128)},
        {"saturation 100", [](ImageFrame& f) { Saettigung(f, 100); }, Rgb(0, 127, 129), Rgb(0, 126, 130)},
        {"saturation 100 white", [](ImageFrame& f) { Saettigung(f, 100); }, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {"highlights", [](ImageFrame& f) { HighMidShadow(f, 200, 128, 50); }, Rgb(220, 220, 220), Rgb(255, 255, 255)},
        {"shadows", [](ImageFrame& f) { HighMidShadow(f, 200, 128, 50); }, Rgb(40, 40, 40), Rgb(0, 0, 0)},
        {"midtones", [](ImageFrame& f) { HighMidShadow(f, 200, 128, 50); }, Rgb(100, 100, 100), Rgb(100, 100, 100)},
        {"red green blue", [](ImageFrame& f) { RedGreenBlue(f, 100, 0, -100); }, Rgb(200, 100, 50), Rgb(255, 100, 0)},
        {"gamma 1", [](ImageFrame& f) { Gamma(f, 1.0); }, Rgb(0, 64, 255), Rgb(0, 64, 255)},
        {"gamma 2", [](ImageFrame& f) { Gamma(f, 2.0); }, Rgb(0, 64, 255), Rgb(0, 112, 255)},
        {"grayscale", [](ImageFrame& f) { DibGrayscale(f); }, Rgb(255, 0, 0), Rgb(76, 76, 76)},
        {"poster 0", [](ImageFrame& f) { DibPoster(f, 0); }, Rgb(1, 77, 255), Rgb(1, 77, 255)},
        {"poster 3", [](ImageFrame& f) { DibPoster(f, 35); }, Rgb(1, 77, 255), Rgb(0, 72, 248)},
        {"solar 0 white", [](ImageFrame& f) { DibSolar(f, 0); }, Rgb(255, 255, 255), Rgb(0, 0, 0)},
        {"solar 0 other", [](ImageFrame& f) { DibSolar(f, 0); }, Rgb(255, 254, 255), Rgb(255, 254, 255)},
        {"solar 255", [](ImageFrame& f) { DibSolar(f, 255); }, Rgb(0, 0, 0), Rgb(255, 255, 255)},
        {"brightness 0", [](ImageFrame& f) { Helligkeit(f, 0); }, Rgb(9, 99, 199), Rgb(9, 99, 199)},
        {"brightness 100", [](ImageFrame& f) { Helligkeit(f, 100); }, Rgb(9, 99, 199), Rgb(109, 199, 255)},
        {"contrast 100", [](ImageFrame& f) { Kontrast(f, 100); }, Rgb(9, 99, 199), Rgb(9, 99, 199)},
        {"contrast 200", [](ImageFrame& f) { Kontrast(f, 200); }, Rgb(127, 128, 0), Rgb(0, 255, 0)},
        {"contrast 0", [](ImageFrame& f) { Kontrast(f, 0); }, Rgb(0, 128, 255), Rgb(127, 127, 127)},
        {"contrast 150", [](ImageFrame& f) { Kontrast(f, 150); }, Rgb(100, 200, 255), Rgb(50, 228, 255)},
        {"colorize", [](ImageFrame& f) { Colorize(f, 0, 255); }, Rgb(127, 127, 127), Rgb(252, 0, 0)},
    };
    for (const Case& c : cases) {
        // A new frame for each case, so no selection, undo level or progress carries over from the
        // one before.
        FrameFixture fx;
        ASSERT_TRUE(fx.frame.LoadPicture(Flat(2, 2, 24, c.in), u"t"));
        c.op(fx.frame);
        // Reads the last pixel of the 2 x 2 picture, so the filter has to get past the first row
        // and column.
        EXPECT_EQ(getpixel(fx.frame.di, 1, 1), c.out) << c.name;
        EXPECT_EQ(fx.progress.lastStep(), 0) << c.name;
    }
}

TEST(ColourFilters, StretchHistogramOverTheSelection) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(3, 1, 24, Rgb(50, 50, 50));
    setpixel(d, 1, 0, Rgb(150, 150, 150));
    setpixel(d, 2, 0, Rgb(250, 250, 250));  // outside the selection: neither measured nor changed
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    setpixel(f.seldib, 0, 0, 1);
    setpixel(f.seldib, 1, 0, 1);
    // Called after writing to seldib directly and before the filter runs.
    f.UpdateSelddib();
    StretchHistogramm(f);
    EXPECT_EQ(getpixel(f.di, 0, 0), Rgb(0, 0, 0));
    // The selected values span 50 to 150, so 150 becomes the top, which comes out as 253 rather
    // than 255. Had the 250 been measured as well, 150 would land near the middle.
    EXPECT_EQ(getpixel(f.di, 1, 0), Rgb(253, 253, 253));
    EXPECT_EQ(getpixel(f.di, 2, 0), Rgb(250, 250, 250));
}

TEST(ColourFilters, PalettesChangeWholeAndOneBitPicturesMostlyStay) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(4, 1, 8, 0);
    setpixel(d, 3, 0, 1);
    d.SetPaletteEntry(1, 200, 100, 50);
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    setpixel(f.seldib, 0, 0, 1);  // the selection does not matter for palettes
    f.UpdateSelddib();
    DibInvert(f);
    // The inverted entry is 255 - 200 = 55 for red and 255 - 50 = 205 for blue. The palette is
    // held both in pal and in the bitmap header, and the two must agree.
    EXPECT_EQ(f.di.pal.pal[1].peRed, 55);
    EXPECT_EQ(f.di.pmi->bmiColors[1].rgbBlue, 205);
    // The pixel keeps its index; only the colour behind it has changed.
    EXPECT_EQ(getpixel(f.di, 3, 0), 1u);
    // One bit: invert flips every bit; brightness changes both entries; saturation nothing.
    dib bw = Flat(9, 2, 1, 0);
    // Nine pixels at one bit each need a second byte per row, and this pixel is the one in that
    // byte.
    setpixel(bw, 8, 1, 1);
    ASSERT_TRUE(f.LoadPicture(std::move(bw), u"t"));
    setpixel(f.seldib, 0, 0, 1);
    f.UpdateSelddib();
    DibInvert(f);
    EXPECT_EQ(getpixel(f.di, 0, 0), 1u);
    // Lies outside the selection and is flipped all the same.
    EXPECT_EQ(getpixel(f.di, 5, 1), 1u);
    EXPECT_EQ(getpixel(f.di, 8, 1), 0u);
    Helligkeit(f, -10);
    // 255 - 10: entry 1 was still white, since the inversion flipped the bits and left the palette
    // alone.
    EXPECT_EQ(f.di.pal.pal[1].peGreen, 245);
    Saettigung(f, 100);
    // Doubling the distance from 128 would have pushed 245 to the limit of 255, so an unwanted
    // change would show here.
    EXPECT_EQ(f.di.pal.pal[1].peGreen, 245);
}

}  // namespace
}  // namespace halvora
