// The rulers' marks and their place against the page in the view.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/rulers.h"
#include "model/document_state.h"

#include <QAction>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace halvora {
namespace {

using namespace halvora::testing;

std::vector<RulerMark> Labels(const std::vector<RulerMark>& marks) {
    std::vector<RulerMark> labels;
    for (const RulerMark& m : marks)
        if (m.kind == RulerMarkKind::Label) labels.push_back(m);
    return labels;
}

TEST(RulerMarksTest, InchesEveryHalfInchAndCentimetres) {
    // Inch at 100 % and 96 dpi: 400 pixels span 41.67 tenths of an inch, labels every 48 pixels.
    const std::vector<RulerMark> inch = Labels(RulerMarks(400, 0, false, 96, 100, false));
    ASSERT_GE(inch.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_DOUBLE_EQ(inch[k].label, 0.5 * static_cast<double>(k));
        EXPECT_EQ(inch[k].pos, 48 * static_cast<int>(k));
    }
    // Metric: a label every centimetre (37.8 pixels) with a mark at every millimetre between.
    const std::vector<RulerMark> all = RulerMarks(400, 0, true, 96, 100, false);
    const std::vector<RulerMark> cm = Labels(all);
    ASSERT_GE(cm.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_DOUBLE_EQ(cm[k].label, static_cast<double>(k));
        EXPECT_EQ(cm[k].pos, static_cast<int>(std::trunc(400 * (10.0 * k) / (400 * 25.39995 / 96))));
    }
    EXPECT_GT(all.size(), 9 * cm.size());
}

TEST(RulerMarksTest, ShortRulersAndMarksBeforeTheStart) {
    // Too short for one 50-pixel piece: no marks rather than a division by zero.
    EXPECT_TRUE(RulerMarks(49, 0, true, 96, 100, false).empty());
    EXPECT_TRUE(RulerMarks(50, 0, true, 96, 100, true).empty());
    EXPECT_FALSE(RulerMarks(51, 0, true, 96, 100, true).empty());
    // Scrolled left of the page: the horizontal ruler skips marks left of its start, the
    // vertical one keeps them.
    for (const RulerMark& m : RulerMarks(300, -37, true, 96, 100, false)) EXPECT_GE(m.pos, 0);
    bool before = false;
    for (const RulerMark& m : RulerMarks(300, -37, true, 96, 100, true)) before = before || m.pos < 0;
    EXPECT_TRUE(before);
    EXPECT_TRUE(RulerIsMetric(1, false));
    EXPECT_TRUE(RulerIsMetric(0, true));
    EXPECT_FALSE(RulerIsMetric(0, false));
}

TEST(RulersInWindowTest, ZeroStandsAtThePageCorner) {
    ScratchFolder folder;
    auto form = OpenedForm(folder, {{300, 200}});
    PageView& view = form->view();
    EXPECT_FALSE(view.rulersVisible());
    form->action("Rulers1")->trigger();
    ASSERT_TRUE(view.rulersVisible());
    const QRect page = view.lastPageRect(1);
    const QPoint box = view.paintBox()->pos();
    for (Ruler* ruler : {view.horzRuler(), view.vertRuler()}) {
        const std::vector<RulerMark> labels = Labels(ruler->marks());
        const bool vertical = ruler == view.vertRuler();
        const int corner = vertical ? page.y() + box.y() - ruler->y() : page.x() + box.x() - ruler->x();
        bool found = false;
        for (const RulerMark& m : labels) {
            if (m.label == 0) {
                found = true;
                EXPECT_NEAR(m.pos, corner, 1) << (vertical ? "vertical" : "horizontal");
            }
        }
        EXPECT_TRUE(found);
    }
    // German shows centimetres: 2 labels per inch become 2.54 per inch.
    form->doc().translation.TranslationLanguage = 1;
    form->action("Rulers1")->trigger();
    form->action("Rulers1")->trigger();
    const std::vector<RulerMark> cm = Labels(view.horzRuler()->marks());
    ASSERT_GE(cm.size(), 3u);
    EXPECT_NEAR(cm[2].pos - cm[1].pos, 37.8, 1.0);
}

}  // namespace
}  // namespace halvora
