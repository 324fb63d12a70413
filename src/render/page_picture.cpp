/*
 * Paints a page into a 24-bit picture and converts between such pictures and images.
 * PaintPageToDib gets the upright page from PaintPagePicture, turns it by /Rotate unless asked not
 * to, and copies it out through Bitmap2DIB. A failed step surfaces as a null image or false.
 */
#include "render/page_picture.h"

#include "model/document_state.h"
#include "render/page_painter.h"

#include <cstring>

namespace halvora {

namespace {

// If the painter still asks after the fourth call, that call's result is taken as it stands.
constexpr int kMaxPaintCalls = 4;

}  // namespace

bool Bitmap2DIB(const QImage& image, dib& out) {
    out.Release();
    if (image.isNull()) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (!out.Allocate(rgb.width(), rgb.height(), 24)) return false;
    for (int y = 0; y < rgb.height(); ++y) {
        const uint8_t* src = rgb.constScanLine(y);
        uint8_t* dst = out.TopRow(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // RGB32 pixels take four bytes, blue first on a little-endian machine; the fourth is
            // dropped, so pixel 2 goes from bytes 8-10 to 6-8.
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    return true;
}

QImage DibToQImage(const dib& picture) {
    if (!picture.poi || DibBitCount(picture) != 24) return {};
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull()) return {};
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = picture.TopRow(y);
        uint8_t* dst = image.scanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            // RGB888 keeps red first, so the outer two bytes change places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return image;
}

QImage PaintPagePicture(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi) {
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return {};
    PaintPageArgs args;
    args.page = page;
    args.zoom = zoom;
    args.dpi = dpi;
    TBitmapPart bit;
    PaintPageResult r;
    for (int k = 0; k < kMaxPaintCalls; ++k) {
        r = PaintPage(doc, host, args, bit);
        if (!r.paintagain) break;
    }
    if (!r.painted || bit.image.isNull()) return {};
    return bit.image.copy(0, 0, r.width, r.height);
}

bool PaintPageToDib(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi, dib& out,
                    bool upright) {
    out.Release();
    const QImage picture = PaintPagePicture(doc, host, page, zoom, dpi);
    if (picture.isNull()) return false;
    // The index is in range here, since PaintPagePicture gives a null image for a page outside 1
    // to count.
    const int32_t state = upright ? 0 : RotationState(doc.pages[static_cast<size_t>(page - 1)].rotate);
    return Bitmap2DIB(TurnForOutput(picture, state), out);
}

}  // namespace halvora
