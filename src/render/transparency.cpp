#include "render/transparency.h"

#include "model/document_state.h"
#include "pdf/content/transparency_state.h"
#include "pdf/file/object_lookup.h"
#include "model/parsed_object_stack.h"
#include "pdf/resources/soft_mask_reader.h"
#include "pdf/resources/xobject_directory.h"
#include "render/object_painter.h"
#include "render/path_painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace halvora {

namespace {

QRect Bounded(const QImage& a, const QImage& b, QRect dirty) {
    return dirty.intersected(a.rect()).intersected(b.rect());
}

const TGStateRec* StateAt(DocumentState& doc, int32_t n) {
    if (n < 1 || static_cast<uint32_t>(n) > doc.GStates.count) return nullptr;
    return &doc.GStates[static_cast<uint32_t>(n - 1)];
}

// The transparency a record is painted with: its own graphics state's, or what the states set
// one after another left in force.
struct Effective {
    float alpha = 1, salpha = 1;
    int blendmode = kBlendNormal;
    const TGStateRec* mask = nullptr;  // the state whose soft mask applies
    TMatrixx maskmatrix = kIdentityMatrix;
};

Effective EffectiveOf(DocumentState& doc, const ttext& t) {
    const std::optional<TTransparency>& kept = RareOf(t).transparency;
    const TTransparency tr = kept ? *kept : OwnTransparency(doc, t.gstate->gstatenr, t.gstate->gscm);
    Effective e;
    if (const TGStateRec* g = StateAt(doc, tr.alphastate)) e.alpha = g->alpha;
    if (const TGStateRec* g = StateAt(doc, tr.salphastate)) e.salpha = g->salpha;
    if (const TGStateRec* g = StateAt(doc, tr.blendstate)) e.blendmode = g->blendmode;
    if (const TGStateRec* g = StateAt(doc, tr.maskstate); g && g->smasksetted && g->smask.smask > 0) {
        e.mask = g;
        e.maskmatrix = tr.maskmatrix;
    }
    return e;
}

// A bitmap over the same pixels as bit (its geometry) holding image.
TBitmapPart WithImage(const TBitmapPart& bit, QImage image) {
    TBitmapPart b;
    b.startx = bit.startx;
    b.starty = bit.starty;
    b.logicalwidth = bit.logicalwidth;
    b.logicalheight = bit.logicalheight;
    b.image = std::move(image);
    return b;
}

// A bitmap over the pixels area of bit's image holding image (of area's size).
TBitmapPart Over(const TBitmapPart& bit, QRect area, QImage image) {
    TBitmapPart b = WithImage(bit, std::move(image));
    b.startx += area.x();
    b.starty += area.y();
    return b;
}

// The pixels area of image, read in place.
QImage ViewOf(const QImage& image, QRect area) {
    return QImage(image.constBits() + static_cast<qsizetype>(area.y()) * image.bytesPerLine() + 4 * area.x(),
                  area.width(), area.height(), image.bytesPerLine(), image.format());
}

// The pixels area of image, written in place.
QImage WritableViewOf(QImage& image, QRect area) {
    return QImage(image.bits() + static_cast<qsizetype>(area.y()) * image.bytesPerLine() + 4 * area.x(),
                  area.width(), area.height(), image.bytesPerLine(), image.format());
}

bool IsFormRecord(DocumentState& doc, const ttext& t) {
    return t.bildnr >= 0 && static_cast<uint32_t>(t.bildnr) < doc.pictures.bilder.count &&
           doc.pictures.bilder[static_cast<uint32_t>(t.bildnr)].isform;
}

// The painter's clip in c's bitmap, for a painter on the pixels from at on.
void CopyClip(ListContext& c, QPainter& to, QPoint at) {
    if (!c.p.hasClipping()) return;
    c.p.save();
    c.p.resetTransform();
    to.setClipPath(c.p.clipPath().translated(-at));
    c.p.restore();
}

// The pixels of c's bitmap that drawing t can change: the painter's clip, narrowed for a path or
// a picture to its own box. The work bitmaps of a masked or blended object cover only these, so
// its cost follows its size, not the page's.
QRect DrawnArea(ListContext& c, const ttext& t) {
    QRect area = ClipArea(c);
    std::optional<QRectF> own;
    if (t.objtyp == kObjPath) {
        own = PathDeviceBox(t, RecordPath(t, t.fill == 2), c.toDevice, c.s.rc.Scale());
    } else if (t.objtyp == kObjPicture && !IsFormRecord(c.s.doc, t)) {
        // A picture fills the unit square its matrix places; its red cross is 3 pixels wide.
        const TMatrixx& m = t.matrix0;
        const QRectF unit = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]).mapRect(QRectF(0, 0, 1, 1));
        own = c.toDevice.mapRect(unit).adjusted(-4, -4, 4, 4);
    }
    if (own) area &= own->toAlignedRect();
    // Clipping text adds its glyphs to the clip however little of it shows.
    if (area.isEmpty() && t.objtyp == kObjText) return c.bit.image.rect();
    return area;
}

