/*
 * Paints a named shading into the painter's current clip. PaintShadingRecord finds the record
 * through an index kept in the session, and PaintShadingInClip fills a transparent image over the
 * clip's box and draws it. Meshes are painted forward as triangles; the other types map each pixel
 * centre back into shading space to get a point or a parameter. ShadingColours then turns that
 * through the shading's function, tint and colour space into RGB. Positions are taken on the whole
 * page's pixel grid, so bands of a page agree with each other.
 */
#include "render/shading_painter.h"

#include "model/document_state.h"
#include "pdf/resources/pdf_function.h"
#include "model/pixel_colour.h"
#include "pdf/resources/shading_mesh.h"
#include "render/object_painter.h"
#include "render/shading_mesh_painter.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// The six values go in unchanged: x' = m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y + m[5]. In a
// product of such transforms the left one applies first.
QTransform ToQTransform(const TMatrixx& m) { return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]); }

// The clamp comes before the cast, so a huge function result cannot overflow the integer.
int32_t RoundedLab(float v) { return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1000.0f, 1000.0f))); }

uint8_t Component(float v) { return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

ShadingColours::ShadingColours(DocumentState& doc, const TShadingRec& sh)
    : ShadingColours(doc, sh, sh.domain[0], sh.domain[1]) {}

// t0 and t1 are the ends of the parameter range that the cache of At(s) divides into steps.
ShadingColours::ShadingColours(DocumentState& doc, const TShadingRec& sh, float t0, float t1)
    : doc_(doc), sh_(sh), t0_(t0), t1_(t1) {}

// The component count picks the model: 4 or more is CMYK, 3 is RGB, and 1 or 2 is grey from the
// first value. A count of 0 is CMYK when ikind is 4, else grey.
QRgb ShadingColours::Convert(int n, const std::array<float, 4>& out) const {
    const int ikind = sh_.color.ikind;
    uint8_t r = 0, g = 0, b = 0;
    if (n >= 4 || (n == 0 && ikind == 4)) {
        doc_.colour.CMYKTORGB(Component(out[0]), Component(out[1]), Component(out[2]), Component(out[3]), r, g, b);
    } else if (n <= 2) {
        r = g = b = Component(out[0]);
    } else {
        r = Component(out[0]);
        g = Component(out[1]);
        b = Component(out[2]);
    }
    return qRgb(r, g, b);
}

// A tint function runs first and replaces both the values and their count, so the steps after it
// see the alternate space's components.
QRgb ShadingColours::ThroughSpace(int n, std::array<float, 4> out) const {
    const int kind = sh_.color.kind;
    const bool tinted = (kind == kColourSpaceSeparation || kind == kColourSpaceDeviceN) && sh_.color.func;
    if (tinted) {
        std::array<float, 4> tint{};
        int32_t m = 0;
        // At most four inputs can be passed, hence the clamp of n.
        GetFunctionValue(sh_.color.func.get(), std::clamp(sh_.color.n, 1, 4), out[0], out[1], out[2], out[3], m,
                         tint[0], tint[1], tint[2], tint[3]);
        out = tint;
        n = m;
    }
    if (kind == kColourSpaceLab || (tinted && sh_.color.islabinsep)) {
        // L*, a* and b* as the colour operators take them.
        uint8_t r = 0, g = 0, b = 0;
        LabToRGB(RoundedLab(out[0]), RoundedLab(out[1]), RoundedLab(out[2]), r, g, b);
        return qRgb(r, g, b);
    }
    // A tint's outputs are its alternate space's components, counted by the tint.
    if (!tinted) {
        // Without a tint, an ikind of 4 or 1 overrides the count the function gave. Otherwise a
        // count of 0 or above 3 becomes 3, while 1 and 2 stay and end as grey in Convert.
        if (sh_.color.ikind == 4) {
            n = 4;
        } else if (sh_.color.ikind == 1) {
            n = 1;
        } else if (n == 0 || n > 3) {
            n = 3;
        }
    }
    return Convert(n, out);
}

// Not const, because it fills the cache; the two-input overload and Components leave the cache
// alone.
QRgb ShadingColours::At(float s) {
    const float t0 = t0_, t1 = t1_;
    // For a range of 0 to 1, s = 0.5 gives 499.5 and so step 499, whose colour is computed at 499
    // / 999, about 0.4995. The range's end falls on step 999.
    const double index = (static_cast<double>(s) - t0) * 999.0 / (static_cast<double>(t1) - t0);
    // An empty range makes index NaN or infinite. Such a parameter, like one outside the range,
    // goes to the function as it is and is not cached.
    const bool usable = std::isfinite(index) && index >= 0 && index < 1000;
    const size_t k = usable ? static_cast<size_t>(index) : 0;
    if (usable && cached_[k]) return cache_[k];
    // A cached entry holds the colour at its step's start, whichever pixel asked first: a band
    // of a page gets the colours of the whole page.
    if (usable) s = static_cast<float>(t0 + (static_cast<double>(t1) - t0) * static_cast<double>(k) / 999.0);
    std::array<float, 4> out{};
    int32_t n = 0;
    GetFunctionValue(sh_.func.get(), 1, s, 0, 0, 0, n, out[0], out[1], out[2], out[3]);
    const QRgb c = ThroughSpace(n, out);
    if (usable) {
        cache_[k] = c;
        cached_[k] = true;
    }
    return c;
}

QRgb ShadingColours::At(float x, float y) const {
    std::array<float, 4> out{};
    int32_t n = 0;
    GetFunctionValue(sh_.func.get(), 2, x, y, 0, 0, n, out[0], out[1], out[2], out[3]);
    return ThroughSpace(n, out);
}

// Colours for meshes without a function, whose vertices carry components of the colour space or a
// palette index.
QRgb ShadingColours::Components(const std::array<float, 4>& c) const {
    const TTColor& space = sh_.color;
    if (space.kind == kColourSpaceIndexed) {
        // The lookup holds one entry of the base space's components for each index.
        const int bytes = space.ikind == 1 || space.ikind == 4 ? space.ikind : 3;
        // An interpolated index is rounded to a whole entry and held within 0 to indexcount. With
        // 3 bytes per entry, index 5 reads bytes 15 to 17; an entry that runs past the lookup's
        // end gives black.
        const int index = static_cast<int>(std::nearbyint(std::clamp(c[0], 0.0f, static_cast<float>(space.indexcount))));
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(bytes);
        if (at + static_cast<size_t>(bytes) > space.rpal.size()) return qRgb(0, 0, 0);
        std::array<float, 4> base{};
        for (size_t i = 0; i < static_cast<size_t>(bytes); ++i) base[i] = space.rpal[at + i] / 255.0f;
        return Convert(bytes, base);
    }
    // With a function, a vertex carries its parameter instead (At): these are the space's own.
    return ThroughSpace(sh_.func ? 0 : MeshComponents(sh_), c);
}

// Returns false where the point stays unpainted, which is beyond an end of the axis that is not
// extended.
bool AxialParameter(const TShadingRec& sh, double x, double y, float& s) {
    const double x0 = sh.coords[0], y0 = sh.coords[1], x1 = sh.coords[2], y1 = sh.coords[3];
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    const float t0 = sh.domain[0], t1 = sh.domain[1];
    // Coincident axis points give no direction: the colour of the start.
    if (!(len2 > 0)) {
        s = t0;
        return true;
    }
    // The point's projection onto the axis, 0 at its start and 1 at its end. For an axis from
    // (0,0) to (100,0), the point (25,40) gives 2500 / 10000 = 0.25; its distance from the axis
    // does not matter.
    const double t = (dx * (x - x0) + dy * (y - y0)) / len2;
    if (t < 0) {
        if (!sh.extend[0]) return false;
        s = t0;
    } else if (t > 1) {
        if (!sh.extend[1]) return false;
        s = t1;
    } else {
        s = static_cast<float>(t0 + t * (t1 - t0));
    }
    return true;
}

// Finds the circle through the point among those whose centre and radius run linearly from the
// first circle to the second. Setting the distance to the moving centre equal to r0 + t * dr gives
// a * t^2 - 2 * b * t + c = 0.
bool RadialParameter(const TShadingRec& sh, double x, double y, float& s) {
    const double x0 = sh.coords[0], y0 = sh.coords[1], r0 = sh.coords[2];
    const double x1 = sh.coords[3], y1 = sh.coords[4], r1 = sh.coords[5];
    const double cdx = x1 - x0, cdy = y1 - y0, dr = r1 - r0;
    const double pdx = x - x0, pdy = y - y0;
    const double a = cdx * cdx + cdy * cdy - dr * dr;
    const double b = pdx * cdx + pdy * cdy + r0 * dr;
    const double c = pdx * pdx + pdy * pdy - r0 * r0;
    double roots[2];
    int count = 0;
    // With a at zero the equation is linear and has the single root c / (2b); if b vanishes too,
    // no root is defined.
    if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) < 1e-12) return false;
        roots[count++] = c / (2 * b);
    } else {
        const double disc = b * b - a * c;
        // No circle of the family passes through the point.
        if (disc < 0) return false;
        const double q = std::sqrt(disc);
        roots[0] = (b + q) / a;
        roots[1] = (b - q) / a;
        // The larger root is tried first, because later circles lie over earlier ones. The swap is
        // needed when a is negative: for concentric radii 0 to 10 and a point 5 away, a = -100 and
        // c = 25 give -0.5 and 0.5, and 0.5 must lead.
        if (roots[1] > roots[0]) std::swap(roots[0], roots[1]);
        count = 2;
    }
    const float t0 = sh.domain[0], t1 = sh.domain[1];
    for (int i = 0; i < count; ++i) {
        double t = roots[i];
        // A circle of negative radius does not exist, so its root is passed over. This is tested
        // before t is limited to 0 or 1, while it still names the circle through the point.
        if (r0 + t * dr < 0) continue;
        if (t > 1) {
            // A root refused here still leaves the smaller one to be tried.
            if (!sh.extend[1]) continue;
            t = 1;
        } else if (t < 0) {
            if (!sh.extend[0]) continue;
            t = 0;
        }
        s = static_cast<float>(t0 + t * (t1 - t0));
        return true;
    }
    return false;
}

