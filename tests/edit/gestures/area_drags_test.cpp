// The ends of area and single-object drags: moved graphics and text land where the drag put them,
// with one undo state for the gesture.
#include "edit/gestures/area_drags.h"

#include "edit/edit_fixture.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using testing::EditFixture;

// Returns the first object of the given type on page 1, or null if there is none. State markers
// are skipped, and so are text objects without a text object record or with empty codetext. The
// pointer refers into doc.texte; the test below reads it only before the first move.
const ttext* FirstOf(DocumentState& doc, uint8_t objtyp) {
    for (const ttext& t : doc.texte) {
        if (t.page == 1 && t.objtyp == objtyp && !IsStateMarker(t) &&
            (objtyp != kObjText || (t.textobj && !t.textobj->codetext.empty())))
            return &t;
    }
    return nullptr;
}

TEST(AreaDrags, GraphicsAreaMovesHighlightedPathsOnce) {
    EditFixture f({"10 10 m 50 10 l S\n10 60 m 50 60 l S\n10 120 m 50 120 l S"});
    DocumentState& doc = f.doc();
    int highlighted = 0;
    for (ttext& t : doc.texte) {
        // Stops after two paths, so the third line, at y 120, shows that an unhighlighted path
        // stays put.
        if (t.objtyp == kObjPath && !IsStateMarker(t) && highlighted < 2) {
            t.highlighted = true;
            ++highlighted;
        }
    }
    const int32_t undos = doc.pages[0].undocount;
    // (48, -24) pixels at 96 dpi are (36, 18) points.
    EXPECT_EQ(MoveGraphicsArea(doc, 48, -24), 2);
    EXPECT_EQ(doc.pages[0].undocount, undos + 1);
    std::vector<float> starts;
    for (const ttext& t : doc.texte) {
        if (t.objtyp != kObjPath || IsStateMarker(t)) continue;
        // A path's position is read from the start of its first drawing segment; the break keeps
        // it to one value per path, in list order.
        for (size_t i = 0; i < t.path.size(); ++i) {
            if (t.path[i].draws) {
                starts.push_back(SegmentStart(t.path, i).y);
                break;
            }
        }
    }
    ASSERT_EQ(starts.size(), 3u) << f.Content();
    // Pixel y grows downwards and page y upwards, so -24 pixels raise the paths by 18 points: 10
    // becomes 28 and 60 becomes 78.
    EXPECT_NEAR(starts[0], 28, 1e-3);
    EXPECT_NEAR(starts[1], 78, 1e-3);
    EXPECT_NEAR(starts[2], 120, 1e-3);
    // The move clears the highlights, which is why the second call below finds nothing to move.
    for (const ttext& t : doc.texte) EXPECT_FALSE(t.highlighted);
    // Nothing highlighted: nothing changes, no undo state.
    EXPECT_EQ(MoveGraphicsArea(doc, 10, 10), 0);
    EXPECT_EQ(doc.pages[0].undocount, undos + 1);
}

TEST(AreaDrags, TextMovesByTheDragInPoints) {
    EditFixture f({"BT /F1 12 Tf 20 150 Td (Hello) Tj ET\nBT /F1 12 Tf 20 20 Td (Far) Tj ET"});
    DocumentState& doc = f.doc();
    const ttext* hello = FirstOf(doc, kObjText);
    ASSERT_NE(hello, nullptr);
    const float x0 = hello->matrix0[4], y0 = hello->matrix0[5];
    // 0.75 is points per pixel at 96 dpi (72 / 96).
    const auto m = TextMoveMatrix(*hello, 48, -24, 0.75f);
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ((*m)[4], x0 + 36);
    EXPECT_FLOAT_EQ((*m)[5], y0 + 18);

    // The area around "Hello" only (pixels: it starts at x 27, its baseline at y 67).
    const int32_t undos = doc.pages[0].undocount;
    // The area ends at pixel y 80, while "Far" has its baseline near 240 ((200 - 20) / 0.75), so
    // only one object moves.
    EXPECT_EQ(MoveTextArea(doc, {0, 30, 150, 80}, 48, -24), 1);
    EXPECT_EQ(doc.pages[0].undocount, undos + 1);
    std::vector<float> xs, ys;
    for (const ttext& t : doc.texte) {
        if (t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) {
            xs.push_back(t.textobj->matrix2[4]);
            ys.push_back(t.textobj->matrix2[5]);
        }
    }
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 56, 1e-3);
    EXPECT_NEAR(ys[0], 168, 1e-3);
    EXPECT_NEAR(xs[1], 20, 1e-3);
    EXPECT_NEAR(ys[1], 20, 1e-3);

    // One object by number.
    int32_t far = 0;
    // Object numbers count from 1, so far is the index plus one and 0 still means not found.
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.objtyp == kObjText && t.textobj && t.textobj->codetext == u"Far") far = static_cast<int32_t>(i + 1);
    }
    ASSERT_GT(far, 0);
    EXPECT_TRUE(MoveTextObject(doc, far, -8, 0));
    // The valid numbers run from 1 to count; 0 and count + 1 are the nearest ones outside and must
    // be refused.
    EXPECT_FALSE(MoveTextObject(doc, 0, 1, 1));
    EXPECT_FALSE(MoveTextObject(doc, static_cast<int32_t>(doc.texte.count) + 1, 1, 1));
    for (const ttext& t : doc.texte) {
        if (t.objtyp == kObjText && t.textobj && t.textobj->codetext == u"Far") {
            // 20 - 8 * 0.75 = 14.
            EXPECT_NEAR(t.textobj->matrix2[4], 14, 1e-3);
        }
    }
}

}  // namespace
}  // namespace halvora