int Alpha255(float a) { return static_cast<int>(std::nearbyint(std::clamp(a, 0.0f, 1.0f) * 255)); }
int Alpha256(float a) { return static_cast<int>(std::nearbyint(std::clamp(a, 0.0f, 1.0f) * 256)); }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255)); }

// A luminosity mask's backdrop: the /BC colour in the group's space (gray, RGB or CMYK by its
// count), black when none is given.
QColor BackdropColour(DocumentState& doc, const TSMask& sm) {
    if (!sm.bcsetted) return Qt::black;
    const std::array<float, 4>& bc = sm.bc;
    switch (sm.bccount) {
    case 1:
        return QColor(Byte(bc[0]), Byte(bc[0]), Byte(bc[0]));
    case 3:
        return QColor(Byte(bc[0]), Byte(bc[1]), Byte(bc[2]));
    case 4: {
        uint8_t r = 0, g = 0, b = 0;
        doc.colour.CMYKTORGB(Byte(bc[0]), Byte(bc[1]), Byte(bc[2]), Byte(bc[3]), r, g, b);
        return QColor(r, g, b);
    }
    default:
        return Qt::black;
    }
}

// onBlack becomes the gray coverage of a group painted once over black and once over white
// (onWhite): a pixel the group covers with alpha a differs between the two by 255 (1 - a).
void CoverageOf(QImage& onBlack, const QImage& onWhite) {
    for (int y = 0; y < onBlack.height(); ++y) {
        auto* b = reinterpret_cast<QRgb*>(onBlack.scanLine(y));
        const auto* w = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        for (int x = 0; x < onBlack.width(); ++x) {
            const int through = (qRed(w[x]) - qRed(b[x]) + qGreen(w[x]) - qGreen(b[x]) + qBlue(w[x]) - qBlue(b[x]) + 1) / 3;
            const int a = std::clamp(255 - through, 0, 255);
            b[x] = qRgb(a, a, a);
        }
    }
}

// The mask value of every pixel (its largest channel) taken through the transfer table, as gray.
void ApplyTransfer(QImage& mask, const MaskTransfer& transfer) {
    for (int y = 0; y < mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const int v = transfer[static_cast<size_t>(std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])}))];
            row[x] = qRgb(v, v, v);
        }
    }
}

