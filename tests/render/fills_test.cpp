// Shadings and pattern fills.
#include "render_fixture.h"

#include "model/pattern_record.h"
#include "render/pattern_painter.h"
#include "render/shading_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace halvora::testing {
namespace {

// The shading dictionary is left open on purpose: a test appends ">>" to close it, or an /Extend
// entry first. Its axis runs from x 25 to x 75, red to blue, and /N 1 makes the blend linear.
const std::string kAxial =
    "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Function <</FunctionType 2 /Domain [0 1] "
    "/C0 [1 0 0] /C1 [0 0 1] /N 1>>";

// The parameter is the point's projection onto the axis from (0, 0) to (10, 0), so the y of 3
// passed to each case has no influence: x 5 gives 5 / 10 = 0.5.
TEST(Shadings, AxialParameterAlongTheAxisAndItsExtends) {
    TShadingRec sh;
    sh.coords = {0, 0, 10, 0, 0, 0};
    struct Case {
        double x;
        bool extend0, extend1;
        bool painted;
        float s;
    };
    // Beyond an end the point is painted only if that end's own extend flag is set, and then takes
    // the end's value: -1 gives 0 and 11 gives 1. A point exactly on the end, x 10, belongs to the
    // axis and needs no flag.
    const Case cases[] = {{5, false, false, true, 0.5f},  {-1, false, false, false, 0}, {-1, true, false, true, 0},
                          {11, false, false, false, 0}, {11, false, true, true, 1},    {10, false, false, true, 1}};
    for (const Case& c : cases) {
        sh.extend = {c.extend0, c.extend1};
        float s = -1;
        EXPECT_EQ(AxialParameter(sh, c.x, 3, s), c.painted) << c.x;
        // The parameter is compared only for painted points; for the others just the return value
        // counts.
        if (c.painted) {
            EXPECT_FLOAT_EQ(s, c.s) << c.x;
        }
    }
}

// An axis of zero length has no direction to project on, so a point anywhere must still get a
// defined parameter. The domain starts at 0.25 rather than 0 to show that the result is a domain
// value, not a bare fraction of the axis.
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
    // Two concentric circles around (50, 50), with radius 0 growing to 10. The point (55, 50) is 5
    // from the centre, so it lies on the circle halfway between them, 5 / 10 = 0.5.
    sh.coords = {50, 50, 0, 50, 50, 10};
    float s = -1;
    EXPECT_TRUE(RadialParameter(sh, 55, 50, s));
    EXPECT_NEAR(s, 0.5f, 1e-5);
    // Distance 20 would need a parameter of 2, past the outer circle: unpainted without the second
    // extend flag, and held at 1 with it.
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
    // At x 30 the parameter is (30 - 25) / 50 = 0.1, which leaves red at about 230; x 70 mirrors
    // this with blue. The threshold of 200 leaves room for sampling at pixel centres.
    EXPECT_GT(qRed(img.pixel(30, 50)), 200);
    EXPECT_GT(qBlue(img.pixel(70, 50)), 200);
    RenderDoc extended("/S sh", "<</Shading <</S 5 0 R>>>>", {{5, kAxial + " /Extend [true true]>>"}});
    ASSERT_TRUE(extended.opened);
    const QImage e = extended.Paint();
    EXPECT_EQ(PixelAt(e, 5, 50), 0xFF0000u);
    EXPECT_EQ(PixelAt(e, 95, 50), 0x0000FFu);
}

