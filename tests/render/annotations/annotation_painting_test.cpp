// The program's own drawing of annotations and form fields, pixel by pixel on small documents
// painted at 96 dpi: the highlight blend and its caps, cloudy borders, opacity, line endings,
// list boxes, check boxes, text fields that stop or wrap, password fields; and damaged records
// that must paint without fault.
#include "../render_fixture.h"

#include "render/annotation_shapes.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace halvora::testing {
namespace {

// Field texts need the window system's fonts.
void NeedFonts() {
    static QGuiApplication* app = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// A page of 200 x 200 points, grey 0.5 unless blank, with the annotation objects from 5 on.
RenderDoc Page(const std::vector<std::string>& annots, bool grey = false, const std::string& catalogextra = "") {
    std::map<int, std::string> objects;
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i) {
        objects[static_cast<int>(5 + i)] = annots[i];
        refs += std::to_string(5 + i) + " 0 R ";
    }
    (void)catalogextra;
    return RenderDoc(grey ? "0.5 g 0 0 200 200 re f" : "", "<<>>", objects, "0 0 200 200", " /Annots [" + refs + "]");
}

int Ink(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            n += PixelAt(img, x, y) != 0xFFFFFF;
    return n;
}

TEST(AnnotationPainting, HighlightDarkensLikeAMarkerWithCapsFromFivePixels) {
    // Quads at 96 dpi: x 30..70 points is pixels 40..93; the tall one is 27 pixels high (caps 5
    // pixels wide), the short one 3 pixels (no caps). Both ignore their appearance.
    RenderDoc d = Page({"<</Type /Annot /Subtype /Highlight /Rect [30 100 70 160] /C [1 1 0]"
                        " /QuadPoints [30 160 70 160 30 140 70 140] /AP <</N 7 0 R>>>>",
                        "<</Type /Annot /Subtype /Highlight /Rect [30 40 70 43] /C [1 1 0]"
                        " /QuadPoints [30 43 70 43 30 40 70 40]>>",
                        Stream("0 0 1 rg 0 0 40 60 re f", " /Type /XObject /Subtype /Form /BBox [0 0 40 60]")},
                       true);
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    const QRgb grey = PixelAt(img, 5, 5);
    const int g = qRed(grey);
    const QRgb blended = qRgb(std::max(0, g + 255 - 255), std::max(0, g + 255 - 255), std::max(0, g + 0 - 255));
    EXPECT_EQ(PixelAt(img, 60, 66), blended & 0xFFFFFF);   // inside the tall quad
    EXPECT_EQ(PixelAt(img, 37, 66), blended & 0xFFFFFF);   // in its left cap
    EXPECT_EQ(PixelAt(img, 96, 66), blended & 0xFFFFFF);   // in its right cap
    EXPECT_EQ(PixelAt(img, 35, 54), grey);                 // the cap is round: its corner is left
    EXPECT_EQ(PixelAt(img, 60, 211), blended & 0xFFFFFF);  // inside the short quad (pixels 209..213)
    EXPECT_EQ(PixelAt(img, 38, 211), grey);                // no cap under 5 pixels
}

TEST(AnnotationPainting, HighlightWithOpacityDarkensByItsShare) {
    // Orange at /CA 0.4 over white: green 255 - 0.4 x (255 - 98), blue 255 - 0.4 x 255.
    RenderDoc d = Page({"<</Type /Annot /Subtype /Highlight /Rect [30 100 70 160] /C [1 0.384 0] /CA 0.4"
                        " /QuadPoints [30 160 70 160 30 140 70 140]>>"});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    EXPECT_EQ(PixelAt(img, 60, 66), qRgb(255, 192, 153) & 0xFFFFFFu);
}

TEST(AnnotationPainting, CloudBumpsFollowTheRadiusAndVanishBelowAPixel) {
    QImage img(400, 400, kWorkFormat);
    // A square of 96-pixel edges at 96 dpi and zoom 100: radius Round(96 x 50 / 72) = 67, one
    // bump per edge, centred on the edge's first vertex.
    AnnotationView v;
    ASSERT_DOUBLE_EQ(CloudRadius(v, 1), 96.0 * 50 / 72);
    EXPECT_DOUBLE_EQ(CloudRadius(v, 2), 96.0 * 25 / 72);
    EXPECT_EQ(CloudRadius(v, 0), 0);
    const QPolygon square({QPoint(150, 150), QPoint(246, 150), QPoint(246, 246), QPoint(150, 246)});
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawCloudBorder(p, square, CloudRadius(v, 1), QPen(Qt::black, 1), Qt::NoBrush);
    }
    EXPECT_EQ(PixelAt(img, 150 - 67, 150), 0u);  // the first bump's arc, outside the polygon
    EXPECT_EQ(PixelAt(img, 150, 150 - 67), 0u);
    EXPECT_EQ(Ink(img, QRect(160, 160, 76, 76)), 0);  // nothing inside
    EXPECT_EQ(PixelAt(img, 198, 150 - 67 / 2), 0xFFFFFFu);  // no second bump on the top edge

