// Shadow, bevel, mosaic, erode, dilate and noise, and their guards against zero divisors.
#include "imageeditor/effects.h"

#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;

uint32_t Grey(int v) { return static_cast<uint32_t>(v * 0x010101); }

TEST(Effects, NeighbourhoodFiltersOnFlatPictures) {
    struct Case {
        std::string name;
        std::function<void(ImageFrame&)> op;
        uint32_t in, out;
    };
    const std::vector<Case> cases = {
        {"erode dark", DibErodeFilter, Grey(90), Grey(45)},
        {"erode light", DibErodeFilter, Grey(100), Grey(100)},
        {"erode black", DibErodeFilter, Grey(0), Grey(0)},
        {"erode white", DibErodeFilter, Grey(255), Grey(255)},
        {"dilate 200", DibDilateFilter, Grey(200), Grey(250)},
        {"dilate 240", DibDilateFilter, Grey(240), Grey(255)},
        {"dilate 150", DibDilateFilter, Grey(150), Grey(150)},
        {"noise 0", [](ImageFrame& f) { AddNoise(f, 100, 0); }, Grey(77), Grey(77)},
        {"noise strength 1", [](ImageFrame& f) { AddNoise(f, 1, 100); }, Grey(77), Grey(77)},
        {"denoise 255", [](ImageFrame& f) { DelNoise(f, 255); }, Grey(77), Grey(77)},
    };
    for (const Case& c : cases) {
        FrameFixture fx;
        ASSERT_TRUE(fx.frame.LoadPicture(Flat(6, 5, 24, c.in), u"t"));
        c.op(fx.frame);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(getpixel(fx.frame.di, x, y), c.out) << c.name << " " << x << "," << y;
    }
    // A single white pixel in black with a limit of 10: the means (10, 10, 10).
    FrameFixture fx;
    dib d = Flat(7, 7, 24, 0);
    setpixel(d, 3, 3, 0xFFFFFF);
    ASSERT_TRUE(fx.frame.LoadPicture(std::move(d), u"t"));
    DelNoise(fx.frame, 10);
    EXPECT_EQ(getpixel(fx.frame.di, 3, 3), Grey(10));
    EXPECT_EQ(fx.frame.CanUndo, 1);
    // Palette pictures only get the undo level.
    ASSERT_TRUE(fx.frame.LoadPicture(Flat(3, 3, 8, 90), u"t"));
    DibErodeFilter(fx.frame);
    EXPECT_EQ(getpixel(fx.frame.di, 1, 1), 90u);
    EXPECT_EQ(fx.frame.CanUndo, 1);
}

TEST(Effects, Mosaic) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    for (int32_t bits : {4, 8, 24}) {
        dib d;
        newdib(d, 4, 4, bits);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) setpixel(d, x, y, static_cast<uint32_t>(x + 4 * y));
        const dib before = MakeDIBCopy(d);
        ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
        MosaikEffekt(f, 1, 1);
        EXPECT_EQ(getpixel(f.di, 3, 2), getpixel(before, 3, 2)) << bits;
        MosaikEffekt(f, 2, 2);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(getpixel(f.di, x, y), getpixel(before, x / 2 * 2, y / 2 * 2)) << bits << " " << x << "," << y;
    }
}

TEST(Effects, ShadowAndBevel) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    ASSERT_TRUE(f.LoadPicture(Flat(8, 6, 24, 0xFFFFFF), u"t"));
    recht_filled(f.seldib, 1, 1, 3, 2, 1);
    f.UpdateSelddib();
    // Blur 0, transparency 0: the offset shape in the full colour, except over the selection.
    DrawShadow(f, 2, 1, 0, 0, 0x0000FF);
    EXPECT_EQ(getpixel(f.di, 5, 3), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 3, 2), 0xFFFFFFu);  // selected itself
    EXPECT_EQ(getpixel(f.di, 4, 2), 0x0000FFu);
    EXPECT_EQ(getpixel(f.di, 6, 3), 0xFFFFFFu);
    // An offset outside the picture changes nothing.
    const dib before = MakeDIBCopy(f.di);
    DrawShadow(f, 100, 0, 0, 50, 0);
    EXPECT_EQ(getpixel(f.di, 5, 3), getpixel(before, 5, 3));
    // Bevel, solid and opaque: the left band from half the colour at the edge to the full colour.
    ASSERT_TRUE(f.LoadPicture(Flat(21, 11, 24, 0), u"t"));
    recht_filled(f.seldib, 0, 0, 20, 10, 1);
    f.UpdateSelddib();
    Buttonize(f, 4, 0, true, 0xC8C8C8);
    EXPECT_EQ(getpixel(f.di, 0, 5) & 0xFF, 100u);
    EXPECT_EQ(getpixel(f.di, 4, 5) & 0xFF, 200u);
    EXPECT_EQ(getpixel(f.di, 20, 5) & 0xFF, 0u);
    EXPECT_EQ(getpixel(f.di, 16, 5) & 0xFF, 100u);
    EXPECT_EQ(getpixel(f.di, 10, 5), 0u);  // the middle is no band
}

TEST(Effects, DegenerateSelectionsDivideByNothing) {
    // Border 0, one-pixel and one-row selections, one-row shadows: no division by zero, no change
    // where there is nothing to shade.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 1}, {1, 5}, {6, 4}}) {
        FrameFixture fx;
        ImageFrame& f = fx.frame;
        ASSERT_TRUE(f.LoadPicture(Flat(w, h, 24, 0x808080), u"t"));
        recht_filled(f.seldib, 0, 0, w - 1, h - 1, 1);
        f.UpdateSelddib();
        Buttonize(f, 0, 0, false, 0);
        Buttonize(f, 3, 10, false, 0xFF);
        DrawShadow(f, 1, 0, 50, 100, 0);
        DrawShadow(f, 0, 1, 50, 0, 0);
        if (w == 1 || h == 1) {
            EXPECT_EQ(getpixel(f.di, 0, 0) & 0xFF, 0x80u) << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace halvora
