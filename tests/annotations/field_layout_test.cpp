// The field layout commands on in-memory records: aligning, heights, spacing, position, copies
// with new state names, rotation, stacking order, deletion with kids and popups, removing all.
#include "annotations/comment_links.h"
#include "annotations/field_layout.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace halvora {
namespace {

// Runs the layout commands on annotation records built straight in memory, without a PDF file. The
// fixture adds records with a box, a selection mark and an id in flex; a test then calls a command
// with a page number counted from 1 and reads back boxes, links and document flags. Commands act
// on the selected records or on the current one, which acomment names by a position counted from
// 1, with 0 for none. Array order matters as well, since it is the stacking order and deletions
// shift later records down.
struct Box {
    float x1, y1, x2, y2;
};

class FieldLayout : public ::testing::Test {
protected:
    // Must stay above doc: members are constructed in declaration order, and doc takes its
    // services from here.
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    // The fixed seed makes runs repeatable. The tests still compare the random state names only
    // with each other and with the old name, never with a literal result.
    std::minstd_rand random{7};

    void SetUp() override {
        doc.pages.Add();
        // Room enough that the records the tests hold on to never move.
        coms().Reserve(16);
    }
    TDynaArray<TComment>& coms() { return doc.pages[0].comments; }
    TComment& Add(Box b, bool selected = true, int32_t kind = kAnnotWidget) {
        TComment* c = coms().Add();
        c->kind = kind;
        c->x1 = b.x1, c->y1 = b.y1, c->x2 = b.x2, c->y2 = b.y2;
        c->selected = selected;
        // The count already includes the new record, so the first gets 10, the second 20. Ids stay
        // distinct as long as no record is deleted between two calls.
        c->flex = static_cast<int32_t>(coms().count) * 10;
        return *c;
    }
    // Lists left edges in array order, so it shows moved boxes in some tests and the stacking
    // order in others.
    std::vector<float> Lefts() {
        std::vector<float> v;
        for (const TComment& c : coms()) v.push_back(c.x1);
        return v;
    }
    bool modified() const { return doc.flags.modifieddocument; }
};

TEST_F(FieldLayout, AlignKeepsSizesAndIgnoresUnselected) {
    EXPECT_FALSE(AlignSelected(doc, 1, AlignEdge::Left)) << "nothing selected";
    Add({3, 2, 4, 2.5f});
    EXPECT_FALSE(AlignSelected(doc, 1, AlignEdge::Left)) << "one selected stays";
    EXPECT_FALSE(modified());
    Add({1, 5, 3, 5.5f});
    Add({0.5f, 0.5f, 1, 1}, false);
    EXPECT_TRUE(AlignSelected(doc, 1, AlignEdge::Left));
    EXPECT_TRUE(modified());
    // The leftmost selected edge, 1, is the target. The unselected record at 0.5 lies further left
    // but neither sets the target nor moves. The first box goes from 3..4 to 1..2 and keeps its
    // width.
    EXPECT_EQ(Lefts(), (std::vector<float>{1, 1, 0.5f}));
    EXPECT_FLOAT_EQ(coms()[0].x2, 2);
    EXPECT_TRUE(AlignSelected(doc, 1, AlignEdge::Top));
    // The top edge is the smaller y, so 2 wins over 5 and the second box goes from 5..5.5 to
    // 2..2.5.
    EXPECT_FLOAT_EQ(coms()[1].y1, 2);
    EXPECT_FLOAT_EQ(coms()[1].y2, 2.5f);
    EXPECT_FALSE(AlignSelected(doc, 2, AlignEdge::Top)) << "page out of range";
}

// Selected heights are 0.25 and 0.75; the larger is given to both, so the first box ends at 1 +
// 0.75. The unselected height of 1 has no say.
TEST_F(FieldLayout, SameHeightKeepsTopEdges) {
    Add({1, 1, 2, 1.25f});
    Add({1, 3, 2, 3.75f});
    Add({1, 5, 2, 6}, false);
    EXPECT_TRUE(MakeSameHeight(doc, 1));
    EXPECT_FLOAT_EQ(coms()[0].y1, 1);
    EXPECT_FLOAT_EQ(coms()[0].y2, 1.75f);
    EXPECT_FLOAT_EQ(coms()[1].y2, 3.75f);
    EXPECT_FLOAT_EQ(coms()[2].y2, 6);
}

TEST_F(FieldLayout, EqualSpacingNeedsThreeFieldsAndSpreadsBothEdges) {
    Add({1, 4, 1.5f, 4.5f});
    Add({4, 1, 4.5f, 1.5f});
    Add({2, 2, 2.5f, 2.5f}, true, kAnnotHighlight);  // a markup takes no part
    // Three records are selected, but only two are fields, so there is nothing between the outer
    // ones to spread.
    EXPECT_FALSE(MakeEqualSpacing(doc, 1));
    Add({1.5f, 2, 2, 2.5f});
    EXPECT_TRUE(MakeEqualSpacing(doc, 1));
    // The fields' left edges 1, 1.5 and 4 become 1, 2.5 and 4: the outer two stay and the middle
    // one moves. The highlight keeps its 2.
    EXPECT_EQ(Lefts(), (std::vector<float>{1, 4, 2, 2.5f}));
    EXPECT_FLOAT_EQ(coms()[3].x2, 3);
    // ox1 holds the left edge from before the move.
    EXPECT_FLOAT_EQ(coms()[3].ox1, 1.5f);
    // Tops 4, 1, 2 -> 4, 1, 2.5.
    EXPECT_FLOAT_EQ(coms()[0].y1, 4);
    EXPECT_FLOAT_EQ(coms()[1].y1, 1);
    // Each axis is ordered by itself: this field is in the middle both across and down, though it
    // was added last.
    EXPECT_FLOAT_EQ(coms()[3].y1, 2.5f);
    EXPECT_FLOAT_EQ(coms()[3].y2, 3);
}

// The command follows acomment, not the selection: the record is unselected and still moves. Its
// size of 1 by 0.5 is kept.
TEST_F(FieldLayout, PositionMovesTheCurrentAnnotation) {
    Add({1, 1, 2, 1.5f}, false);
    EXPECT_FALSE(PositionCurrentAnnotation(doc, 1, 3, 4)) << "no current annotation";
    doc.pages[0].acomment = 1;
    EXPECT_TRUE(PositionCurrentAnnotation(doc, 1, 3, 4));
    EXPECT_FLOAT_EQ(coms()[0].x2, 4);
    EXPECT_FLOAT_EQ(coms()[0].y2, 4.5f);
    EXPECT_FLOAT_EQ(coms()[0].ox1, 1);
    EXPECT_TRUE(modified());
}

TEST_F(FieldLayout, CopiesStandSpacesApartWithNewIdsAndStateNames) {
    TComment& box = Add({1, 1, 1.25f, 1.25f});
    box.texts.Edit().formtype = u"/Btn";
    // Marks the original as read from the file under object 12. Copies must drop this, or two
    // records would claim the same object.
    box.readed = true, box.comobj = 12, box.comsetted = true;
    box.checkedstate = u"/Yes";
    // The state name also sits inside this raw text, so renaming the state has to reach it, the
    // checked state and the appearance entries alike.
    box.texts.Edit().appearstate = u"/AS\r\n/Yes\r\n";
    for (const char16_t* state : {u"/Yes", u"/Off", u"/Yes"}) box.apps.Add()->statename = state;
    Add({2, 2, 3, 3}, true, kAnnotUnderline);
    ASSERT_EQ(MakeAnnotationCopies(doc, 1, 3, 0.5f, 0, random), 3);
    ASSERT_EQ(coms().count, 5u);
    EXPECT_FALSE(coms()[0].selected);
    // Copying leaves no current annotation; the new copies are selected in place of the original.
    EXPECT_EQ(doc.pages[0].acomment, 0);
    std::set<std::u16string> onnames;
    std::set<int32_t> flexes{coms()[0].flex};
    for (uint32_t k = 2; k < 5; ++k) {
        const TComment& c = coms()[k];
        // The step is measured between left edges, not as a gap: the copies start at 1.5, 2 and
        // 2.5.
        EXPECT_FLOAT_EQ(c.x1, 1 + 0.5f * static_cast<float>(k - 1));
        EXPECT_FLOAT_EQ(c.x2, 1.25f + 0.5f * static_cast<float>(k - 1));
        EXPECT_FLOAT_EQ(c.y1, 1);
        EXPECT_TRUE(c.selected);
        EXPECT_FALSE(c.readed);
        EXPECT_EQ(c.comobj, 0);
        // insert reports false for an id that is already in the set, so this catches a copy
        // sharing an id with the original or with an earlier copy.
        EXPECT_TRUE(flexes.insert(c.flex).second) << "ids differ";
        // "/Off" stays; both entries of the old on state share one new name.
        ASSERT_EQ(c.apps.count, 3u);
        EXPECT_EQ(c.apps[1].statename, u"/Off");
        EXPECT_EQ(c.apps[0].statename, c.apps[2].statename);
        EXPECT_NE(c.apps[0].statename, u"/Yes");
        EXPECT_EQ(c.checkedstate, c.apps[0].statename);
        EXPECT_EQ(c.texts->appearstate, u"/AS\r\n" + c.apps[0].statename + u"\r\n");
        onnames.insert(c.apps[0].statename);
    }
    EXPECT_EQ(onnames.size(), 3u) << "every copy has its own on state";
    EXPECT_TRUE(coms()[1].selected) << "markups are not copied";
}

TEST_F(FieldLayout, ACopiedRadioButtonJoinsItsGroup) {
    TComment& group = Add({0, 0, 0, 0}, false, kAnnotNone);
    group.texts.Edit().formtype = u"/Btn";
    group.ffflags = kFfRadio;
    TComment& radio = Add({1, 1, 1.2f, 1.2f});
    radio.parentsetted = radio.parentflex = true;
    // Parent and kid are tied by flex ids in both directions, as for records that have no object
    // number yet. The group itself is unselected, so just the button is copied.
    radio.linkflex = group.flex;
    radio.apps.Add()->statename = u"/Choice1";
    EditLists(group).ckids.Add()->flex = radio.flex;
    EditLists(group).ckids[0].byflex = true;
    ASSERT_EQ(MakeAnnotationCopies(doc, 1, 1, 0, 0.5f, random), 1);
    const TComment& copy = coms()[2];
    ASSERT_EQ(ListsOf(coms()[0]).ckids.count, 2u);
    EXPECT_EQ(ListsOf(coms()[0]).ckids[1].flex, copy.flex);
    // The radio flag is set on the group alone, so the copy counts as a radio button only if its
    // link to the parent works.
    EXPECT_EQ(GetBtnType(coms(), 2), kRadioButton);
    EXPECT_NE(copy.apps[0].statename, u"/Choice1");
    EXPECT_FLOAT_EQ(copy.y1, 1.5f);
}

// Left adds 90 and wraps 360 to 0; right subtracts 90 and wraps 0 to 270. An angle of 45 is no
// quarter turn, so it stays and the record is not marked as changed.
TEST_F(FieldLayout, RotationStepsAQuarterTurn) {
    const struct {
        int32_t from;
        bool left;
        int32_t to;
    } cases[] = {{0, true, 90}, {90, true, 180}, {180, true, 270}, {270, true, 0},
                 {0, false, 270}, {90, false, 0}, {180, false, 90}, {270, false, 180}, {45, true, 45}};
    for (const auto& c : cases) {
        coms().Clear();
        Add({1, 1, 2, 2}).rotate = c.from;
        RotateSelected(doc, 1, c.left);
        EXPECT_EQ(coms()[0].rotate, c.to) << c.from << (c.left ? " left" : " right");
        EXPECT_EQ(coms()[0].comchanged, c.from != 45);
    }
}

// The last record is on top. Moving the back one further back or the top one further up returns
// false and leaves the document unmodified.
TEST_F(FieldLayout, StackingOrder) {
    for (int i = 0; i < 3; ++i) Add({static_cast<float>(i), 0, 1, 1}, false);
    doc.pages[0].acomment = 1;
    EXPECT_FALSE(BringCurrentToBack(doc, 1));
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 1, 2}));
    doc.pages[0].acomment = 3;
    EXPECT_FALSE(BringCurrentToTop(doc, 1));
    EXPECT_EQ(doc.pages[0].acomment, 3);
    EXPECT_FALSE(modified());
    doc.pages[0].acomment = 2;
    EXPECT_TRUE(BringCurrentToTop(doc, 1));
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 2, 1}));
    // Bringing to the top keeps the moved record current, now at position 3; bringing it to the
    // back below leaves none current.
    EXPECT_EQ(doc.pages[0].acomment, 3);
    EXPECT_TRUE(BringCurrentToBack(doc, 1));
    EXPECT_EQ(Lefts(), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(doc.pages[0].acomment, 0);
}