bool ShadingPaintable(const TShadingRec& sh) {
    // A mesh needs only data, as its vertices may carry colours themselves; types 1 to 3 have no
    // colour without a function.
    if (IsMeshShading(sh)) return !sh.meshdata.empty();
    return sh.func && sh.shadingtype >= 1 && sh.shadingtype <= 3;
}

namespace {

// Every pixel of img whose centre, mapped back by `back` from the whole page's pixels (img's
// first pixel at `origin`), gets the colour `colour` gives or stays clear when it gives none.
template <class Colour>
void PaintPerPixel(QImage& img, const QTransform& back, QPoint origin, int alpha, Colour&& colour) {
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QPointF q = back.map(QPointF(origin.x() + x + 0.5, origin.y() + y + 0.5));
            QRgb rgb = 0;
            if (!colour(q, rgb)) continue;
            // The colour's own alpha is replaced by the caller's, and the result is premultiplied
            // to suit img's format.
            row[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
        }
    }
}

// The record's matrix maps the function's domain into shading space, so its inverse is applied
// after back. A matrix without an inverse paints nothing.
void PaintFunctionBased(QImage& img, const QTransform& back, QPoint origin, int alpha, const TShadingRec& sh,
                        const ShadingColours& colours) {
    bool invertible = false;
    const QTransform toDomain = ToQTransform(sh.matrix).inverted(&invertible);
    if (!invertible) return;
    // The domain is held as x limits, then y limits; min and max below accept either order within
    // a pair.
    const std::array<float, 4>& d = sh.area;
    PaintPerPixel(img, back * toDomain, origin, alpha, [&](QPointF q, QRgb& rgb) {
        if (q.x() < std::min(d[0], d[1]) || q.x() > std::max(d[0], d[1]) || q.y() < std::min(d[2], d[3]) ||
            q.y() > std::max(d[2], d[3])) {
            return false;
        }
        rgb = colours.At(static_cast<float>(q.x()), static_cast<float>(q.y()));
        return true;
    });
}