// The soft-mask group of graphics state g as a mask bitmap over the pixels area of c's bitmap (a luminosity
// group painted over its backdrop colour, an alpha group as its coverage, both through the
// mask's transfer function), placed by the CTM under which g was set; false when the group
// cannot be had.
bool PaintSoftMaskGroup(ListContext& c, const TGStateRec& g, const TMatrixx& placed, QRect area, QImage& mask) {
    DocumentState& doc = c.s.doc;
    const int32_t i = g.smask.smask - 1;
    if (i < 0 || static_cast<uint32_t>(i) >= doc.pictures.bilder.count) return false;
    TBild& group = doc.pictures.bilder[static_cast<uint32_t>(i)];
    if (!group.isgroupobject && !group.isform) return false;
    ActiveScope scope(c.s, ActiveKind::Group, &group);
    if (!scope.entered()) return false;
    if (group.formpoi.empty()) LoadOnePicture(doc, group);
    const size_t len = std::min<size_t>(group.formpoi.size(), static_cast<size_t>(std::max(group.formlen, 0)));
    // The decoded content applies the group's own matrix and box clip.
    std::vector<uint8_t> content{'q', ' '};
    content.insert(content.end(), group.formpoi.begin(), group.formpoi.begin() + static_cast<std::ptrdiff_t>(len));
    for (const char ch : std::string("\rQ\r")) content.push_back(static_cast<uint8_t>(ch));
    TDynaArray<ttext> list;
    InterpretContentInto(c.s, std::move(content), list, &placed);
    PatternBaseScope base(c.s, ConcatMatrices(group.matrix, placed));
    const auto paintOn = [&](const QColor& backdrop) {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(backdrop);
        TBitmapPart maskbit = Over(c.bit, area, std::move(image));
        {
            QPainter mp(&maskbit.image);
            // Painted as the list that sets the mask is: a group that fills with a pattern masks by
            // the pattern's colours, which only that path paints.
            PaintFormXObject(c.s, list, mp, maskbit, -1, c.opaque);
        }
        return std::move(maskbit.image);
    };
    if (g.smask.s == 1) {
        mask = paintOn(BackdropColour(doc, g.smask));
    } else {
        // An alpha mask is the group's coverage, whatever its colours: what it lets through of
        // white painted over black.
        mask = paintOn(Qt::black);
        CoverageOf(mask, paintOn(Qt::white));
    }
    ClearTextList(list);
    if (const auto transfer = ReadSoftMaskTransfer(doc, g.smaskpos)) ApplyTransfer(mask, *transfer);
    return true;
}

double Lum(const double c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

void ClipColour(double c[3]) {
    const double l = Lum(c);
    const double n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (int k = 0; k < 3; ++k) {
        if (n < 0 && l - n > 0) c[k] = l + (c[k] - l) * l / (l - n);
        if (x > 1 && x - l > 0) c[k] = l + (c[k] - l) * (1 - l) / (x - l);
    }
}

void SetLum(double c[3], double l) {
    const double d = l - Lum(c);
    for (int k = 0; k < 3; ++k) c[k] += d;
    ClipColour(c);
}

double Sat(const double c[3]) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

void SetSat(double c[3], double s) {
    int mx = 0, mn = 0;
    for (int k = 1; k < 3; ++k) {
        if (c[k] > c[mx]) mx = k;
        if (c[k] < c[mn]) mn = k;
    }
    if (mx == mn) {
        c[0] = c[1] = c[2] = 0;
        return;
    }
    const int mid = 3 - mx - mn;
    c[mid] = (c[mid] - c[mn]) * s / (c[mx] - c[mn]);
    c[mx] = s;
    c[mn] = 0;
}

double Separable(int mode, double b, double s) {
    auto screen = [](double x, double y) { return x + y - x * y; };
    auto hardlight = [&](double bb, double ss) { return ss <= 0.5 ? bb * 2 * ss : screen(bb, 2 * ss - 1); };
    switch (mode) {
        case kBlendMultiply: return s * b;
        case kBlendScreen: return screen(b, s);
        case kBlendOverlay: return hardlight(s, b);
        case kBlendDarken: return std::min(b, s);
        case kBlendLighten: return std::max(b, s);
        case kBlendColorDodge:
            if (b <= 0) return 0;
            return s >= 1 ? 1 : std::min(1.0, b / (1 - s));
        case kBlendColorBurn:
            if (b >= 1) return 1;
            return s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
        case kBlendHardLight: return hardlight(b, s);
        case kBlendSoftLight: {
            if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
            const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
            return b + (2 * s - 1) * (d - b);
        }
        case kBlendDifference: return std::fabs(b - s);
        case kBlendExclusion: return b + s - 2 * b * s;
        default: return s;
    }
}

}  // namespace

