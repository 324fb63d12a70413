// Snapping drawn points to path ends and stroke points, the end point marks, and where "Add
// text" places new text near the page's lines.
#include "edit/gestures/end_point_snap.h"
#include "edit/gestures/text_placement.h"

#include "edit/edit_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvora {
namespace {

using testing::EditFixture;

// 96 dpi at zoom 100: 4 pixels are 3 points. The page is 200 x 200 points, 267 pixels high.
SnapView View() {
    SnapView v;
    v.showvertices = true;
    v.height = 267;
    return v;
}

TEST(EndPointSnap, FivePixelsSnapSixDoNot) {
    EditFixture f({"30 30 m 90 60 l S"});
    const DocumentState& doc = f.doc();
    struct Case {
        float dx, dy;  // pixels from the end (90, 60)
        bool snaps;
    };
    for (const Case& c : {Case{5, 5, true}, Case{-5, 5, true}, Case{0, -5, true}, Case{6, 0, false}, Case{5, 6, false},
                          Case{-6, -6, false}}) {
        float x = 90 + c.dx * 0.75f, y = 60 + c.dy * 0.75f;
        EXPECT_EQ(SnapToEndpoints(doc, 1, {}, View(), x, y), c.snaps) << c.dx << "," << c.dy;
        if (c.snaps) {
            EXPECT_FLOAT_EQ(x, 90);
            EXPECT_FLOAT_EQ(y, 60);
        }
    }
    // The start point too; none with Ctrl, none while vertices are hidden, none on another page.
    float x = 31, y = 29;
    EXPECT_TRUE(SnapToEndpoints(doc, 1, {}, View(), x, y));
    EXPECT_FLOAT_EQ(x, 30);
    SnapView ctrl = View();
    ctrl.ctrl = true;
    x = 31, y = 29;
    EXPECT_FALSE(SnapToEndpoints(doc, 1, {}, ctrl, x, y));
    EXPECT_FLOAT_EQ(x, 31);
    SnapView hidden = View();
    hidden.showvertices = false;
    EXPECT_FALSE(SnapToEndpoints(doc, 1, {}, hidden, x, y));
    EXPECT_FALSE(SnapToEndpoints(doc, 2, {}, View(), x, y));
    // At zoom 200 five pixels are half as many points.
    SnapView zoomed = View();
    zoomed.zoom = 200;
    x = 93, y = 60;
    EXPECT_FALSE(SnapToEndpoints(doc, 1, {}, zoomed, x, y));
    x = 91.8f;
    EXPECT_TRUE(SnapToEndpoints(doc, 1, {}, zoomed, x, y));
}

TEST(EndPointSnap, StrokePointsPageBoxCornerAndAbsurdPaths) {
    EditFixture f({"30 30 m 90 60 l S"});
    DocumentState& doc = f.doc();
    // The stroke's points are page pixels from the bottom: (40, 40) is (30, 30) points.
    const std::vector<PixelPoint> brush{{400, 400}, {40, 40}};
    SnapView hidden = View();
    hidden.showvertices = false;
    float x = 32, y = 28;
    EXPECT_TRUE(SnapToEndpoints(doc, 1, brush, hidden, x, y));
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 30);
    // Points are measured from the page box's corner.
    SnapView shifted = View();
    shifted.originx = 10;
    x = 80, y = 60;
    EXPECT_TRUE(SnapToEndpoints(doc, 1, {}, shifted, x, y));
    EXPECT_FLOAT_EQ(x, 80);
    // A path with a point that is not a number snaps nothing and marks nothing there.
    for (ttext& t : doc.texte) {
        for (TPathPoint& p : t.path) p.endx = std::numeric_limits<float>::quiet_NaN();
    }
    x = 90, y = 60;
    EXPECT_FALSE(SnapToEndpoints(doc, 1, {}, View(), x, y));
    EXPECT_TRUE(ShowEndpoints(doc, 1, {}, View(), 90, 60).empty());
}

TEST(EndPointSnap, MarksWithinFifteenPixels) {
    EditFixture f({"30 30 m 90 60 l S"});
    const DocumentState& doc = f.doc();
    // The end (90, 60) is pixel (120, 267 - 80); the start is far away.
    const auto marks = ShowEndpoints(doc, 1, std::vector<PixelPoint>{{121, 80}, {300, 300}}, View(), 90 + 11.25f, 60);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (PixelPoint{120, 187}));
    EXPECT_EQ(marks[1], (PixelPoint{121, 186}));
    EXPECT_TRUE(ShowEndpoints(doc, 1, {}, View(), 90 + 12, 60).empty());
    SnapView ctrl = View();
    ctrl.ctrl = true;
    EXPECT_TRUE(ShowEndpoints(doc, 1, {}, ctrl, 90, 60).empty());
}

TEST(TextPlacement, SnapsToTheStartAndLowerEdgeOfANearbyLine) {
    EditFixture f({"BT /F1 12 Tf 40 100 Td (Line) Tj ET"});
    DocumentState& doc = f.doc();
    const ttext* line = nullptr;
    for (const ttext& t : doc.texte) {
        if (t.objtyp == kObjText && t.textobj && !t.textobj->codetext.empty()) line = &t;
    }
    ASSERT_NE(line, nullptr);
    const SnapView v = View();
    const double s = v.s();
    const float startx = line->xp, lower = line->yp - line->hoch;
    const auto px = static_cast<int32_t>(std::lround(startx * s));
    const auto py = static_cast<int32_t>(std::lround(v.height - lower * s));
    // 4 pixels right of the line's start and 5 below its lower edge: exactly on the line.
    PagePoint p = AddTextPosition(doc, 1, px + 4, py + 5, v, false, false);
    EXPECT_FLOAT_EQ(p.x, startx);
    EXPECT_FLOAT_EQ(p.y, lower);
    // Alt: at the pointer.
    p = AddTextPosition(doc, 1, px + 4, py + 5, v, false, true);
    EXPECT_FLOAT_EQ(p.x, static_cast<float>((px + 4) / s));
    EXPECT_FLOAT_EQ(p.y, static_cast<float>((v.height - 1 - (py + 5)) / s));
    // Shift: no text is considered, and highlights stay.
    for (ttext& t : doc.texte) t.highlighted = true;
    p = AddTextPosition(doc, 1, px + 4, py + 5, v, true, false);
    EXPECT_FLOAT_EQ(p.x, static_cast<float>((px + 4) / s));
    EXPECT_TRUE(doc.texte[0].highlighted);
    // 8 pixels away is too far at zoom 100, not at zoom 200 (14 pixels).
    p = AddTextPosition(doc, 1, px + 8, py, v, false, false);
    EXPECT_NE(p.x, startx);
    SnapView zoomed = v;
    zoomed.zoom = 200;
    const auto zx = static_cast<int32_t>(std::lround(startx * zoomed.s()));
    const auto zy = static_cast<int32_t>(std::lround(v.height * 2 - lower * zoomed.s()));
    zoomed.height = v.height * 2;
    p = AddTextPosition(doc, 1, zx + 13, zy + 13, zoomed, false, false);
    EXPECT_FLOAT_EQ(p.x, startx);
    EXPECT_FLOAT_EQ(p.y, lower);
}

}  // namespace
}  // namespace halvora
