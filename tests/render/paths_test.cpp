// Paths, pens, clips and the clip stack on small pages.
#include "render_fixture.h"

#include "render/path_painter.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {
namespace {

bool Inked(const QImage& img, int x, int y) { return PixelAt(img, x, y) != 0xFFFFFFu; }

TEST(Paths, FillsStrokesAndColours) {
    RenderDoc d("1 0 0 rg 10 10 30 30 re f 0 0 1 RG 4 w 60 50 m 90 50 l S");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 25, 75), 0xFF0000u);  // y down from the top edge
    EXPECT_EQ(PixelAt(img, 75, 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, 75, 45), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 50, 50), 0xFFFFFFu);
}

TEST(Paths, EvenOddAndNonzeroFills) {
    const std::string rings = "0 g 10 10 80 80 re 30 30 40 40 re ";
    RenderDoc evenodd(rings + "f*"), nonzero(rings + "f");
    ASSERT_TRUE(evenodd.opened && nonzero.opened);
    EXPECT_FALSE(Inked(evenodd.Paint(), 50, 50));
    EXPECT_TRUE(Inked(nonzero.Paint(), 50, 50));
}

TEST(Paths, AFilledRectangleCoversTheWholePixelsItTouches) {
    // The square ends half-way through pixel 20, which it inks; pixel 21 stays white.
    RenderDoc d("0 g 10 10 10.5 10.5 re f");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_TRUE(Inked(img, 20, 85));
    EXPECT_FALSE(Inked(img, 21, 85));
}

// A fill covers what its path covers and no more: the triangle's upright edge at x = 30.2 covers
// a fifth of pixel 30 (light grey) and none of pixel 31. Drawn with an outline of its own colour,
// pixel 30 came out dark and letters drawn as paths came out bold.
TEST(Paths, AFillIsNotFattenedByAnOutline) {
    RenderDoc d("0 g 10 10 m 30.2 10 l 30.2 90 l h f");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 29, 20), 0x000000u);
    EXPECT_NEAR(qRed(PixelAt(img, 30, 20)), 204, 12);
    EXPECT_EQ(PixelAt(img, 31, 20), 0xFFFFFFu);
}

// A stroke wider than a pixel along the axes has sharp edges on pixel borders, as in other
// viewers: 5 points centred at x = 10.35 fill columns 8 to 12 and leave 7 and 13 white (drawn
// exactly, they were a fifth and four fifths red).
TEST(Paths, WideStrokesAlongTheAxesLieOnWholePixels) {
    RenderDoc d("1 0 0 RG 5 w 10.35 20 m 10.35 60 l 40.35 60 l S");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    for (int x = 8; x <= 12; ++x) EXPECT_EQ(PixelAt(img, x, 50), 0xFF0000u) << x;
    EXPECT_EQ(PixelAt(img, 7, 50), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 13, 50), 0xFFFFFFu);
    // The horizontal leg at y = 60 (row 40 from the top) covers rows 38 to 42, its miter corner too.
    for (int y = 38; y <= 42; ++y) EXPECT_EQ(PixelAt(img, 25, y), 0xFF0000u) << y;
    EXPECT_EQ(PixelAt(img, 25, 37), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 25, 43), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 8, 38), 0xFF0000u);
}

TEST(Paths, ThinDashedLinesUseAOnePixelPenWithDashesInPixels) {
    ttext t;
    t.objtyp = kObjPath;
    t.stroke = true;
    t.matrix0 = kIdentityMatrix;
    TPathPoint p;
    p.draws = 1;
    p.style = TLineStyleRef(TLineStyle{.linewidth = 0.1f, .pagewidth = 0.1f, .dash = TDashArray(std::vector<float>{3})});
    t.path.push_back(p);
    const QPen pen = StrokePen(t, 1.0, Qt::black);
    EXPECT_EQ(pen.widthF(), 1.0);  // one pixel at one pixel a point
    ASSERT_EQ(pen.dashPattern().size(), 2);  // an odd-length array is written twice
    EXPECT_NEAR(pen.dashPattern()[0], 3, 1e-9);
    EXPECT_NEAR(pen.dashPattern()[1], 3, 1e-9);
    // At 4 pixels a point the dashes count in pen widths of the page.
    t.path.front().style = TLineStyleRef(TLineStyle{.linewidth = 1, .pagewidth = 1, .dash = TDashArray(std::vector<float>{3})});
    const QPen wide = StrokePen(t, 4.0, Qt::black);
    EXPECT_EQ(wide.widthF(), 1.0);
    EXPECT_NEAR(wide.dashPattern()[0], 3, 1e-9);
}