// Two pages give the same name to different shadings: each page paints its own, whichever page
// was painted first.
TEST(Shadings, EachPagePaintsTheShadingItsOwnResourcesName) {
    // The string stops inside the function dictionary; each object adds its own /C0 and /C1, and
    // the ">>>>" then closes both the function and the shading.
    const std::string plain = "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Extend [true true] "
                              "/Function <</FunctionType 2 /Domain [0 1] /N 1 ";
    // Object 2 lists two pages: page 3 gets the content and resources passed as the first two
    // arguments, while page 5 brings its own. Both say "/S sh", but S is object 7 (red) on the
    // first and object 8 (blue) on the second.
    RenderDoc d("/S sh", "<</Shading <</S 7 0 R>>>>",
                {{2, "<</Type /Pages /Kids [3 0 R 5 0 R] /Count 2>>"},
                 {5, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R "
                     "/Resources <</Shading <</S 8 0 R>>>>>>"},
                 {6, Stream("/S sh")},
                 {7, plain + "/C0 [1 0 0] /C1 [1 0 0]>>>>"},
                 {8, plain + "/C0 [0 0 1] /C1 [0 0 1]>>>>"}});
    ASSERT_TRUE(d.opened);
    ASSERT_EQ(d.doc->pages.count, 2u);
    // All three paints use the same open document, so a shading remembered by name alone would
    // show the wrong colour on the next page. Returning to page 2 checks it again after page 1 has
    // been painted.
    for (const int32_t page : {2, 1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(PixelAt(d.Paint(72, page), 50, 50), page == 1 ? 0xFF0000u : 0x0000FFu);
    }
}

// A shading pattern's /Background fills the rest of the path (inside the shading's /BBox), in the
// shading's colour space; "sh" paints no background.
TEST(Shadings, PatternBackgroundFillsWhatTheShadingLeaves) {
    // The function is constant black and nothing extends, so black covers only x 25 to 75.
    // Whatever shows outside that band is either the background, 0.5 * 255 = about 127, or white
    // paper at 255.
    const std::string gray = "<</ShadingType 2 /ColorSpace /DeviceGray /Coords [25 0 75 0] /Function <</FunctionType 2"
                             " /Domain [0 1] /C0 [0] /C1 [0] /N 1>> /Background [0.5]";
    struct Case {
        const char* name;
        std::string content, resources, shading;
        int left, middle, right;  // red at x 10, 50 and 90 of row 50
    } cases[] = {
        {"pattern", "/Pattern cs /P scn 0 0 100 100 re f", "<</Pattern <</P 5 0 R>>>>", gray + ">>", 127, 0, 127},
        {"pattern with a box", "/Pattern cs /P scn 0 0 100 100 re f", "<</Pattern <</P 5 0 R>>>>",
         gray + " /BBox [0 0 80 100]>>", 127, 0, 255},
        {"sh", "/S sh", "<</Shading <</S 6 0 R>>>>", gray + ">>", 255, 0, 255},
    };
    for (const Case& c : cases) {
        RenderDoc d(c.content, c.resources,
                    {{5, "<</Type /Pattern /PatternType 2 /Shading 6 0 R>>"}, {6, c.shading}});
        ASSERT_TRUE(d.opened) << c.name;
        const QImage img = d.Paint();
        EXPECT_NEAR(qRed(img.pixel(10, 50)), c.left, 2) << c.name;
        EXPECT_NEAR(qRed(img.pixel(50, 50)), c.middle, 2) << c.name;
        // In the boxed case x 90 lies past the box's right edge at 80, so even the background is
        // cut off there and the paper stays white.
        EXPECT_NEAR(qRed(img.pixel(90, 50)), c.right, 2) << c.name;
    }
}

// Roughly the colour `want` (red, green, blue each within 40).
bool Near(QRgb got, QRgb want) {
    return std::abs(qRed(got) - qRed(want)) <= 40 && std::abs(qGreen(got) - qGreen(want)) <= 40 &&
           std::abs(qBlue(got) - qBlue(want)) <= 40;
}

// Each kind of shading painted by "sh" over the page: colours at page points (x up), and white
// where the shading does not reach.
TEST(Shadings, FunctionBasedAndMeshShadingsPaintTheirColours) {
    // Coordinates are single bytes decoded over 0 to 255, so a byte equals its page coordinate:
    // hex 64 is 100, and 21 and 43 are 33 and 67, the thirds of an edge. Colour bytes run from 00
    // for 0 to FF for 1. The ">" that ends each data string is the hex filter's end mark.
    const std::string mesh = " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8"
                             " /Decode [0 255 0 255 0 1 0 1 0 1] /Filter /ASCIIHexDecode";
    // The square's boundary from (0, 0) up, across the top, down and back: a Coons patch's points.
    const std::string boundary = "00 00 00 21 00 43 00 64 21 64 43 64 64 64 64 43 64 21 64 00 43 00 21 00 ";
    // Corner colours at (0, 0), (0, 100), (100, 100), (100, 0).
    const std::string corners = "FF 00 00 00 00 FF 00 00 00 00 FF 00>";
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0),
               white = qRgb(255, 255, 255);
    struct Probe {
        int x, y;
        QRgb want;
    };
    struct Case {
        const char* name;
        // Free-form vertices and patches start with a flag byte, lattice vertices do not. The
        // free-form data is one triangle, which leaves (90, 90) white. The tensor patch's four
        // inner points sit at the thirds, so it describes the same surface as the Coons patch.
        std::string shading;
        // Both patches expect grey 64 in the centre: each channel is full at just one of the four
        // corners, and the middle averages them, 255 / 4.
        std::vector<Probe> probes;
    } cases[] = {
        {"function-based",
         "<</ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [50 0 0 50 0 0] /Function 6 0 R>>",
         {{25, 45, qRgb(230, 0, 0)}, {25, 5, qRgb(25, 0, 0)}, {75, 75, white}, {75, 25, white}}},
        {"free-form", Stream("00 00 00 FF 00 00  00 64 00 00 FF 00  00 00 64 00 00 FF>", " /ShadingType 4 /BitsPerFlag 8" + mesh),
         {{3, 3, red}, {95, 2, green}, {2, 95, blue}, {90, 90, white}}},
        {"lattice",
         Stream("00 00 FF 00 00  64 00 00 FF 00  00 64 00 00 FF  64 64 00 00 00>", " /ShadingType 5 /VerticesPerRow 2" + mesh),
         {{3, 3, red}, {97, 3, green}, {3, 97, blue}, {97, 97, black}}},
        {"coons", Stream("00 " + boundary + corners, " /ShadingType 6 /BitsPerFlag 8" + mesh),
         {{3, 3, red}, {97, 3, green}, {3, 97, blue}, {97, 97, black}, {50, 50, qRgb(64, 64, 64)}}},
        {"tensor", Stream("00 " + boundary + "21 21 21 43 43 43 43 21 " + corners, " /ShadingType 7 /BitsPerFlag 8" + mesh),
         {{3, 3, red}, {97, 3, green}, {3, 97, blue}, {97, 97, black}, {50, 50, qRgb(64, 64, 64)}}},
        // L*a*b* red along the bottom and blue along the top, not taken as RGB components.
        {"lattice in Lab",
         Stream("00 00 35 D0 C3  64 00 35 D0 C3  00 64 20 CF 14  64 64 20 CF 14>",
                " /ShadingType 5 /VerticesPerRow 2 /ColorSpace [/Lab <</WhitePoint [0.9505 1 1.089]>>]"
                " /BitsPerCoordinate 8 /BitsPerComponent 8 /Decode [0 255 0 255 0 255 -128 127 -128 127]"
                " /Filter /ASCIIHexDecode"),
         {{50, 3, red}, {50, 97, blue}}},
    };
    for (const Case& c : cases) {
        // Object 6 serves only the function-based case. From the inputs x y, "exch pop" keeps y,
        // and the two zeros follow as green and blue. The matrix spreads the unit domain over 50
        // points, so page y 45 gives 0.9, or red 230, and points past 50 are outside the domain.
        RenderDoc d("/S sh", "<</Shading <</S 5 0 R>>>>",
                    {{5, c.shading},
                     {6, Stream("{ exch pop 0 0 }", " /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]")}});
        ASSERT_TRUE(d.opened) << c.name;
        const QImage img = d.Paint();
        for (const Probe& p : c.probes) {
            // Probes count y upwards from the page's bottom while image rows count downwards, so
            // page y 3 is row 96.
            const QRgb got = img.pixel(p.x, 99 - p.y);
            EXPECT_TRUE(Near(got, p.want)) << c.name << " at " << p.x << " " << p.y << ": " << std::hex << got;
        }
    }
}

