// Mirroring, turns, rotation, resizing, borders, canvas, perspective and curve.
#include "imageeditor/geometry.h"

#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;

// A w x h picture at bits whose pixel (x, y) holds a value unique to its place.
dib Numbered(int32_t w, int32_t h, int32_t bits) {
    dib d;
    newdib(d, w, h, bits);
    // The multiplier is odd, so values stay distinct until there are more pixels than 2^bits. A 3
    // x 2 picture at 1 bit can only alternate: 1, 0, 1, 0, 1, 0.
    const uint32_t mod = bits == 24 ? 0x1000000u : 1u << bits;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setpixel(d, x, y, static_cast<uint32_t>(x + w * y + 1) * 0x010203u % mod);
    return d;
}

// Size and depth are compared first, so the pixel loop stays inside both pictures. Palettes are
// not compared; a test that cares about them has to look at the entries itself.
bool Same(const dib& a, const dib& b) {
    if (DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b) || DibBitCount(a) != DibBitCount(b)) return false;
    for (int32_t y = 0; y < DibHeight(a); ++y)
        for (int32_t x = 0; x < DibWidth(a); ++x)
            if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
    return true;
}

TEST(Geometry, TurnsAndMirrorsAtEveryDepth) {
    for (int32_t bits : {1, 4, 8, 24}) {
        const dib d = Numbered(3, 2, bits);
        const dib left = RotLeft(d);
        ASSERT_EQ(DibWidth(left), 2);
        ASSERT_EQ(DibHeight(left), 3);
        EXPECT_EQ(getpixel(left, 0, 2), getpixel(d, 0, 0)) << bits;  // top-left goes to bottom-left
        EXPECT_TRUE(Same(RotRight(left), d)) << bits;
        // Undoing itself would also hold for a function that changes nothing, so the next check
        // pins one place: in a 3 x 2 picture (0, 0) must take (2, 1).
        EXPECT_TRUE(Same(Rot180(Rot180(d)), d)) << bits;
        EXPECT_EQ(getpixel(Rot180(d), 0, 0), getpixel(d, 2, 1)) << bits;
        EXPECT_TRUE(Same(MirrorDibH(MirrorDibH(d)), d)) << bits;
        EXPECT_EQ(getpixel(MirrorDibV(d), 1, 0), getpixel(d, 1, 1)) << bits;
        // Entry 1 exists at each paletted depth, even at 1 bit; 24-bit pixels hold their colour
        // directly.
        if (bits <= 8) {
            EXPECT_EQ(left.pal.pal[1].peRed, d.pal.pal[1].peRed);
        }
    }
    const dib column = Numbered(1, 4, 8);
    EXPECT_TRUE(Same(MirrorDibH(column), column));
}

TEST(Geometry, FlippingASelectionFloatsIt) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Numbered(5, 2, 8), u"t"));
    const dib before = MakeDIBCopy(f.di);
    setpixel(f.seldib, 1, 0, 1);
    setpixel(f.seldib, 2, 0, 1);
    f.UpdateSelddib();
    FlipH(f);
    EXPECT_TRUE(f.DragingNotFinished);
    // Columns 1 and 2 hold 6 and 9 and trade places. Both are selected, so the flipped pair covers
    // its old place completely and column 3 keeps its 12.
    EXPECT_EQ(getpixel(f.di, 1, 0), getpixel(before, 2, 0));
    EXPECT_EQ(getpixel(f.di, 2, 0), getpixel(before, 1, 0));
    EXPECT_EQ(getpixel(f.di, 3, 0), getpixel(before, 3, 0));
    EXPECT_TRUE(f.selaktiv);
}

TEST(Geometry, RotationByAnyAngle) {
    const dib d = Numbered(5, 3, 24);
    EXPECT_TRUE(Same(DibRotxxx(d, 0, 0, 0, false), d));
    const dib quarter = DibRotxxx(d, 90, 0, 0, false);
    EXPECT_EQ(DibWidth(quarter), 3);
    EXPECT_EQ(DibHeight(quarter), 5);
    const dib slanted = DibRotxxx(Flat(20, 20, 8, 3), 45, 1, 7, false);
    // The corner lies outside the turned square and shows the 7 passed in as fill, while the
    // centre still shows the picture's 3.
    EXPECT_EQ(getpixel(slanted, 0, 0), 7u);
    EXPECT_EQ(getpixel(slanted, DibWidth(slanted) / 2, DibHeight(slanted) / 2), 3u);
}

