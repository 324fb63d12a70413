/*
 * Turns presses, moves and releases into new shapes, dimensions, strokes and vector text, and
 * moves or deletes existing paths. Shapes gather in pts_ over two or three presses, while
 * addpicmode in the shared gesture state tells which point comes next: 0 the start, 1 the end, 2
 * the third. Move drags the open point along, ShapeOf makes a NewShape of the points, and Write
 * adds it to the page. Strokes collect their points in brushcords instead and are written on
 * release. For existing paths, Move highlights the one under the pointer and ObjectClick acts on
 * that highlight.
 */
#include "edit/tools/vector_tools.h"

#include "edit/gestures/area_drags.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace halvora {

namespace {

// The order does not matter, as the names are distinct. A button that is not listed gives
// ShapeTool::None, which WriteTwoPointShape does not write.
constexpr std::pair<std::string_view, ShapeTool> kShapeButtons[] = {
    {"ToolButton8", ShapeTool::Brush},        {"ToolButton1", ShapeTool::Circle},
    {"ToolButton2", ShapeTool::Ellipse},      {"ToolButton3", ShapeTool::Square},
    {"ToolButton4", ShapeTool::Rectangle},    {"ToolButton14", ShapeTool::Table},
    {"ToolButton12", ShapeTool::Polyline},    {"ToolButton13", ShapeTool::Polygon},
    {"ToolButton10", ShapeTool::BezierCurve}, {"ToolButton11", ShapeTool::Arrow},
    {"ToolButton5", ShapeTool::LineHorizontal}, {"ToolButton6", ShapeTool::LineVertical},
    {"ToolButton7", ShapeTool::Line},         {"ToolButton15", ShapeTool::DoubleLine},
};

bool IsDimension(const ToolModel& t) { return t.In(ToolGroup::Grafik, "DimensionAction"); }

// The shapes whose direction matters keep their corners as pressed.
bool KeepsDirection(ShapeTool t) {
    // The other shapes get their corners sorted before writing, which loses the information which
    // one was pressed first.
    return t == ShapeTool::BezierCurve || t == ShapeTool::Line || t == ShapeTool::DoubleLine ||
           t == ShapeTool::Arrow || t == ShapeTool::Circle || t == ShapeTool::Square;
}

// pts_ holds positions without this origin; ShapeOf adds it when a shape is built, and a chained
// start takes it off again.
std::pair<float, float> Origin(const DocumentState& doc, const PressValues& p) {
    const SnapView v = SnapViewOf(doc, p);
    return {v.originx, v.originy};
}

// Ctrl keeps the end on the start's height, else Alt on its column.
void StraightenEnd(NewShape& s, const PressValues& p) {
    // With both keys down Ctrl wins, so just one axis is held.
    if (p.ctrl()) {
        s.picbottom = s.pictop;
    } else if (p.alt()) {
        s.picright = s.picleft;
    }
}

}  // namespace

ShapeTool ShapeToolOf(std::string_view button) {
    for (const auto& [name, tool] : kShapeButtons) {
        if (name == button) return tool;
    }
    return ShapeTool::None;
}

bool TakesThirdPress(const ToolModel& t) {
    // Tested first, because a dimension does not depend on which shape button is pressed.
    if (IsDimension(t)) return true;
    const ShapeTool s = ShapeToolOf(t.subtool);
    return s == ShapeTool::BezierCurve || s == ShapeTool::Ellipse;
}

// Reads the controls at the moment of the call, so style and fill are those set at the last press,
// not at the first. pts_ stays unchanged, so callers may sort or straighten the result without
// disturbing the gesture.
NewShape VectorTools::ShapeOf(const PressValues& p) const {
    NewShape s;
    const ToolModel& t = gestures_.tools;
    s.dimension = IsDimension(t);
    s.tool = s.dimension ? ShapeTool::None : ShapeToolOf(t.subtool);
    if (controls) {
        const ShapeControls c = controls();
        s.style = c.style;
        s.fillmode = c.fillmode;
        s.inback = c.inback;
    }
    s.zoom = static_cast<float>(p.z);
    s.dpi = static_cast<float>(p.s);
    s.glpaintbox1height = p.H;
    const auto [ox, oy] = Origin(doc_, p);
    s.picleft = pts_.picleft + ox;
    s.pictop = pts_.pictop + oy;
    s.picright = pts_.picright + ox;
    s.picbottom = pts_.picbottom + oy;
    s.picstartx = pts_.picstartx + ox;
    s.picstarty = pts_.picstarty + oy;
    s.pictempx = pts_.pictempx + ox;
    s.pictempy = pts_.pictempy + oy;
    return s;
}

