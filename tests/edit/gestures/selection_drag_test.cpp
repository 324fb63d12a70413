// The selection drag: the frame while dragging, the rotation angle and its text, and the one
// page-space matrix of the release.
#include "edit/gestures/selection_drag.h"

#include "edit/edit_fixture.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace halvora {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// 96 dpi at zoom 100: 4 pixels are 3 points. A page 800 pixels high with its box at (0, 0).
ViewGeometry View() {
    ViewGeometry v;
    v.z = 96.0f / 72.0f;
    v.height = 800;
    return v;
}

std::array<float, 2> Apply(const TMatrixx& m, float x, float y) {
    return {x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]};
}

void ExpectRect(const TRect& r, const TRect& e) {
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right, e.right);
    EXPECT_EQ(r.bottom, e.bottom);
}

TEST(SelectionDrag, KeysConstrainThePointer) {
    SelectionDrag d;
    d.press = {100, 200};
    EXPECT_EQ(ConstrainPointer(d, {true, false, false}, {150, 260}), (PixelPoint{150, 200}));
    EXPECT_EQ(ConstrainPointer(d, {false, true, false}, {150, 260}), (PixelPoint{100, 260}));
    EXPECT_EQ(ConstrainPointer(d, {true, true, false}, {150, 260}), (PixelPoint{150, 200}));  // Shift wins
    EXPECT_EQ(ConstrainPointer(d, {}, {150, 260}), (PixelPoint{150, 260}));
}

TEST(SelectionDrag, FrameFollowsMoveEdgesAndCornersWithTheAspectRule) {
    SelectionDrag d;
    d.start = {100, 100, 299, 199};  // 200 x 100 pixels counting both edges
    d.press = {0, 0};
    d.handle = 9;
    ExpectRect(DraggedRect(d, {48, -24}, false), {148, 76, 347, 175});
    d.handle = 6;
    ExpectRect(DraggedRect(d, {30, 10}, false), {100, 100, 299, 209});
    d.handle = 7;
    ExpectRect(DraggedRect(d, {-5, 40}, false), {95, 100, 299, 199});
    // Bottom-right corner by (+100, +10): the width needs the larger scale, 300 x 150.
    d.handle = 4;
    ExpectRect(DraggedRect(d, {100, 10}, false), {100, 100, 399, 249});
    // By (+10, +100): the height wins, 400 x 200.
    ExpectRect(DraggedRect(d, {10, 100}, false), {100, 100, 499, 299});
    // With Alt the corner goes where the pointer is.
    ExpectRect(DraggedRect(d, {10, 100}, true), {100, 100, 309, 299});
    // Top-left corner: anchored at the bottom-right.
    d.handle = 1;
    ExpectRect(DraggedRect(d, {-200, 0}, false), {-100, 0, 299, 199});
    // A corner not moved leaves the frame as it was.
    for (int32_t h = 1; h <= 4; ++h) {
        d.handle = h;
        ExpectRect(DraggedRect(d, {0, 0}, false), d.start);
    }
    d.handle = 10;
    d.rotcentre = {200, 150};
    EXPECT_EQ(MovedCentre(d, {5, -7}), (PixelPoint{205, 143}));
    ExpectRect(DraggedRect(d, {5, -7}, false), d.start);
}

TEST(SelectionDrag, RotationAngleSidesSnapAndText) {
    const PixelPoint centre{200, 200};
    const PixelPoint up{200, 100};
    // A quarter turn clockwise on the screen and one anticlockwise.
    EXPECT_FLOAT_EQ(*RotationAngle(centre, up, {300, 200}, false), kPi / 2);
    EXPECT_FLOAT_EQ(*RotationAngle(centre, up, {100, 200}, false), 3 * kPi / 2);
    // From the right, the pointer below is a clockwise quarter.
    EXPECT_FLOAT_EQ(*RotationAngle(centre, {300, 200}, {200, 300}, false), kPi / 2);
    // Passing the start direction: 5 degrees anticlockwise reads -5.00 degrees, clockwise 5.00.
    const PixelPoint far{200, 200 - 10000};
    EXPECT_EQ(AngleText(*RotationAngle(centre, far, {200 - 872, 200 - 9962}, true)), "-5.00\u00B0");
    EXPECT_EQ(AngleText(*RotationAngle(centre, far, {200 + 872, 200 - 9962}, true)), "5.00\u00B0");
    // Within 0.1 radian of 45 degrees it snaps, unless Alt is held.
    const PixelPoint near45{200 + 1000, 200 - 1100};  // about 42.3 degrees from up
    EXPECT_FLOAT_EQ(*RotationAngle(centre, {200, -800}, near45, false), kPi / 4);
    EXPECT_NE(*RotationAngle(centre, {200, -800}, near45, true), kPi / 4);
    // On the centre there is no direction.
    EXPECT_FALSE(RotationAngle(centre, up, centre, false).has_value());
    EXPECT_FALSE(RotationAngle(centre, centre, up, false).has_value());
    EXPECT_EQ(AngleText(kPi / 2), "90.00\u00B0");
}

