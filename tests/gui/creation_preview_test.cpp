// The geometry of the creation previews: mirrored curve handles, the side rule of squares and
// circles, arrow heads, the three-point ellipse and the dimension lines.
#include "edit/tools/creation_preview.h"
#include "edit/tools/gesture_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvora {
namespace {

TEST(CreationPreview, MirrorPointAbout) {
    struct Case {
        float a, b, c, d, x, y;
    } cases[] = {{1, 2, 3, 5, 5, 8}, {0, 0, 0, 0, 0, 0}, {-1, 4, 2, -3, 5, -10}, {7, 7, 7, 7, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(MirrorPointAbout(c.a, c.b, c.c, c.d), QPointF(c.x, c.y)) << c.a << " " << c.b;
    }
}

TEST(CreationPreview, SquaresTakeTheSmallerExtentTowardsThePointer) {
    struct Case {
        int l, t, r, b;      // first corner, then the pointer
        int el, et, er, eb;  // expected corners
    } cases[] = {
        {0, 0, 10, 4, 0, 0, 4, 4},        // wider than high: the width shrinks
        {0, 0, 3, 9, 0, 0, 3, 3},         // higher than wide: the height shrinks
        {10, 10, 2, 0, 10, 10, 2, 2},     // dragged up and to the left: grows up and left
        {10, 10, 0, 7, 10, 10, 7, 7},     // left and slightly up: the side is the height
        {5, 5, 5, 9, 5, 5, 5, 5},         // no width: no square
    };
    for (const Case& c : cases) {
        QRect in;
        in.setCoords(c.l, c.t, c.r, c.b);
        const QRect out = EqualSides(in);
        EXPECT_EQ(out.left(), c.el);
        EXPECT_EQ(out.top(), c.et);
        EXPECT_EQ(out.right(), c.er) << c.l << "," << c.t << " to " << c.r << "," << c.b;
        EXPECT_EQ(out.bottom(), c.eb) << c.l << "," << c.t << " to " << c.r << "," << c.b;
    }
}

TEST(CreationPreview, ArrowHeadsAreTenPointsAt25DegreesEitherSide) {
    struct Case {
        QPoint from, to;
        double length;
    } cases[] = {{{0, 0}, {100, 0}, 10}, {{50, 50}, {50, 0}, 13.3}, {{0, 0}, {-60, 80}, 20}, {{10, 10}, {300, 200}, 10}};
    for (const Case& c : cases) {
        const std::vector<QLineF> heads = ArrowHeadLines(c.from, c.to, c.length);
        ASSERT_EQ(heads.size(), 2u);
        const QLineF back(c.to, c.from);
        double sides = 0;
        for (const QLineF& h : heads) {
            EXPECT_EQ(h.p1(), QPointF(c.to));
            EXPECT_NEAR(h.length(), c.length, 1.0);
            // Whole pixels: within two degrees of 25 for these lengths.
            const double angle = h.angleTo(back);
            const double off = angle > 180 ? 360 - angle : angle;
            EXPECT_NEAR(off, 25, 3) << c.to.x() << "," << c.to.y();
            sides += angle > 180 ? -1 : 1;
        }
        EXPECT_EQ(sides, 0) << "one stroke each side of the line";
    }
    EXPECT_TRUE(ArrowHeadLines({5, 5}, {5, 5}, 10).empty());
}

TEST(CreationPreview, ThreePointEllipseSpansTheAxisAndTheThirdPointsDistance) {
    const QPainterPath e = ThreePointEllipse({0, 0}, {100, 0}, {30, 30});
    // 361 points of the ellipse, then the centre's cross.
    ASSERT_EQ(e.elementCount(), 361 + 4);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (int i = 0; i < 361; ++i) {
        left = std::min(left, e.elementAt(i).x), right = std::max(right, e.elementAt(i).x);
        top = std::min(top, e.elementAt(i).y), bottom = std::max(bottom, e.elementAt(i).y);
    }
    EXPECT_NEAR(left, 0, 0.01);
    EXPECT_NEAR(right, 100, 0.01);
    EXPECT_NEAR(top, -30, 0.01);
    EXPECT_NEAR(bottom, 30, 0.01);
    EXPECT_EQ(QPointF(e.elementAt(361)), QPointF(46, -4));
    // The third point on the axis leaves the axis line.
    const QPainterPath flat = ThreePointEllipse({0, 0}, {100, 0}, {70, 0});
    for (int i = 0; i < 361; ++i) EXPECT_NEAR(flat.elementAt(i).y, 0, 1e-9);
    EXPECT_TRUE(ThreePointEllipse({4, 4}, {4, 4}, {9, 9}).isEmpty());
}

TEST(CreationPreview, DimensionLinesOvershootFivePointsOnTheThirdPointsSide) {
    struct Case {
        QPointF t;
        double zf;
        QPointF ext;  // the end of the first extension line
    } cases[] = {
        {{50, -40}, 1, {0, -45}},   // above the line (y down): overshoot further up
        {{50, 40}, 1, {0, 45}},     // below
        {{50, 0}, 1, {0, 5}},       // on the line: 5 points along the normal
        {{50, 0}, 2, {0, 10}},      // 5 points are 10 pixels at twice the scale
    };
    for (const Case& c : cases) {
        const QPainterPath d = DimensionPreview({0, 0}, {100, 0}, c.t, c.zf);
        ASSERT_GE(d.elementCount(), 6);
        EXPECT_EQ(QPointF(d.elementAt(0)), QPointF(0, 0));
        EXPECT_EQ(QPointF(d.elementAt(1)), c.ext) << c.t.x() << "," << c.t.y();
        // The dimension line lies at the third point's distance.
        EXPECT_EQ(QPointF(d.elementAt(4)), QPointF(0, c.t.y()));
        EXPECT_EQ(QPointF(d.elementAt(5)), QPointF(100, c.t.y()));
    }
    EXPECT_TRUE(DimensionPreview({3, 3}, {3, 3}, {9, 9}, 1).isEmpty());
}

TEST(CreationPreview, ShapesFollowTheSubToolAndTheFillButtons) {
    ToolModel t;
    t.groups[static_cast<size_t>(ToolGroup::Grafik)] = true;
    t.checked = "AddVektorBtn";
    GestureState g;
    g.addpicmode = 1;
    ShapePoints pts;
    pts.picleft = 10, pts.pictop = 90, pts.picright = 50, pts.picbottom = 60;
    PreviewInputs in;
    in.page = 1;
    in.H = 100;
    in.zf = 1;
    struct Case {
        const char* button;
        int32_t fillmode;
        bool pen, brush;
    } cases[] = {{"ToolButton4", 0, true, false}, {"ToolButton4", 1, false, true}, {"ToolButton4", 2, true, true},
                 {"ToolButton7", 1, true, false}, {"ToolButton1", 2, true, true}};
    for (const Case& c : cases) {
        t.subtool = c.button;
        in.fillmode = c.fillmode;
        const CreationPreview p = PreviewOfCreation(t, g, pts, in);
        ASSERT_EQ(p.paths.size(), 1u) << c.button;
        EXPECT_EQ(p.paths[0].pen.style() != Qt::NoPen, c.pen) << c.button << " " << c.fillmode;
        EXPECT_EQ(p.paths[0].brush.style() != Qt::NoBrush, c.brush) << c.button << " " << c.fillmode;
    }
    // The rectangle from (10, 10) to (50, 40) in pixels, y down.
    t.subtool = "ToolButton4";
    EXPECT_EQ(PreviewOfCreation(t, g, pts, in).paths[0].path.boundingRect(), QRectF(10, 10, 40, 30));
    // Nothing before the first press.
    g.addpicmode = 0;
    EXPECT_EQ(PreviewOfCreation(t, g, pts, in).page, 0);
}

}  // namespace
}  // namespace halvora
