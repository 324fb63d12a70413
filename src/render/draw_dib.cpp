/*
 * Draws a source rectangle of a picture scaled onto a painter. DrawDib trims source and
 * destination together, stops when nothing is left, then turns the source y into a row counted
 * from the top. Pictures of 8 or 24 bits normally go out one destination row at a time, built by
 * picking source pixels; a 24-bit picture for a halftoned low-depth screen is reduced in colours
 * as a whole first, and other depths are drawn from a converted image.
 */
#include "render/draw_dib.h"

#include "render/picture_painter.h"

#include <cmath>

namespace halvora {

namespace {

int32_t Scaled(int64_t length, int64_t num, int64_t den) {
    if (den == 0) return 0;
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(length) * static_cast<double>(num) /
                                               static_cast<double>(den)));
}

// Does not check x or toprow: StretchDibRow tests both before it calls. Depths other than 24 are
// read as one palette index per byte.
QRgb SourcePixel(const dib& d, int32_t x, int32_t toprow) {
    const int32_t bits = d.pmi->bmiHeader.biBitCount;
    const uint8_t* row = d.TopRow(toprow);
    if (bits == 24) return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const RGBQUAD& q = d.pmi->bmiColors[row[x]];
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A 6 x 6 x 6 colour cube: the palette screens of 8 bits show.
QImage Halftoned(QImage img) {
    img = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Rounds to the nearest of six levels 51 apart; the division must come before the
            // multiplication: 100 gives 627 / 255 = 2, so 102.
            auto q = [](int v) { return (v * 5 + 127) / 255 * 51; };
            row[x] = qRgb(q(qRed(row[x])), q(qGreen(row[x])), q(qBlue(row[x])));
        }
    }
    return img;
}

}  // namespace

DibDrawRect ClipDibRect(DibDrawRect r, int32_t W, int32_t H) {
    if (r.sx + r.sw > W) {
        r.dw = Scaled(r.dw, W - r.sx, r.sw);
        r.sw = W - r.sx;
    }
    // Rows cut at the bottom leave the destination's y alone: sy -2, sh 10, dh 20 becomes sy 0, sh
    // 8, dh 16. Cuts at the top or left must also move the destination's origin by what was lost.
    if (r.sy < 0) {
        r.dh = Scaled(r.dh, r.sy + r.sh, r.sh);
        r.sh += r.sy;
        r.sy = 0;
    }
    if (r.sy + r.sh > H) {
        const int32_t h = H - r.sy;
        const int32_t kept = Scaled(r.dh, h, r.sh);
        r.y += r.dh - kept;
        r.dh = kept;
        r.sh = h;
    }
    if (r.sx < 0) {
        const int32_t w = r.sx + r.sw;
        const int32_t kept = Scaled(r.dw, w, r.sw);
        r.x += r.dw - kept;
        r.dw = kept;
        r.sw = w;
        r.sx = 0;
    }
    return r;
}

QImage StretchDibRow(const dib& d, int32_t sx, int32_t sw, int32_t dw, int32_t toprow) {
    QImage row(dw, 1, QImage::Format_RGB32);
    row.fill(0);
    const int32_t W = d.pmi->bmiHeader.biWidth, H = std::abs(d.pmi->bmiHeader.biHeight);
    if (toprow < 0 || toprow >= H) return row;
    auto* out = reinterpret_cast<QRgb*>(row.scanLine(0));
    for (int32_t i = 0; i < dw; ++i) {
        // The 64-bit product keeps large sizes from overflowing. With sw 3 and dw 6 the columns
        // are 0, 0, 1, 1, 2, 2.
        const int64_t col = sx + int64_t{sw} * i / dw;
        if (col >= 0 && col < W) out[i] = SourcePixel(d, static_cast<int32_t>(col), toprow);
    }
    return row;
}

void DrawDib(QPainter& p, const DibDrawRect& given, const dib& d, bool halftone, int32_t screendepth) {
    if (!d.poi || !d.pmi) return;
    const int32_t W = d.pmi->bmiHeader.biWidth, H = std::abs(d.pmi->bmiHeader.biHeight);
    const int32_t bits = d.pmi->bmiHeader.biBitCount;
    const DibDrawRect r = ClipDibRect(given, W, H);
    // Nothing left to draw after clipping: return before any scaling divides by it.
    if (r.dw <= 0 || r.dh <= 0 || r.sw <= 0 || r.sh <= 0) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target(r.x, r.y, r.dw, r.dh);
    // Flips y: with H 100, sy 10 and sh 20, the top source row is 70.
    const QRect source(r.sx, H - r.sy - r.sh, r.sw, r.sh);
    if (bits == 24 && halftone && screendepth <= 8) {
        p.drawImage(target, Halftoned(DibToImage(d)), source);
    } else if (bits == 24 || bits == 8) {
        const int32_t toprow = H - r.sy - r.sh;
        for (int32_t row = 0; row < r.dh; ++row) {
            const int32_t t = toprow + static_cast<int32_t>(int64_t{r.sh} * row / r.dh);
            p.drawImage(r.x, r.y + row, StretchDibRow(d, r.sx, r.sw, r.dw, t));
        }
    } else {
        p.drawImage(target, DibToImage(d), source);
    }
    p.restore();
}

}  // namespace halvora
