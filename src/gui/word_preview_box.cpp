// The converter's page preview.
#include "gui/word_preview_box.h"

#include "render/word_page_picture.h"
#include "tools/word/word_preview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace halvora {

WordPreviewBox::WordPreviewBox(QScrollArea* scrollBox, int32_t dpi) : scrollBox_(scrollBox), dpi_(dpi > 0 ? dpi : 96) {
    setObjectName("PaintBox1");
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setSingleShot(true);
    timer2_->setInterval(1);
    connect(timer2_, &QTimer::timeout, this, [this] {
        Relayout();
        ScrollCursorinView(std::nullopt);  // the converter has no caret of its own
    });
    scrollBox_->setWidget(this);
    scrollBox_->setWidgetResizable(false);
    scrollBox_->viewport()->installEventFilter(this);
}

void WordPreviewBox::setDocument(word::WordDocument* doc) {
    doc_ = doc;
    schedule();
}

void WordPreviewBox::schedule() { timer2_->start(); }

void WordPreviewBox::Prepare() {
    if (!doc_) return;
    // The first drawing brings the table widths into millimetres and lays out again; frames may
    // ask for more rounds. The pass draws on no surface.
    if (doc_->needRefreshTableWidths) {
        word::NullSurface headless(doc_->metrics(), dpi_);
        word::PreviewPass(*doc_, headless, dpi_);
    }
}

void WordPreviewBox::Relayout() {
    Prepare();
    QSize need(1, 1);
    if (doc_) {
        const word::PreviewSizes s = word::PreviewSizesOf(*doc_, dpi_, doc_->zoom);
        need = QSize(s.boxwidth, s.boxheight);
    }
    // The inside the scroll area keeps beside the scroll bars the pages will need: a box as wide
    // as the inside must not bring a horizontal bar of its own.
    const QSize most = scrollBox_->maximumViewportSize();
    const int bar = scrollBox_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBox_);
    bool vertical = need.height() > most.height();
    const bool horizontal = need.width() > most.width() - (vertical ? bar : 0);
    vertical = vertical || (horizontal && need.height() > most.height() - bar);
    const QSize inside(most.width() - (vertical ? bar : 0), most.height() - (horizontal ? bar : 0));
    const QSize size(std::max(need.width(), inside.width()), std::max(need.height(), inside.height()));
    centre_ = QPoint((size.width() - need.width()) / 2, (size.height() - need.height()) / 2);
    if (this->size() != size) setFixedSize(size);
    update();
}

void WordPreviewBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    if (!doc_ || doc_->needRefreshTableWidths) return;
    const word::PreviewSizes s = word::PreviewSizesOf(*doc_, dpi_, doc_->zoom);
    const int32_t pages = doc_->GetAnzPages();
    for (int32_t t = 0; t < pages; ++t) {
        // A page's strip: the paper with its grey surround, 16 pixels above and 20 below.
        const QRect strip(centre_.x(), centre_.y() + s.StripTop(t), s.pw + 36, s.ph + 36);
        if (!strip.intersects(event->rect())) continue;
        painter.drawImage(strip.topLeft(), word::WordPagePreview(*doc_, t, dpi_));
    }
}

void WordPreviewBox::ScrollCursorinView(std::optional<QPoint> caret) {
    if (!caret) return;
    QScrollBar* v = scrollBox_->verticalScrollBar();
    const int top = caret->y() + v->value(), bottom = top + 22;
    const int client = scrollBox_->viewport()->height();
    if (top < v->value()) v->setValue(top);
    else if (bottom > v->value() + client) v->setValue(bottom - client);
}

QPoint WordPreviewBox::ViewportPos(const QPoint& local) const { return mapTo(scrollBox_->viewport(), local); }

void WordPreviewBox::mousePressEvent(QMouseEvent* event) {
    ziehen_ = true;
    zieh_ = ViewportPos(event->position().toPoint());
}

void WordPreviewBox::mouseMoveEvent(QMouseEvent* event) {
    if (!ziehen_) return;
    // The press point stays: a mouse held away from it keeps scrolling at every move event.
    const QPoint p = ViewportPos(event->position().toPoint());
    QScrollBar* h = scrollBox_->horizontalScrollBar();
    QScrollBar* v = scrollBox_->verticalScrollBar();
    h->setValue(std::clamp(h->value() + zieh_.x() - p.x(), 0, h->maximum()));
    v->setValue(std::clamp(v->value() + zieh_.y() - p.y(), 0, v->maximum()));
}

void WordPreviewBox::mouseReleaseEvent(QMouseEvent*) { ziehen_ = false; }

bool WordPreviewBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize) schedule();
    return QWidget::eventFilter(watched, event);
}

}  // namespace halvora
