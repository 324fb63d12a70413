/*
 * Works out the boxes that filled areas cover and builds the path records that stand in for them.
 * The box functions start from kNothing and widen it point by point through Include, so a path
 * without points gives kNothing back. PageClips follows the page's records in order and narrows
 * the media box by the clips in force.
 */
#include "export/fill_areas.h"

#include "model/shading_record.h"
#include "pdf/resources/shading_reader.h"

#include <algorithm>
#include <utility>

namespace halvora {

bool Paintable(const TShadingRec& sh) {
    if (IsMeshShading(sh)) return !sh.meshdata.empty();
    return sh.func && sh.shadingtype >= 1 && sh.shadingtype <= 3;
}

// Boxes that do not meet come out inverted, not as a special value: 0..10 and 20..30 give x0 = 20,
// x1 = 10.
SvgBox Intersect(const SvgBox& a, const SvgBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

SvgBox Grown(const SvgBox& b, double by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

void Include(SvgBox& b, double x, double y) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
}

SvgBox PathBox(const ttext& t) {
    SvgBox b = kNothing;
    for (const TPathPoint& e : t.path) {
        Include(b, e.endx, e.endy);
        // A curve stays within the hull of its end and control points, so the box holds it but may
        // be larger than the curve.
        if (e.curve) {
            Include(b, e.c1x, e.c1y);
            Include(b, e.c2x, e.c2y);
        }
    }
    return b;
}

SvgBox MappedBox(const TBox& box, const TMatrixx& m) {
    SvgBox b = kNothing;
    for (const auto& [x, y] : {std::pair{box[0], box[1]}, {box[2], box[1]}, {box[0], box[3]}, {box[2], box[3]}})
        Include(b, double(m[0]) * x + double(m[2]) * y + m[4], double(m[1]) * x + double(m[3]) * y + m[5]);
    return b;
}

SvgBox TextBox(const ttext& t) {
    if (!t.textobj) return kNothing;
    const ttextobj& o = *t.textobj;
    const float grow = o.fsizeTf / 2;
    const float from = std::min(o.xoffset, o.xoffset + o.wid), to = std::max(o.xoffset, o.xoffset + o.wid);
    // Half the font size is added on every side: at size 10 and rise 0 the box runs from -8 to 15
    // vertically, before matrix2 maps it.
    return MappedBox({from - grow, o.textrise - 0.3f * o.fsizeTf - grow, to + grow, o.textrise + o.fsizeTf + grow},
                     o.matrix2);
}

std::vector<TPathPoint> RectanglePath(const SvgBox& b) {
    const float x0 = static_cast<float>(b.x0), y0 = static_cast<float>(b.y0);
    const float x1 = static_cast<float>(b.x1), y1 = static_cast<float>(b.y1);
    std::vector<TPathPoint> path;
    float fromx = x0, fromy = y0;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
        TPathPoint& p = path.emplace_back();
        p.draws = path.size() > 1;
        p.closes = path.size() == 5;
        // The closing point carries a straight segment's control points, from the previous corner
        // to the start.
        p.c1x = p.closes ? fromx : x;
        p.c1y = p.closes ? fromy : y;
        p.c2x = p.endx = x;
        p.c2y = p.endy = y;
        fromx = x;
        fromy = y;
    }
    return path;
}

// t must have a textobj, since its matrix1 becomes the path's matrix0.
ttext TextFillOverBox(const ttext& t, const SvgBox& area) {
    ttext box = CopyPageObject(t);
    box.objtyp = kObjPath;
    box.matrix0 = t.textobj->matrix1;
    box.textobj.reset();
    box.textcommand = {};
    box.path = TPathPoints(RectanglePath(area));
    box.fill = 1;
    box.stroke = false;
    box.setclip = 0;
    return box;
}

void PageClips::Follow(const ttext& t) {
    if (t.objtyp != kObjPath) return;
    if (t.saveclippath) {
        // Only the number of clips is saved: with two at q and a third added later, Q cuts the
        // list back to two.
        saved_.push_back(clips_.size());
    } else if (t.restoreclippath) {
        if (saved_.empty()) return;
        clips_.resize(saved_.back());
        saved_.pop_back();
    } else if (t.setclip != 0 && !t.issh) {
        // The record's address is kept, so t must stay in place while Box may still be called.
        clips_.push_back(&t);
    }
}

SvgBox PageClips::Box(const SvgBox& media) const {
    SvgBox box = media;
    for (const ttext* c : clips_) box = Intersect(box, PathBox(*c));
    return box;
}

}  // namespace halvora
