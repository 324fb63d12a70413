// The magnifier and crop-picture windows.
#include "gui/picture_windows.h"

#include "gui/dialog_buttons.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

TMagnifyForm::TMagnifyForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("MagnifyForm");
    setWindowTitle(tr("Screen magnifier"));
    resize(320, 240);
}

void TMagnifyForm::setBitmap(const QImage& bit) {
    bit_ = bit;
    update();
}

// Integer division: a 320 by 240 window gives 80 by 60, which paintEvent stretches back over the
// whole widget, hence the fourfold enlargement. A side under 4 pixels gives 0, and
// GrabScreenAround then returns a null image.
QSize TMagnifyForm::grabSize() const { return {width() / 4, height() / 4}; }

QImage TMagnifyForm::GrabScreenAround(QPoint gp) const {
    // Wayland gives no program the screen's pixels.
    if (QGuiApplication::platformName().startsWith("wayland")) return {};
    QScreen* screen = QGuiApplication::screenAt(gp);
    const QSize size = grabSize();
    if (!screen || size.isEmpty()) return {};
    // gp is global, while grabWindow(0, ...) counts from the corner of its own screen, so the
    // screen's origin comes off first, then half the area to centre it. With a screen starting at
    // (1920, 0), gp (2000, 100) and an 80 by 60 area, the grab starts at (40, 70).
    const QPoint at = gp - screen->geometry().topLeft() - QPoint(size.width() / 2, size.height() / 2);
    return screen->grabWindow(0, at.x(), at.y(), size.width(), size.height()).toImage();
}

void TMagnifyForm::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    update();
}

void TMagnifyForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (bit_.isNull()) {
        p.fillRect(rect(), palette().window());
    } else {
        p.drawImage(rect(), bit_);
    }
    if (note_.isEmpty()) return;
    const QRect line(0, height() - fontMetrics().height() - 4, width(), fontMetrics().height() + 4);
    p.fillRect(line, palette().window());
    p.setPen(palette().windowText().color());
    p.drawText(line, Qt::AlignCenter | Qt::TextWordWrap, note_);
}

// Keeps references to the picture, the crop state and the zoom box, so they must outlive its use.
// In TCropPictureForm the first two are members, destroyed before Qt deletes the child widgets, so
// a destructor added here must not touch them.
CropPicturePaintBox::CropPicturePaintBox(const QImage& picture, PictureCrop& crop, const QSpinBox& zoom,
                                         QWidget* parent)
    : QWidget(parent), picture_(picture), crop_(crop), zoom_(zoom) {
    setObjectName("PaintBox1");
    Sync();
}

// Refits the widget to the zoomed picture; the surrounding QScrollArea takes its scroll range from
// this fixed size. Each side is kept to at least 1 pixel.
void CropPicturePaintBox::Sync() {
    const CropPictureView v = crop_.View(picture_.width(), picture_.height(), zoom_.value());
    if (size() != QSize(v.width, v.height)) setFixedSize(std::max(v.width, 1), std::max(v.height, 1));
    update();
}

void CropPicturePaintBox::paintEvent(QPaintEvent*) {
    const CropPictureView v = crop_.View(picture_.width(), picture_.height(), zoom_.value());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, v.width, v.height), picture_);
    p.setPen(QPen(Qt::red, 1, Qt::DotLine));
    p.setBackground(Qt::white);
    // The opaque background fills the gaps between the red dots with white, which keeps the guide
    // lines visible on a picture of any colour.
    p.setBackgroundMode(Qt::OpaqueMode);
    for (const int x : {v.left, v.right}) p.drawLine(x, 0, x, v.height);
    for (const int y : {v.top, v.bottom}) p.drawLine(0, y, v.width, y);
}

void CropPicturePaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    crop_.Click(at.x(), at.y(), zoom_.value());
    update();
}

TCropPictureForm::TCropPictureForm(QImage picture, QWidget* parent) : QDialog(parent), di_(std::move(picture)) {
    setObjectName("CropPictureForm");
    setWindowTitle(tr("Crop picture..."));
    ZoomEd_ = new QSpinBox(this);
    ZoomEd_->setObjectName("ZoomEd");
    ZoomEd_->setRange(1, 1000);
    ZoomEd_->setSingleStep(10);
    ZoomEd_->setValue(100);
    ZoomEd_->setSuffix(" %");
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBox1");
    // The paint box's constructor calls Sync(), which reads the zoom, so ZoomEd_ must already
    // exist and hold its starting value.
    PaintBox1_ = new CropPicturePaintBox(di_, crop_, *ZoomEd_, scroll);
    scroll->setWidget(PaintBox1_);
    connect(ZoomEd_, &QSpinBox::valueChanged, PaintBox1_, &CropPicturePaintBox::Sync);
    auto* form = new QFormLayout;
    form->addRow(tr("Zoom:"), ZoomEd_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(scroll, 1);
    column->addWidget(OkCancel(this));
    resize(640, 520);
}

void TCropPictureForm::setCrop(const PictureCrop& crop) {
    // Assigned into the same object the paint box refers to, so a repaint is enough to show it.
    crop_ = crop;
    PaintBox1_->update();
}

std::optional<TRect> AskPictureCrop(QWidget* parent, const QImage& picture, const TRect& start) {
    TCropPictureForm dialog(picture, parent);
    dialog.setCrop(PictureCrop{start, 0});
    // Clicks change only the dialog's own crop state, so cancelling drops them.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.crop().crop;
}

}  // namespace halvora