QRect ClipArea(ListContext& c) {
    QRect area = c.bit.image.rect();
    if (c.p.hasClipping()) {
        c.p.save();
        c.p.resetTransform();
        // Cut to the bitmap first: a form's box may reach beyond what a pixel rectangle holds.
        const QRectF bound = c.p.clipBoundingRect().intersected(QRectF(area).adjusted(-1, -1, 1, 1));
        area &= bound.toAlignedRect().adjusted(-1, -1, 1, 1);
        c.p.restore();
    }
    return area;
}

void BlendColour(int mode, const uint8_t* s, const uint8_t* b, double out[3]) {
    if (mode < kBlendHue) {
        for (int k = 0; k < 3; ++k) out[k] = Separable(mode, b[k] / 255.0, s[k] / 255.0);
        return;
    }
    // Red, green and blue: the luminosity weighs them so.
    double cs[3] = {s[2] / 255.0, s[1] / 255.0, s[0] / 255.0};
    double cb[3] = {b[2] / 255.0, b[1] / 255.0, b[0] / 255.0};
    double r[3];
    switch (mode) {
        case kBlendHue:
            std::copy(cs, cs + 3, r);
            SetSat(r, Sat(cb));
            SetLum(r, Lum(cb));
            break;
        case kBlendSaturation:
            std::copy(cb, cb + 3, r);
            SetSat(r, Sat(cs));
            SetLum(r, Lum(cb));
            break;
        case kBlendColor:
            std::copy(cs, cs + 3, r);
            SetLum(r, Lum(cb));
            break;
        default:
            std::copy(cb, cb + 3, r);
            SetLum(r, Lum(cs));
            break;
    }
    out[0] = r[2];
    out[1] = r[1];
    out[2] = r[0];
}

std::optional<QImage> OpaqueObjectBitmap(const QImage& target) {
    const bool withalpha = target.format() == QImage::Format_ARGB32_Premultiplied;
    if (!withalpha && target.format() != QImage::Format_RGB32) return std::nullopt;
    QImage obj(target.size(), QImage::Format_RGB32);
    if (obj.isNull()) return std::nullopt;
    constexpr QRgb kMarked = QRgb{kUntouched} << 24;
    const int width = target.width(), height = target.height();
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(target.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(obj.scanLine(y));
        // A row at a time, without a branch per pixel: an opaque pixel's colour is its own.
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x) {
            all &= from[x];
            to[x] = (from[x] & 0x00FFFFFFu) | kMarked;
        }
        if (withalpha && qAlpha(all) != 255) return std::nullopt;
    }
    return obj;
}

QImage PrepareObjectBitmap(const QImage& target) {
    if (std::optional<QImage> opaque = OpaqueObjectBitmap(target)) return std::move(*opaque);
    QImage obj = target.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < obj.height(); ++y) {
        uint8_t* row = obj.scanLine(y);
        for (int x = 0; x < obj.width(); ++x) row[4 * x + 3] = kUntouched;
    }
    return obj;
}

namespace {

// The fourth byte of a target pixel that an opaque object pixel covered by weight w (0 to 256)
// of 256: on a picture with alpha (a pattern's tile, a picture on a clear ground) the coverage
// grows by the weight, as the colours do, premultiplied; every other picture is opaque.
uint8_t ComposedAlpha(bool withalpha, uint8_t before, int w) {
    return withalpha ? static_cast<uint8_t>((255 * w + before * (256 - w) + 128) / 256) : 255;
}

}  // namespace

void AlphaCompose(const QImage& object, QImage& target, int a, QRect dirty) {
    const QRect r = Bounded(object, target, dirty);
    const bool withalpha = target.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            uint8_t* dp = d + 4 * x;
            for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>((op[k] * a + dp[k] * (256 - a) + 128) / 256);
            dp[3] = ComposedAlpha(withalpha, dp[3], a);
        }
    }
}

