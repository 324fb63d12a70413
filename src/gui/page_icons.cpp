// Rendering page pictures and thumbnails.
#include "gui/page_icons.h"

#include "gui/page_frame.h"
#include "model/document_state.h"
#include "render/page_picture.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace halvora {

// Paints the page at the preview origin, frames it and copies the canvas into the icon. Every
// early return hands back the icon as PageIcon constructs it.
PageIcon RenderPageIcon(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi) {
    PageIcon icon;
    // Written as a negated comparison so that a NaN zoom is turned away along with zero and
    // negative ones.
    if (!(zoom > 0)) return icon;
    const QImage picture = PaintPagePicture(doc, host, page, zoom, dpi);
    if (picture.isNull()) return icon;
    QImage canvas(PageIcon::kSize, PageIcon::kSize, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas rows are read below.
        QPainter p(&canvas);
        p.drawImage(kPreviewOrigin, kPreviewOrigin, picture);
        // The frame clears a band starting 5 pixels outside the page, so with the origin at 5 it
        // begins exactly at pixel 0.
        DrawPageFrame(p, kPreviewOrigin, kPreviewOrigin, picture.width(), picture.height(), Qt::white);
    }
    for (int32_t y = 0; y < PageIcon::kSize; ++y) {
        std::memcpy(icon.pixels.data() + static_cast<size_t>(y) * PageIcon::kSize, canvas.constScanLine(y),
                    PageIcon::kSize * sizeof(uint32_t));
    }
    return icon;
}

QImage IconImage(const PageIcon& icon) {
    QImage image(PageIcon::kSize, PageIcon::kSize, QImage::Format_ARGB32);
    for (int32_t y = 0; y < PageIcon::kSize; ++y) {
        std::memcpy(image.scanLine(y), icon.pixels.data() + static_cast<size_t>(y) * PageIcon::kSize,
                    PageIcon::kSize * sizeof(uint32_t));
    }
    return image;
}

bool IsBlankIcon(const PageIcon& icon) {
    static const PageIcon blank;
    // Icons never drawn may share the blank icon's pixels; otherwise they are compared.
    if (icon.pixels.data() == blank.pixels.data()) return true;
    // One differing pixel is enough to make the icon count as drawn.
    return std::equal(icon.pixels.data(), icon.pixels.data() + icon.pixels.size(), blank.pixels.data());
}

}  // namespace halvora

namespace halvora {

// The two strokes reach 10 pixels from c in each direction; save and restore keep the caller's pen
// and background mode.
void DrawTargetCross(QPainter& p, PreviewPoint c) {
    p.save();
    p.setPen(QPen(Qt::red, 2));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.drawLine(c.x - 10, c.y - 10, c.x + 10, c.y + 10);
    p.drawLine(c.x + 10, c.y - 10, c.x - 10, c.y + 10);
    p.restore();
}

}  // namespace halvora
