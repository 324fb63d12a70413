// The annotation half of the selection: inverting it, the actions it enables, clearing it.
#include "edit/objects/selection.h"
#include "edit_fixture.h"
#include "model/modified_state.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

std::vector<bool> Selected(const TPageRec& page) {
    std::vector<bool> out;
    for (const TComment& c : page.comments) out.push_back(c.selected);
    return out;
}

TEST(AnnotationSelection, InvertTogglesAnnotationsOnlyAndRecordsOneUndoState) {
    EditFixture f({"0 0 m 100 0 l S", "0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    EditSelectall1Click(doc);
    for (int i = 0; i < 4; ++i) AddNewComment(page.comments);
    page.comments[0].selected = true;
    page.comments[3].parentsetted = true;  // a widget of a parent field
    page.comments[3].selected = true;
    // Page 2's selection goes when page 1's changes.
    AddNewComment(doc.pages[1].comments)->selected = true;
    doc.pages[1].acomment = 1;
    const int32_t undos = page.undocount;

    InvertSelectionExecute(doc);
    EXPECT_EQ(Selected(page), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(page.acomment, 3);
    EXPECT_FALSE(doc.pages[1].comments[0].selected);
    EXPECT_EQ(doc.pages[1].acomment, 0);
    EXPECT_EQ(page.undocount, undos + 1);
    EXPECT_TRUE(doc.flags.modifieddocument);
    // Page objects keep their selection.
    for (const ttext* t : f.Drawables()) EXPECT_TRUE(t->selected);

    InvertSelectionExecute(doc);
    EXPECT_EQ(Selected(page), (std::vector<bool>{true, false, false, false}));
}

TEST(AnnotationSelection, EnabledActionsAndClearing) {
    EditFixture f({"0 0 m 100 0 l S"});
    DocumentState& doc = f.doc();
    TPageRec& page = doc.pages[0];
    AddNewComment(page.comments);
    PruefeObObjekteAusgewaehlt(doc);
    EXPECT_FALSE(doc.objectedit.actions.deleteobjects);
    EXPECT_FALSE(doc.objectedit.actions.objects);

    // Only an annotation selected: Delete alone.
    page.comments[0].selected = true;
    PruefeObObjekteAusgewaehlt(doc);
    EXPECT_TRUE(doc.objectedit.actions.deleteobjects);
    EXPECT_FALSE(doc.objectedit.actions.objects);

    EXPECT_TRUE(DeHighlightAll(doc));
    EXPECT_FALSE(page.comments[0].selected);
    EXPECT_FALSE(DeHighlightAll(doc));
}

}  // namespace
}  // namespace halvora