void BlendCompose(const QImage& object, QImage& target, int a, QRect dirty, int mode) {
    const QRect r = Bounded(object, target, dirty);
    const double k = a / 256.0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            uint8_t* dp = d + 4 * x;
            if (mode == kBlendMultiply) {
                for (int j = 0; j < 3; ++j) {
                    const double s = op[j] / 255.0, b = dp[j] / 255.0;
                    dp[j] = static_cast<uint8_t>(std::trunc(((1 - k) * b + k * s * b) * 255));
                }
            } else {
                double blended[3];
                BlendColour(mode, op, dp, blended);
                for (int j = 0; j < 3; ++j) {
                    const double v = ((1 - k) * (dp[j] / 255.0) + k * blended[j]) * 255;
                    dp[j] = static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
                }
            }
            dp[3] = 255;
        }
    }
}

void ApplyMask(const QImage& object, const QImage& mask, QImage& target, int a, bool invert, QRect dirty, int mode) {
    const QRect r = Bounded(object, target, dirty).intersected(mask.rect());
    const bool blends = mode > kBlendCompatible;
    const bool withalpha = target.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        const uint8_t* m = mask.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            const uint8_t* mp = m + 4 * x;
            // Rounded, so that a full mask passes the whole weight and a faint one leaves white white.
            const int l = (std::max({mp[0], mp[1], mp[2]}) * a + 127) / 255;
            const int ow = invert ? 256 - l : l;
            const int tw = 256 - ow;
            uint8_t* dp = d + 4 * x;
            uint8_t src[3] = {op[0], op[1], op[2]};
            if (blends) {
                double blended[3];
                BlendColour(mode, op, dp, blended);
                for (int k = 0; k < 3; ++k)
                    src[k] = static_cast<uint8_t>(std::clamp(std::nearbyint(blended[k] * 255), 0.0, 255.0));
            }
            for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>((src[k] * ow + dp[k] * tw + 128) / 256);
            dp[3] = ComposedAlpha(withalpha, dp[3], ow);
        }
    }
}

namespace {

uint8_t Unpremultiplied(int channel, int alpha) {
    return static_cast<uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

}  // namespace

void ComposeClearObject(const QImage& object, const QImage* mask, QImage& target, int a, int mode) {
    QRect r = object.rect().intersected(target.rect());
    if (mask) r &= mask->rect();
    const bool withalpha = target.format() == QImage::Format_ARGB32_Premultiplied;
    const bool blends = mode > kBlendCompatible && mode <= kBlendLuminosity;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        const uint8_t* m = mask ? mask->constScanLine(y) : nullptr;
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            const int covered = op[3];
            if (covered == 0) continue;
            int w = a;
            if (m) {
                const uint8_t* mp = m + 4 * x;
                w = (std::max({mp[0], mp[1], mp[2]}) * a + 127) / 255;
            }
            uint8_t* dp = d + 4 * x;
            const int under = withalpha ? dp[3] : 255;
            const double as = covered / 255.0 * w / 256.0;
            double src[3];
            for (int k = 0; k < 3; ++k) src[k] = std::min(1.0, static_cast<double>(op[k]) / covered);
            if (blends && under > 0) {
                // The colours themselves, not premultiplied, to the nearest level.
                uint8_t s[3], b[3];
                for (int k = 0; k < 3; ++k) {
                    s[k] = Unpremultiplied(op[k], covered);
                    b[k] = Unpremultiplied(dp[k], under);
                }
                double blended[3];
                BlendColour(mode, s, b, blended);
                const double ab = under / 255.0;
                for (int k = 0; k < 3; ++k) src[k] = (1 - ab) * src[k] + ab * blended[k];
            }
            const double alpha = std::nearbyint(as * 255 + (1 - as) * under);
            for (int k = 0; k < 3; ++k) {
                const double v = as * src[k] * 255 + (1 - as) * dp[k];
                dp[k] = static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, alpha));
            }
            dp[3] = withalpha ? static_cast<uint8_t>(alpha) : 255;
        }
    }
}

namespace {

// "/key true" among an inline /Group dictionary's tokens.
bool FlagIn(const std::vector<std::string>& tokens, std::string_view key) {
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] == key && tokens[i + 1] == "true") return true;
    }
    return false;
}

