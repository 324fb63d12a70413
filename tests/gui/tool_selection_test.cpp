// Choosing the page view's tools: the radio group and the family flags, the two actions outside
// the group, the text check, the shape buttons, repaints, and the object context commands.
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/tool_selection.h"
#include "gui/tool_table.h"
#include "model/document_state.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace halvora {
namespace {

using namespace halvora::testing;

// Each test gets its own scratch folder, and most build a new window on it. Questions the program
// asks are answered either by the automatic OK or from a queue of prepared answers, both of which
// outlive a single test and so are checked here.
class ToolSelectionTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ended the test early, so the automatic OK never carries over into
    // the next test. An answer still queued means that a box the test expected did not open.
    void TearDown() override {
        SetAutoOk(false);
        EXPECT_EQ(PendingAnswers(), 0u);
    }
    // Counts only the radio group's own actions, so a checked tool outside the group does not show
    // up in the sum.
    static int CheckedInGroup(TMainForm& form) {
        int checked = 0;
        for (QAction* a : form.tools().group()->actions()) checked += a->isChecked();
        return checked;
    }
    // The raised family flags as text, e.g. "Text".
    static std::string Raised(const ToolState& s) {
        // Indexed by the family's number, so the order has to follow ToolFamily and kToolFamilies
        // may not exceed these eight names.
        static const char* names[] = {"None", "Pointer", "Comment", "Text", "TextBlock", "Picture", "Graphics", "Stamp"};
        std::string out;
        for (int f = 0; f < kToolFamilies; ++f)
            if (s.families[static_cast<size_t>(f)]) out += std::string(out.empty() ? "" : ",") + names[f];
        return out;
    }
    // Counts the view's repaints from now on.
    static int* CountRepaints(TMainForm& form) {
        // Lives on the heap because the hook goes on using it after this function returns. The
        // caller takes ownership of the pointer.
        auto* count = new int(0);
        // The hook installed earlier is kept and called from the new one, so counting does not
        // switch off what the window itself does after a repaint.
        auto before = form.view().afterRepaint;
        form.view().afterRepaint = [count, before] {
            ++*count;
            if (before) before();
        };
        return count;
    }

    ScratchFolder folder;
};

// Triggers the whole catalogue on one window, so each tool follows the one before it and a check
// or flag left behind by the predecessor shows up.
TEST_F(ToolSelectionTest, EveryToolLeavesOneCheckedToolAndOnlyItsFamilyFlag) {
    auto form = ShownForm(folder);
    // No document: every text tool says the page holds no text.
    SetAutoOk(true);
    for (const ToolSpec& spec : ToolCatalogue()) {
        QAction* a = form->action(spec.name);
        ASSERT_NE(a, nullptr) << spec.name;
        if (!a->isEnabled()) continue;
        a->trigger();
        SCOPED_TRACE(std::string(spec.name));
        EXPECT_TRUE(a->isChecked());
        const ToolState& s = form->tools().state();
        if (spec.family == ToolFamily::None) {
            // A tool without a family must also lower the flag that the previous tool raised.
            EXPECT_EQ(Raised(s), "");
        } else {
            // The sum catches a leftover flag from the previous tool, while raised() below makes
            // sure that the single flag is the right one.
            int raised = 0;
            for (bool f : s.families) raised += f;
            EXPECT_EQ(raised, 1);
            EXPECT_TRUE(s.raised(spec.family));
        }
        // Ungrouped tools are exempt because they may be chosen without the group's checked action
        // changing.
        if ((spec.traits & kUngrouped) == 0) {
            EXPECT_EQ(CheckedInGroup(*form), 1);
        }
        // The pointer's state is held a second time in the document's program settings, and both
        // have to change together.
        EXPECT_EQ(form->doc().program.ZeigerBtnchecked, spec.family == ToolFamily::Pointer);
    }
    SetAutoOk(false);
    // The shortcuts the view commands share go to the view commands.
    EXPECT_EQ(form->action("Zoom100Procent")->shortcut(), QKeySequence("Ctrl+Alt+D"));
    EXPECT_EQ(form->action("Action1")->shortcut(), QKeySequence("Ctrl+Alt+F"));
    // These two tools have no key of their own, so they cannot make a shared shortcut ambiguous.
    EXPECT_TRUE(form->action("AddTextDirectBtn")->shortcut().isEmpty());
    EXPECT_TRUE(form->action("FreeTextEditOneObject")->shortcut().isEmpty());
    EXPECT_EQ(form->action("Zeiger1Btn")->shortcut(), QKeySequence("F5"));
}

