// The geometry and drawing of selection marks, highlights, connectors and vertex handles.
#include "gui/selection_marks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(SelectionMarksTest, BordersOfTurnedAndMirroredMatrices) {
    const ViewMapping v{2, 10, 20, 500};
    // A unit square scaled by 50 x 30 at (110, 120): 100 x 60 pixels at (200, 500 - 2 x 130).
    EXPECT_EQ(RenderBorders({50, 0, 0, 30, 110, 120}, v), QRect(200, 240, 100, 60));
    // Mirrored both ways: the same box from the other corner, never a negative size.
    EXPECT_EQ(RenderBorders({-50, 0, 0, -30, 160, 150}, v), QRect(200, 240, 100, 60));
    // A quarter turn counter-clockwise: corner 2 (top-left) lies on the row of corner 4
    // (bottom-left), to its left.
    const TTextMarkInt k = RenderBordersTextMark({0, 1, -1, 0, 0, 0}, ViewMapping{1, 0, 0, 100}, 30, 10, 0, 50, 50);
    EXPECT_EQ(k.y2, k.y4);
    EXPECT_LT(k.x2, k.x4);
    // With descenders the bottom corners move a quarter of the height further down.
    const TTextMarkInt up = RenderBordersTextMark({1, 0, 0, 1, 0, 0}, ViewMapping{1, 0, 0, 100}, 30, 20, 0, 10, 10);
    const TTextMarkInt low =
        RenderBordersTextMark({1, 0, 0, 1, 0, 0}, ViewMapping{1, 0, 0, 100}, 30, 20, 0, 10, 10, true);
    EXPECT_EQ(low.y1 - up.y1, 5);
    EXPECT_EQ(low.y2, up.y2);
}

TEST(SelectionMarksTest, ConnectorFacesThePopup) {
    const QRect comment(10, 10, 40, 20), popup(200, 0, 60, 90);  // popup to the right
    const QPainterPath path = ConnectorPath(comment, popup);
    ASSERT_GE(path.elementCount(), 7);
    EXPECT_EQ(path.elementAt(0).x, 50);  // the comment's right edge, at its centre row
    EXPECT_EQ(path.elementAt(0).y, 20);
    EXPECT_EQ(path.elementAt(3).x, 200);  // one third down the popup's left edge
    EXPECT_EQ(path.elementAt(3).y, 30);
    EXPECT_EQ(path.elementAt(4).x, 200);  // two thirds down
    EXPECT_EQ(path.elementAt(4).y, 60);
    // Straight below: from the bottom edge to the popup's top edge.
    const QPainterPath below = ConnectorPath(comment, QRect(0, 200, 60, 30));
    EXPECT_EQ(below.elementAt(0).y, 30);
    EXPECT_EQ(below.elementAt(3).y, 200);
}

TEST(SelectionMarksTest, HandlesOnlyWithThePointerTool) {
    for (const bool pointer : {true, false}) {
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            markrec(p, QRect(20, 20, 50, 40), pointer);
        }
        EXPECT_EQ(QColor(canvas.pixel(20, 40)), QColor(Qt::black));  // the rectangle
        // A handle fills 6 x 6 pixels around the top-left corner.
        EXPECT_EQ(QColor(canvas.pixel(18, 18)) == QColor(Qt::black), pointer);
        EXPECT_EQ(QColor(canvas.pixel(45, 58)) == QColor(Qt::black), pointer);  // bottom midpoint
    }
}

TEST(SelectionMarksTest, VertexHandles) {
    QImage canvas(200, 200, QImage::Format_RGB32);
    QPainter p(&canvas);
    const VertexMapping v{1, 200, 0, 0, 0, 0, 0, 0};
    TPathPoint move;
    move.endx = 10, move.endy = 10;
    EXPECT_EQ(drawvectorpoints(p, std::span<const TPathPoint>(&move, 1), v), 1);
    TPathPoint line = move, curve = move;
    line.draws = 1, line.endx = 50;
    curve.draws = 1, curve.curve = 1, curve.endx = 90;
    const std::vector<TPathPoint> path = {move, line, curve, move};
    EXPECT_EQ(drawvectorpoints(p, path, v), 1 + 1 + 3 + 1);
}

}  // namespace
}  // namespace halvora
