#include "render/picture_painter.h"

#include "model/document_state.h"
#include "pdf/content/pending_clip.h"
#include "pdf/resources/picture_budget.h"
#include "pdf/resources/picture_opacity.h"
#include "pdf/resources/xobject_directory.h"
#include "render/nested_form_blends.h"
#include "render/object_painter.h"
#include "render/path_painter.h"
#include "render/picture_sampler.h"
#include "render/transparency.h"
#include "pdf/content/inline_picture.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cmath>

namespace halvora {

namespace {

// Sample value (palette index) of pixel x in a top row of a picture of up to 8 bits.
int IndexAt(const uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
        default: return row[x];
    }
}

bool InKey(const std::optional<ColourKey>& key, int v0, int v1, int v2) {
    if (!key) return false;
    return v0 >= key->low[0] && v0 <= key->high[0] && v1 >= key->low[1] && v1 <= key->high[1] && v2 >= key->low[2] &&
           v2 <= key->high[2];
}

// A soft mask's level at a pixel: the largest channel of its colour, as the mask's picture shows it.
int MaskLevel(const dib& d, const uint8_t* row, int x, int bits) {
    if (bits <= 8) {
        const RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(IndexAt(row, x, bits))];
        return std::max({q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
    return std::max({p[0], p[1], p[2]});
}

// Whether every pixel of a premultiplied picture is opaque or wholly clear, as DibToImage makes them.
bool OpaqueOrClear(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0 && qAlpha(row[x]) != 255) return false;
        }
    }
    return true;
}

QTransform ToQTransform(const TMatrixx& m) { return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]); }

void RedCross(ListContext& c, const ttext& t) {
    const TMatrixx& m = t.matrix0;
    const QPolygonF quad({QPointF(m[4], m[5]), QPointF(m[0] + m[4], m[1] + m[5]),
                          QPointF(m[0] + m[2] + m[4], m[1] + m[3] + m[5]), QPointF(m[2] + m[4], m[3] + m[5])});
    const QPolygonF d = c.toDevice.map(quad);
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(3);
    QPainterPath cross;
    cross.addPolygon(d);
    cross.closeSubpath();
    cross.moveTo(d[0]);
    cross.lineTo(d[2]);
    cross.moveTo(d[1]);
    cross.lineTo(d[3]);
    c.p.save();
    c.p.resetTransform();
    StrokeAsFill(c.p, cross, pen);
    c.p.restore();
}

// A picture too large to decode: its place in grey, so the page shows that something is there.
void GreyBox(ListContext& c, const ttext& t) {
    const TMatrixx& m = t.matrix0;
    const QPolygonF quad({QPointF(m[4], m[5]), QPointF(m[0] + m[4], m[1] + m[5]),
                          QPointF(m[0] + m[2] + m[4], m[1] + m[3] + m[5]), QPointF(m[2] + m[4], m[3] + m[5])});
    QPainterPath box;
    box.addPolygon(c.toDevice.map(quad));
    box.closeSubpath();
    c.p.save();
    c.p.resetTransform();
    c.p.fillPath(box, QColor(192, 192, 192));
    c.p.restore();
}

// The pixels of c's bitmap that the form's box covers where t places it; nothing (an invalid
// rectangle) for a form without a box.
QRectF FormDeviceBox(const ListContext& c, const ttext& t, const TBild& b) {
    const TBox& box = b.bbox;
    if (!(box[2] != box[0] && box[3] != box[1])) return {};
    const TMatrixx m = ConcatMatrices(b.matrix, t.matrix0);
    const QRectF inform(QPointF(box[0], box[1]), QPointF(box[2], box[3]));
    return c.toDevice.mapRect(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]).mapRect(inform.normalized()));
}

// Whether form b is an isolated group whose objects blend, its own or those of forms it places: it
// is then painted apart. Painted directly, a blend mode would take in the page under the group
// (with no blend mode both ways give one picture).
bool BlendingIsolatedGroup(PaintSession& s, const TDynaArray<ttext>& list, const TBild& b) {
    const bool own = ListBlends(s.doc, list);
    const auto placed = [](const ttext& t) { return t.objtyp == kObjPicture; };
    const bool places = own || std::any_of(list.begin(), list.end(), placed);
    return places && IsIsolatedGroup(s.doc, b) && (own || PlacedFormsBlend(s, list, b));
}