// The darkest pixel of row y between columns x0 and x1 (red channel).
int DarkestInRow(const QImage& img, int y, int x0, int x1) {
    int darkest = 255;
    for (int x = x0; x <= x1; ++x) darkest = std::min(darkest, qRed(PixelAt(img, x, y)));
    return darkest;
}

// A slanted or curved line thinner than a pixel is drawn faintly, as the share of the pixels it
// covers (a quarter-pixel line came out a full black pixel wide); a width of 0 is the thinnest
// line the device draws, one pixel, and lines along the axes keep lighting whole pixels.
TEST(Paths, LinesThinnerThanAPixelAreFaintUnlessTheyAreHairlines) {
    struct Case {
        const char* content;
        int row;            // a row of pixels the line crosses, away from its ends
        int lightest, darkest;  // bounds of the darkest pixel of that row
    };
    const Case cases[] = {
        {"0 G 0.25 w 10 10 m 90 50 l S", 70, 150, 230},     // a quarter pixel: faint
        {"0 G 0.5 w 10 10 m 90 50 l S", 70, 90, 200},       // half a pixel: darker, still not black
        {"0 G 0 w 10 10 m 90 50 l S", 70, 0, 110},          // width 0: one pixel
        // a circle of radius 30 around (50, 50): a curve
        {"0 G 0.25 w 80 50 m 80 66.57 66.57 80 50 80 c 33.43 80 20 66.57 20 50 c "
         "20 33.43 33.43 20 50 20 c 66.57 20 80 33.43 80 50 c S",
         50, 150, 230},
        {"0 G 0.25 w 10 50.5 m 90 50.5 l S", 49, 0, 0},     // along the axes: one whole pixel
        {"0 G 0.25 w [4 2] 0 d 10 10 m 90 50 l S", 70, 0, 110},  // dashed: a one-pixel pen
    };
    for (const Case& c : cases) {
        RenderDoc d(c.content);
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        const int darkest = DarkestInRow(img, c.row, 0, 99);
        EXPECT_GE(darkest, c.lightest) << c.content;
        EXPECT_LE(darkest, c.darkest) << c.content;
    }
}

