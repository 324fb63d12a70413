/*
 * Gathers glyph procedures that paint in the inherited fill and lays one pattern through them. Add
 * checks a procedure, draws it on a clear picture and keeps that picture with its place in the
 * list's bitmap. Paint joins the kept pictures into a mask, fills the pattern over their united
 * area, cuts it by the mask's alpha and draws the result in one step. Both share marks_, so the
 * glyphs of a text go through Add first and one Paint follows, which empties it.
 */
#include "render/type3_pattern_fill.h"

#include "render/object_painter.h"
#include "render/path_painter.h"
#include "render/pattern_painter.h"
#include "render/transparency.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace halvora {

namespace {

// Set in the fourth byte of an inherited fill; colour operators write the low three bytes only.
constexpr uint32_t kInheritedMark = 0x01000000;

// A clear picture over the pixels area of c's bitmap.
TBitmapPart ClearPart(const TBitmapPart& bit, QRect area) {
    TBitmapPart part;
    part.startx = bit.startx + area.x();
    part.starty = bit.starty + area.y();
    part.logicalwidth = bit.logicalwidth;
    part.logicalheight = bit.logicalheight;
    part.image = QImage(area.size(), kWorkFormat);
    part.image.fill(Qt::transparent);
    return part;
}

}  // namespace

// 0x0000FF becomes 0x010000FF, which differs from plain 0x0000FF when Add compares whole values of
// col2.
uint32_t InheritedGlyphFill(uint32_t colour) { return (colour & 0xFFFFFF) | kInheritedMark; }

// All records are checked before anything is painted, so a refusal leaves marks_ as it was.
bool GlyphPatternFill::Add(TDynaArray<ttext>& glyph, uint32_t inherited) {
    // Glyphs are painted through the pixels of the whole page, as PaintFormXObject places them.
    const QTransform toDevice = c_.s.rc.PageToPixel() * c_.bit.StartTransform();
    const double z = c_.s.rc.Scale();
    const QRect whole = c_.bit.image.rect();
    QRect area;
    for (const ttext& t : glyph) {
        std::optional<QRectF> box;
        if (t.objtyp == kObjPath) {
            // Clip records and unfilled paths leave no mark of their own and are skipped, unless
            // they also stroke or shade.
            if (t.saveclippath || t.restoreclippath || t.fill == 0) {
                if (t.stroke || t.issh) return false;
                continue;
            }
            if (t.stroke || t.issh || t.col2 != inherited || t.gstate->pat0 > 0) return false;
            box = PathDeviceBox(t, RecordPath(t, t.fill == 2), toDevice, z);
        } else if (t.objtyp == kObjPicture) {
            if (!t.imask || t.col2 != inherited) return false;
            // A picture fills the unit square mapped by its matrix; two pixels are added around it
            // for edges.
            const TMatrixx& m = t.matrix0;
            box = toDevice.mapRect(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]).mapRect(QRectF(0, 0, 1, 1)))
                      .adjusted(-2, -2, 2, 2);
        } else if (t.objtyp == kObjText) {
            return false;
        } else {
            continue;
        }
        // A missing, infinite or huge box would not convert to integer pixels, so the whole bitmap
        // is taken instead.
        const auto within = [](qreal v) { return std::isfinite(v) && std::fabs(v) < 1e9; };
        if (box && within(box->left()) && within(box->right()) && within(box->top()) && within(box->bottom())) {
            area |= box->toAlignedRect() & whole;
        } else {
            area = whole;
        }
    }
    area &= ClipArea(c_);
    // Nothing visible still counts as gathered; false would make the caller paint the glyph
    // itself.
    if (area.isEmpty()) return true;
    TBitmapPart part = ClearPart(c_.bit, area);
    {
        QPainter gp(&part.image);
        PaintFormXObject(c_.s, glyph, gp, part, -1, true);
    }
    marks_.push_back({area, std::move(part.image)});
    return true;
}

void GlyphPatternFill::Paint(int32_t patnr, uint32_t colour) {
    if (marks_.empty()) return;
    QRect area;
    for (const Marks& m : marks_) area |= m.area;
    QImage mask(area.size(), kWorkFormat);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        for (const Marks& m : marks_) mp.drawImage(m.area.topLeft() - area.topLeft(), m.image);
    }
    marks_.clear();
    TBitmapPart fill = ClearPart(c_.bit, area);
    bool filled = false;
    {
        QPainter fp(&fill.image);
        fp.setRenderHints(c_.p.renderHints());
        ListContext fc{c_.s, fp, fill, c_.s.rc.PageToPixel() * fill.StartTransform(), c_.opaque};
        bool invertible = false;
        const QTransform back = fc.toDevice.inverted(&invertible);
        QPainterPath all;
        all.addRect(QRectF(fill.image.rect()));
        filled = invertible && FillWithPattern(fc, back.map(all), patnr, colour, 255);
        if (filled) {
            // The mask lies in the picture's own pixels, so transform and clip are dropped first.
            // DestinationIn then keeps the pattern in proportion to the mask's alpha: 0 clears a
            // pixel, 255 leaves it whole.
            fp.resetTransform();
            fp.setClipping(false);
            fp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            fp.drawImage(0, 0, mask);
        }
    }
    c_.p.save();
    c_.p.resetTransform();
    c_.p.drawImage(area.topLeft(), filled ? fill.image : mask);
    c_.p.restore();
}

}  // namespace halvora