void PaintForm(ListContext& c, const ttext& t, TBild& b) {
    const void* form = b.obj > 0 ? c.s.formobjects.try_emplace({b.obj, b.gen}, &b).first->second : &b;
    ActiveScope scope(c.s, ActiveKind::Form, form);
    if (!scope.entered()) return;
    DocumentState& doc = c.s.doc;
    if (b.formpoi.empty()) LoadOnePicture(doc, b);
    const size_t len = std::min<size_t>(b.formpoi.size(), static_cast<size_t>(std::max(b.formlen, 0)));
    if (len == 0) return;
    // The decoded content carries the form's matrix, box clip and q/Q already.
    std::vector<uint8_t> content(b.formpoi.begin(), b.formpoi.begin() + static_cast<std::ptrdiff_t>(len));
    const uint8_t pendingclip = ClipPendingAtEnd(doc, content);
    TDynaArray<ttext> list;
    InterpretContentInto(c.s, std::move(content), list, &t.matrix0);
    // The form's patterns lie in its own space: its matrix, then the CTM where it is drawn.
    PatternBaseScope base(c.s, ConcatMatrices(b.matrix, t.matrix0));
    const bool transparency = !c.opaque && doc.viewoptions.ShowTransparentCheck;
    // A knockout group's objects each meet what lay under the group; a form inside it is
    // composed as a whole, its own objects over each other.
    const bool knockout = transparency && IsKnockoutGroup(doc, b);
    // Objects of an isolated group blend with each other only.
    if (transparency && BlendingIsolatedGroup(c.s, list, b)) {
        PaintIsolatedGroup(c, list, FormDeviceBox(c, t, b), knockout);
    } else {
        std::optional<PaintSession::Knockout> backdrop;
        if (knockout) backdrop = PaintSession::Knockout{&c.bit.image, c.bit.image.copy()};
        std::swap(c.s.knockout, backdrop);
        c.p.save();
        PaintFormXObject(c.s, list, c.p, c.bit, -1, c.opaque);
        c.p.restore();
        std::swap(c.s.knockout, backdrop);
    }
    if (pendingclip != 0) c.s.carriedclip = pendingclip;
    ClearTextList(list);
}

// An opaque picture given the opacity of each pixel (rows top-down, one byte a pixel).
QImage WithOpacity(QImage image, const std::vector<uint8_t>& alpha) {
    if (image.isNull() || alpha.size() != static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()))
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* a = alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width());
        for (int x = 0; x < image.width(); ++x) out[x] = qPremultiply(qRgba(qRed(out[x]), qGreen(out[x]), qBlue(out[x]), a[x]));
    }
    return image;
}

// The picture ready to draw: key, mask and soft mask applied, or the picture's own opacity. A picture record's is kept for the
// painting from its second placement on (most pictures are placed once, and a page-sized one kept
// for nothing costs megabytes); an image mask takes the colour of each placement, and an inline
// picture belongs to its one record, which a form's painting frees again (a later inline picture
// may take its address). A highlighted placement is not kept either: another placement of the same
// record draws it plain.
const QImage* PreparedPicture(ListContext& c, const ttext& t, const dib& d, const TBild* b) {
    const bool mask = t.imask;
    const bool kept = b && !mask && !t.highlighted;
    auto& cache = c.s.pictures;
    if (kept) {
        if (const auto it = cache.find(b); it != cache.end()) return &it->second;
    }
    QImage img;
    DocumentState& doc = c.s.doc;
    if (mask) {
        img = MaskToImage(d, ToQColor(t.col2).rgb(), t.inverted);
    } else if (auto own = b && b->filter == kPicFilterJPX ? ReadPictureWithOwnOpacity(doc, *b) : std::nullopt) {
        img = WithOpacity(DibToImage(own->colours), own->alpha);
        if (t.inverted || t.highlighted) img.invertPixels(QImage::InvertRgb);
    } else {
        img = DibToImage(d, b && b->istransparent ? PictureColourKey(*b, d) : std::nullopt);
        if (b && b->smask > 0 && static_cast<uint32_t>(b->smask) <= doc.pictures.bilder.count) {
            TBild& m = doc.pictures.bilder[static_cast<uint32_t>(b->smask - 1)];
            if (&m != b && !m.isform) {
                if (!m.di.poi && doc.pictures.ReadPicsCheck) LoadOnePicture(doc, m);
                if (m.di.poi) img = WithSoftMask(std::move(img), m.di, m.imagemask != m.invertccitt);
            }
        }
        if (t.inverted || t.highlighted) img.invertPixels(QImage::InvertRgb);
    }
    if (!kept || c.s.placedonce.insert(b).second) {
        c.s.unkept = std::move(img);
        return &c.s.unkept;
    }
    return &cache.emplace(b, std::move(img)).first->second;
}