// The document is marked modified only after the shape was added. The text argument receives the
// place of a dimension's label; the other shapes pass none.
bool VectorTools::Write(NewShape& s, std::optional<DimensionTextPlace>* text) {
    if (!AddNewGrafik(doc_, s, text)) return false;
    SetStateToModified(doc_);
    view_.ContentChanged();
    return true;
}

void VectorTools::ShapeClick(const PressValues& p) {
    GestureState& g = gestures_.state;
    const auto [x, y] = SnappedPress(doc_, g, p);
    switch (g.addpicmode) {
        case 0:
            // Start and end coincide until Move or the second press shifts the end.
            pts_ = ShapePoints{};
            pts_.picleft = pts_.picstartx = pts_.picright = x;
            pts_.pictop = pts_.picstarty = pts_.picbottom = y;
            g.addpicmode = 1;
            view_.Repaint();
            return;
        case 1:
            pts_.picright = x;
            pts_.picbottom = y;
            if (TakesThirdPress(gestures_.tools)) {
                // The third point begins at the end point and follows the pointer from there.
                pts_.pictempx = x;
                pts_.pictempy = y;
                g.addpicmode = 2;
                view_.Repaint();
                return;
            }
            // Reset before the call, because WriteTwoPointShape sets it back to 1 when a chain of
            // lines goes on.
            g.addpicmode = 0;
            WriteTwoPointShape(p);
            return;
        default: {
            // The third press is taken as it lies, not snapped.
            const double k = p.k();
            pts_.pictempx = static_cast<float>(p.X * k);
            // Turns y to count up from the bottom edge: with H 800, a Y of 799 gives 0.
            pts_.pictempy = static_cast<float>((p.H - 1 - p.Y) * k);
            WriteThreePointShape(p);
            return;
        }
    }
}

void VectorTools::WriteTwoPointShape(const PressValues& p) {
    NewShape s = ShapeOf(p);
    if (s.tool == ShapeTool::None) {
        view_.Repaint();
        return;
    }
    // y counts up here, so the top is the larger value. Presses at (50, 10) and (20, 40) become
    // left 20, right 50, bottom 10 and top 40.
    if (!KeepsDirection(s.tool)) {
        if (s.picleft > s.picright) std::swap(s.picleft, s.picright);
        if (s.picbottom > s.pictop) std::swap(s.picbottom, s.pictop);
    }
    if (s.tool == ShapeTool::Table) {
        const auto size = askTable ? askTable() : std::nullopt;
        if (!size) {
            view_.Repaint();
            return;
        }
        s.columns = size->first;
        s.rows = size->second;
    }
    const bool chain = s.tool == ShapeTool::Line || s.tool == ShapeTool::DoubleLine;
    if (chain) StraightenEnd(s, p);
    const bool written = Write(s);
    if (chain && written) {
        // The next press draws on from the end just written.
        const auto [ox, oy] = Origin(doc_, p);
        // Taken from s and not from the pointer, so that straightening counts: a line from (10,
        // 10) to (50, 14) with Ctrl ends at (50, 10), and the next one starts there. The origin
        // comes off because ShapeOf will add it again.
        pts_.picleft = pts_.picstartx = pts_.picright = s.picright - ox;
        pts_.pictop = pts_.picstarty = pts_.picbottom = s.picbottom - oy;
        gestures_.state.addpicmode = 1;
    }
    view_.Repaint();
}

void VectorTools::WriteThreePointShape(const PressValues& p) {
    GestureState& g = gestures_.state;
    NewShape s = ShapeOf(p);
    if (s.dimension) StraightenEnd(s, p);
    std::optional<DimensionTextPlace> place;
    const bool written = Write(s, s.dimension ? &place : nullptr);
    if (s.tool == ShapeTool::BezierCurve && written) {
        // The next curve starts at this one's end and leaves it smoothly.
        pts_.picleft = pts_.picright;
        pts_.pictop = pts_.picbottom;
        // With the end at (30, 0) and the third point at (40, 10), the next curve gets its start
        // at (30, 0) and picstart at (40, 10). Only its own end and third point remain to be
        // pressed, so the mode goes to 1 and not to 0.
        pts_.picstartx = pts_.pictempx;
        pts_.picstarty = pts_.pictempy;
        g.addpicmode = 1;
    } else {
        g.addpicmode = 0;
    }
    view_.Repaint();
    // Comes last, when the dimension is on the page, and passes the end points as written:
    // straightened and with the page origin included.
    if (written && s.dimension && place && dimensionLabel) {
        dimensionLabel(p, *place, {s.picleft, s.pictop}, {s.picright, s.picbottom});
    }
}

