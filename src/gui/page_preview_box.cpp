// The tabs' page preview.
#include "gui/page_preview_box.h"

#include "gui/page_frame.h"
#include "gui/page_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace halvora {

PagePreviewBox::PagePreviewBox(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The Window role takes over the palette's Dark colour, and paintEvent hands that same role to
    // the page frame, so frame and automatic background fill stay in one colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
}

void PagePreviewBox::setPicture(QImage picture) {
    picture_ = std::move(picture);
    // A 200 x 300 picture makes the box 210 x 310. A null picture keeps the last size, and the
    // repaint then shows bare background.
    if (!picture_.isNull()) resize(picture_.width() + 2 * kPreviewOrigin, picture_.height() + 2 * kPreviewOrigin);
    update();
}

void PagePreviewBox::setMarker(std::optional<PreviewPoint> marker) {
    marker_ = marker;
    update();
}

void PagePreviewBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull()) return;
    p.drawImage(kPreviewOrigin, kPreviewOrigin, picture_);
    DrawPageFrame(p, kPreviewOrigin, kPreviewOrigin, picture_.width(), picture_.height(), palette().color(QPalette::Window));
    if (marker_) DrawTargetCross(p, *marker_);
}

void PagePreviewBox::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Whichever mouse button was pressed, the pixel still includes the kPreviewOrigin offset.
    if (pressed) pressed(at.x(), at.y());
}

}  // namespace halvora
