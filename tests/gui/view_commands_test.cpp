// Zoom, scrolling, the wheel, page follow, navigation and view rotation as the user drives them.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/view_commands.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

class ViewCommandsTest : public ::testing::Test {
protected:
    // Also stores the path of the written PDF in file, which ViewRotation needs to render the same
    // page by another route.
    std::unique_ptr<TMainForm> Open(const std::vector<TestPage>& pages) { return OpenedForm(folder, pages, &file); }
    // Checks that the action is enabled first, since triggering a disabled QAction silently does
    // nothing. A failed ASSERT leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    static void Trigger(TMainForm& form, const char* name) {
        QAction* a = form.action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    static void Wheel(TMainForm& form, int delta, Qt::KeyboardModifiers modifiers, QPointF at = {200, 200}) {
        QWidget* box = form.view().paintBox();
        // The point is given in paint box coordinates, while the event goes to the view and needs
        // the view's.
        const QPointF inView = box->mapTo(&form.view(), at.toPoint());
        // The angle delta is in eighths of a degree, so 120 is one notch of a usual wheel.
        // Negative values turn towards the user and scroll down.
        QWheelEvent event(inView, form.view().mapToGlobal(inView), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&form.view(), &event);
    }

    ScratchFolder folder;
    std::filesystem::path file;
};

TEST_F(ViewCommandsTest, ZoomCommands) {
    auto form = Open({{612, 792}, {792, 612, 90}});
    DocumentState& doc = form->doc();
    PageView& view = form->view();

    // Fits the width: 612 pt are 612 * 96 / 72 = 816 pixels at 100 percent, and 20 pixels of the
    // view stay free. The strip is then centred sideways.
    Trigger(*form, "Action8");
    EXPECT_EQ(doc.view.zoomed, std::nearbyint((view.width() - 20) * 100.0 / 816));  // 612 pt at 96 dpi
    EXPECT_EQ(view.horzScrollBar()->value(), view.horzScrollBar()->maximum() / 2);
    // Fits the height: 792 pt are 1056 pixels at 100 percent, with 10 pixels left free.
    Trigger(*form, "Action7");
    EXPECT_EQ(doc.view.zoomed, std::nearbyint((view.height() - 10) * 100.0 / 1056));
    // Page 2 has /Rotate 90: shown 612 pt wide, the height of its page box.
    Trigger(*form, "Action4");
    Trigger(*form, "Action8");
    EXPECT_EQ(doc.view.zoomed, std::nearbyint((view.width() - 20) * 100.0 / 816));
    EXPECT_EQ(doc.view.pageed, 2);

    Trigger(*form, "Zoom100Procent");
    EXPECT_EQ(doc.view.zoomed, 100);
    // 100 to 125 shows the plain step. The other rows run into the limits: 20 less a step would
    // fall below 1, and 29990 plus a step would pass 30000.
    for (const auto& [from, action, to] : std::vector<std::tuple<double, const char*, double>>{
             {20, "ZoomOutAction", 1}, {1, "ZoomOutAction", 1}, {100, "ZoomInAction", 125},
             {29990, "ZoomInAction", 30000}}) {
        SetZoomed(doc, view, from);
        Trigger(*form, action);
        EXPECT_EQ(doc.view.zoomed, to) << action << " at " << from;
    }

    // An empty page box leaves the zoom as it is.
    SetZoomed(doc, view, 80);
    SetPage(doc, view, 2);
    doc.pages[1].mediabox = TPageBox{0, 0, 0, 0};
    Trigger(*form, "Action8");
    Trigger(*form, "Action7");
    EXPECT_EQ(doc.view.zoomed, 80);
}

