// The converter's page preview painted into a picture: a QPainter surface on a QImage for the
// word page drawing (text through QRawFont on the installed font that stands for a face name),
// and the preview bitmap of one page with its grey surround, outline and shadow.
#pragma once

#include "tools/word/word_document.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace halvora::word {

// Page index `page` as the preview shows it at dpi and the document's zoom: a bitmap of
// mx + pw + 20 by my + ph + 20 pixels with the paper at (16, 16).
QImage WordPagePreview(WordDocument& doc, int32_t page, int32_t dpi);

// The same written as a PNG file; false when it cannot be written.
bool SaveWordPagePreview(WordDocument& doc, int32_t page, int32_t dpi, const std::string& path);

}  // namespace halvora::word