TEST(SelectionDrag, PreviewMatricesTurnAndSkewPixels) {
    // The preview turns the press direction onto the pointer.
    const TMatrixx r = RotationPreviewMatrix(kPi / 2, {200, 200});
    const auto p = Apply(r, 200, 100);
    EXPECT_NEAR(p[0], 300, 1e-3);
    EXPECT_NEAR(p[1], 200, 1e-3);
    const TTextMarkInt q = TransformQuad({200, 100, 210, 100, 210, 110, 200, 110}, r);
    EXPECT_EQ(q.x1, 300);
    EXPECT_EQ(q.y1, 200);
    // The top skew handle dragged right: the bottom edge stays, the top goes right.
    const TRect rre{100, 100, 200, 200};
    const TMatrixx s = SkewPreviewMatrix(12, rre, {150, 100}, {170, 100});
    EXPECT_NEAR(Apply(s, 100, 200)[0], 100, 1e-3);
    EXPECT_GT(Apply(s, 100, 100)[0], 110);
    EXPECT_NEAR(Apply(s, 100, 100)[1], 100, 1e-3);
}

TEST(SelectionDrag, ReleaseMoveIsOneTranslationInPoints) {
    SelectionRelease r;
    r.drag.handle = 9;
    r.drag.press = {300, 400};
    r.pointer = {348, 376};
    r.view = View();
    const auto m = SelectionReleaseMatrix(r);
    ASSERT_TRUE(m);
    // (48, -24) pixels are (36, 18) points, y up.
    EXPECT_FLOAT_EQ((*m)[4], 36);
    EXPECT_FLOAT_EQ((*m)[5], 18);
    EXPECT_FLOAT_EQ((*m)[0], 1);
    // Snapping adds its shift.
    r.snap = {4, 0};
    EXPECT_FLOAT_EQ((*SelectionReleaseMatrix(r))[4], 39);
}

