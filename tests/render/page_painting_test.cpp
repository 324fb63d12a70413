// Page painting: the page box and its pixel size, the sheet of an invalid page, the turned
// outputs and the window of a large page.
#include "render_fixture.h"

#include "pdf/file/page_content.h"
#include "render/page_painter.h"

#include "render/path_painter.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

// A 3 x 2 picture whose pixels all differ: 0x000001 ... 0x000006 row by row.
QImage Asymmetric() {
    QImage img(3, 2, kWorkFormat);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(1 + y * 3 + x));
    return img;
}

TEST(PagePainting, TurnedOutputsMovePixelsByState) {
    struct Case {
        int state;
        int width, height;
        std::vector<uint32_t> rows;  // the turned picture's pixels, row by row
    };
    const Case cases[] = {
        {0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {2, 2, 3, {4, 1, 5, 2, 6, 3}},  // 90 degrees clockwise: (x, y) -> (h - 1 - y, x)
        {3, 3, 2, {6, 5, 4, 3, 2, 1}},
        {1, 2, 3, {3, 6, 2, 5, 1, 4}},  // 270 degrees: (x, y) -> (y, w - 1 - x)
    };
    for (const Case& c : cases) {
        const QImage out = TurnForOutput(Asymmetric(), c.state);
        ASSERT_EQ(out.width(), c.width) << c.state;
        ASSERT_EQ(out.height(), c.height) << c.state;
        std::vector<uint32_t> got;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) got.push_back(out.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(got, c.rows) << "state " << c.state;
    }
}

TEST(PagePainting, RotationStatesFollowRotate) {
    EXPECT_EQ(RotationState(0), 0);
    EXPECT_EQ(RotationState(90), 2);
    EXPECT_EQ(RotationState(180), 3);
    EXPECT_EQ(RotationState(270), 1);
    EXPECT_EQ(RotationState(-90), 1);
    EXPECT_EQ(RotationState(450), 2);
}

TEST(PagePainting, PixelSizesRoundHalvesToEven) {
    EXPECT_EQ(PagePixels(595, 1), 595);
    EXPECT_EQ(PagePixels(612, 150.0 / 72), 1275);
    EXPECT_EQ(PagePixels(0.5, 1), 0);
    EXPECT_EQ(PagePixels(1.5, 1), 2);
    EXPECT_EQ(PagePixels(2.5, 1), 2);
    EXPECT_EQ(PagePixels(-3, 1), 0);
}

TEST(PagePainting, CropBoxIsClippedToTheMediaBox) {
    TPageRec page;
    page.mediabox = {0, 0, 100, 200};
    page.cropbox = {-10, 20, 150, 180};
    page.croppresent = true;
    const TPageBox b = PageBoxOf(page);
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.x2, 100);
    EXPECT_EQ(b.y2, 180);
    page.croppresent = false;
    EXPECT_EQ(PageBoxOf(page).y2, 200);
}

TEST(PagePainting, InvalidPageGivesAWhiteA4SheetAndNoPainting) {
    RenderDoc d("0 0 1 rg 0 0 100 100 re f");
    ASSERT_TRUE(d.opened);
    for (const double dpi : {72.0, 300.0}) {
        PaintPageResult r;
        const QImage img = d.Paint(dpi, 7, &r);
        EXPECT_FALSE(r.painted);
        ASSERT_EQ(img.width(), 595);
        ASSERT_EQ(img.height(), 841);
        EXPECT_EQ(PixelAt(img, 300, 400), 0xFFFFFFu);
    }
}

TEST(PagePainting, WidePageIsPaintedWhole) {
    RenderDoc d("1 0 0 rg 1990 4990 9 10 re f", "<<>>", {}, "0 0 1999 5000");
    ASSERT_TRUE(d.opened);
    PaintPageResult r;
    const QImage img = d.Paint(72, 1, &r);
    EXPECT_TRUE(r.painted);
    ASSERT_EQ(img.width(), 1999);
    ASSERT_EQ(img.height(), 5000);
    EXPECT_EQ(PixelAt(img, 1995, 5), 0xFF0000u);
    EXPECT_EQ(PixelAt(img, 1995, 20), 0xFFFFFFu);
}

TEST(PagePainting, ReenteredPaintingDoesNothing) {
    RenderDoc d("0 0 1 rg 0 0 100 100 re f");
    ASSERT_TRUE(d.opened);
    d.doc->flags.inpaint = true;
    PaintPageResult r;
    d.Paint(72, 1, &r);
    EXPECT_FALSE(r.painted);
    EXPECT_FALSE(r.paintagain);
}

TEST(PagePainting, WindowOfALargePageFollowsTheView) {
    struct Case {
        int state, x0, y0;
        QRect window;
    };
    // A page of 5000 x 4000 pixels in a paint box of 800 x 600.
    const Case cases[] = {
        {0, -100, -50, QRect(100, 50, 800, 600)},
        {0, 20, 30, QRect(0, 0, 800, 600)},
        {0, -4500, 0, QRect(4500, 0, 500, 600)},
        {3, -100, -50, QRect(4100, 3350, 800, 600)},
        {2, -100, -50, QRect(50, 3100, 600, 800)},
        {1, -100, -50, QRect(4350, 100, 600, 800)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceLargePageWindow(5000, 4000, 800, 600, c.x0, c.y0, c.state), c.window)
            << "state " << c.state << " at " << c.x0 << ", " << c.y0;
    }
}