// Separate straight lines are outlined without the path stroker; the pixels must be the
// stroker's: lines of every slant and width, caps, sub-pixel ends, several lines in one path
// (crossing, overlapping, drawn both ways), under the scale of a 150 dpi page.
TEST(Paths, SeparateLinesGetThePixelsOfTheStrokersOutline) {
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Case {
        std::vector<Line> lines;
        double width;
    };
    const std::vector<Case> cases = {
        {{{3.2, 5.7, 41.9, 37.3}}, 0.24},
        {{{3.2, 5.7, 41.9, 37.3}}, 0.48},
        {{{10, 10.5, 40, 10.5}}, 1.0},
        {{{10.3, 3, 10.3, 44}}, 2.4},
        {{{40.1, 2.2, 1.7, 30.6}}, 0.7},
        {{{5, 5, 45, 45}, {45, 5, 5, 45}}, 1.3},                  // crossing
        {{{5, 20, 45, 21}, {45, 21, 5, 20}}, 0.9},                // one line drawn both ways
        {{{5, 20.2, 30, 20.2}, {20, 20.2, 45, 20.2}}, 3.1},       // overlapping along one axis
        {{{12.25, 7.75, 12.5, 40.125}, {1, 1, 2, 1.5}}, 0.6},     // nearly upright, and very short
    };
    constexpr double kScale = 150.0 / 72;
    for (const Case& c : cases) {
        QPainterPath path;
        for (const Line& l : c.lines) {
            path.moveTo(l.x1, l.y1);
            path.lineTo(l.x2, l.y2);
        }
        for (const Qt::PenCapStyle cap : {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap}) {
            QPen pen(QColor(20, 40, 200, 255));
            pen.setWidthF(c.width);
            pen.setCapStyle(cap);
            pen.setJoinStyle(Qt::SvgMiterJoin);
            pen.setMiterLimit(10);
            auto draw = [&](bool stroker) {
                QImage img(100, 100, QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                p.setTransform(QTransform::fromScale(kScale, kScale));
                if (stroker) {
                    QPainterPathStroker s(pen);
                    p.fillPath(s.createStroke(path), pen.brush());
                } else {
                    StrokeAsFill(p, path, pen);
                }
                return img;
            };
            const QImage ours = draw(false), theirs = draw(true);
            int worst = 0, inked = 0;
            for (int y = 0; y < 100; ++y) {
                for (int x = 0; x < 100; ++x) {
                    const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                    inked += b != qRgb(255, 255, 255);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            }
            EXPECT_GT(inked, 0) << c.width << " cap " << cap;
            EXPECT_LE(worst, cap == Qt::RoundCap ? 4 : 1) << c.width << " cap " << cap << " lines " << c.lines.size();
        }
    }
}

TEST(Paths, DashedLineLeavesGaps) {
    RenderDoc d("0 G 2 w [10 10] 0 d 0 50 m 100 50 l S");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_TRUE(Inked(img, 5, 50));
    EXPECT_FALSE(Inked(img, 15, 50));
    EXPECT_TRUE(Inked(img, 25, 50));
}

// A graphics state dictionary sets the line style as w, J, j and d do: round caps on dashes of
// length 0 draw dots 6 points wide, 20 apart; Q takes the style back, and d after gs wins.
TEST(Paths, GraphicsStateDictionarySetsTheLineStyle) {
    const std::string resources = "<</ExtGState <</Dots 5 0 R>>>>";
    const std::map<int, std::string> objects = {{5, "<</Type /ExtGState /LW 6 /LC 1 /LJ 1 /D [[0 20] 0]>>"}};
    struct Case {
        const char* content;
        std::vector<std::pair<int, int>> inked, white;  // pixels (x, y from the top)
    };
    const Case cases[] = {
        // Dots at x 10, 30, 50, 70 and 90 on y 50, round: 2.5 points off the centre is still ink.
        {"0 G q /Dots gs 10 50 m 95 50 l S Q", {{10, 50}, {30, 52}, {50, 48}, {90, 50}}, {{20, 50}, {40, 50}, {30, 55}}},
        // Q restores the solid one-point line.
        {"0 G q /Dots gs Q 10 50 m 90 50 l S", {{20, 50}, {40, 50}}, {{30, 52}}},
        // A dash set after gs replaces the dictionary's; the width stays.
        {"0 G /Dots gs [] 0 d 10 50 m 90 50 l S", {{20, 50}, {40, 52}}, {{40, 54}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        RenderDoc d(c.content, resources, objects);
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        for (const auto& [x, y] : c.inked) EXPECT_TRUE(Inked(img, x, y)) << x << "," << y;
        for (const auto& [x, y] : c.white) EXPECT_FALSE(Inked(img, x, y)) << x << "," << y;
    }
}

// The pen is round in user space: under a CTM that shrinks x three times as much as y, a 50-unit
// line from (100, 100) to (300, 700) is a slanted band whose ends run nearly along the page's x
// axis, from (22.9, 10.8) to (37.1, 9.2) at the bottom. A pen round on the page squared the ends
// off across the line, reaching down to (33.5, 6.5) and up to (86.5, 73.5), and left
// (24.5, 11.5) white.
TEST(Paths, AStretchedPenIsWiderAcrossOneWay) {
    for (const char* paint : {"0 G", "/Pattern CS /P SCN"}) {
        SCOPED_TRACE(paint);
        RenderDoc d(std::string(paint) + " 0.3 0 0 0.1 0 0 cm 50 w 100 100 m 300 700 l S",
                    "<</Pattern <</P 5 0 R>>>>",
                    {{5, "<</PatternType 2 /Shading <</ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Extend [true true] "
                         "/Function <</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1>>>>>>"}});
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        EXPECT_TRUE(Inked(img, 24, 88));   // page (24.5, 11.5)
        EXPECT_FALSE(Inked(img, 33, 92));  // page (33.5, 7.5)
        EXPECT_TRUE(Inked(img, 82, 32));   // the top end, (82.5, 67.5)
        EXPECT_FALSE(Inked(img, 86, 27));  // above it, (86.5, 72.5)
        EXPECT_TRUE(Inked(img, 60, 60));   // the middle of the band, (60.5, 39.5)
    }
}

TEST(ClipStack, QPopsTheClipsOfItsLevel) {
    struct Case {
        const char* content;
        bool insideInked, outsideInked;
    };
    const Case cases[] = {
        // clipped inside q ... Q, drawn after Q: unclipped
        {"q 40 40 20 20 re W n Q 0 g 0 0 100 100 re f", true, true},
        // drawn inside the level: clipped
        {"q 40 40 20 20 re W n 0 g 0 0 100 100 re f Q", true, false},
        // two levels: the inner Q only pops the inner clip
        {"q 0 0 50 100 re W n q 40 40 20 20 re W n Q 0 g 0 0 100 100 re f Q", true, false},
        // an extra Q pops nothing that is not there
        {"Q Q 40 40 20 20 re W n 0 g 0 0 100 100 re f", true, false},
        // an empty clip path clips everything away
        {"q 0 0 0 0 re W n 0 g 0 0 100 100 re f Q", false, false},
    };
    for (const Case& c : cases) {
        RenderDoc d(c.content);
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        EXPECT_EQ(Inked(img, 45, 55), c.insideInked) << c.content;
        EXPECT_EQ(Inked(img, 90, 90), c.outsideInked) << c.content;
    }
}

// A form whose content ends with W and no painting operator leaves the clip waiting after the
// form, also past the Q around its placement, as poppler and MuPDF draw it: the next path painted
// on the page (a small square) clips what follows to itself. A clip the form's own n took ends
// with the form.
TEST(ClipStack, AClipAFormLeavesWaitingClipsWithTheNextPathPainted) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    struct Case {
        const char* formcontent;
        const char* page;
        bool outsideInked;
    };
    const Case cases[] = {
        {"0 g 0 0 1 1 re f W", "/X Do", false},
        {"0 g 0 0 1 1 re f W*", "q q /X Do Q Q", false},
        {"0 g 0 0 1 1 re W n", "/X Do", true},
        // An inline image's data does not count as operators.
        {"W q 1 0 0 1 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \xff EI Q", "/X Do", false},
        {"0 g 0 0 1 1 re f BI /W 1 /H 1 /BPC 8 /CS /G ID W EI", "/X Do", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formcontent);
        const std::string content = c.formcontent;
        RenderDoc d(std::string(c.page) + " 1 0 0 rg 40 40 20 20 re f 0 g 0 0 100 100 re f",
                    "<</XObject <</X 5 0 R>>>>", {{5, Stream(content, " " + form)}});
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        EXPECT_EQ(PixelAt(img, 50, 50), 0x000000u);
        EXPECT_EQ(Inked(img, 90, 10), c.outsideInked);
    }
}

TEST(ClipStack, ClippingTextClipsWhatFollowsUntilTheTextEnds) {
    RenderDoc d("BT /F1 80 Tf 7 Tr 5 20 Td (I) Tj ET 1 0 0 rg 0 0 100 100 re f",
                "<</Font <</F1 5 0 R>>>>", {{5, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    int red = 0;
    for (int x = 0; x < 100; ++x) red += PixelAt(img, x, 50) == 0xFF0000u;
    EXPECT_GT(red, 3);   // the I's stem
    EXPECT_LT(red, 40);  // and nothing beyond it
}

}  // namespace
}  // namespace halvora::testing