// Whether the form's /Group, in place or in an object of its own, sets key (/K, /I) to true.
bool GroupFlag(DocumentState& doc, const TBild& form, std::string_view key) {
    if (form.pos <= 0) return false;
    bool set = false;
    std::optional<int32_t> referenced;
    VisitDictionaryEntriesAt(doc.parse, doc.fb, form.pos, [&](const TDirEntry& e) {
        if (EntryToken(e, 0) != "/Group") return;
        if (IsReferenceEntry(e)) {
            referenced = EntryValuePosition(doc, e);
        } else {
            set = FlagIn(e.tokens, key);
        }
    });
    if (referenced) {
        VisitDictionaryEntriesAt(doc.parse, doc.fb, *referenced, [&](const TDirEntry& e) {
            if (EntryToken(e, 0) == key && EntryToken(e, 1) == "true") set = true;
        });
    }
    return set;
}

// Whether the object bitmap's pixel was drawn: an RGB32 copy of the target marks the pixels left
// alone, a clear picture is clear there.
bool Touched(const QImage& object, const uint8_t* pixel) {
    return object.format() == QImage::Format_ARGB32_Premultiplied ? pixel[3] != 0 : pixel[3] != kUntouched;
}

// Where the object pixel is touched, the target takes the pixel of composed.
void CopyTouched(const QImage& object, const QImage& composed, QImage& target) {
    const QRect r = Bounded(object, target, target.rect()).intersected(composed.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        const auto* from = reinterpret_cast<const QRgb*>(composed.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (Touched(object, o + 4 * x)) to[x] = from[x];
        }
    }
}

QImage ClearPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

bool IsKnockoutGroup(DocumentState& doc, const TBild& form) { return GroupFlag(doc, form, "/K"); }

bool IsIsolatedGroup(DocumentState& doc, const TBild& form) { return GroupFlag(doc, form, "/I"); }

bool ListBlends(DocumentState& doc, const TDynaArray<ttext>& list) {
    for (size_t i = 0; i < list.count; ++i) {
        const ttext& t = list[i];
        if (t.gstate->gstatenr == 0 && !RareOf(t).transparency) continue;
        const int mode = EffectiveOf(doc, t).blendmode;
        if (mode > kBlendCompatible && mode <= kBlendLuminosity) return true;
    }
    return false;
}

