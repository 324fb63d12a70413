#include "render/transparency.h"

#include "model/document_state.h"
#include "pdf/resources/xobject_directory.h"
#include "render/object_painter.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

constexpr int kBlendMultiply = 2;

QRect Bounded(const QImage& a, const QImage& b, QRect dirty) {
    return dirty.intersected(a.rect()).intersected(b.rect());
}

const TGStateRec* GStateOf(DocumentState& doc, const ttext& t) {
    if (t.gstatenr < 1 || static_cast<uint32_t>(t.gstatenr) > doc.GStates.count) return nullptr;
    return &doc.GStates[static_cast<uint32_t>(t.gstatenr - 1)];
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

int Alpha255(float a) { return static_cast<int>(std::nearbyint(std::clamp(a, 0.0f, 1.0f) * 255)); }
int Alpha256(float a) { return static_cast<int>(std::nearbyint(std::clamp(a, 0.0f, 1.0f) * 256)); }

// The soft-mask group of the graphics state painted into a black mask bitmap of the target's
// size; false when the group cannot be had.
bool PaintSoftMaskGroup(ListContext& c, const TGStateRec& g, const ttext& t, QImage& mask) {
    DocumentState& doc = c.s.doc;
    const int32_t i = g.smask.smask - 1;
    if (i < 0 || static_cast<uint32_t>(i) >= doc.pictures.bilder.count) return false;
    TBild& group = doc.pictures.bilder[static_cast<uint32_t>(i)];
    if (!group.isgroupobject && !group.isform) return false;
    ActiveScope scope(c.s, ActiveKind::Group, &group);
    if (!scope.entered()) return false;
    if (group.formpoi.empty()) LoadOnePicture(doc, group);
    const size_t len = std::min<size_t>(group.formpoi.size(), static_cast<size_t>(std::max(group.formlen, 0)));
    // The decoded content applies the group's own matrix and box clip: it is placed by the CTM
    // of the graphics state that set the mask.
    const TMatrixx& placed = t.gscm;
    std::vector<uint8_t> content{'q', ' '};
    content.insert(content.end(), group.formpoi.begin(), group.formpoi.begin() + static_cast<std::ptrdiff_t>(len));
    for (const char ch : std::string("\rQ\r")) content.push_back(static_cast<uint8_t>(ch));
    TDynaArray<ttext> list;
    InterpretContentInto(c.s, std::move(content), list, &placed);
    mask = QImage(c.bit.image.size(), QImage::Format_RGB32);
    mask.fill(g.smask.s == 1 && g.smask.bcsetted && g.smask.bccount >= 1 && g.smask.bc[0] >= 1 ? Qt::white : Qt::black);
    TBitmapPart maskbit = WithImage(c.bit, std::move(mask));
    {
        QPainter mp(&maskbit.image);
        PaintFormXObject(c.s, list, mp, maskbit, -1, true);
    }
    mask = maskbit.image;
    ClearTextList(list);
    return true;
}

}  // namespace

QImage PrepareObjectBitmap(const QImage& target) {
    QImage obj = target.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < obj.height(); ++y) {
        uint8_t* row = obj.scanLine(y);
        for (int x = 0; x < obj.width(); ++x) row[4 * x + 3] = kUntouched;
    }
    return obj;
}

void AlphaCompose(const QImage& object, QImage& target, int a, QRect dirty) {
    const QRect r = Bounded(object, target, dirty);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            uint8_t* dp = d + 4 * x;
            for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>(op[k] * a / 256 + dp[k] * (256 - a) / 256);
            dp[3] = 255;
        }
    }
}

void BlendCompose(const QImage& object, QImage& target, int a, QRect dirty) {
    const QRect r = Bounded(object, target, dirty);
    const double k = a / 256.0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            uint8_t* dp = d + 4 * x;
            for (int j = 0; j < 3; ++j) {
                const double s = op[j] / 255.0, b = dp[j] / 255.0;
                dp[j] = static_cast<uint8_t>(std::trunc(((1 - k) * b + k * s * b) * 255));
            }
            dp[3] = 255;
        }
    }
}

void ApplyMask(const QImage& object, const QImage& mask, QImage& target, int a, bool invert, QRect dirty) {
    const QRect r = Bounded(object, target, dirty).intersected(mask.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* o = object.constScanLine(y);
        const uint8_t* m = mask.constScanLine(y);
        uint8_t* d = target.scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint8_t* op = o + 4 * x;
            if (op[3] == kUntouched) continue;
            const uint8_t* mp = m + 4 * x;
            const int l = std::max({mp[0] * a / 256, mp[1] * a / 256, mp[2] * a / 256});
            const int ow = invert ? 256 - l : l;
            const int tw = 256 - ow;
            uint8_t* dp = d + 4 * x;
            for (int k = 0; k < 3; ++k) dp[k] = static_cast<uint8_t>(op[k] * ow / 256 + dp[k] * tw / 256);
            dp[3] = 255;
        }
    }
}

void PaintWithTransparency(ListContext& c, ttext& t, const std::function<void(ListContext&, int, int)>& draw) {
    const TGStateRec* g = c.opaque ? nullptr : GStateOf(c.s.doc, t);
    if (!g) {
        draw(c, 255, 255);
        return;
    }
    const bool isPath = t.objtyp == kObjPath;
    const float alpha = isPath ? g->salpha : g->alpha;
    const bool masked = g->smasksetted && g->smask.smask > 0;
    const bool multiply = g->blendmode == kBlendMultiply;
    if (!masked && !multiply) {
        if (isPath) {
            draw(c, Alpha255(g->alpha), Alpha255(g->salpha));
            return;
        }
        c.p.save();
        c.p.setOpacity(std::clamp(g->alpha, 0.0f, 1.0f));
        draw(c, 255, 255);
        c.p.restore();
        return;
    }
    QImage mask;
    if (masked && !PaintSoftMaskGroup(c, *g, t, mask)) {
        draw(c, Alpha255(g->alpha), Alpha255(g->salpha));
        return;
    }
    // The object alone, in a copy of the target, under the same clip.
    TBitmapPart obj = WithImage(c.bit, PrepareObjectBitmap(c.bit.image));
    {
        QPainter op(&obj.image);
        op.setRenderHints(c.p.renderHints());
        if (c.p.hasClipping()) {
            c.p.save();
            c.p.resetTransform();
            op.setClipPath(c.p.clipPath());
            c.p.restore();
        }
        ListContext oc{c.s, op, obj, c.toDevice, c.opaque};
        draw(oc, 255, 255);
    }
    const QRect all = c.bit.image.rect();
    if (masked) {
        ApplyMask(obj.image, mask, c.bit.image, Alpha256(alpha), false, all);
    } else {
        BlendCompose(obj.image, c.bit.image, Alpha256(alpha), all);
    }
}

}  // namespace halvora
