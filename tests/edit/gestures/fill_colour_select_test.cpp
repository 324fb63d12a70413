// "Select objects with actual fill color...".
#include "edit/gestures/fill_colour_select.h"

#include "edit/edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

TEST(FillColourSelect, FilledPathsAndTextOfTheSwatchColour) {
    EditFixture f({"1 0 0 rg 10 10 50 50 re f\n0.97 0.03 0.03 rg 100 10 20 20 re f\n"
                   "0 0 1 rg 10 100 20 20 re f\n1 0 0 RG 0 0 m 50 0 l S\n"
                   "1 0 0 rg BT /F1 12 Tf 20 150 Td (Red) Tj ET"});
    DocumentState& doc = f.doc();
    doc.objectedit.Shape2 = 0x0000FF;  // red
    SelectFillColorBtnExecute(doc);
    int paths = 0, texts = 0;
    for (const ttext& t : doc.texte) {
        if (!t.selected || IsStateMarker(t)) continue;
        if (t.objtyp == kObjPath) {
            ++paths;
            EXPECT_NE(t.fill, 0);
            EXPECT_NE(RareOf(t).selectedhhrect.x2, RareOf(t).selectedhhrect.x1);
        }
        if (t.objtyp == kObjText) ++texts;
    }
    // The two red squares (within 10 in each byte) and the red text; not the blue square nor
    // the stroked line.
    EXPECT_EQ(paths, 2);
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(doc.interp.globalrrepage, 1);
    EXPECT_TRUE(doc.objectedit.actions.objects);
    doc.objectedit.filter = SelectFilter::Text;
    SelectFillColorBtnExecute(doc);
    paths = texts = 0;
    for (const ttext& t : doc.texte) {
        if (t.selected && t.objtyp == kObjPath && !IsStateMarker(t)) ++paths;
        if (t.selected && t.objtyp == kObjText) ++texts;
    }
    EXPECT_EQ(paths, 0);
    EXPECT_EQ(texts, 1);
}

}  // namespace
}  // namespace halvora
