// Ruler marks and painting.
#include "gui/rulers.h"

#include "foundation/length_units.h"

#include <QPainter>

#include <cmath>

namespace halvora {

namespace {

constexpr int32_t kPieceLength = 50;
constexpr int32_t kRulerThickness = 33;

// Rounds the units covered by one 50-pixel piece to a label spacing: 13.2 gives 10. From 70
// upwards the spacing stays 100.
double Step(double raw) {
    if (raw < 2.5) return 1;
    if (raw < 7.5) return 5;
    if (raw < 15) return 10;
    if (raw < 30) return 20;
    if (raw < 70) return 40;
    return 100;
}

}  // namespace

bool RulerIsMetric(int32_t language, bool englishMillimetres) {
    return InterfaceLengthUnit(language, englishMillimetres) == LengthUnit::Millimetre;
}

std::vector<RulerMark> RulerMarks(int32_t length, int32_t offset, bool metric, double dpi, double zoom,
                                  bool vertical) {
    std::vector<RulerMark> marks;
    // The vertical ruler measures up to its last pixel.
    const int32_t span = vertical ? length - 1 : length;
    const int32_t pieces = span / kPieceLength;
    if (pieces <= 0 || dpi <= 0 || zoom <= 0) return marks;
    // Units per inch: millimetres, or tenths of an inch. Dividing a label's value by 10 later
    // therefore gives centimetres or inches.
    const double f = metric ? kMillimetresPerInch : 10;
    const double a = offset * f / dpi * 100 / zoom;
    const double b = (double{static_cast<double>(length)} + offset) * f / dpi * 100 / zoom;
    // Written as a negation so that a NaN range is refused too.
    if (!(b > a)) return marks;
    const double d = Step((b - a) / pieces);
    // One step more on each side, so marks just beyond the ends are covered. For a horizontal
    // metric ruler of 500 pixels at offset 0, 96 dpi and zoom 100, b is 132.3 and d is 10, so m is
    // -1 and n is 14; i = 20 gives t = 20, position 75 and label 2.
    const auto m = static_cast<int64_t>(std::trunc(a / d - 1)), n = static_cast<int64_t>(std::trunc(b / d + 1));
    for (int64_t i = 10 * m; i <= 10 * n; ++i) {
        const double t = std::trunc(static_cast<double>(i) * d / 10);
        const double pos = std::trunc(span * (t - a) / (b - a));
        // The vertical ruler keeps marks above its top edge, so the lower part of such a label's
        // text can still show.
        if (!vertical && pos < 0) continue;
        RulerMark mark;
        // Clamped first, because converting a double outside the int32_t range is undefined.
        mark.pos = static_cast<int32_t>(std::clamp(pos, -1e9, 1e9));
        if (i % 10 == 0) {
            mark.kind = RulerMarkKind::Label;
            mark.label = t / 10;
        } else {
            // i can be negative, where an odd i leaves a remainder of -1, so the test is against 0
            // and not 1.
            mark.kind = (i % 2 != 0) ? RulerMarkKind::Long : RulerMarkKind::Short;
        }
        marks.push_back(mark);
    }
    return marks;
}

Ruler::Ruler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Qt::Horizontal ? "TRuler" : "LRuler");
    if (orientation == Qt::Horizontal) {
        setFixedHeight(kRulerThickness);
    } else {
        setFixedWidth(kRulerThickness);
    }
    // paintEvent covers the whole widget with its picture, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Ruler::setScale(int32_t offset, bool metric, double dpi, double zoom) {
    offset_ = offset;
    metric_ = metric;
    dpi_ = dpi;
    zoom_ = zoom;
    Recompute();
    update();
}

// A negative position hides the marker. The marks do not depend on it, so they are not recomputed.
void Ruler::setMarker(int32_t pos) {
    marker_ = pos;
    update();
}

void Ruler::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The marks depend on the length; Qt sends a paint event after a resize, so no update() is
    // needed.
    Recompute();
}

void Ruler::Recompute() {
    const bool vertical = orientation_ == Qt::Vertical;
    marks_ = RulerMarks(vertical ? height() : width(), offset_, metric_, dpi_, zoom_, vertical);
}

void Ruler::paintEvent(QPaintEvent*) {
    const int W = width(), H = height();
    // Drawn off-screen and copied at once, so the ruler does not flicker while the view scrolls.
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The enclosing block ends this painter before the finished picture is copied to the
        // widget.
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(0, 0, W - 1, H - 1);
        QFont font("Arial");
        font.setPointSize(10);
        p.setFont(font);
        const bool vertical = orientation_ == Qt::Vertical;
        const int across = vertical ? W : H;
        for (const RulerMark& m : marks_) {
            int from = 0;
            switch (m.kind) {
                case RulerMarkKind::Label: from = 0; break;
                // With a thickness of 33 a long mark runs from 21 to 32 and a short one from 24 to
                // 32; labels get a line across the full thickness.
                case RulerMarkKind::Long: from = across - 1 - across / 3; break;
                case RulerMarkKind::Short: from = across - 1 - across / 3 + 3; break;
            }
            if (vertical) {
                p.drawLine(from, m.pos, W - 1, m.pos);
            } else {
                p.drawLine(m.pos, from, m.pos, H - 1);
            }
            if (m.kind == RulerMarkKind::Label) {
                // This format drops trailing zeros, so labels read 2 or 0.5.
                const QString text = QString::number(m.label, 'g', 15);
                const QPoint at = vertical ? QPoint(1, m.pos) : QPoint(m.pos + 1, 1);
                p.drawText(QRect(at, QSize(200, 40)), Qt::AlignLeft | Qt::AlignTop, text);
            }
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, picture);
    if (marker_ >= 0) {
        // The mouse marker is an XOR line, so moving it restores what was under it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // White as the XOR source inverts the colours beneath, so the marker shows on the white
        // ground and across black marks.
        p.setPen(QPen(Qt::white, 0));
        if (orientation_ == Qt::Vertical) {
            p.drawLine(0, marker_, W, marker_);
        } else {
            p.drawLine(marker_, 0, marker_, H);
        }
    }
}

}  // namespace halvora