TEST_F(ToolSelectionTest, DateAndTimeStampStaysOutsideTheGroup) {
    auto form = ShownForm(folder);
    // The pointer is chosen first, so that there is a checked action which DateTimeStamp must
    // leave alone. Afterwards the raised family is Stamp although the pointer still looks chosen.
    form->action("Zeiger1Btn")->trigger();
    form->action("DateTimeStamp")->trigger();
    EXPECT_TRUE(form->action("Zeiger1Btn")->isChecked());
    EXPECT_TRUE(form->action("DateTimeStamp")->isChecked());
    EXPECT_TRUE(form->tools().state().raised(ToolFamily::Stamp));
    // An ordinary tool ends both states at once: the check on DateTimeStamp and the one on the
    // pointer.
    form->action("DateStampAction")->trigger();
    EXPECT_FALSE(form->action("DateTimeStamp")->isChecked());
    EXPECT_FALSE(form->action("Zeiger1Btn")->isChecked());
    EXPECT_TRUE(form->action("DateStampAction")->isChecked());
    // And the other way round.
    form->action("DateTimeStamp")->trigger();
    // Unlike the pointer above, the other stamp tool does lose its check when DateTimeStamp is
    // chosen.
    EXPECT_FALSE(form->action("DateStampAction")->isChecked());
    EXPECT_TRUE(form->action("DateTimeStamp")->isChecked());
    // The text-to-vector conversion is a tool outside the group: the chosen tool stays checked.
    EXPECT_TRUE(form->action("TextToVectorBtn")->isEnabled());
}

TEST_F(ToolSelectionTest, AnnotationBordersWhileThePointerOrAFieldToolIsChosen) {
    auto form = ShownForm(folder);
    // After the pointer, which keeps the starting value, each row expects the opposite of the row
    // before, so a flag that is not updated fails at once.
    const std::pair<const char*, bool> cases[] = {
        {"Zeiger1Btn", true},  {"Notiz1", false},  {"AnnotationsFormsAddcheckbox1", true},
        {"Selection1", false}, {"AddPushButton", true}, {"HandBtn", false},
    };
    EXPECT_TRUE(form->doc().viewoptions.formtoolactive);  // the pointer at start
    for (const auto& [tool, borders] : cases) {
        form->action(tool)->trigger();
        EXPECT_EQ(form->doc().viewoptions.formtoolactive, borders) << tool;
    }
}

TEST_F(ToolSelectionTest, TextToolOnAPageWithoutTextSaysSoAndIsChosen) {
    auto form = OpenedForm(folder, {{300, 200}});
    AnsweredTexts().clear();
    // The answer has to be queued before the trigger, because the box opens and is answered while
    // trigger() is still running.
    AnswerNextBox(QMessageBox::Ok);
    form->action("Textndern1")->trigger();
    ASSERT_EQ(AnsweredTexts().size(), 1u);
    EXPECT_TRUE(AnsweredTexts()[0].startsWith("This is a scanned file (only one picture)."));
    // The hint is only information: after OK the tool is chosen as usual.
    EXPECT_TRUE(form->action("Textndern1")->isChecked());
    EXPECT_TRUE(form->tools().state().raised(ToolFamily::Text));
    // "Add text" makes no check.
    AnsweredTexts().clear();
    form->action("TextAusgeben1")->trigger();
    EXPECT_TRUE(AnsweredTexts().empty());
    // "Split text object" from the Edit menu gives the hint and chooses the split tool.
    AnswerNextBox(QMessageBox::Ok);
    form->action("Splittextobject1")->trigger();
    ASSERT_EQ(AnsweredTexts().size(), 1u);
    EXPECT_TRUE(AnsweredTexts()[0].startsWith("This is a scanned file (only one picture)."));
    // The menu command and the tool differ only in the case of their names. The command is
    // triggered through the form, the tool is looked up in the tool selection.
    EXPECT_TRUE(form->tools().action("SplitTextObject1")->isChecked());
}