// Clears the highlight on the records of the whole document, then sets at most one. The backward
// search picks the path that comes latest in the content, which is painted over earlier ones.
void VectorTools::MarkPathUnderPointer(const PressValues& p) {
    for (ttext& t : doc_.texte) t.highlighted = false;
    const ViewGeometry v = PageViewOf(doc_, p.page);
    const ObjectEditState& o = doc_.objectedit;
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& t = doc_.texte[i];
        if (t.page != p.page || t.objtyp != kObjPath || !KindAllowed(o.filter, kObjPath)) continue;
        if (IsStateMarker(t) || !PathMayBeHit(t, o.CanSelectClipCheckchecked)) continue;
        if (RecordHit(doc_, t, v, p.X, p.Y, o.borderlines)) {
            t.highlighted = true;
            return;
        }
    }
}

// Acts on the path that Move highlighted and makes no hit test of its own, so without a highlight
// only the cursor changes.
void VectorTools::ObjectClick(const PressValues& p) {
    view_.SetCursorCode(10);
    const ViewGeometry v = PageViewOf(doc_, p.page);
    for (size_t i = doc_.texte.count; i-- > 0;) {
        ttext& t = doc_.texte[i];
        if (t.page != p.page || t.objtyp != kObjPath || !t.highlighted || IsStateMarker(t)) continue;
        if (gestures_.tools.Is("GraphicsMove1")) {
            Bounds b;
            // A path without bounds starts no drag. Otherwise the press stores just the box and
            // the starting point, and Release does the moving.
            if (!PathBounds(t, QuadVariant::Pasted, b)) return;
            drag_.active = true;
            drag_.box = RenderBorders(v, b.minx, b.miny, b.maxx, b.maxy);
            drag_.startx = p.X;
            drag_.starty = p.Y;
            return;
        }
        if (!PageToEdit(doc_, p.page)) return;
        if (DelVektorFromPageSrc(doc_, t.streamend2, t.streamend, false)) {
            SetStateToModified(doc_);
            view_.ContentChanged();
        }
        return;
    }
}

// Looks for the nearest baseline and the nearest left edge separately, so the two may come from
// different runs. Each must lie less than 100 pixels from the pointer; for the left edge, the
// run's baseline must also be closer than a tenth of the height, 80 pixels at 800. On a tie the
// earlier run stays. A value without a candidate remains empty, and both leave out the page
// origin.
TextAlignment VectorTextAlignment(DocumentState& doc, const PressValues& p) {
    TextAlignment a;
    const ViewGeometry v = PageViewOf(doc, p.page);
    double bestY = 100, bestX = 100;
    for (const ttext& t : doc.texte) {
        if (t.page != p.page || t.objtyp != kObjText) continue;
        const double xt = ViewX(v, t.xp);
        const double yt = ViewY(v, t.yp - t.hoch);
        if (std::abs(p.Y - yt) < bestY) {
            bestY = std::abs(p.Y - yt);
            a.baseline = t.yp - t.hoch - v.apagefy;
        }
        if (std::abs(p.X - xt) < bestX && std::abs(yt - p.Y) < p.H / 10.0) {
            bestX = std::abs(p.X - xt);
            a.left = t.xp - v.apagefx;
        }
    }
    return a;
}

void VectorTools::TextClick(const PressValues& p) {
    std::optional<VectorTextValues> v = askVectorText ? askVectorText() : std::nullopt;
    if (!v) return;
    const double k = p.k();
    const auto [ox, oy] = Origin(doc_, p);
    auto x = static_cast<float>(p.X * k), y = static_cast<float>((p.H - 1 - p.Y) * k);
    if (!p.shift() && !p.alt()) {
        // Within 7 pixels at 100 % the text takes an existing text's left edge and baseline.
        const TextAlignment a = VectorTextAlignment(doc_, p);
        // The limit in pixels grows with the zoom, 7 at 100 % and 14 at 200 %, so it covers the
        // same distance on the page.
        const double t = p.z * 7 / 100 * k;
        if (a.left && std::abs(*a.left - x) < t) x = *a.left;
        if (a.baseline && std::abs(*a.baseline - y) < t) y = *a.baseline;
    }
    // The origin is added last, because the alignment values are compared without it.
    v->x = x + ox;
    v->y = y + oy;
    // The page's rotation is added to the entered one: 15 on a page with rotate 90 gives 105.
    v->rotation += static_cast<float>(doc_.pages[static_cast<size_t>(p.page - 1)].rotate);
    if (AddVektorText(doc_, *v)) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
}

