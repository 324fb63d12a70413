// The preview paint box of the "Pages" and "Bookmarks" tabs: a page picture drawn from (5, 5) in
// its frame on the work-space colour, the box 10 pixels larger than the page, and optionally the
// red X of a picked point.
#pragma once

#include "document/preview_point.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace halvora {

class PagePreviewBox final : public QWidget {
    Q_OBJECT
public:
    explicit PagePreviewBox(QWidget* parent);
    // A null picture leaves the box empty in the work-space colour.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    void setMarker(std::optional<PreviewPoint> marker);
    // Called with the pixel of a mouse press, measured from the box's corner.
    std::function<void(int32_t x, int32_t y)> pressed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    std::optional<PreviewPoint> marker_;
};

}  // namespace halvora
