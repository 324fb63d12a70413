// The small controls and helpers of the window: the colour list, HSL colours, where dropped
// pictures go, web addresses, the progress panel and the page frame.
#include "gui/dropped_files.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_frame.h"
#include "gui/small_controls.h"
#include "gui/colour_picker.h"
#include "gui/status_panels.h"
#include "imageeditor/hsl_colour.h"
#include "model/document_state.h"

#include <QImage>
#include <QPainter>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

// The checks build on one another: the green set from text must still be there when the malformed
// texts are tried, and the German names are read at indexes the first loop established.
TEST(ColourComboTest, ValuesTextAndItems) {
    TVarenColorComboBox combo;
    struct Case {
        uint32_t rgb;
        int item;
        const char* html;
    };
    // 0xFF0000, 0xFFFFFF and 0x000000 have entries of their own at 9, 15 and 0. 0x123456 has none,
    // so the combo selects item 16, the "Mehr..." entry, and still gives back the exact value as
    // number and as text.
    for (const Case& c : {Case{0xFF0000, 9, "#FF0000"}, Case{0xFFFFFF, 15, "#FFFFFF"}, Case{0x123456, 16, "#123456"},
                          Case{0x000000, 0, "#000000"}}) {
        combo.SetColorValue(c.rgb);
        EXPECT_EQ(combo.currentIndex(), c.item) << c.html;
        EXPECT_EQ(combo.HTMLcolor().toStdString(), c.html);
        EXPECT_EQ(combo.ColorValue(), c.rgb);
    }
    // Lower-case digits are accepted, but HTMLcolor() writes upper case: "#00ff00" comes back as
    // "#00FF00" in the loop below.
    combo.SetHTMLcolor("#00ff00");
    EXPECT_EQ(combo.currentIndex(), 10);
    EXPECT_EQ(combo.ColorValue(), 0x00FF00u);
    // One text has digits that are not hexadecimal, one is too short and one lacks the "#". Each
    // must leave the earlier green in place rather than a half-read colour.
    for (const char* bad : {"#GG0000", "#12", "x12345z"}) {
        combo.SetHTMLcolor(bad);
        EXPECT_EQ(combo.ColorValue(), 0x00FF00u) << bad;
        EXPECT_EQ(combo.HTMLcolor().toStdString(), "#00FF00") << bad;
    }
    combo.SetHTMLcolor("");
    EXPECT_EQ(combo.ColorValue(), 0u);
    combo.SetLanguage(TCLanguage::lgDeutsch);
    EXPECT_EQ(combo.itemText(9).toStdString(), "Rot");
    EXPECT_EQ(combo.itemText(16).toStdString(), "Mehr...");
}

// Hue, saturation and luminance run from 0 to 255 each. Luminance 127 gives the pure colour, and
// the rows are chosen at sector ends and at the limits, where integer rounding shows.
TEST(HslColourTest, PureColoursGreyAndLuminance) {
    struct Case {
        int h, s, l;
        RGBColour rgb;
    };
    for (const Case& c : {
             // The darkest row is worked out like this: 127 x 255 = 32385, shifted right by 7 is
             // 253, and 255 - 253 leaves red at 2. Luminance 0 is therefore not quite black for a
             // saturated red.
             Case{0, 255, 127, {255, 0, 0}},
             Case{85, 255, 127, {0, 255, 0}},    // h6 = 511: the end of the yellow-green sector
             Case{170, 255, 127, {0, 0, 255}},   // h6 = 1023
             Case{43, 255, 127, {253, 255, 0}},  // h6 = 258: red falls in the second sector
             Case{0, 0, 127, {128, 128, 128}},   // saturation 0 gives grey
             Case{0, 255, 255, {255, 255, 255}},
             Case{0, 255, 0, {2, 0, 0}},         // luminance 0: 255 - (127 x 255) shr 7
             Case{0, 255, 128, {255, 1, 1}},     // one step lighter than 127
         }) {
        EXPECT_EQ(HueSatLumToRGB(c.h, c.s, c.l), c.rgb) << c.h << " " << c.s << " " << c.l;
    }
}