// The picture averaged down to size, kept for the painting when it has a key (a picture record;
// not a mask, whose colour changes with each placement, nor an inline picture).
const QImage* ShrunkPicture(ListContext& c, const void* key, const QImage& img, QSize size) {
    auto scaled = [&] { return img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); };
    if (!key) {
        c.s.unkeptshrunk = scaled();
        return &c.s.unkeptshrunk;
    }
    auto& cache = c.s.shrunk;
    const auto k = std::make_tuple(key, size.width(), size.height());
    if (const auto it = cache.find(k); it != cache.end()) return &it->second;
    return &cache.emplace(k, scaled()).first->second;
}

// A picture along the axes that is thinner than a pixel one way (a rule drawn as a 1 x 1 mask)
// still lights the row or column its middle lies in, as other readers draw it: sampled at pixel
// centres it would light none.
QTransform AtLeastOnePixel(const QTransform& place, int w, int h) {
    if (place.m12() != 0 || place.m21() != 0) return place;
    const QRectF box = place.mapRect(QRectF(0, 0, w, h));
    if (!(box.width() > 0 && box.height() > 0) || (box.width() >= 1 && box.height() >= 1)) return place;
    QRectF want = box;
    if (box.width() < 1) want = QRectF(std::floor(box.center().x()), want.top(), 1, want.height());
    if (box.height() < 1) want = QRectF(want.left(), std::floor(box.center().y()), want.width(), 1);
    const double sx = want.width() / box.width(), sy = want.height() / box.height();
    return place * QTransform(sx, 0, 0, sy, want.left() - box.left() * sx, want.top() - box.top() * sy);
}

}  // namespace

std::optional<ColourKey> PictureColourKey(const TBild& b, const dib& d) {
    if (!b.istransparent || !d.pmi) return std::nullopt;
    const int bits = d.pmi->bmiHeader.biBitCount;
    const auto& v = b.transmask;
    ColourKey key;
    if (b.transmaskvalues == 2 && bits <= 8) {
        key.indexed = true;
        key.low = {v[0], 0, 0};
        key.high = {v[1], 0, 0};
        return key;
    }
    if (b.transmaskvalues == 6 && bits > 8) {
        key.low = {v[0], v[2], v[4]};
        key.high = {v[1], v[3], v[5]};
        return key;
    }
    return std::nullopt;
}

QImage DibToImage(const dib& d, const std::optional<ColourKey>& key) {
    if (!d.poi || !d.pmi) return {};
    const int w = d.pmi->bmiHeader.biWidth, h = std::abs(d.pmi->bmiHeader.biHeight);
    const int bits = d.pmi->bmiHeader.biBitCount;
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    const bool hasKey = key.has_value();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The common picture, 24 bits without a key, in one tight loop.
        if (bits == 24 && !hasKey) {
            for (int x = 0; x < w; ++x, row += 3) out[x] = qRgb(row[2], row[1], row[0]);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            if (bits <= 8) {
                const int i = IndexAt(row, x, bits);
                const RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(i)];
                out[x] = hasKey && key->indexed && i >= key->low[0] && i <= key->high[0] ? 0u
                                                                                          : qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
            } else {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                out[x] = hasKey && !key->indexed && InKey(key, p[2], p[1], p[0]) ? 0u : qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return img;
}

QImage MaskToImage(const dib& d, QRgb colour, bool inverted) {
    if (!d.poi || !d.pmi) return {};
    const int w = d.pmi->bmiHeader.biWidth, h = std::abs(d.pmi->bmiHeader.biHeight);
    const int bits = d.pmi->bmiHeader.biBitCount;
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    const QRgb ink = qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = d.TopRow(y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int v = 0;
            if (bits == 1) {
                v = IndexAt(row, x, 1);
            } else if (bits <= 8) {
                const RGBQUAD& q = d.pmi->bmiColors[static_cast<size_t>(IndexAt(row, x, bits))];
                v = q.rgbRed > 127 ? 1 : 0;
            } else {
                v = row[static_cast<size_t>(x) * (bits / 8)] > 127 ? 1 : 0;
            }
            out[x] = (v == 0) != inverted ? ink : 0u;
        }
    }
    return img;
}

