// Page pictures for the exports: a page painted as picture output (turned by its /Rotate) and
// handed over as a 24-bit picture of the picture library.
#pragma once

#include "platform/dib/dib.h"
#include "render/view_host.h"

#include <QImage>

#include <cstdint>

namespace halvora {

class DocumentState;

// A new 24-bit picture of the image's size with its pixels (the image is opaque).
bool Bitmap2DIB(const QImage& image, dib& out);

// The pixels of a 24-bit picture as an image (null for other depths or no picture).
QImage DibToQImage(const dib& picture);

// Page (1-based) painted upright at zoom per cent of dpi, repeating while the painter asks; a null
// image for no such page or one that gives no picture.
QImage PaintPagePicture(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi);

// Paints page (1-based) at zoom per cent of dpi, repeating while the painter asks, into out
// (replacing what it held), turned by /Rotate unless `upright`. False, with out empty, for a
// page that gives no picture.
bool PaintPageToDib(DocumentState& doc, ViewHost& host, int32_t page, double zoom, double dpi, dib& out,
                    bool upright = false);

}  // namespace halvora
