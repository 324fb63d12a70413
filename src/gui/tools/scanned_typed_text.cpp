/*
 * Draws the same text twice, once for the mask and once for the colours. Both pictures come from
 * one routine with the same font and position, so a text pixel of the mask has its colour at the
 * same place in the other picture. The result is false as soon as one picture cannot be made.
 */
#include "gui/tools/scanned_typed_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace halvora {

namespace {

// The font whose ascent plus descent is the cell height, as a positive font height asks.
QFont CellFont(const TypedTextStyle& style) {
    QFont font(QString::fromStdU16String(style.family));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(style.bold);
    font.setUnderline(style.underline);
    const int cell = std::max(style.cellHeight, 1);
    font.setPixelSize(cell);
    // The pixel size alone does not fix ascent plus descent, so the font is measured and scaled
    // once. With a cell of 24 and a measured height of 28 the size becomes 24 * 24 / 28 = 20.
    const int height = QFontMetrics(font).height();
    if (height > 0 && height != cell) font.setPixelSize(std::max(1, cell * cell / height));
    return font;
}

bool ToDib(const QImage& image, dib& out) {
    if (!out.Allocate(image.width(), image.height(), 24)) return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint8_t* dst = out.TopRow(y);
        for (int x = 0; x < image.width(); ++x) {
            // The dib stores blue first, then green and red.
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
    }
    return true;
}

bool Draw(std::u16string_view text, const QFont& font, QColor ink, QColor paper, int32_t x, int32_t y,
          int32_t cell, int32_t width, int32_t height, dib& out) {
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return false;
    image.fill(paper);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(ink);
        const int ascent = QFontMetrics(font).ascent();
        // drawText takes the baseline, while y is the bottom of the cell. With y 100, a cell of 24
        // and an ascent of 19 the baseline is 100 - 24 + 19 = 95.
        p.drawText(QPoint(x, y - cell + ascent), QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The painter's block has ended, so the drawing is finished before the pixels are read.
    return ToDib(image, out);
}

}  // namespace

bool DrawTypedText(std::u16string_view text, const TypedTextStyle& style, int32_t x, int32_t y, int32_t width,
                   int32_t height, dib& mask, dib& colours) {
    if (width < 1 || height < 1) return false;
    const QFont font = CellFont(style);
    const QColor ink(static_cast<int>(style.colour & 0xFF), static_cast<int>((style.colour >> 8) & 0xFF),
                     static_cast<int>((style.colour >> 16) & 0xFF));
    return Draw(text, font, Qt::black, Qt::white, x, y, style.cellHeight, width, height, mask) &&
           Draw(text, font, ink, Qt::black, x, y, style.cellHeight, width, height, colours);
}

}  // namespace halvora