void PaintIsolatedGroup(ListContext& c, TDynaArray<ttext>& list, const QRectF& deviceBox, bool knockout) {
    QRect area = ClipArea(c);
    // A box from the file may lie beyond what a pixel rectangle holds: then the clip alone counts.
    const auto within = [](qreal v) { return std::isfinite(v) && std::fabs(v) < 1e9; };
    if (deviceBox.isValid() && within(deviceBox.left()) && within(deviceBox.right()) && within(deviceBox.top()) &&
        within(deviceBox.bottom())) {
        area &= deviceBox.toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    if (area.isEmpty()) return;
    const QPoint at = area.topLeft();
    TBitmapPart group = Over(c.bit, area, ClearPicture(area.size()));
    {
        QPainter gp(&group.image);
        gp.setRenderHints(c.p.renderHints());
        CopyClip(c, gp, at);
        std::optional<PaintSession::Knockout> kept;
        if (knockout) kept = PaintSession::Knockout{&group.image, group.image.copy()};
        std::swap(c.s.knockout, kept);
        PaintFormXObject(c.s, list, gp, group, -1, c.opaque);
        std::swap(c.s.knockout, kept);
    }
    QImage target = WritableViewOf(c.bit.image, area);
    ComposeClearObject(group.image, nullptr, target, Alpha256(static_cast<float>(c.p.opacity())), kBlendNormal);
}

void PaintWithTransparency(ListContext& c, ttext& t, const std::function<void(ListContext&, int, int)>& draw) {
    if (c.opaque || (t.gstate->gstatenr == 0 && !RareOf(t).transparency)) {
        draw(c, 255, 255);
        return;
    }
    const Effective e = EffectiveOf(c.s.doc, t);
    const bool isPath = t.objtyp == kObjPath;
    const bool blended = e.blendmode > kBlendCompatible && e.blendmode <= kBlendLuminosity;
    QImage mask;
    std::optional<QRect> area;  // in c's bitmap, where the object may draw
    if (e.mask) {
        area = DrawnArea(c, t);
        if (area->isEmpty()) return;
    }
    const bool masked = e.mask != nullptr && PaintSoftMaskGroup(c, *e.mask, e.maskmatrix, *area, mask);
    // An object of a knockout group with an opacity or a blend mode is composed over the group's
    // backdrop. One under a soft mask is composed over what the group painted before it, as
    // MuPDF and poppler paint it.
    const PaintSession::Knockout* knockout = !masked && c.s.knockout && c.s.knockout->target == &c.bit.image &&
                                                     c.s.knockout->backdrop.size() == c.bit.image.size()
                                                 ? &*c.s.knockout
                                                 : nullptr;
    if (!masked && !blended && !knockout) {
        if (isPath) {
            draw(c, Alpha255(e.alpha), Alpha255(e.salpha));
            return;
        }
        c.p.save();
        // Within a form drawn under an opacity, both apply.
        c.p.setOpacity(c.p.opacity() * std::clamp(e.alpha, 0.0f, 1.0f));
        draw(c, 255, 255);
        c.p.restore();
        return;
    }
    // A path under a mask alone is drawn with its alphas over the backdrop copy, its fill and
    // stroke each with their own; blending takes the object whole and weighs it afterwards.
    const bool alphasInside = isPath && !blended;
    const float alpha = !isPath ? e.alpha : (t.fill > 0 || t.issh ? e.alpha : e.salpha);
    // A form drawn under an opacity passes it on to what it holds: the composition below goes
    // to the bitmap directly, past the painter, so it takes that opacity itself.
    const double outer = std::clamp(c.p.opacity(), 0.0, 1.0);
    // The object alone, in a copy of the target (of the group's backdrop in a knockout group),
    // under the same clip.
    if (!area) area = DrawnArea(c, t);
    if (area->isEmpty()) return;
    const QPoint at = area->topLeft();
    // Over a target that is clear in places the object is drawn alone on a clear picture, which
    // keeps how much of each pixel it covers; over an opaque one, on a copy of the target.
    std::optional<QImage> copy = OpaqueObjectBitmap(ViewOf(knockout ? knockout->backdrop : c.bit.image, *area));
    const bool clear = !copy;
    TBitmapPart obj = Over(c.bit, *area, clear ? ClearPicture(area->size()) : std::move(*copy));
    {
        QPainter op(&obj.image);
        op.setRenderHints(c.p.renderHints());
        if (alphasInside) op.setOpacity(outer);
        CopyClip(c, op, at);
        ListContext oc{c.s, op, obj, c.toDevice * QTransform::fromTranslate(-at.x(), -at.y()), c.opaque};
        if (alphasInside) {
            draw(oc, Alpha255(e.alpha), Alpha255(e.salpha));
        } else {
            draw(oc, 255, 255);
        }
    }
    const int a = alphasInside ? 256 : Alpha256(static_cast<float>(alpha * outer));
    QImage target = WritableViewOf(c.bit.image, *area);
    QImage composed;
    if (knockout) composed = knockout->backdrop.copy(*area);
    QImage& into = knockout ? composed : target;
    const QRect all = into.rect();
    if (clear) {
        ComposeClearObject(obj.image, masked ? &mask : nullptr, into, a, blended ? e.blendmode : kBlendNormal);
    } else if (masked) {
        ApplyMask(obj.image, mask, into, a, false, all, blended ? e.blendmode : kBlendNormal);
    } else if (blended) {
        BlendCompose(obj.image, into, a, all, e.blendmode);
    } else {
        AlphaCompose(obj.image, into, a, all);
    }
    if (knockout) CopyTouched(obj.image, composed, target);
}

}  // namespace halvora