// Each click multiplies or divides the zoom by 1.5, here 100, 150, 225 and back to 150, and moves
// the scroll bars so that the clicked spot is centred.
TEST_F(ViewCommandsTest, LupeZoomsAroundTheClickedPoint) {
    auto form = Open({{1400, 1800}});
    DocumentState& doc = form->doc();
    PageView& view = form->view();
    const int w = view.paintBox()->width(), h = view.paintBox()->height();

    struct Step {
        Qt::MouseButton button;
        bool acceptctrl;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    };
    for (const Step& s : {Step{Qt::LeftButton, false, Qt::NoModifier, 150}, Step{Qt::LeftButton, true, Qt::NoModifier, 225},
                          Step{Qt::RightButton, true, Qt::NoModifier, 150}}) {
        // From the middle of the strip, so the new positions stay inside the scroll ranges.
        view.horzScrollBar()->setValue(view.horzScrollBar()->maximum() / 2);
        view.vertScrollBar()->setValue(view.vertScrollBar()->maximum() / 2);
        const QPoint click(w / 3, h / 3);
        const double z0 = doc.view.zoomed;
        // The clicked spot measured from the start of the scrolled strip at the old zoom; it has
        // to be taken before DoLupe moves the bars.
        const double dx = click.x() + view.horzScrollBar()->value(), dy = click.y() + view.vertScrollBar()->value();
        view.DoLupe(click.x(), click.y(), s.button, s.acceptctrl, s.modifiers);
        EXPECT_EQ(doc.view.zoomed, s.zoom);
        // The clicked document point is now in the middle of the paint box.
        EXPECT_NEAR(dx * s.zoom / z0 - view.horzScrollBar()->value(), w / 2, 1.0);
        EXPECT_NEAR(dy * s.zoom / z0 - view.vertScrollBar()->value(), h / 2, 1.0);
    }
    SetZoomed(doc, view, 100);
    view.DoLupe(10, 10, Qt::LeftButton, false, Qt::ControlModifier);  // Ctrl on a zoom-tool click
    // Ctrl turns the left click into zooming out: 100 / 1.5 = 66.7, rounded to 67.
    EXPECT_EQ(doc.view.zoomed, 67);
}

TEST_F(ViewCommandsTest, WheelAndScrolling) {
    auto form = Open(std::vector<TestPage>(3, TestPage{1200, 900}));
    DocumentState& doc = form->doc();
    PageView& view = form->view();
    QScrollBar* vert = view.vertScrollBar();
    QScrollBar* horz = view.horzScrollBar();
    // The steps below need this much room; with shorter ranges the bars would stop early and the
    // exact positions would mean nothing.
    ASSERT_GT(vert->maximum(), 100);
    ASSERT_GT(horz->maximum(), 40);

    Wheel(*form, 120, Qt::NoModifier);  // up at 0: nothing
    EXPECT_EQ(vert->value(), 0);
    Wheel(*form, -120, Qt::NoModifier);
    EXPECT_EQ(vert->value(), 20);
    Wheel(*form, -240, Qt::NoModifier);  // two notches
    // 20 from the notch before plus 2 * 20.
    EXPECT_EQ(vert->value(), 60);
    Wheel(*form, -120, Qt::ShiftModifier);
    EXPECT_EQ(horz->value(), 20);
    EXPECT_EQ(vert->value(), 60);
    vert->setValue(vert->maximum());
    Wheel(*form, -120, Qt::NoModifier);
    EXPECT_EQ(vert->value(), vert->maximum());

    vert->setValue(100);
    const int before = vert->value();
    Wheel(*form, 120, Qt::ControlModifier);
    EXPECT_EQ(doc.view.zoomed, 150);
    Wheel(*form, -120, Qt::ControlModifier);
    EXPECT_EQ(doc.view.zoomed, 100);
    // 80 is where the bar would stand if the first Ctrl notch had scrolled the view instead of
    // zooming it.
    EXPECT_NE(vert->value(), before - 20);

    // A scroll by one position puts every visible page back from its cache.
    view.PaintBox1Paint();
    // Noted after a full paint, so the pages in view are already cached and a first rendering is
    // not charged to the scroll.
    const int64_t rendered = view.renderedPages();
    vert->setValue(vert->value() + 1);
    EXPECT_EQ(view.renderedPages(), rendered);
    // A repaint that is no scroll renders the current page again.
    view.PaintBox1Paint();
    EXPECT_EQ(view.renderedPages(), rendered + 1);
}