// Text in a shading pattern shows the shading through its glyphs: red at the left, blue at the
// right, nothing black.
TEST(Patterns, TextFilledWithAShadingShowsTheShading) {
    RenderDoc d("/Pattern cs /P scn BT /F1 60 Tf 2 20 Td (HH) Tj ET",
                "<</Pattern <</P 5 0 R>> /Font <</F1 6 0 R>>>>",
                {{5, "<</Type /Pattern /PatternType 2 /Shading <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                     "/Function <</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>> /Extend [true true]>>>>"},
                 {6, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    int inked = 0, left = -1, right = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == qRgb(255, 255, 255)) continue;
            ++inked;
            // Between red and blue the stronger channel does not fall below about 127, and
            // smoothed edges over white only raise it. A pixel with both under 100 therefore did
            // not get its colour from the shading.
            EXPECT_GT(std::max(qRed(p), qBlue(p)), 100) << "dark ink at " << x << " " << y;
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
        }
    }
    // Without ink, left and right would still be -1 and the column lookups below would fall
    // outside the picture, so the test must stop here.
    ASSERT_GT(inked, 100);
    // Fully inked columns near each end of the text.
    auto strongest = [&](int x) {
        // The lowest channel sum marks the pixel with the most ink: full coverage sums to about
        // 255, white to 765. Partly covered edge pixels are mixed with white and would blur the
        // comparison of red with blue.
        QRgb best = qRgb(255, 255, 255);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < qRed(best) + qGreen(best) + qBlue(best)) best = p;
        }
        return best;
    };
    // Two columns inward steps past the smoothed outer edges of the first and last stems.
    const QRgb l = strongest(left + 2), r = strongest(right - 2);
    EXPECT_GT(qRed(l), qBlue(l));
    EXPECT_GT(qBlue(r), qRed(r));
}