// The picture maps x to luminance and y to hue at full saturation, so a few pixels computed
// through HueSatLumToRGB pin down both axes.
TEST(HslColourTest, ColourPickerPicture) {
    const QImage picker = ColourPickerPicture();
    ASSERT_EQ(picker.size(), QSize(48, 96));
    const RGBColour corner = HueSatLumToRGB(0, 255, 0);
    EXPECT_EQ(picker.pixel(0, 0), qRgb(corner.red, corner.green, corner.blue));
    // Column 47 has luminance 47 x 255 / 47 = 255, which is white for every hue, so the top,
    // middle and bottom rows must agree.
    for (int y : {0, 50, 95}) EXPECT_EQ(picker.pixel(47, y), qRgb(255, 255, 255)) << y;
    // Row 95 is the last and stands for hue 255. Column 20 has luminance 20 x 255 / 47 = 108 in
    // whole numbers; multiplying before dividing keeps the precision.
    const RGBColour last = HueSatLumToRGB(255, 255, 20 * 255 / 47);
    EXPECT_EQ(picker.pixel(20, 95), qRgb(last.red, last.green, last.blue));
}

TEST(DroppedFilesTest, PicturesCascadeKeepTheirAspectAndTakeThePageTurn) {
    DropView view;
    view.zoom = 100;
    view.dpi = 96;
    // The page height is in pixels: 1056 at 96 dpi is 792 points, the height of the page box.
    view.pageheight = 1056;
    view.pagebox = TPageBox{0, 0, 612, 792};
    // Three pictures: 40, 70 and 100 pixels from the corner, 3 inches square.
    for (int n = 1; n <= 3; ++n) {
        // With the last argument false the 0 x 0 picture size plays no part, and the place is the
        // full square.
        const DroppedPicturePlace p = PlaceDroppedPicture(n, view, 0, 0, false);
        const float x = (10 + 30.0f * n) * 0.75f;  // pixels to points at 96 dpi
        EXPECT_FLOAT_EQ(p.picleft, x);
        EXPECT_FLOAT_EQ(p.picright - p.picleft, 216);
        // Pixels count down from the top and points up from the bottom, so the distance is taken
        // from the last pixel row, 1055. For the first picture: (1055 - 40) x 0.75 = 761.25
        // points.
        EXPECT_FLOAT_EQ(p.pictop, (1056 - 1 - (10 + 30.0f * n)) * 0.75f);
        EXPECT_FLOAT_EQ(p.pictop - p.picbottom, 216);
    }
    // Landscape keeps its width, portrait its height.
    const DroppedPicturePlace wide = PlaceDroppedPicture(1, view, 400, 200, true);
    // The longer side fills the 216 points and the other follows the aspect: 216 x 200 / 400 =
    // 108.
    EXPECT_FLOAT_EQ(wide.picright - wide.picleft, 216);
    EXPECT_FLOAT_EQ(wide.pictop - wide.picbottom, 108);
    const DroppedPicturePlace tall = PlaceDroppedPicture(1, view, 200, 400, true);
    EXPECT_FLOAT_EQ(tall.picright - tall.picleft, 108);
    EXPECT_FLOAT_EQ(tall.pictop - tall.picbottom, 216);
    // The page box's corner shifts the rectangle; /Rotate becomes an angle within -180 ... 180.
    view.pagebox = TPageBox{100, 50, 712, 842};
    // A turn of 270 is the one value here that leaves the range, and 270 - 360 gives -90.
    for (const auto& [rotate, angle] : std::vector<std::pair<int, int>>{{0, 0}, {90, 90}, {180, 180}, {270, -90}}) {
        view.rotate = rotate;
        const DroppedPicturePlace p = PlaceDroppedPicture(1, view, 0, 0, false);
        EXPECT_EQ(p.angle, angle);
        // 40 pixels are 30 points, to which the box's left edge at 100 is added. The result is the
        // same for every turn.
        EXPECT_FLOAT_EQ(p.picleft, 30 + 100);
    }
}

TEST(DroppedFilesTest, SortedIntoPicturesAndPdfFiles) {
    ScratchFolder folder;
    const auto png = folder.path() / "photo.png";
    // The sides differ so that a swap of width and height would show in the checks below.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
    const auto pdf = folder.path() / "MORE.PDF";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is sorted.
    std::ofstream(pdf, std::ios::binary) << DrawnPdf({{100, 100}});
    const auto text = folder.path() / "notes.txt";
    std::ofstream(text) << "notes";
    // The text file belongs to neither list and is dropped; the upper-case ending of the PDF does
    // not keep it out of its list.
    const DroppedFiles sorted = SortDroppedFiles({pdf.string(), text.string(), png.string()});
    ASSERT_EQ(sorted.pictures.size(), 1u);
    EXPECT_EQ(sorted.pictures[0].file, png.string());
    EXPECT_EQ(sorted.pictures[0].width, 40);
    EXPECT_EQ(sorted.pictures[0].height, 20);
    ASSERT_EQ(sorted.pdfs.size(), 1u);
    EXPECT_EQ(sorted.pdfs[0], pdf.string());
}