QImage WithSoftMask(QImage image, const dib& mask, bool inverted) {
    if (image.isNull() || !mask.poi || !mask.pmi) return image;
    const QSize masksize(mask.pmi->bmiHeader.biWidth, std::abs(mask.pmi->bmiHeader.biHeight));
    if (masksize.width() <= 0 || masksize.height() <= 0) return image;
    const QSize size(std::max(image.width(), masksize.width()), std::max(image.height(), masksize.height()));
    if (int64_t{size.width()} * size.height() > (int64_t{1} << 26)) return image;
    // A mask of the picture's own size over a picture that is opaque or clear in each pixel (as
    // pictures are made) gives each pixel its alpha in place: no picture of the mask, and no
    // copies of the picture in other formats, which for a page-sized picture are megabytes each.
    if (masksize == image.size() && OpaqueOrClear(image)) {
        const int bits = mask.pmi->bmiHeader.biBitCount;
        for (int y = 0; y < size.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const uint8_t* row = mask.TopRow(y);
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(out[x]) == 0) continue;
                const int l = MaskLevel(mask, row, x, bits);
                out[x] = qPremultiply(qRgba(qRed(out[x]), qGreen(out[x]), qBlue(out[x]), inverted ? 255 - l : l));
            }
        }
        return image;
    }
    QImage m = DibToImage(mask);
    if (m.isNull()) return image;
    QImage base = std::move(image);
    if (base.size() != size) base = base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m.size() != size) m = m.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    base = base.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(base.scanLine(y));
        const auto* mr = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int l = std::max({qRed(mr[x]), qGreen(mr[x]), qBlue(mr[x])});
            const int a = qAlpha(out[x]) * (inverted ? 255 - l : l) / 255;
            out[x] = qRgba(qRed(out[x]), qGreen(out[x]), qBlue(out[x]), a);
        }
    }
    return base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void PaintPictureRecord(ListContext& c, ttext& t) {
    DocumentState& doc = c.s.doc;
    auto& bilder = doc.pictures.bilder;
    const dib* d = nullptr;
    const TBild* record = nullptr;
    std::shared_ptr<const dib> inlinepicture;
    if (t.bildnr >= 0 && static_cast<uint32_t>(t.bildnr) < bilder.count) {
        TBild& b = bilder[static_cast<uint32_t>(t.bildnr)];
        if (b.isform) {
            PaintForm(c, t, b);
            return;
        }
        if (!b.di.poi && doc.pictures.ReadPicsCheck) LoadOnePicture(doc, b);
        // A picture in a colour space no reader knows is left out, not marked as missing.
        if (!b.di.poi && !b.unknowncolorspace.empty() && !b.imagemask) return;
        if (!b.di.poi && PictureOverBudget(b.width, b.height, b.FarbMODE, b.bpp, b.filter, b.len)) {
            GreyBox(c, t);
            return;
        }
        if (!b.di.poi) t.bildnr = -2;
        t.imask = b.imagemask;
        t.inverted = b.invertccitt;
        d = &b.di;
        record = &b;
    } else if (t.bildnr == -1) {
        inlinepicture = InlinePictureOf(doc, t);
        d = inlinepicture.get();
    }
    if (t.bildnr == -2 || !d || !d->poi) {
        RedCross(c, t);
        return;
    }
    const QImage* img = PreparedPicture(c, t, *d, record);
    if (!img || img->isNull()) return;
    const int w = img->width(), h = img->height();
    const QTransform unit(1.0 / w, 0, 0, -1.0 / h, 0, 1);
    QTransform place = AtLeastOnePixel(unit * ToQTransform(t.matrix0) * c.PageToWhole(), w, h);
    // Shrunk pictures are smoothed; enlarged ones keep their pixels sharp.
    const double sx = std::hypot(place.m11(), place.m12()), sy = std::hypot(place.m21(), place.m22());
    const ViewOptions& o = doc.viewoptions;
    const bool smooth = !o.DonotUseGDIPlusCheck && !o.LowVectorQualCheck && (sx < 1 || sy < 1);
    const QImage* drawn = img;
    if (const QSize size = ShrunkSize(img->size(), place); smooth && size != img->size()) {
        const bool own = t.imask || t.highlighted;
        drawn = ShrunkPicture(c, own ? nullptr : record, *img, size);
        place = QTransform::fromScale(static_cast<double>(w) / size.width(), static_cast<double>(h) / size.height()) *
                place;
    }
    DrawPlacedImage(c.p, *drawn, place, c.Start(), smooth);
}

}  // namespace halvora