    // Zoom 1 %: a radius of 0.67 pixels draws no bumps at all.
    v.zoom = 1;
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawCloudBorder(p, square, CloudRadius(v, 1), QPen(Qt::black, 1), QBrush(Qt::red));
    }
    EXPECT_EQ(Ink(img, img.rect()), 0);
}

TEST(AnnotationPainting, SquareWithOpacityHalfIsDrawnAtAlpha127) {
    RenderDoc d = Page({"<</Type /Annot /Subtype /Square /Rect [50 50 150 150] /C [1 0 0] /IC [1 0 0] /CA 0.5"
                        " /BS <</W 2>> /AP <</N 6 0 R>>>>",
                        Stream("0 0 1 rg 0 0 100 100 re f", " /Type /XObject /Subtype /Form /BBox [0 0 100 100]")});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    const QRgb inside = PixelAt(img, 133, 133);
    EXPECT_EQ(qRed(inside), 255);
    // Red at alpha 127 over white: 255 - 127 in green and blue.
    EXPECT_NEAR(qGreen(inside), 128, 1);
    EXPECT_NEAR(qBlue(inside), 128, 1);
}

// An appearance stroked along its own box and turned half round by its matrix: the lines on the
// rectangle's left and top edges light the pixels inside it, those on the right and bottom edges
// the pixels outside, which the rectangle cuts off (the coordinates are kept in inches, so the
// far edges come a rounding error short of their pixel border).
TEST(AnnotationPainting, LinesOnTheRectanglesFarEdgesAreCutOff) {
    RenderDoc d = Page({"<</Type /Annot /Subtype /FreeText /DA () /Rect [122 150 142 160] /AP <</N 6 0 R>>>>",
                        Stream("0 0 1 RG 0 0 20 10 re S",
                               " /Type /XObject /Subtype /Form /BBox [0 0 20 10] /Matrix [-1 0 0 -1 0 0]")});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(72);
    // The rectangle covers columns 122 to 141 and rows 40 to 49.
    EXPECT_EQ(PixelAt(img, 122, 45), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, 130, 40), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, 141, 45), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 130, 49), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 142, 45), 0xFFFFFFu);
}

// An appearance's own graphics states and colour spaces count, also when written in place: a
// watermark at opacity 0.1 leaves the page readable (it was painted solid), and a colour space
// of the appearance gives its colour.
TEST(AnnotationPainting, AppearanceGraphicsStatesAndColourSpacesApply) {
    RenderDoc d = Page({"<</Type /Annot /Subtype /Stamp /Rect [20 20 120 120] /AP <</N 6 0 R>>>>",
                        Stream("/Faint gs 0 0 1 rg 0 0 50 100 re f /Q0 gs /Grey cs 0.5 sc 50 0 50 100 re f",
                               " /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</ExtGState"
                               " <</Faint <</ca 0.1>> /Q0 7 0 R>> /ColorSpace <</Grey /DeviceGray>>>>"),
                        "<</ca 1>>"},
                       true);
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(72);
    // Blue at 0.1 over the page's grey 128: 128 - 13 in red and green, 128 + 13 in blue.
    const QRgb faint = PixelAt(img, 40, 120);
    EXPECT_NEAR(qRed(faint), 115, 2);
    EXPECT_NEAR(qBlue(faint), 140, 2);
    // Grey 0.5 from the appearance's colour space, opaque again.
    EXPECT_EQ(PixelAt(img, 100, 120), 0x808080u);
}