// Flag and points are cleared even when nothing is written, so the next stroke starts empty. A
// single point makes no stroke and is dropped. The points stay view pixels with y counted up,
// unlike pts_, so no page origin is added to them.
void VectorTools::WriteStroke(const PressValues& p) {
    GestureState& g = gestures_.state;
    g.inaddbrushcords = false;
    view_.SetCursorCode(-3);
    NewShape s = ShapeOf(p);
    s.brushcords.clear();
    for (const PixelPoint& pt : g.brushcords) s.brushcords.push_back({pt.x, pt.y});
    g.brushcords.clear();
    if (s.brushcords.size() > 1) Write(s);
    view_.Repaint();
}

// True means that the release was used up, which for the brush holds even when no stroke is
// running.
bool VectorTools::Release(const PressValues& p) {
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    if (t.In(ToolGroup::Grafik, "AddVektorBtn")) {
        const ShapeTool s = ShapeToolOf(t.subtool);
        if (s == ShapeTool::Brush) {
            if (g.inaddbrushcords) {
                // The point of release goes in first, so the stroke reaches to where the button
                // came up.
                g.brushcords.push_back({p.X, p.H - 1 - p.Y});
                WriteStroke(p);
            }
            return true;
        }
        if ((s == ShapeTool::Polyline || s == ShapeTool::Polygon) && g.inaddbrushcords) {
            // The right button finishes the shape; a release of another button leaves the
            // collected points waiting for more.
            if (p.button == Qt::RightButton) WriteStroke(p);
            return true;
        }
    }
    if (drag_.active && t.In(ToolGroup::Grafik, "GraphicsMove1")) {
        drag_.active = false;
        const int32_t dx = p.X - drag_.startx, dy = p.Y - drag_.starty;
        // Without travel, or when nothing was moved, the document is not marked modified.
        if ((dx != 0 || dy != 0) && MoveGraphicsArea(doc_, dx, dy) > 0) {
            SetStateToModified(doc_);
            view_.ContentChanged();
        }
        view_.Repaint();
        return true;
    }
    return false;
}

void VectorTools::Move(const PressValues& p) {
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    // A running drag is handled first, so the highlight cannot jump to another path on the way.
    if (drag_.active) {
        view_.Repaint();
        return;
    }
    if (t.In(ToolGroup::Grafik, "DelVektorBtn") || t.In(ToolGroup::Grafik, "GraphicsMove1")) {
        view_.SetCursorCode(10);
        MarkPathUnderPointer(p);
        view_.Repaint();
        return;
    }
    if (!t.In(ToolGroup::Grafik, "AddVektorBtn") && !IsDimension(t)) return;
    view_.SetCursorCode(-3);
    if (g.inaddbrushcords && ShapeToolOf(t.subtool) == ShapeTool::Brush) g.brushcords.push_back({p.X, p.H - 1 - p.Y});
    const double k = p.k();
    const auto px = static_cast<float>(p.X * k), py = static_cast<float>((p.H - 1 - p.Y) * k);
    // These positions follow the bare pointer; the second press replaces the end with its snapped
    // value.
    if (g.addpicmode == 2) {
        pts_.pictempx = px;
        pts_.pictempy = py;
    } else if (g.addpicmode == 1) {
        pts_.picright = px;
        pts_.picbottom = py;
    }
    view_.Repaint();
}

// Resetting addpicmode also ends a chain of lines or curves, which stays at 1 after each written
// piece. pts_ may keep its old values, since the next first press starts it afresh.
void VectorTools::Cancel() {
    GestureState& g = gestures_.state;
    g.addpicmode = 0;
    if (gestures_.tools.In(ToolGroup::Grafik, "AddVektorBtn")) {
        g.inaddbrushcords = false;
        g.brushcords.clear();
    }
    drag_.active = false;
    view_.Repaint();
}

}  // namespace halvora