TEST(PagePainting, APartOfThePageHasThePixelsOfTheWhole) {
    RenderDoc d("1 0 0 rg 10 10 50 70 re f 0 0 1 RG 3 w 5 95 m 95 5 l S", "<<>>");
    ASSERT_TRUE(d.opened);
    const QImage whole = d.Paint(150);
    TBitmapPart part;
    NullViewHost host;
    PaintPageArgs args;
    args.dpi = 150;
    args.window = QRect(37, 64, 50, 40);
    ASSERT_TRUE(PaintPage(*d.doc, host, args, part).painted);
    EXPECT_EQ(part.startx, 37);
    EXPECT_EQ(part.starty, 64);
    const QImage expected = whole.copy(37, 64, 50, 40);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) differing += part.image.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// Shadings each clipped by a square of 1.3 points turned by about 50 degrees, the squares along
// a line of the page, each a tenth of a point higher than the one before.
std::string TinyTurnedClips() {
    std::string content;
    for (int k = 0; k < 12; ++k) {
        const double x = 5 + 7.5 * k, y = 89.4 + 0.1 * k;
        char quad[160];
        std::snprintf(quad, sizeof quad, "q %.3f %.3f m %.3f %.3f l %.3f %.3f l %.3f %.3f l h W n /Sh1 sh Q ", x, y + 0.47,
                      x + 0.75, y - 0.46, x + 1.8, y - 0.1, x + 1.07, y + 0.84);
        content += quad;
    }
    return content;
}

// Pages whose pixels the raster engine's own transforms and clips would place differently in a
// band of the page: pictures shrunk, enlarged and turned, a hairline inside a clip rectangle
// thinner than a pixel, clip rectangles on half pixels and axial shadings, one in a clip whose
// antialiased edge crosses the bands' edges.
TEST(PagePainting, EveryBandHasThePixelsOfTheWholePage) {
    // A 5 x 4 picture of 20 different colours, as hex.
    std::string hex;
    for (int i = 0; i < 20; ++i) {
        char px[8];
        std::snprintf(px, sizeof px, "%02x%02x%02x", i * 12, 255 - i * 9, (i * 53) % 256);
        hex += px;
    }
    const std::map<int, std::string> picture = {
        {5, Stream(hex + ">", "/Type /XObject /Subtype /Image /Width 5 /Height 4 /BitsPerComponent 8 "
                              "/ColorSpace /DeviceRGB /Filter /ASCIIHexDecode")},
        // A soft mask of a gray ramp and a blend mode: such objects are drawn through work bitmaps
        // of their own extent and composed back.
        {6, "<</Type /ExtGState /SMask <</S /Luminosity /G 7 0 R>>>>"},
        {7, Stream("0.8 g 0 0 60 100 re f 0.4 g 60 0 40 100 re f",
                   "/Type /XObject /Subtype /Form /Group <</S /Transparency>> /BBox [0 0 100 100]")},
        {8, "<</Type /ExtGState /BM /Multiply /ca 0.7>>"}};
    const std::string images = "<</XObject <</Im1 5 0 R>>>>";
    const std::string transparent = "<</XObject <</Im1 5 0 R>> /ExtGState <</GM 6 0 R /GB 8 0 R>>>>";
    const std::string shading =
        "<</Shading <</Sh1 <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [3 7 91 88] /Function "
        "<</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>>>>>>>>";
    struct Case {
        const char* name;
        std::string content, resources;
    };
    const Case cases[] = {
        {"shrunk picture", "q 3.3 0 0 2.7 10.2 11.7 cm /Im1 Do Q q 31.3 0 0 23.9 40.1 50.3 cm /Im1 Do Q", images},
        {"enlarged picture", "q 83.3 0 0 77.1 7.7 9.1 cm /Im1 Do Q", images},
        {"turned picture", "q 40 25 -30 48 55 3.3 cm /Im1 Do Q", images},
        {"hairline in a thin clip",
         "q 0.23 0 0 0.23 0 0 cm 0 10.449 m 0 15.148 l 2359.8 15.148 l 2359.8 10.449 l h W n 1 0 0 1 0 12.5391 cm "
         "0 0 m 2357.2 0 l S Q 10 10.5 80.3 30.25 re W n 0 g 0 0 100 100 re f",
         "<<>>"},
        {"axial shading", "q 7.3 9.1 80 70.7 re W n /Sh1 sh Q", shading},
        // Clips that are no rectangles, smaller than a pixel, across the edge of the band from row
        // 7 (page y 90.49) at steps of a tenth of a point: each fills its shading into the row.
        {"shadings in tiny turned clips", TinyTurnedClips(), shading},
        {"masked and blended objects",
         "0 1 0 rg 0 0 100 100 re f q /GM gs 1 0 0 RG 9 w 20 20 m 50 70 l 80 20 l S "
         "q 40 25 -30 48 55 3.3 cm /Im1 Do Q Q q 10 10.5 80.3 30.25 re W n /GB gs 0 0 1 rg 5 5 60 60 re f Q",
         transparent},
    };
    NullViewHost host;
    for (const Case& c : cases) {
        RenderDoc d(c.content, c.resources, picture);
        ASSERT_TRUE(d.opened) << c.name;
        const QImage whole = d.Paint(53);
        // Bands of 7 rows and columns of 9, as a turned page is painted.
        for (const bool columns : {false, true}) {
            const int step = columns ? 9 : 7;
            for (int at = 0; at < (columns ? whole.width() : whole.height()); at += step) {
                PaintPageArgs args;
                args.dpi = 53;
                args.window = columns ? QRect(at, 0, step, whole.height()) : QRect(0, at, whole.width(), step);
                TBitmapPart part;
                ASSERT_TRUE(PaintPage(*d.doc, host, args, part).painted);
                const QRect w = *args.window & whole.rect();
                EXPECT_EQ(part.image, whole.copy(w)) << c.name << (columns ? ", columns from " : ", rows from ") << at;
            }
        }
    }
}