// An appearance's patterns and shadings are its own: its /P0 fills with its blue while the page's
// /P0 stays red, and a shading written in place paints through "sh".
TEST(AnnotationPainting, AppearancePatternsAndShadingsAreItsOwn) {
    auto flat = [](const std::string& rgb) {
        return "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Extend [true true] /Function <</FunctionType 2"
               " /Domain [0 1] /C0 [" + rgb + "] /C1 [" + rgb + "] /N 1>>>>";
    };
    RenderDoc d("/Pattern cs /P0 scn 0 0 100 200 re f", "<</Pattern <</P0 7 0 R>>>>",
                {{5, "<</Type /Annot /Subtype /Stamp /Rect [100 50 200 150] /AP <</N 6 0 R>>>>"},
                 {6, Stream("/Pattern cs /P0 scn 0 0 50 100 re f q 50 0 50 100 re W n /Sh0 sh Q",
                            " /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</Pattern <</P0 8 0 R>>"
                            " /Shading <</Sh0 " + flat("0 1 0") + ">>>>")},
                 {7, "<</PatternType 2 /Shading " + flat("1 0 0") + ">>"},
                 {8, "<</PatternType 2 /Shading " + flat("0 0 1") + ">>"}},
                "0 0 200 200", " /Annots [5 0 R]");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(72);
    EXPECT_EQ(PixelAt(img, 50, 100), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 125, 100), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, 175, 100), 0x00FF00u);
}

// A slanted appearance shows only inside its box as the matrix places it: the box [0 0 100 100]
// under [1 0 1 1 0 0] is the parallelogram (0 0) (100 0) (200 100) (100 100) on the rectangle
// [0 50 200 150], so a fill of everything leaves the rectangle's two corner triangles white.
TEST(AnnotationPainting, SlantedAppearanceShowsOnlyInsideItsBox) {
    RenderDoc d = Page({"<</Type /Annot /Subtype /Stamp /Rect [0 50 200 150] /AP <</N 6 0 R>>>>",
                        Stream("0 0 1 rg -100 -100 400 400 re f",
                               " /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 1 1 0 0]")});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(72);
    EXPECT_EQ(PixelAt(img, 50, 140), 0x0000FFu);   // 10 above the bottom edge, inside
    EXPECT_EQ(PixelAt(img, 150, 60), 0x0000FFu);   // 10 below the top edge, inside
    EXPECT_EQ(PixelAt(img, 180, 140), 0xFFFFFFu);  // lower right corner of the rectangle
    EXPECT_EQ(PixelAt(img, 20, 60), 0xFFFFFFu);    // upper left corner
}

TEST(AnnotationPainting, LineEndingsNoneAndOpenArrowOnlyAtTheEnd) {
    EXPECT_EQ(LineEndingNames(u"[/None /OpenArrow]"), std::make_pair(std::u16string(u"/None"), std::u16string(u"/OpenArrow")));
    EXPECT_EQ(LineEndingNames(u"[/Circle]"), std::make_pair(std::u16string(), std::u16string(u"/Circle")));
    EXPECT_EQ(LineEndingNames(u""), std::make_pair(std::u16string(), std::u16string()));
    RenderDoc d = Page({"<</Type /Annot /Subtype /Line /Rect [20 90 180 110] /L [30 100 170 100] /C [0 0 0]"
                        " /LE [/None /OpenArrow] /BS <</W 1>>>>"});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    // The line runs at y = 133 from x = 40 to 227; a 30-degree leg of 13 pixels ends 11 pixels
    // back and 7 off the line.
    EXPECT_GT(Ink(img, QRect(214, 124, 6, 6)), 0);
    EXPECT_GT(Ink(img, QRect(214, 137, 6, 6)), 0);
    EXPECT_EQ(Ink(img, QRect(46, 124, 6, 6)), 0);
    EXPECT_EQ(Ink(img, QRect(46, 137, 6, 6)), 0);
}

TEST(AnnotationPainting, ListBoxShowsTheChosenOptionFirstOnTheBar) {
    NeedFonts();
    RenderDoc d = Page({"<</Type /Annot /Subtype /Widget /FT /Ch /T (list) /Rect [20 100 180 180]"
                        " /Opt [(a) (b) (c) (d)] /V (c)>>"});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    // Inner rectangle from pixel 28 across, rows of 16 pixels from pixel 27 down.
    EXPECT_EQ(PixelAt(img, 200, 30), qRgb(51, 153, 255) & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 200, 50), 0xFFFFFFu);  // the second row is no bar
}

