// Drawing parts of pictures: the clipping arithmetic, the row scalers and Bezier bounds.
#include "render/bezier_bounds.h"
#include "render/draw_dib.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(DrawDib, ClippingScalesTheDestination) {
    struct Case {
        DibDrawRect in, out;
    };
    // A 100 x 50 picture.
    const Case cases[] = {
        // left: source x -10 over 110 columns keeps 100; the destination moves right by 18
        {{0, 0, 200, 50, -10, 0, 110, 50}, {18, 0, 182, 50, 0, 0, 100, 50}},
        // right: 20 of 40 columns lie beyond the picture
        {{5, 5, 80, 10, 80, 0, 40, 10}, {5, 5, 40, 10, 80, 0, 20, 10}},
        // bottom: source y -5 over 10 rows; the top stays
        {{0, 0, 10, 20, 0, -5, 10, 10}, {0, 0, 10, 10, 0, 0, 10, 5}},
        // top: rows 45 ... 54 of 50; the destination moves down
        {{0, 0, 10, 20, 0, 45, 10, 10}, {0, 10, 10, 10, 0, 45, 10, 5}},
        // entirely outside: nothing is left
        {{0, 0, 10, 10, 150, 0, 10, 10}, {0, 0, -50, 10, 150, 0, -50, 10}},
    };
    for (const Case& c : cases) {
        const DibDrawRect r = ClipDibRect(c.in, 100, 50);
        EXPECT_EQ(std::tie(r.x, r.y, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh),
                  std::tie(c.out.x, c.out.y, c.out.dw, c.out.dh, c.out.sx, c.out.sy, c.out.sw, c.out.sh))
            << c.in.sx << " " << c.in.sy;
    }
}

dib Gradient24(int w, int h) {
    dib d;
    d.Allocate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.TopRow(y) + 3 * x;
            p[0] = static_cast<uint8_t>(y);
            p[1] = 0;
            p[2] = static_cast<uint8_t>(x);
        }
    return d;
}

TEST(DrawDib, RowScalerTakesNearestColumnsAndZeroOutside) {
    const dib d = Gradient24(4, 2);
    const QImage row = StretchDibRow(d, 0, 4, 8, 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(qRed(row.pixel(i, 0)), i / 2) << i;
    EXPECT_EQ(qBlue(row.pixel(0, 0)), 1);
    const QImage outside = StretchDibRow(d, 2, 4, 4, 0);  // columns 2 3 4 5: the last two lie outside
    EXPECT_EQ(qRed(outside.pixel(1, 0)), 3);
    EXPECT_EQ(outside.pixel(3, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(StretchDibRow(d, 0, 4, 4, 5).pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(DrawDib, DrawsTheSourceRectangleAndNothingWhenEmpty) {
    const dib d = Gradient24(10, 10);
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        // The bottom five rows (source y 0) doubled into 10 x 10 at (5, 5).
        DrawDib(p, {5, 5, 10, 10, 0, 0, 5, 5}, d, false);
        DrawDib(p, {0, 0, 0, 10, 0, 0, 5, 5}, d, false);
        DrawDib(p, {0, 0, 10, 10, 20, 0, 5, 5}, d, false);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(qBlue(target.pixel(5, 5)), 5);  // top row of the rectangle: picture row 5
    EXPECT_EQ(qRed(target.pixel(14, 14)), 4);
    EXPECT_EQ(qBlue(target.pixel(14, 14)), 9);
    EXPECT_EQ(target.pixel(16, 16), qRgb(255, 255, 255));
}

TEST(BezierBounds, ElevenSamplesWidenedByTheMargin) {
    BezierBox line;
    AddBezierToBounds(line, 0, 0, 1, 1, 2, 2, 3, 3, 0.5f);
    EXPECT_FLOAT_EQ(line.minx, -0.5f);
    EXPECT_FLOAT_EQ(line.maxy, 3.5f);
    // The extreme of this arc lies at t = 0.5, a sample: y = 0.75.
    BezierBox arc;
    AddBezierToBounds(arc, 0, 0, 0, 1, 1, 1, 1, 0, 0);
    EXPECT_FLOAT_EQ(arc.maxy, 0.75f);
    EXPECT_FLOAT_EQ(arc.miny, 0);
    EXPECT_FLOAT_EQ(arc.maxx, 1);
}

}  // namespace
}  // namespace halvora