// A painting that is the page's last use gives the decoded content back once the page is
// interpreted: the pixels are those of a painting that keeps it (an inline picture and a form
// among them), later bands are painted from the same records, and the next use decodes the same
// bytes again.
TEST(PagePainting, ContentGivenBackAfterInterpretingPaintsTheSamePage) {
    const std::string content =
        "0 0 1 rg 5 5 40 40 re f q 30 0 0 20 50 10 cm BI /W 2 /H 1 /BPC 8 /CS /RGB /F /AHx ID ff000000ff00> EI Q "
        "q 1 0 0 1 10 50 cm /Fm1 Do Q";
    const std::map<int, std::string> objects = {
        {5, Stream("1 0 0 RG 4 w 0 0 m 60 30 l S", "/Type /XObject /Subtype /Form /BBox [0 0 80 40]")}};
    const std::string resources = "<</XObject <</Fm1 5 0 R>>>>";
    RenderDoc kept(content, resources, objects), given(content, resources, objects);
    ASSERT_TRUE(kept.opened && given.opened);
    const QImage whole = kept.Paint(53);
    const std::vector<uint8_t> bytes = kept.doc->pages[0].content;
    ASSERT_FALSE(bytes.empty());

    PaintPageArgs args;
    args.dpi = 53;
    args.releasecontent = true;
    TBitmapPart bit;
    ASSERT_TRUE(given.PaintWith(args, bit).painted);
    EXPECT_EQ(bit.image, whole);
    TPageRec& page = given.doc->pages[0];
    EXPECT_TRUE(page.content.empty());
    EXPECT_EQ(page.contentlen, 0);

    args.window = QRect(0, 20, whole.width(), 9);
    TBitmapPart band;
    ASSERT_TRUE(given.PaintWith(args, band).painted);
    EXPECT_EQ(band.image, whole.copy(*args.window));

    ASSERT_TRUE(LoadPageContent(*given.doc, page));
    EXPECT_EQ(page.content, bytes);
}

TEST(PagePainting, ClipRectanglesSnapToWholePixels) {
    auto rect = [](std::initializer_list<QPointF> points) {
        QPainterPath p;
        for (const QPointF& q : points) p.elementCount() == 0 ? p.moveTo(q) : p.lineTo(q);
        return p;
    };
    struct Case {
        QPainterPath path;
        std::optional<QRect> snapped;
    };
    const Case cases[] = {
        {rect({{1.4, 2.6}, {7.5, 2.6}, {7.5, 9.49}, {1.4, 9.49}}), QRect(QPoint(1, 3), QPoint(7, 8))},
        // Closed back to its start, drawn the other way round.
        {rect({{7.5, 9.49}, {7.5, 2.6}, {1.4, 2.6}, {1.4, 9.49}, {7.5, 9.49}}), QRect(QPoint(1, 3), QPoint(7, 8))},
        // Thinner than a pixel: the pixel of its middle.
        {rect({{0, 5.55}, {10, 5.55}, {10, 5.9}, {0, 5.9}}), QRect(0, 5, 10, 1)},
        {rect({{-3.5, -3.5}, {-0.5, -3.5}, {-0.5, -0.5}, {-3.5, -0.5}}), QRect(QPoint(-3, -3), QPoint(-1, -1))},
        // Not along the axes, or not four corners: left to the path clip.
        {rect({{0, 0}, {10, 1}, {9, 11}, {-1, 10}}), std::nullopt},
        {rect({{0, 0}, {10, 0}, {10, 10}}), std::nullopt},
        {rect({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SnappedClipRect(c.path, QTransform()), c.snapped) << c.path.boundingRect().x();
    // Through a transform: page points at 2 pixels each, y turned.
    EXPECT_EQ(SnappedClipRect(rect({{1, 1}, {4, 1}, {4, 3}, {1, 3}}), QTransform(2, 0, 0, -2, 0, 20)),
              QRect(QPoint(2, 14), QPoint(7, 17)));
}

}  // namespace
}  // namespace halvora::testing