TEST(AnnotationPainting, CheckBoxShowsItsMarkOnlyWhenChecked) {
    NeedFonts();
    auto box = [](const std::string& v) {
        return "<</Type /Annot /Subtype /Widget /FT /Btn /T (c) /Rect [50 50 150 150] /V " + v + " /AS " + v +
               " /MK <</BG [1 1 0] /BC [0 0 1]>> /BS <</W 2>> /AP <</N <</Yes 6 0 R /Off 7 0 R>>>>>>";
    };
    const std::string yes = Stream("", " /Type /XObject /Subtype /Form /BBox [0 0 100 100]");
    const std::string off = Stream("0 g 10 10 80 80 re f", " /Type /XObject /Subtype /Form /BBox [0 0 100 100]");
    RenderDoc unchecked = Page({box("/Off"), yes, off});
    ASSERT_TRUE(unchecked.opened);
    const QImage u = unchecked.Paint(96);
    // The off appearance is not painted: background inside, border on the edge, nothing else.
    EXPECT_EQ(PixelAt(u, 100, 100), qRgb(255, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(PixelAt(u, 67, 100), qRgb(0, 0, 255) & 0xFFFFFFu);
    int dark = 0;
    for (int y = 70; y < 196; ++y)
        for (int x = 70; x < 196; ++x) dark += qRed(u.pixel(x, y)) < 128 && qGreen(u.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);

    RenderDoc checked = Page({box("/Yes"), yes, off});
    ASSERT_TRUE(checked.opened);
    TComment& c = checked.doc->pages[0].comments[0];
    ASSERT_TRUE(c.ischecked);
    c.comchanged = true;  // changed since reading: drawn by the program
    const QImage k = checked.Paint(96);
    dark = 0;
    for (int y = 70; y < 196; ++y)
        for (int x = 70; x < 196; ++x) dark += qRed(k.pixel(x, y)) < 128 && qGreen(k.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);  // the check mark
}

// A text field without appearance, its value drawn by the program.
RenderDoc TextField(const std::string& value, int flags, const std::string& rect = "20 100 120 130") {
    return Page({"<</Type /Annot /Subtype /Widget /FT /Tx /T (t) /Rect [" + rect + "] /Ff " + std::to_string(flags) +
                 " /V (" + value + ")>>"});
}

TEST(AnnotationPainting, TextFieldsStopOrWrapAtTheEdge) {
    NeedFonts();
    const std::string value = "many words that will never fit on one line of this field";
    RenderDoc single = TextField(value, 0);
    RenderDoc multi = TextField(value, 0x1000, "20 60 120 130");
    ASSERT_TRUE(single.opened && multi.opened);
    const QImage s = single.Paint(96), m = multi.Paint(96);
    // Field x 27..160 pixels; single-line y 93..133, multi-line y 93..187.
    EXPECT_GT(Ink(s, QRect(28, 94, 130, 38)), 0);
    EXPECT_EQ(Ink(s, QRect(162, 80, 100, 140)), 0);  // stops at the right edge
    EXPECT_EQ(Ink(s, QRect(0, 135, 266, 100)), 0);   // one line only
    EXPECT_EQ(Ink(m, QRect(162, 80, 100, 140)), 0);
    EXPECT_GT(Ink(m, QRect(28, 94, 130, 16)), 0);    // first line
    EXPECT_GT(Ink(m, QRect(28, 126, 130, 16)), 0);   // wrapped lines below
}

TEST(AnnotationPainting, PasswordFieldShowsOneAsteriskPerCharacter) {
    NeedFonts();
    RenderDoc secret = TextField("secret", 0x2000);
    RenderDoc stars = TextField("******", 0);
    RenderDoc plain = TextField("secret", 0);
    ASSERT_TRUE(secret.opened && stars.opened && plain.opened);
    const QImage a = secret.Paint(96), b = stars.Paint(96), c = plain.Paint(96);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(AnnotationPainting, DamagedRecordsPaintWithoutFault) {
    NeedFonts();
    const std::string form = " /Type /XObject /Subtype /Form /BBox [0 0 10 10]";
    RenderDoc d = Page({
        "<</Type /Annot /Subtype /Square /Rect [1 2 3]>>",
        "<</Type /Annot /Subtype /Ink /Rect [(a) 0 0 0] /InkList [[1 2 3]]>>",
        "<</Type /Annot /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [1 2 3 4 5 6 7]>>",
        "<</Type /Annot /Subtype /Polygon /Rect [0 0 200 200] /BE <</S /C /I 1>> /Vertices [0 0 1e9 0 1e9 1e9]>>",
        "<</Type /Annot /Subtype /Line /Rect [0 0 10 10] /L [5 5 5 5] /LL 10 /LLO 3 /LE [/ClosedArrow /Slash]>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 0 0] /V (x)>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 100 20] /Ff 4096 /V (a very long word that never ends)"
        " /Q 2 /MK <</R 45>>>>",
        "<</Type /Annot /Subtype /Stamp /Name /Confidential /Rect [10 150 190 190]>>",
        "<</Type /Annot /Subtype /FreeText /Rect [10 100 100 140] /AP <</N 14 0 R>>>>",
        Stream("/Fm0 Do", form + " /Resources <</XObject <</Fm0 14 0 R>>>>"),
    });
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint(96);
    EXPECT_FALSE(img.isNull());
}

}  // namespace
}  // namespace halvora::testing