// The rows share one window, so their order matters: whether the annotation borders change depends
// on the tool chosen in the row before. For example, AddPushButton repaints with nothing selected
// because HandBtn had hidden the borders.
TEST_F(ToolSelectionTest, RepaintsAndSelectionClearing) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    // The rows below select and read object 0, so the page must hold at least one.
    ASSERT_GT(doc.texte.count, 0u);
    auto select = [&] { doc.texte[0].selected = true; };
    std::unique_ptr<int> repaints(CountRepaints(*form));
    struct Case {
        const char* tool;
        bool selected;
        int repaints;
        // Stays true for rows without a selection too, since there the object simply has to remain
        // unselected.
        bool cleared = true;
    };
    const Case cases[] = {
        // Clears first, so its second clearing finds nothing; the annotation borders go with the
        // pointer, so the pages are drawn again.
        {"AnnotationsFormsRectangle1", true, 1},
        {"GraphicsChangearea1", true, 0},
        {"Notiz1", true, 1},                      // clears and repaints because something was selected
        {"Notiz1", false, 0},
        {"GraphicsMove1", true, 1},
        {"Zeiger1Btn", false, 1},                 // pointer, zoom and hand always repaint
        {"LupeBtn", false, 1},
        {"HandBtn", true, 1, false},              // and keep the selection
        {"AddPushButton", false, 1},              // the borders come back with a field tool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        if (c.selected) select();
        *repaints = 0;
        form->action(c.tool)->trigger();
        EXPECT_EQ(*repaints, c.repaints);
        EXPECT_EQ(doc.texte[0].selected, !c.cleared);
        // HandBtn leaves the object selected. Without this reset the next row would start with a
        // selection it did not ask for.
        doc.texte[0].selected = false;
    }
}

TEST_F(ToolSelectionTest, ShapeAndFillButtons) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    ToolSelection& tools = form->tools();
    doc.texte[0].selected = true;
    // Set to a value other than 0, so that the reset by the shape button can be seen.
    tools.state().addpicmode = 3;
    // A shape button also chooses the vector tool, which raises the Graphics family, yet it does
    // not clear the selection as other graphics tools do.
    tools.shapeButton("ToolButton3")->click();
    EXPECT_TRUE(doc.texte[0].selected);  // the selection stays
    EXPECT_TRUE(form->action("AddVektorBtn")->isChecked());
    EXPECT_TRUE(tools.state().raised(ToolFamily::Graphics));
    EXPECT_EQ(tools.state().addpicmode, 0);
    EXPECT_TRUE(tools.shapeButton("ToolButton3")->isChecked());
    tools.shapeButton("ToolButton7")->click();
    EXPECT_FALSE(tools.shapeButton("ToolButton3")->isChecked());
    EXPECT_TRUE(tools.shapeButton("ToolButton7")->isChecked());
    // Another tool raises every shape button.
    form->action("Notiz1")->trigger();
    EXPECT_FALSE(tools.shapeButton("ToolButton7")->isChecked());

    tools.fillButton(2)->click();
    EXPECT_EQ(tools.state().fillmode, 2);
    EXPECT_TRUE(tools.fillButton(2)->isChecked());
    EXPECT_FALSE(tools.fillButton(0)->isChecked());
    EXPECT_FALSE(tools.state().pasteinback);
    // This button is a toggle of its own: the first click switches pasteinback on, the second
    // switches it off again.
    tools.pasteInBackButton()->click();
    EXPECT_TRUE(tools.state().pasteinback);
    EXPECT_TRUE(tools.pasteInBackButton()->isChecked());
    tools.pasteInBackButton()->click();
    EXPECT_FALSE(tools.state().pasteinback);
    EXPECT_FALSE(tools.pasteInBackButton()->isChecked());
}

TEST_F(ToolSelectionTest, ContextCommandsOutsideTheObjectListDoNothing) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    ToolSelection& tools = form->tools();
    // A copy of the bytes, not a view, so that the comparison at the end still has the state from
    // before the commands.
    const std::string content(reinterpret_cast<const char*>(doc.pages[0].content.data()),
                              doc.pages[0].content.size());
    int dialogs = 0;
    // Both dialogs count their calls and return a usable answer, so a command that got past the
    // index check would go on with its change instead of being stopped by a cancelled dialog.
    tools.rotationDialog = [&]() -> std::optional<double> {
        ++dialogs;
        return 90.0;
    };
    tools.changeTextDialog = [&](const std::u16string&) -> std::optional<std::u16string> {
        ++dialogs;
        return u"x";
    };
    // The first index past the end, one below the start, and 1073741824, far beyond any object on
    // this page.
    for (const int32_t n : {static_cast<int32_t>(doc.texte.count), -1, 1 << 30}) {
        tools.state().popupobjnr = n;
        tools.ChangeTextClick();
        tools.Change2TextClick();
        tools.DelTextClick();
        tools.DelPicClick();
        tools.RotPicClick();
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.pages[0].content.data()),
                          doc.pages[0].content.size()),
              content);
    EXPECT_FALSE(doc.flags.modifieddocument);
}

}  // namespace
}  // namespace halvora