// An empty box gives a tile of width 0, yet steps of 0.1 are raised to 1, so the distance between
// repeats cannot shrink to nothing.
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
    // A negative step counts by its size: at scale 2, -8 becomes 16, just as 20 becomes 40 and the
    // 10 x 5 box becomes 20 x 10.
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
    // A 2 x 2 tile in a 4 x 4 step fills columns 0 and 1 of rows 2 and 3. The rest must be
    // transparent, not white, so that what lies under the fill shows through the gaps.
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
    // Cells repeat every 20 points and are red in their first 10 both ways. Row 95 is page y 4,
    // inside a cell; row 85 is y 14, in the gap above it; (45, 55) is page (45, 44), 5 and 4 into
    // the third cell each way.
    EXPECT_EQ(PixelAt(img, 5, 95), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 25, 95), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 15, 95), 0xFFFFFFu);  // the gap
    EXPECT_EQ(PixelAt(img, 5, 85), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 45, 55), 0xFF0000u);
}

// A pattern named inside a form lies in the form's space: moved by the form's matrix, both kinds
// keep their place under the form's fill.
TEST(Patterns, PatternsOfAFormLieInTheFormsSpace) {
    // The matrix moves the form 50 to the right, so page x 55 is form x 5. For the shading that is
    // 5 / 50 = 0.1, red 230 and blue 25; an axis left in page space would already have ended
    // there, giving pure blue.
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
        // For the tiling case form x 5 and 45 fall in the cells starting at 0 and 40. Cells
        // counted from the page's origin would cover 40 to 50 and 80 to 90, leaving both probes
        // white.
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
