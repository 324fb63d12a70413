// Shadings and pattern fills.
#include "render_fixture.h"

#include "pdf/resources/pattern_record.h"
#include "render/pattern_painter.h"
#include "render/shading_painter.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

const std::string kAxial =
    "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Function <</FunctionType 2 /Domain [0 1] "
    "/C0 [1 0 0] /C1 [0 0 1] /N 1>>";

TEST(Shadings, AxialParameterAlongTheAxisAndItsExtends) {
    TShadingRec sh;
    sh.coords = {0, 0, 10, 0, 0, 0};
    struct Case {
        double x;
        bool extend0, extend1;
        bool painted;
        float s;
    };
    const Case cases[] = {{5, false, false, true, 0.5f},  {-1, false, false, false, 0}, {-1, true, false, true, 0},
                          {11, false, false, false, 0}, {11, false, true, true, 1},    {10, false, false, true, 1}};
    for (const Case& c : cases) {
        sh.extend = {c.extend0, c.extend1};
        float s = -1;
        EXPECT_EQ(AxialParameter(sh, c.x, 3, s), c.painted) << c.x;
        if (c.painted) {
            EXPECT_FLOAT_EQ(s, c.s) << c.x;
        }
    }
}

TEST(Shadings, CoincidentAxisPointsGiveTheStartColour) {
    TShadingRec sh;
    sh.coords = {5, 5, 5, 5, 0, 0};
    sh.domain = {0.25f, 1};
    float s = -1;
    EXPECT_TRUE(AxialParameter(sh, 100, -3, s));
    EXPECT_FLOAT_EQ(s, 0.25f);
}

TEST(Shadings, RadialParameterBetweenTwoCircles) {
    TShadingRec sh;
    sh.coords = {50, 50, 0, 50, 50, 10};
    float s = -1;
    EXPECT_TRUE(RadialParameter(sh, 55, 50, s));
    EXPECT_NEAR(s, 0.5f, 1e-5);
    EXPECT_FALSE(RadialParameter(sh, 70, 50, s));
    sh.extend = {false, true};
    EXPECT_TRUE(RadialParameter(sh, 70, 50, s));
    EXPECT_FLOAT_EQ(s, 1);
}

TEST(Shadings, AxialShadingWithoutExtendLeavesTheEndsUnpainted) {
    RenderDoc d("/S sh", "<</Shading <</S 5 0 R>>>>", {{5, kAxial + ">>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 10, 50), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 90, 50), 0xFFFFFFu);
    EXPECT_GT(qRed(img.pixel(30, 50)), 200);
    EXPECT_GT(qBlue(img.pixel(70, 50)), 200);
    RenderDoc extended("/S sh", "<</Shading <</S 5 0 R>>>>", {{5, kAxial + " /Extend [true true]>>"}});
    ASSERT_TRUE(extended.opened);
    const QImage e = extended.Paint();
    EXPECT_EQ(PixelAt(e, 5, 50), 0xFF0000u);
    EXPECT_EQ(PixelAt(e, 95, 50), 0x0000FFu);
}

TEST(Patterns, TileGeometryKeepsStepsOfAtLeastOnePixel) {
    TPatternRec p;
    p.bbox = {0, 0, 0, 0};
    p.xstep = 0.1f;
    p.ystep = 0.1f;
    const TileGeometry g = TilingGeometry(p, 1);
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.stepx, 1);
    EXPECT_EQ(g.stepy, 1);
    p.bbox = {0, 0, 10, 5};
    p.xstep = 20;
    p.ystep = -8;
    const TileGeometry h = TilingGeometry(p, 2);
    EXPECT_EQ(h.width, 20);
    EXPECT_EQ(h.height, 10);
    EXPECT_EQ(h.stepx, 40);
    EXPECT_EQ(h.stepy, 16);
}

TEST(Patterns, StepsLargerThanTheTileLeaveClearGaps) {
    QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(qRgb(255, 0, 0));
    TileGeometry g;
    g.width = g.height = 2;
    g.stepx = g.stepy = 4;
    const QImage step = StepImage(tile, g);
    EXPECT_EQ(step.pixel(0, 3), qRgb(255, 0, 0));  // the tile sits on the step's lowest rows
    EXPECT_EQ(step.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(step.pixel(3, 3)), 0);
    EXPECT_EQ(qAlpha(step.pixel(0, 0)), 0);
}

TEST(Patterns, TilingPatternRepeatsItsCellWithGaps) {
    RenderDoc d("/Pattern cs /P scn 0 0 100 100 re f", "<</Pattern <</P 5 0 R>>>>",
                {{5, Stream("1 0 0 rg 0 0 10 10 re f", " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                                       "/BBox [0 0 10 10] /XStep 20 /YStep 20 /Resources <<>>")}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 5, 95), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 25, 95), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 15, 95), 0xFFFFFFu);  // the gap
    EXPECT_EQ(PixelAt(img, 5, 85), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 45, 55), 0xFF0000u);
}

// A pattern named inside a form lies in the form's space: moved by the form's matrix, both kinds
// keep their place under the form's fill.
TEST(Patterns, PatternsOfAFormLieInTheFormsSpace) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 50 100] /Matrix [1 0 0 1 50 0] "
                             "/Resources <</Pattern <</P 6 0 R>>>>";
    struct Case {
        const char* name;
        std::string pattern;
        QRgb near, far;  // at x 55 and 95 of the page, 5 and 45 of the form
    } cases[] = {
        {"shading", "<</Type /Pattern /PatternType 2 /Shading <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 50 0] "
                    "/Function <</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>> /Extend [true true]>>>>",
         qRgb(230, 0, 25), qRgb(25, 0, 230)},
        {"tiling", Stream("1 0 0 rg 0 0 10 100 re f", " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                                       "/BBox [0 0 10 100] /XStep 40 /YStep 100 /Resources <<>>"),
         qRgb(255, 0, 0), qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        RenderDoc d("/F Do", "<</XObject <</F 5 0 R>>>>",
                    {{5, Stream("/Pattern cs /P scn 0 0 50 100 re f", form)}, {6, c.pattern}});
        ASSERT_TRUE(d.opened) << c.name;
        const QImage img = d.Paint();
        for (const auto& [x, want] : {std::pair{55, c.near}, std::pair{95, c.far}}) {
            const QRgb got = img.pixel(x, 50);
            EXPECT_NEAR(qRed(got), qRed(want), 4) << c.name << " x " << x;
            EXPECT_NEAR(qBlue(got), qBlue(want), 4) << c.name << " x " << x;
        }
        EXPECT_EQ(PixelAt(img, 25, 50), 0xFFFFFFu) << c.name;  // left of the form
    }
    // The tiling pattern's gap: x 10 to 40 of the form.
    RenderDoc d("/F Do", "<</XObject <</F 5 0 R>>>>",
                {{5, Stream("/Pattern cs /P scn 0 0 50 100 re f", form)}, {6, cases[1].pattern}});
    EXPECT_EQ(PixelAt(d.Paint(), 75, 50), 0xFFFFFFu);
}

}  // namespace
}  // namespace halvora::testing
