#include "render/picture_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvora {

namespace {

// Beyond this many pixels a coordinate is no page's.
constexpr double kMaxCoordinate = 1e9;
// The most bytes of samples held at once.
constexpr int kStripBytes = 1 << 20;

// The four premultiplied pixels around a sample, weighted by wx, wy out of 256.
QRgb Bilinear(QRgb a, QRgb b, QRgb c, QRgb d, uint32_t wx, uint32_t wy) {
    const uint32_t ix = 256 - wx, iy = 256 - wy;
    QRgb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = ((a >> shift) & 0xFF) * ix + ((b >> shift) & 0xFF) * wx;
        const uint32_t bottom = ((c >> shift) & 0xFF) * ix + ((d >> shift) & 0xFF) * wx;
        out |= ((top * iy + bottom * wy) >> 16) << shift;
    }
    return out;
}

}  // namespace

QSize ShrunkSize(QSize size, const QTransform& toWhole) {
    const double sx = std::hypot(toWhole.m11(), toWhole.m12()), sy = std::hypot(toWhole.m21(), toWhole.m22());
    // Bilinear samples are good down to half size; below that the picture is averaged first.
    auto side = [](int n, double s) {
        if (!(s < 0.5)) return n;
        return std::clamp(static_cast<int>(std::ceil(n * s)), 1, n);
    };
    return {side(size.width(), sx), side(size.height(), sy)};
}

void DrawPlacedImage(QPainter& p, const QImage& image, const QTransform& toWhole, QPoint start, bool smooth) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || !p.device()) return;
    bool invertible = false;
    const QTransform inv = toWhole.inverted(&invertible);
    if (!invertible || toWhole.isAffine() == false) return;
    const QRectF box = toWhole.mapRect(QRectF(0, 0, w, h));
    if (!(std::fabs(box.left()) < kMaxCoordinate && std::fabs(box.right()) < kMaxCoordinate &&
          std::fabs(box.top()) < kMaxCoordinate && std::fabs(box.bottom()) < kMaxCoordinate))
        return;
    // The pixels to fill, in whole-page pixels: the picture's box within the device and clip.
    p.save();
    p.resetTransform();
    QRect area(start, QSize(p.device()->width(), p.device()->height()));
    if (p.hasClipping()) area &= p.clipBoundingRect().toAlignedRect().translated(start);
    const int x0 = std::max(area.left(), static_cast<int>(std::floor(box.left())));
    const int x1 = std::min(area.right() + 1, static_cast<int>(std::ceil(box.right())));
    const int y0 = std::max(area.top(), static_cast<int>(std::floor(box.top())));
    const int y1 = std::min(area.bottom() + 1, static_cast<int>(std::ceil(box.bottom())));
    if (x0 >= x1 || y0 >= y1) {
        p.restore();
        return;
    }
    // The samples are made and drawn a strip of rows at a time: a picture placed over the whole
    // page would otherwise hold a second page-sized bitmap beside the page's own.
    const int width = x1 - x0;
    const int strip = std::clamp(kStripBytes / (4 * width), 1, y1 - y0);
    QImage out(width, strip, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) {
        p.restore();
        return;
    }
    for (int top = y0; top < y1; top += strip) {
        const int bottom = std::min(y1, top + strip);
        // Every sample position is computed from the pixel's whole-page centre alone, never
        // stepped from a neighbour, so it does not depend on where the device starts.
        for (int y = top; y < bottom; ++y) {
            const double cy = y + 0.5;
            const double bu = inv.m21() * cy + inv.dx(), bv = inv.m22() * cy + inv.dy();
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y - top));
            for (int x = x0; x < x1; ++x) {
                const double cx = x + 0.5;
                const double u = inv.m11() * cx + bu, v = inv.m12() * cx + bv;
                QRgb& px = row[x - x0];
                if (!(u >= 0 && u < w && v >= 0 && v < h)) {
                    px = 0;
                    continue;
                }
                if (!smooth) {
                    px = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(v)))[static_cast<int>(u)];
                    continue;
                }
                const double fu = u - 0.5, fv = v - 0.5;
                const double iu = std::floor(fu), iv = std::floor(fv);
                const auto wx = static_cast<uint32_t>((fu - iu) * 256), wy = static_cast<uint32_t>((fv - iv) * 256);
                const int ua = std::max(0, static_cast<int>(iu)), ub = std::min(w - 1, static_cast<int>(iu) + 1);
                const int va = std::max(0, static_cast<int>(iv)), vb = std::min(h - 1, static_cast<int>(iv) + 1);
                const auto* ra = reinterpret_cast<const QRgb*>(image.constScanLine(va));
                const auto* rb = reinterpret_cast<const QRgb*>(image.constScanLine(vb));
                px = Bilinear(ra[ua], ra[ub], rb[ua], rb[ub], wx, wy);
            }
        }
        const QPoint at(x0 - start.x(), top - start.y());
        if (bottom - top == strip) {
            p.drawImage(at, out);
        } else {
            p.drawImage(at, out, QRect(0, 0, width, bottom - top));
        }
    }
    p.restore();
}

}  // namespace halvora