TEST(SelectionDrag, ReleaseMatrixMovesTheSelectedObjectsByTheDrag) {
    testing::EditFixture f({"10 10 m 50 10 l S\nBT /F1 12 Tf 20 150 Td (Hello) Tj ET\n"
                            "q 30 0 0 30 120 120 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    EditSelectall1Click(doc);
    SelectionRelease r;
    r.drag.handle = 9;
    r.drag.press = {100, 100};
    r.pointer = {148, 76};
    r.view = PageViewOf(doc, 1);
    const auto m = SelectionReleaseMatrix(r);
    ASSERT_TRUE(m);
    const int32_t undos = doc.pages[0].undocount;
    ASSERT_TRUE(DoMatrixTransformation(doc, *m, 0, 0, 0));
    EXPECT_EQ(doc.pages[0].undocount, undos + 1);
    int seen = 0;
    for (const ttext& t : doc.texte) {
        if (t.page != 1 || IsStateMarker(t)) continue;
        if (t.objtyp == kObjPath) {
            // The line's drawn segment starts at (10, 10) + (36, 18).
            for (size_t i = 0; i < t.path.size(); ++i) {
                if (!t.path[i].draws) continue;
                EXPECT_NEAR(SegmentStart(t.path, i).x, 46, 1e-3);
                EXPECT_NEAR(SegmentStart(t.path, i).y, 28, 1e-3);
                ++seen;
                break;
            }
        } else if (t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) {
            EXPECT_NEAR(t.textobj->matrix2[4], 56, 1e-3);
            EXPECT_NEAR(t.textobj->matrix2[5], 168, 1e-3);
            ++seen;
        } else if (t.objtyp == kObjPicture) {
            EXPECT_NEAR(t.matrix0[4], 156, 1e-3);
            EXPECT_NEAR(t.matrix0[5], 138, 1e-3);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);
}

TEST(SelectionDrag, ReleaseResizeKeepsTheAnchor) {
    SelectionRelease r;
    r.view = View();
    r.drag.start = {100, 100, 300, 200};
    struct Case {
        int32_t handle;
        TRect last;
        PixelPoint anchor;
        float sx, sy;
    };
    for (const Case& c : {Case{4, {100, 100, 500, 300}, {100, 100}, 2, 2}, Case{1, {200, 100, 300, 200}, {300, 200}, 0.5f, 1},
                          Case{6, {100, 100, 300, 250}, {300, 100}, 1, 1.5f}, Case{7, {0, 100, 300, 200}, {300, 200}, 1.5f, 1}}) {
        r.drag.handle = c.handle;
        r.last = c.last;
        const auto m = SelectionReleaseMatrix(r);
        ASSERT_TRUE(m) << c.handle;
        EXPECT_FLOAT_EQ((*m)[0], c.sx);
        EXPECT_FLOAT_EQ((*m)[3], c.sy);
        const float ax = PageX(r.view, static_cast<float>(c.anchor.x)), ay = PageY(r.view, static_cast<float>(c.anchor.y));
        const auto fixed = Apply(*m, ax, ay);
        EXPECT_NEAR(fixed[0], ax, 1e-3);
        EXPECT_NEAR(fixed[1], ay, 1e-3);
    }
}

TEST(SelectionDrag, ReleasesThatChangeNothing) {
    SelectionRelease r;
    r.view = View();
    r.drag.start = {100, 100, 300, 200};
    // To or from no width or height.
    r.drag.handle = 8;
    r.last = {100, 100, 100, 200};
    EXPECT_FALSE(SelectionReleaseMatrix(r));
    r.drag.start = {100, 100, 100, 200};
    r.last = {100, 100, 300, 200};
    EXPECT_FALSE(SelectionReleaseMatrix(r));
    // The centre moved; a rotation without an angle.
    r.drag.start = r.last;
    r.drag.handle = 10;
    EXPECT_FALSE(SelectionReleaseMatrix(r));
    r.drag.handle = 11;
    EXPECT_FALSE(SelectionReleaseMatrix(r));
    // A view without scale.
    r.drag.handle = 9;
    r.view.z = 0;
    EXPECT_FALSE(SelectionReleaseMatrix(r));
}

TEST(SelectionDrag, ReleaseRotationTurnsClockwiseOnScreenAboutTheCentre) {
    SelectionRelease r;
    r.view = View();
    r.drag.handle = 11;
    r.drag.rotcentre = {400, 400};
    r.wink = kPi / 2;
    const auto m = SelectionReleaseMatrix(r);
    ASSERT_TRUE(m);
    const float cx = PageX(r.view, 400), cy = PageY(r.view, 400);
    // The point above the centre goes to its right (clockwise as seen), the centre stays.
    const auto above = Apply(*m, cx, cy + 10);
    EXPECT_NEAR(above[0], cx + 10, 1e-3);
    EXPECT_NEAR(above[1], cy, 1e-3);
    const auto c = Apply(*m, cx, cy);
    EXPECT_NEAR(c[0], cx, 1e-3);
    // Skew: the opposite edge stays.
    r.drag.handle = 15;
    r.drag.press = {300, 150};
    r.pointer = {300, 170};
    r.last = {100, 100, 300, 200};
    const auto s = SelectionReleaseMatrix(r);
    ASSERT_TRUE(s);
    const float lx = PageX(r.view, 100), ly = PageY(r.view, 150);
    EXPECT_NEAR(Apply(*s, lx, ly)[1], ly, 1e-3);
    EXPECT_LT(Apply(*s, PageX(r.view, 300), ly)[1], ly);  // the right edge goes down
}

TEST(SelectionDrag, ClickTogglesRotateModeExceptOnRotateHandles) {
    const TRect a{1, 2, 3, 4};
    EXPECT_TRUE(TogglesRotateMode(9, a, a));
    EXPECT_TRUE(TogglesRotateMode(4, a, a));
    EXPECT_FALSE(TogglesRotateMode(10, a, a));
    EXPECT_FALSE(TogglesRotateMode(13, a, a));
    EXPECT_FALSE(TogglesRotateMode(9, a, {1, 2, 3, 5}));
    EXPECT_EQ(RectCentre({100, 100, 201, 151}), (PixelPoint{150, 125}));
    EXPECT_EQ(RectCentre({-5, -5, 0, 0}), (PixelPoint{-3, -3}));
}

}  // namespace
}  // namespace halvora
