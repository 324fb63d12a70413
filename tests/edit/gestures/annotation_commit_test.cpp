// Copying the annotation window's values into the record it shows: inherited values and the
// siblings marked changed, buttons that keep their state, choice export values, field heights of
// the selected widgets, a push button's caption, a popup's note, and nothing without a selection.
#include "edit/gestures/annotation_commit.h"

#include "edit/edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

TComment& Add(TPageRec& page, int32_t kind, int32_t obj) {
    TComment& c = *AddNewComment(page.comments);
    c.kind = kind;
    c.comobj = obj;
    c.x1 = 1, c.y1 = 1, c.x2 = 2, c.y2 = 1.25f;
    return c;
}

// A text field (object 10) holding the value for its two widgets (11 and 12).
void AddTextField(TPageRec& page) {
    TComment& field = Add(page, kAnnotNone, 10);
    field.texts.Edit().formtype = u"/Tx";
    field.text = u"old";
    field.textsetted = true;
    for (const int32_t obj : {11, 12}) {
        EditLists(page.comments[0]).ckids.Add()->obj = obj;
        TComment& w = Add(page, kAnnotWidget, obj);
        w.parentsetted = true;
        w.parentobj = 10;
    }
}

TEST(AnnotationCommit, AFieldValueGoesToTheFieldAndMarksItsWidgetsOnlyWhenItChanged) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    AddTextField(page);
    page.acomment = 2;
    AnnotationWindowValues v;
    v.text = u"new";
    v.caption = u"name";
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[0].text, u"new") << "the value sits on the field";
    EXPECT_TRUE(page.comments[1].comchanged);
    EXPECT_TRUE(page.comments[2].comchanged) << "the other widget shows the new value";
    EXPECT_GT(page.comments[1].date, 0);
    EXPECT_TRUE(page.comments[1].texts->ca.empty()) << "no button caption box shown";

    for (uint32_t i = 1; i < 3; ++i) page.comments[i].comchanged = false;
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_FALSE(page.comments[2].comchanged) << "the same value again is no change";
}

TEST(AnnotationCommit, ButtonsChoicesAndHeights) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    // Records are set up one at a time: adding may move the list.
    Add(page, kAnnotWidget, 20).texts.Edit().formtype = u"/Btn";
    page.comments[0].text = u"/Off";
    Add(page, kAnnotWidget, 21).texts.Edit().formtype = u"/Ch";
    for (const auto& [value, text] : {std::pair{u"e1", u"One"}, std::pair{u"e2", u"Two"}}) {
        TComOpt& o = *EditLists(page.comments[1]).opts.Add();
        o.value = value;
        o.text = text;
    }
    Add(page, kAnnotWidget, 22).texts.Edit().formtype = u"/Btn";
    page.comments[2].ffflags = kFfPushButton;
    Add(page, kAnnotSquare, 23);

    // A check box committed with another text keeps its siblings unmarked.
    page.acomment = 1;
    AnnotationWindowValues v;
    v.text = u"typed";
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_FALSE(page.comments[0].comchanged);

    // A choice field stores the chosen option's export value, or nothing without a choice.
    page.acomment = 2;
    v.choice = 1;
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[1].text, u"e2");
    v.choice = 7;
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[1].text, u"");

    // The size box sets the height of every selected widget; other records keep theirs.
    page.comments[0].selected = true;
    page.comments[3].selected = true;
    v.choice.reset();
    v.fieldheight = 36;
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_FLOAT_EQ(page.comments[1].y2, 1.5f);
    EXPECT_FLOAT_EQ(page.comments[0].y2, 1.5f);
    EXPECT_FLOAT_EQ(page.comments[2].y2, 1.25f) << "not selected";
    EXPECT_FLOAT_EQ(page.comments[3].y2, 1.25f) << "not a widget";

    // A push button takes the button caption and is marked changed.
    page.acomment = 3;
    v = {};
    v.buttoncaption = u"Go";
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[2].texts->ca, u"Go");
    EXPECT_TRUE(page.comments[2].comchanged);

    // A record that is not a widget is drawn from its values again.
    page.comments[3].apps.Add();
    page.acomment = 4;
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[3].apps.count, 0u);
}

TEST(AnnotationCommit, APopupWritesItsNoteAndNothingWithoutASelection) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    Add(page, kAnnotText, 30).text = u"before";
    TComment& popup = Add(page, kAnnotPopup, 31);
    popup.parentsetted = true;
    popup.parentobj = 30;
    popup.color = 0x00ff00;  // the popup is the last record added: the reference stays valid
    page.acomment = 2;
    AnnotationWindowValues v;
    v.text = u"after";
    v.caption = u"Reviewer";
    ASSERT_TRUE(CopyAnnotationWindowValues(doc, 1, v));
    EXPECT_EQ(page.comments[0].text, u"after");
    EXPECT_EQ(page.comments[0].caption, u"Reviewer");
    EXPECT_EQ(page.comments[0].color, 0x00ff00u);

    for (const auto& [pagenr, selected] : {std::pair{1, 0}, std::pair{1, 3}, std::pair{2, 1}, std::pair{0, 1}}) {
        if (pagenr == 1) page.acomment = selected;
        EXPECT_FALSE(CopyAnnotationWindowValues(doc, pagenr, v)) << pagenr << " " << selected;
    }
    EXPECT_EQ(page.comments[0].text, u"after");
}

}  // namespace
}  // namespace halvora
