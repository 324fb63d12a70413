// The converter's page preview: a column of laid-out pages in a paint box inside a scroll area,
// only the visible pages drawn, centred when the area is wider or higher than the pages, and
// panned by dragging with the mouse.
#pragma once

#include "tools/word/word_document.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QScrollArea;
class QTimer;

namespace halvora {

class WordPreviewBox final : public QWidget {
public:
    WordPreviewBox(QScrollArea* scrollBox, int32_t dpi);

    // The document shown; none shows nothing.
    void setDocument(word::WordDocument* doc);
    // Timer2: a repaint at the next idle moment (after reading, and after a new layout).
    void schedule();
    // Brings the paint box to the size the pages need (at least the scroll area's inside) and
    // repaints.
    void Relayout();
    // The offset that centres the pages in a wider or higher box.
    QPoint centring() const { return centre_; }
    // Scrolls vertically so that a caret rectangle at `caret` (relative to the visible part) is
    // visible; nothing without a caret.
    void ScrollCursorinView(std::optional<QPoint> caret);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the preview's first drawing (table widths) and any new layout it asks for.
    void Prepare();
    QPoint ViewportPos(const QPoint& local) const;

    QScrollArea* scrollBox_;
    int32_t dpi_;
    word::WordDocument* doc_ = nullptr;
    QTimer* timer2_ = nullptr;
    QPoint centre_;
    bool ziehen_ = false;
    QPoint zieh_;
};

}  // namespace halvora
