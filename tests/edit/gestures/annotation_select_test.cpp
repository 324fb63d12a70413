// Selecting annotations by number: the marks and the current annotation, Ctrl, the field order,
// a popup's close box, check boxes and radio buttons, and undo selecting what it restores.
#include "edit/gestures/annotation_select.h"

#include "edit/edit_fixture.h"
#include "model/undo_ring.h"
#include "edit/undo_states.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

HandleView View() {
    HandleView v;
    v.dpi = 72;
    return v;
}

TComment& Add(TPageRec& page, int32_t kind) {
    TComment& c = *AddNewComment(page.comments);
    c.kind = kind;
    c.x1 = 1, c.y1 = 1, c.x2 = 2, c.y2 = 2;
    return c;
}

TEST(AnnotationSelect, MarksCtrlAndFieldOrder) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    for (int i = 0; i < 3; ++i) Add(page, kAnnotSquare).caption = std::u16string(1, static_cast<char16_t>(u'a' + i));
    Add(page, kAnnotHighlight);
    EXPECT_EQ(SelectComment(doc, 1, 0, 0, 0, {}, View()), AnnotationSelection::Selected);
    EXPECT_EQ(page.acomment, 1);
    AnnotationSelectOptions ctrl;
    ctrl.ctrl = true;
    SelectComment(doc, 1, 2, 0, 0, ctrl, View());
    EXPECT_TRUE(page.comments[0].selected);
    EXPECT_TRUE(page.comments[2].selected);
    EXPECT_EQ(page.acomment, 3);
    // Without Ctrl the others go.
    SelectAnnot(doc, 1, 3, {});
    EXPECT_FALSE(page.comments[0].selected);
    EXPECT_TRUE(page.comments[3].selected);
    // With the field order option the first of three fields moves to the end.
    AnnotationSelectOptions reorder;
    reorder.reorder = true;
    SelectComment(doc, 1, 0, 0, 0, reorder, View());
    EXPECT_EQ(page.comments[3].caption, u"a");
    EXPECT_EQ(page.comments[0].caption, u"b");
    EXPECT_EQ(page.acomment, 4);
    EXPECT_TRUE(page.comments[3].selected);
    // Numbers outside the list or the document select nothing.
    EXPECT_EQ(SelectComment(doc, 1, 4, 0, 0, {}, View()), AnnotationSelection::None);
    EXPECT_EQ(SelectFieldnr(doc, 2, 0, true), AnnotationSelection::None);
    EXPECT_EQ(SelectFieldnr(doc, 1, -1, true), AnnotationSelection::None);
}

TEST(AnnotationSelect, PopupCloseBoxTogglesOpenWithoutSelecting) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    TComment& popup = Add(page, kAnnotPopup);
    // The popup's right edge at 144, top at 72: the close box is x 129 .. 140, y 76 .. 87.
    EXPECT_EQ(SelectComment(doc, 1, 0, 135, 80, {}, View()), AnnotationSelection::PopupToggled);
    EXPECT_TRUE(popup.openit);
    EXPECT_FALSE(popup.selected);
    EXPECT_EQ(SelectComment(doc, 1, 0, 100, 100, {}, View()), AnnotationSelection::Selected);
    EXPECT_TRUE(popup.openit);
    EXPECT_TRUE(popup.selected);
    // Without a click position the close box is never hit.
    EXPECT_EQ(SelectFieldnr(doc, 1, 0, false), AnnotationSelection::Selected);
    EXPECT_TRUE(popup.openit);
}

TEST(AnnotationSelect, CheckBoxesAndRadioButtons) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    TComment& box = Add(page, kAnnotWidget);
    box.texts.Edit().formtype = u"/Btn";
    SelectComment(doc, 1, 0, 0, 0, {}, View());
    EXPECT_TRUE(box.ischecked);
    SelectComment(doc, 1, 0, 0, 0, {}, View());
    EXPECT_FALSE(box.ischecked);
    AnnotationSelectOptions keep;
    keep.nocheckcheckbox = true;
    SelectComment(doc, 1, 0, 0, 0, keep, View());
    EXPECT_FALSE(box.ischecked);
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST(AnnotationSelect, UndoSelectsTheRestoredAnnotationWithoutSwitchingIt) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    InstallUndoFieldSelection(doc);
    TPageRec& page = doc.pages[0];
    TComment& box = Add(page, kAnnotWidget);
    box.texts.Edit().formtype = u"/Btn";
    Add(page, kAnnotSquare);
    page.acomment = 1;
    SaveForUndo(doc, 1);
    page.acomment = 2;
    page.comments[1].x1 = 5;
    SaveForUndo(doc, 1);
    ASSERT_TRUE(UndoPossible(doc));
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    TPageRec& restored = doc.pages[0];
    EXPECT_EQ(restored.acomment, 1);
    EXPECT_TRUE(restored.comments[0].selected);
    EXPECT_FALSE(restored.comments[0].ischecked);
    EXPECT_FLOAT_EQ(restored.comments[1].x1, 1);
}

}  // namespace
}  // namespace halvora