void PaintMeshShading(QImage& img, const QTransform& toImage, int alpha, DocumentState& doc, const TShadingRec& sh) {
    const ShadingMesh mesh = DecodeShadingMesh(sh);
    if (mesh.components == 0) return;
    if (sh.func) {
        // With a function each vertex carries its parameter, interpolated before the function.
        ShadingColours colours(doc, sh, sh.decode[4], sh.decode[5]);
        PaintMesh(img, mesh, toImage, [&](const std::array<float, 4>& v) { return colours.At(v[0]); }, alpha);
    } else {
        const ShadingColours colours(doc, sh);
        PaintMesh(img, mesh, toImage, [&](const std::array<float, 4>& v) { return colours.Components(v); }, alpha);
    }
}

}  // namespace

// Returns false only for a shading that cannot be painted. An empty clip or a placement without an
// inverse still counts as done.
bool PaintShadingInClip(ListContext& c, const TShadingRec& sh, const TMatrixx& m, int alpha) {
    if (!ShadingPaintable(sh)) return false;
    QPainter& p = c.p;
    p.save();
    const QTransform toDevice = ToQTransform(m) * c.toDevice;
    if (sh.bboxsetted) {
        const TBox& b = sh.bbox;
        QPainterPath box;
        box.addPolygon(QPolygonF(QRectF(QPointF(b[0], b[1]), QPointF(b[2], b[3]))));
        // The box is in shading coordinates, so the transform must be set before the clip. Qt
        // fixes the clip at that moment, and it stays in place when the transform is reset below.
        p.setTransform(toDevice);
        p.setClipPath(box, Qt::IntersectClip);
    }
    p.resetTransform();
    QRect area = c.bit.image.rect();
    // The clip's bounds come in logical coordinates, which are device pixels only after the reset.
    // Rounding outwards keeps partly covered edge pixels.
    if (p.hasClipping()) area = area.intersected(p.clipBoundingRect().toAlignedRect());
    if (area.isEmpty()) {
        p.restore();
        return true;
    }
    // Pixel centres are mapped back from the whole page's grid, the same in every band.
    const QTransform toWhole = ToQTransform(m) * c.PageToWhole();
    bool invertible = false;
    const QTransform back = toWhole.inverted(&invertible);
    // With a start of (0,2000) and an area from (10,30), origin is (10,2030), and img's first
    // pixel has its centre at (10.5,2030.5).
    const QPoint origin = c.Start() + area.topLeft();
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the painters below write only where there is
    // colour.
    img.fill(Qt::transparent);
    if (invertible) {
        if (IsMeshShading(sh)) {
            // Meshes go forward onto the image, so the whole-page position of its first pixel is
            // subtracted to start it at 0,0.
            PaintMeshShading(img, toWhole * QTransform::fromTranslate(-origin.x(), -origin.y()), alpha, c.s.doc, sh);
        } else if (sh.shadingtype == 1) {
            const ShadingColours colours(c.s.doc, sh);
            PaintFunctionBased(img, back, origin, alpha, sh, colours);
        } else {
            ShadingColours colours(c.s.doc, sh);
            const bool radial = sh.shadingtype == 3;
            PaintPerPixel(img, back, origin, alpha, [&](QPointF q, QRgb& rgb) {
                float s = 0;
                if (!(radial ? RadialParameter(sh, q.x(), q.y(), s) : AxialParameter(sh, q.x(), q.y(), s))) return false;
                rgb = colours.At(s);
                return true;
            });
        }
    }
    // The area is only the clip's box; the clip itself, still set here, trims the image to its
    // true shape.
    p.drawImage(area.topLeft(), img);
    p.restore();
    return true;
}