TEST_F(FieldLayout, DeletingTheLastKidDeletesItsParentAndANoteItsPopup) {
    TComment& group = Add({0, 0, 0, 0}, false, kAnnotNone);
    group.texts.Edit().formtype = u"/Btn";
    group.readed = true, group.comobj = 40;
    TComment& a = Add({1, 1, 2, 2}, false);
    a.readed = true, a.comobj = 41;
    TComment& b = Add({1, 3, 2, 4}, false);
    for (TComment* kid : {&a, &b}) {
        kid->parentsetted = true;
        kid->parentobj = 40;
        // The group lists its kids in two ways: the first by object number, since it came from the
        // file, the second by flex id, since it has no object yet.
        TComKid* k = EditLists(group).ckids.Add();
        k->obj = kid->comobj;
        k->byflex = kid == &b;
        k->flex = kid->flex;
    }
    TComment& note = Add({3, 3, 4, 4}, false, kAnnotText);
    note.popupsetted = note.popupflex = true;
    TComment& popup = Add({4, 3, 6, 5}, false, kAnnotPopup);
    note.popflex = popup.flex;
    popup.parentsetted = popup.parentflex = true;
    popup.linkflex = note.flex;

    // Later records move down after a deletion, so index 1 selects the first kid here, then the
    // second kid, then the popup.
    coms()[1].selected = true;
    EXPECT_TRUE(DeleteSelectedAnnotations(doc, 1));
    ASSERT_EQ(coms().count, 4u) << "one kid left: the group stays";
    EXPECT_EQ(ListsOf(coms()[0]).ckids.count, 1u);
    EXPECT_EQ(doc.saveinputs.dels, std::vector<int32_t>{41});
    coms()[1].selected = true;
    EXPECT_TRUE(DeleteSelectedAnnotations(doc, 1));
    ASSERT_EQ(coms().count, 2u) << "the last kid takes the group with it";
    EXPECT_EQ(coms()[0].kind, kAnnotText);
    // The second kid was never in the file and adds no number; its group adds 40 after the 41 of
    // the first kid.
    EXPECT_EQ(doc.saveinputs.dels, (std::vector<int32_t>{41, 40}));

    coms()[1].selected = true;  // the popup alone: the note stays without one
    EXPECT_TRUE(DeleteSelectedAnnotations(doc, 1));
    ASSERT_EQ(coms().count, 1u);
    EXPECT_FALSE(coms()[0].popupsetted);
    TComment& popup2 = *coms().Add();
    popup2.kind = kAnnotPopup;
    popup2.flex = 999;
    coms()[0].popupsetted = true, coms()[0].popflex = 999;
    coms()[0].selected = true;
    EXPECT_TRUE(DeleteSelectedAnnotations(doc, 1));
    EXPECT_EQ(coms().count, 0u) << "a note takes its popup with it";
}

TEST_F(FieldLayout, RemoveAllLeavesNoRecordAndForgetsTheFileObjects) {
    Add({1, 1, 2, 2}).readed = true;
    coms()[0].comobj = 7;
    Add({1, 1, 2, 2});
    doc.pages.Add();
    doc.pages[1].comments.Add()->kind = kAnnotText;
    doc.pages[1].acomment = 1;
    EXPECT_TRUE(RemoveAllAnnotations(doc));
    EXPECT_EQ(coms().count, 0u);
    EXPECT_EQ(doc.pages[1].comments.count, 0u);
    EXPECT_EQ(doc.pages[1].acomment, 0);
    // Only the record read from the file leaves an object number to delete; the new ones simply
    // vanish.
    EXPECT_EQ(doc.saveinputs.dels, std::vector<int32_t>{7});
    EXPECT_TRUE(modified());
}

}  // namespace
}  // namespace halvora