TEST(WebAddressTest, OnlyHttpAndHttps) {
    for (const char* good : {"https://www.halvora.example/", "http://example.org/a?b=c"})
        EXPECT_FALSE(WebAddress(good).isEmpty()) << good;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "/usr/bin/xterm",
                            "calc.exe", "", "https://"})
        EXPECT_TRUE(WebAddress(bad).isEmpty()) << bad;
    // The opener applies the rule too and reports a refusal by returning false.
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
}

TEST(ProgressPanelTest, BarFollowsTheProgress) {
    ProgressPanel panel(nullptr);
    panel.resize(192, 18);
    // Renders the panel afresh on every call and samples its middle row, so each check sees the
    // position set just before it.
    auto navy = [&panel](int x) {
        const QImage shown = panel.grab().toImage();
        return shown.pixelColor(x, 9) == QColor(0, 0, 128);
    };
    panel.setPosition(50);
    // Half of 192 pixels is 96: columns 0 to 95 are filled and column 96 is the first one clear.
    EXPECT_EQ(panel.barWidth(), 96);
    EXPECT_TRUE(navy(95));
    EXPECT_FALSE(navy(96));
    panel.setPosition(100);
    EXPECT_TRUE(navy(191));
    panel.setPosition(0);  // a new operation starts: the bar is cleared
    EXPECT_FALSE(navy(0));
    // A position above the range is held at 100 instead of widening the bar past the panel.
    panel.setPosition(250);
    EXPECT_EQ(panel.position(), 100);
}

TEST(PageFrameTest, FrameShadowAndCleanBand) {
    QImage canvas(100, 100, QImage::Format_RGB32);
    // Green occurs in nothing the frame draws, so a pixel still green was never touched.
    canvas.fill(Qt::green);
    const QColor background(0xAB, 0xAB, 0xAB);
    {
        // The inner block ends the painter before the canvas's pixels are read.
        QPainter p(&canvas);
        // The page covers columns 20 to 59 and rows 30 to 54, which puts the outline at 19 and 60,
        // and at 29 and 55.
        DrawPageFrame(p, 20, 30, 40, 25, background);  // page at (20, 30), 40 x 25
    }
    auto at = [&canvas](int x, int y) { return QColor(canvas.pixel(x, y)); };
    // The outline one pixel outside the page, the two-pixel shadow right and below.
    for (const QPoint& black : {QPoint(19, 29), QPoint(60, 29), QPoint(60, 55), QPoint(19, 55), QPoint(40, 29),
                                QPoint(61, 40), QPoint(62, 40), QPoint(40, 56), QPoint(40, 57)})
        EXPECT_EQ(at(black.x(), black.y()), QColor(Qt::black)) << black.x() << "," << black.y();
    // Left of and above the frame, and beyond the shadow, the band is the background.
    for (const QPoint& band : {QPoint(15, 40), QPoint(18, 40), QPoint(40, 25), QPoint(40, 28), QPoint(63, 40),
                               QPoint(64, 40), QPoint(40, 58), QPoint(40, 59)})
        EXPECT_EQ(at(band.x(), band.y()), background) << band.x() << "," << band.y();
    // Inside the page and outside the band nothing is drawn.
    EXPECT_EQ(at(40, 40), QColor(Qt::green));
    // The band reaches five pixels out from the page, to columns 15 and 64, so 14 and 65 are the
    // first untouched ones.
    EXPECT_EQ(at(14, 40), QColor(Qt::green));
    EXPECT_EQ(at(65, 40), QColor(Qt::green));
}

TEST(PageFrameTest, SidewaysPageIsFramedByItsTurnedSize) {
    ScratchFolder folder;
    auto form = OpenedForm(folder, {{300, 150, 90}});
    const QRect r = form->view().lastPageRect(1);
    // At 96 dpi, 150 points are 200 pixels and 300 points are 400.
    EXPECT_EQ(r.size(), QSize(200, 400));  // 150 x 300 points shown turned
    const QImage shown = form->view().picture();
    EXPECT_EQ(QColor(shown.pixel(r.right() + 1, r.center().y())), QColor(Qt::black));
    EXPECT_EQ(QColor(shown.pixel(r.center().x(), r.bottom() + 1)), QColor(Qt::black));
    // QRect's right() is the last column inside the page, so +1 is the outline and +3 the outer
    // column of the two-pixel shadow.
    EXPECT_EQ(QColor(shown.pixel(r.right() + 3, r.center().y())), QColor(Qt::black));
}

}  // namespace
}  // namespace halvora