namespace {

// The first paintable record of each name that the session's page or every page names: a page
// that paints many shadings does not scan the records for each.
const PaintSession::ShadingIndex& ShadingsOfThePage(PaintSession& s) {
    const TDynaArray<TShadingRec>& records = s.doc.shadings;
    const void* list = records.count ? &records[0] : nullptr;
    // The session counts pages from 1 and the records from 0, where -1 stands for every page.
    const int32_t page = s.thepage - 1;
    // The index is kept while the list's address, its count and the page stay the same; a change
    // inside a record does not renew it.
    if (s.shadings && s.shadings->list == list && s.shadings->count == records.count && s.shadings->page == page) {
        return *s.shadings;
    }
    PaintSession::ShadingIndex index{list, records.count, page, {}};
    for (uint32_t i = 0; i < records.count; ++i) {
        const TShadingRec& sh = records[i];
        // try_emplace keeps the first record of a name. An unpaintable record is left out, so it
        // does not hide a later one of the same name.
        if ((sh.page == -1 || sh.page == page) && ShadingPaintable(sh)) index.named.try_emplace(sh.name, i);
    }
    return *(s.shadings = std::move(index));
}

}  // namespace

void PaintShadingRecord(ListContext& c, const ttext& t, int alpha) {
    DocumentState& doc = c.s.doc;
    const std::u16string& command = t.textcommand;
    // The last three characters are cut off as the operator, so "Sh1 sh" names "Sh1"; a shorter
    // command would make the subtraction below wrap around.
    if (command.size() < 3) return;
    const std::u16string name = command.substr(0, command.size() - 3);
    const PaintSession::ShadingIndex& index = ShadingsOfThePage(c.s);
    const auto found = index.named.find(name);
    if (found == index.named.end()) return;
    const TShadingRec& sh = doc.shadings[found->second];
    if (doc.viewoptions.ShowShadingCheck) {
        PaintShadingInClip(c, sh, t.matrix0, alpha);
    } else {
        c.p.save();
        c.p.resetTransform();
        // With shadings switched off, the clip is filled with the flat colour col2 instead. The
        // transform is reset because the image's rectangle is in device pixels.
        c.p.fillRect(c.bit.image.rect(), ToQColor(t.col2, alpha));
        c.p.restore();
    }
}

}  // namespace halvora
