// The ellipse outline: the pen's colour on the box's edges' midpoints, the inside and the outside
// left as they were, the brush never used; an empty box draws nothing.
#include "render/screen_ellipse.h"

#include <QImage>

#include <gtest/gtest.h>

namespace halvora {
namespace {

QImage Drawn(int x1, int y1, int x2, int y2) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::red);
    ScreenEllipse(p, x1, y1, x2, y2);
    p.end();
    return image;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(ScreenEllipse, OutlineWithThePenOnly) {
    // The corners given in either order draw the same.
    for (const QImage& image : {Drawn(5, 5, 35, 25), Drawn(35, 25, 5, 5)}) {
        EXPECT_TRUE(Dark(image, 5, 15));   // left edge
        EXPECT_TRUE(Dark(image, 20, 5));   // top edge
        EXPECT_TRUE(Dark(image, 34, 15));  // right edge, inside the exclusive end
        EXPECT_TRUE(Dark(image, 20, 24));  // bottom edge
        EXPECT_EQ(image.pixel(20, 15), QColor(Qt::white).rgb());  // no fill
        EXPECT_EQ(image.pixel(6, 6), QColor(Qt::white).rgb());    // outside, near the corner
        EXPECT_EQ(image.pixel(36, 15), QColor(Qt::white).rgb());
    }
    const QImage empty = Drawn(10, 10, 10, 20);
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(empty.pixel(x, y), QColor(Qt::white).rgb()) << x << "," << y;
}

}  // namespace
}  // namespace halvora
