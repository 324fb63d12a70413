// The measure window on a shown main window: its figures follow the mouse while a chain is open,
// the right button over the page opens the measuring menu, and "Close path...", "Finish
// measure..." and "Cancel measure..." end the chain as their captions say; "Add area and perimeter
// as comment..." turns the chain into a polyline annotation carrying the figures.
#include "gui/dialog_answers.h"
#include "gui/forwarding_commands.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/measure_commands.h"
#include "gui/measure_window.h"
#include "gui/page_view_tools.h"
#include "model/document_state.h"
#include "tools/gesture_script.h"

#include "gui/page_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

class MeasureWiring : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path file = folder.path() / "page.pdf";
        std::ofstream(file, std::ios::binary) << OnePagePdf("1 0 0 rg 280 180 10 10 re f");
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(file.string()));
        QTest::qWait(50);
        measure = form->findChild<MeasureCommands*>("MeasureCommands");
        ASSERT_NE(measure, nullptr);
        MeasureValues v;  // 1 inch = 1 inch, four digits
        measure->window().setValues(v);
        script = std::make_unique<GestureScript>(*form);
        ASSERT_EQ(script->Run("tool MeasureAction"), "");
        // The graphics tools' panel changed the view's size: the page is painted again.
        form->view().SetScrollposToPage();
        form->view().PaintBox1Paint();
        QApplication::processEvents();
    }
    QString Figure(int label) const { return measure->window().resultText(label); }
    const GestureState& Gestures() { return form->pageTools().gestures().state; }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
    MeasureCommands* measure = nullptr;
    std::unique_ptr<GestureScript> script;
};

TEST_F(MeasureWiring, TheFiguresFollowTheMouseUntilThePathIsClosed) {
    EXPECT_TRUE(measure->window().isVisible());
    // Three corners of a one-inch square clicked (page points, y up), the mouse on the fourth.
    ASSERT_EQ(script->Run("press 72 144\nrelease 72 144\nmove 144 144\npress 144 144\nrelease 144 144\n"
                          "move 144 72\npress 144 72\nrelease 144 72\nmove 72 72"),
              "");
    ASSERT_EQ(Gestures().measure.size(), 3u);
    EXPECT_TRUE(Figure(1).contains("1.0000 inch")) << Figure(1).toStdString();
    EXPECT_TRUE(Figure(4).contains("3.0000 inch")) << Figure(4).toStdString();
    // Ctrl keeps the last point's height: the live segment stays horizontal.
    ASSERT_EQ(script->Run("move 108 36 ctrl"), "");
    EXPECT_TRUE(Figure(1).contains("0.5000 inch")) << Figure(1).toStdString();

    // The right button opens the measuring menu, not the page's context menus.
    ASSERT_EQ(script->Run("move 72 72\npress 72 72 right\nrelease 72 72 right"), "");
    QMenu* popup = measure->popupMenu();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(Gestures().measure.size(), 3u) << "the right button adds no point";
    popup->hide();
    // A fourth point, then "Close path...": the square, 4 inch around and 1 inch².
    ASSERT_EQ(script->Run("press 72 72\nrelease 72 72"), "");
    popup->findChild<QAction*>("Closepath2")->trigger();
    EXPECT_EQ(Gestures().measure.size(), 5u);
    EXPECT_TRUE(Gestures().measurefinished);
    EXPECT_TRUE(Figure(4).contains("4.0000 inch")) << Figure(4).toStdString();
    EXPECT_TRUE(Figure(5).contains("1.0000 inch")) << Figure(5).toStdString();
    const QString closed = Figure(4) + Figure(5) + Figure(1);
    ASSERT_EQ(script->Run("move 250 180"), "");
    EXPECT_EQ(Figure(4) + Figure(5) + Figure(1), closed) << "a finished chain does not follow the mouse";
}

TEST_F(MeasureWiring, FinishStopsTheLiveSegmentAndCancelEndsTheMeasuring) {
    ASSERT_EQ(script->Run("press 72 100\nrelease 72 100\nmove 144 100"), "");
    EXPECT_TRUE(Figure(1).contains("1.0000 inch")) << Figure(1).toStdString();
    measure->popupMenu()->findChild<QAction*>("Finishmeasure1")->trigger();
    ASSERT_EQ(script->Run("move 216 100"), "");
    EXPECT_TRUE(Figure(4).contains("0.0000 inch")) << Figure(4).toStdString();
    // The next press starts a new chain.
    ASSERT_EQ(script->Run("press 100 100\nrelease 100 100"), "");
    EXPECT_EQ(Gestures().measure.size(), 1u);
    EXPECT_FALSE(Gestures().measurefinished);
    measure->popupMenu()->findChild<QAction*>("Cancelmeasure1")->trigger();
    EXPECT_FALSE(Gestures().inmeasure);
    const QString before = Figure(1);
    ASSERT_EQ(script->Run("move 250 150"), "");
    EXPECT_EQ(Figure(1), before);
}

TEST_F(MeasureWiring, TheClosedChainBecomesAPolylineWithItsFigures) {
    auto* button = measure->window().findChild<QPushButton*>("CommentBtn");
    ASSERT_NE(button, nullptr);
    TDynaArray<TComment>& comments = form->doc().pages[0].comments;
    ASSERT_EQ(comments.count, 0u);
    // A one-inch square from (72, 144) to (144, 72), page points with y up, closed.
    ASSERT_EQ(script->Run("press 72 144\nrelease 72 144\npress 144 144\nrelease 144 144\npress 144 72\n"
                          "release 144 72\npress 72 72\nrelease 72 72"),
              "");
    measure->popupMenu()->findChild<QAction*>("Closepath2")->trigger();
    ASSERT_EQ(Gestures().measure.size(), 5u);
    QTest::mouseClick(button, Qt::LeftButton);

    ASSERT_EQ(comments.count, 1u);
    const TComment& c = comments[0];
    EXPECT_EQ(c.kind, 13);
    EXPECT_EQ(c.subtype, u"/PolyLine");
    EXPECT_EQ(QString::fromStdU16String(c.text), QString::fromUtf8("Perimeter: 4.0000 inch\r\nArea: 1.0000 inch²"));
    // The vertices in inches: the square's corners, one inch from the page's left and top edges.
    ASSERT_EQ(ListsOf(c).ink.count, 5u);
    EXPECT_NEAR(c.x1, 1.0, 0.02);
    EXPECT_NEAR(c.x2, 2.0, 0.02);
    EXPECT_NEAR(c.y2 - c.y1, 1.0, 0.02);
    for (uint32_t i = 0; i < ListsOf(c).ink.count; ++i) {
        EXPECT_TRUE(std::abs(ListsOf(c).ink[i].x) < 0.02 || std::abs(ListsOf(c).ink[i].x - 1) < 0.02) << i;
        EXPECT_TRUE(std::abs(ListsOf(c).ink[i].y) < 0.02 || std::abs(ListsOf(c).ink[i].y - 1) < 0.02) << i;
    }
    // The measuring ends and its chain is gone.
    EXPECT_FALSE(Gestures().inmeasure);
    EXPECT_TRUE(Gestures().measure.empty());
}

}  // namespace
}  // namespace halvora
