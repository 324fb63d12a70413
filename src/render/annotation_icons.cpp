/*
 * Draws the small pictures of text notes as plain shapes computed from the edges of a rectangle,
 * so they scale with the page. DrawIcon derives one set of measures from the rectangle and picks
 * the shape by number. Shapes are outlined and filled with the painter's current pen and brush,
 * which the caller must set first. Lines and Letters add the ruling and the characters that some
 * of the icons carry.
 */
#include "render/annotation_icons.h"

#include "render/window_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace halvora {

namespace {

// The three rules lie at a quarter, half and three quarters of h: for top 0 and h 60 they are at
// 15, 30 and 45. The inset of penw + 5 keeps them off the side strokes.
void Lines(QPainter& p, int32_t left, int32_t right, int32_t top, int32_t h, int32_t penw) {
    for (int32_t i = 1; i <= 3; ++i) {
        const int32_t y = top + h * i / 4;
        p.drawLine(left + penw + 5, y, right - penw - 5, y);
    }
}

// A letter or two as an outline filled with brush, centred on cx with its top at y.
void Letters(QPainter& p, const QString& text, int32_t cx, int32_t y, int32_t height, const QBrush& brush,
             const QPen& pen) {
    // Without the window fonts, or in a box with no height, the letters are left out and the rest
    // of the icon still appears.
    if (!WindowFontsReady() || height <= 0) return;
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, height));
    const QFontMetricsF m(f);
    QPainterPath path;
    // addText takes the baseline, so the ascent is added to y to bring the top of the letters
    // there.
    path.addText(cx - m.horizontalAdvance(text) / 2, y + m.ascent(), f, text);
    p.save();
    p.setPen(pen);
    p.setBrush(brush);
    p.drawPath(path);
    p.restore();
}

}  // namespace

void DrawIcon(QPainter& p, const QRect& rre, int32_t kind, const QColor& textcolour) {
    const int32_t left = rre.left(), top = rre.top(), right = rre.right(), bottom = rre.bottom();
    // Sizes are differences of the edges; QRect's own width and height would count one pixel more.
    const int32_t h = bottom - top;
    const int32_t cx = left + (right - left) / 2, cy = top + h / 2;
    const int32_t penw = std::max(1, h / 15);
    const QPen outer = p.pen();
    QPen ruled = outer;
    ruled.setWidth(penw);
    switch (kind) {
        case 0:
            p.drawRoundedRect(QRect(left, top, right - left, h), 5, 5);
            p.setPen(ruled);
            Lines(p, left, right, top, h, penw);
            break;
        case 1:
            p.drawPolygon(QPolygon({QPoint(left, bottom), QPoint(cx, top), QPoint(right, bottom)}));
            break;
        case 2:
            // The cut corner is 10 pixels at any size, so the ruling below is spread over h - 10
            // to stay above the fold.
            p.drawPolygon(QPolygon({QPoint(left, bottom), QPoint(left, top), QPoint(right, top), QPoint(right, bottom - 10),
                                    QPoint(right - 10, bottom)}));
            p.drawPolyline(QPolygon({QPoint(right, bottom - 10), QPoint(right - 10, bottom - 10), QPoint(right - 10, bottom)}));
            p.setPen(ruled);
            Lines(p, left, right, top, h - 10, penw);
            break;
        case 3: {
            // With H = 100 the stem strokes are c = 10 wide and the bowl has radius r = 30 about
            // xr = right - 30, just where the stem's outline ends. When H is no multiple of 10 the
            // two may differ by a pixel (H = 25 gives 6 and 7), and arcTo bridges that with a
            // straight line.
            const int32_t H = h + 1, c = H / 10, b = bottom - 5 * H / 10;
            const int32_t xr = right - 3 * H / 10, r = H - 7 * H / 10;
            QPainterPath path;
            path.moveTo(right, top);
            for (const QPoint q : {QPoint(right, bottom), QPoint(right - c, bottom), QPoint(right - c, top + H / 5),
                                   QPoint(right - 2 * c, top + H / 5), QPoint(right - 2 * c, bottom),
                                   QPoint(right - 3 * c, bottom), QPoint(right - 3 * c, b)})
                path.lineTo(q);
            // The bowl: half a circle from the stem's foot round to the top.
            path.arcTo(QRectF(xr - r, top, 2 * r, b - top), 270, -180);
            path.lineTo(right, top);
            p.drawPath(path);
            break;
        }
        case 4: {
            const int32_t q = (h / 2) / 2;
            p.drawPolygon(QPolygon({QPoint(cx - q, cy), QPoint(cx, top), QPoint(cx + q, cy)}));
            Letters(p, QStringLiteral("NP"), cx, cy, h / 2, textcolour, Qt::NoPen);
            break;
        }
        case 5: {
            const int32_t s = h / 10, d = left + h / 10, e = left + h / 2, f = top + 3 * h / 10;
            const int32_t e2 = e + h / 2 - 2 * h / 10, g = f + h / 2;
            p.drawPolygon(QPolygon({QPoint(d, top), QPoint(e - s, top), QPoint(e, top + s), QPoint(e, f),
                                    QPoint(e + h / 2, g), QPoint(e + h / 2, g + s), QPoint(e2, g + s), QPoint(e2, g),
                                    QPoint(e2 - s, g), QPoint(e2 - s, g - s), QPoint(e2 - 2 * s, g - s),
                                    QPoint(e2 - 2 * s, g - 2 * s), QPoint(e2 - 3 * s, g - 2 * s),
                                    QPoint(e2 - 4 * s, g - 3 * s), QPoint(d, g - s - h / 5),
                                    QPoint(left, g - 2 * s - h / 5), QPoint(left, top + s)}));
            p.save();
            p.setBrush(Qt::black);
            // The hole of the key is filled black whatever the brush; the save and restore around
            // it give the caller's brush back.
            p.drawEllipse(QRect(QPoint(d, top + h / 10), QPoint(left + 2 * h / 10, top + 2 * h / 10)));
            p.restore();
            break;
        }
        case 6:
            p.drawEllipse(QRect(left, top, right - left, h));
            Letters(p, QStringLiteral("?"), cx, top, h, Qt::white, QPen(textcolour));
            break;
        default: break;
    }
    p.setPen(outer);
}

}  // namespace halvora