TEST_F(ViewCommandsTest, PageBoxFollowsTheViewAndTakesTypedNumbers) {
    auto form = Open(std::vector<TestPage>(9, TestPage{300, 200}));
    DocumentState& doc = form->doc();
    PageView& view = form->view();
    QLineEdit* edit = form->pageEdit();

    // Page 1 stays the current page while it is in view.
    view.vertScrollBar()->setValue(150);
    EXPECT_EQ(doc.view.pageed, 1);
    view.vertScrollBar()->setValue(300);  // page 1 (277 rows with its gap) has left the view
    EXPECT_EQ(doc.view.pageed, 2);
    EXPECT_EQ(edit->text(), "2 of 9");

    // The leading number is taken and the rest ignored. Text that does not start with a number, as
    // in "x7" below, leaves the page alone and the box is written afresh.
    edit->setText("7 x");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(doc.view.pageed, 7);
    // Six pages of 277 rows lie above page 7. Near the end of the document the bar may stop short
    // of that, hence the minimum.
    EXPECT_EQ(view.vertScrollBar()->value(), std::min(view.vertScrollBar()->maximum(), 6 * 277));
    edit->setText("x7");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(doc.view.pageed, 7);
    EXPECT_EQ(edit->text(), "7 of 9");

    Trigger(*form, "Action4");
    EXPECT_EQ(doc.view.pageed, 9);
    Trigger(*form, "NextPageAction");
    EXPECT_EQ(doc.view.pageed, 9);
    Trigger(*form, "Action1");
    Trigger(*form, "PreviousPageAction");
    EXPECT_EQ(doc.view.pageed, 1);
    Trigger(*form, "NextPageAction");
    EXPECT_EQ(doc.view.pageed, 2);
}

TEST_F(ViewCommandsTest, ViewRotation) {
    auto form = Open({{300, 200, 90}});
    DocumentState& doc = form->doc();
    // The values are codes and not a count of quarter turns: clockwise runs 0, 2, 3, 1, 0, and the
    // other direction takes the same ring backwards.
    const std::vector<int> clockwise = {2, 3, 1, 0};
    for (const int expected : clockwise) {
        Trigger(*form, "ViewRotateview902");
        EXPECT_EQ(doc.view.viewrotation, expected);
    }
    const std::vector<int> counter = {1, 3, 2, 0};
    for (const int expected : counter) {
        Trigger(*form, "ViewRotateview901");
        EXPECT_EQ(doc.view.viewrotation, expected);
    }

    // Under view rotation 2 the /Rotate 90 page is upside down, as wide as its page box.
    Trigger(*form, "ViewRotateview902");
    ASSERT_EQ(doc.view.viewrotation, 2);
    const QRect r = form->view().lastPageRect(1);
    EXPECT_EQ(r.size(), QSize(400, 267));
    const QImage shown = form->view().paintBox()->grab(r).toImage();
    // The reference picture has the page's own quarter turn but not the view's. Turning it by
    // another 90 degrees gives 400 x 267, which must match the screen pixel for pixel.
    const QImage tool = RenderToolPicture(file, 1, 96);  // turned by /Rotate: 267 x 400
    ASSERT_EQ(tool.size(), QSize(267, 400));
    EXPECT_EQ(DifferentPixels(shown, RotateBitmap(tool, 90)), 0);
}

TEST(RotateBitmapTest, TurnsPixelsByQuarterTurns) {
    // The sides differ so that a missing swap of width and height shows, and each pixel's colour
    // holds its own coordinates so that a misplaced one is noticed.
    QImage bit(3, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bit.setPixel(x, y, qRgb(x, y, 0));
    const QImage r90 = RotateBitmap(bit, 90), r180 = RotateBitmap(bit, 180), r270 = RotateBitmap(bit, 270);
    ASSERT_EQ(r90.size(), QSize(2, 3));
    ASSERT_EQ(r270.size(), QSize(2, 3));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Clockwise: the top left pixel (0, 0) lands at (1, 0), the top right of the 2 x 3
            // result. At 270 degrees it lands at (0, 2), the bottom left.
            EXPECT_EQ(r90.pixel(2 - 1 - y, x), bit.pixel(x, y));
            EXPECT_EQ(r270.pixel(y, 3 - 1 - x), bit.pixel(x, y));
            EXPECT_EQ(r180.pixel(2 - x, 1 - y), bit.pixel(x, y));
        }
    }
    // An angle that is no quarter turn gives a null image and not an approximation.
    EXPECT_TRUE(RotateBitmap(bit, 45).isNull());
}

}  // namespace
}  // namespace halvora