TEST(Geometry, ResizeBordersAndCanvas) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(4, 3, 24, 0xFFFFFF), u"t"));
    EXPECT_TRUE(Same(Resize(f, 4, 3, false), f.di));
    const dib soft = Resize(f, 8, 6, true);
    // White comes out as 253 per channel here, not 255, so this pins the exact arithmetic of the
    // soft resize; a change in its rounding shows up at this pixel.
    EXPECT_EQ(getpixel(soft, 7, 5), 0xFDFDFDu);
    EXPECT_EQ(Resize(f, 0, 3, false).poi, nullptr);
    // Taking a picture that cannot be made leaves everything as it was, with the message.
    EXPECT_FALSE(TakeNewPicture(f, Resize(f, 100000, 100000, false)));
    EXPECT_EQ(DibWidth(f.di), 4);
    EXPECT_EQ(fx.messages.shown().back(), kNotEnoughMemory);
    ASSERT_TRUE(f.LoadPicture(Numbered(2, 2, 4), u"t"));
    f.setcol2(9);
    const dib framed = AddBorders(f, 1, 1, 1, 1);
    ASSERT_EQ(DibWidth(framed), 4);
    EXPECT_EQ(getpixel(framed, 0, 0), 9u);
    EXPECT_EQ(getpixel(framed, 3, 3), 9u);
    EXPECT_EQ(getpixel(framed, 1, 1), getpixel(f.di, 0, 0));
    const dib cropped = NewCanvas(f.di, 1, 1, 0, 0, 9);
    EXPECT_EQ(getpixel(cropped, 0, 0), getpixel(f.di, 0, 0));
    // The offset of -1 moves the picture up and left by one: its (1, 1) lands on (0, 0), and the
    // places it no longer covers take the 9.
    const dib shifted = NewCanvas(f.di, 2, 2, -1, -1, 9);
    EXPECT_EQ(getpixel(shifted, 0, 0), getpixel(f.di, 1, 1));
    EXPECT_EQ(getpixel(shifted, 1, 1), 9u);
}

TEST(Geometry, PerspectiveAndCurve) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    const dib d = Numbered(9, 7, 24);
    // The frame takes over the picture it loads, so it gets a copy and d stays intact as source
    // and reference for the calls below.
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(d), u"t"));
    Perspektive(f, d, 0, true, true);
    EXPECT_TRUE(Same(f.di, d));
    // Full squeeze: the right-most column collapses onto the middle row.
    f.setcol2(0);
    Perspektive(f, d, 100, true, true);
    // Numbered never yields 0 at this size, so 0 can only be the second colour. Of the 7 rows, row
    // 3 is the middle one and keeps picture content; column 0 is not squeezed.
    EXPECT_EQ(getpixel(f.di, 8, 0), 0u);
    EXPECT_NE(getpixel(f.di, 8, 3), 0u);
    EXPECT_EQ(getpixel(f.di, 0, 0), getpixel(d, 0, 0));
    // Curve with only horz keeps rows; wert 2 takes a quarter width right from an eighth.
    const dib wide = Numbered(17, 3, 24);
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(wide), u"t"));
    Woelben(f, wide, 2.0, true, false);
    // Column 8 is the centre of 17. The pixel 4 to its right shows what was 2 to its right, so the
    // middle is stretched.
    EXPECT_EQ(getpixel(f.di, 8 + 4, 1), getpixel(wide, 8 + 2, 1));
    // One pixel wide or high: nothing divides by zero and the picture stays.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 5}, {5, 1}, {1, 1}}) {
        // On a side of one pixel, first and last coincide and the distance between them is 0.
        // Squeezes of both signs are run because each may scale by that distance differently.
        const dib thin = Numbered(w, h, 24);
        ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(thin), u"t"));
        Perspektive(f, thin, 50, true, true);
        Perspektive(f, thin, -50, false, true);
        Woelben(f, thin, 3.0, true, true);
        EXPECT_EQ(DibWidth(f.di), w);
    }
}

}  // namespace
}  // namespace halvora
