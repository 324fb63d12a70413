/*
 * Turns a press, the current tool and the gesture state into the values that the handle tests, the
 * end point snapping and the selection drag work with, and decides whether a press hits a page
 * object. The view builders take scale and keys from the press and add page data only when its
 * page number, counted from 1, is in range; otherwise the defaults stay. Hits on text and pictures
 * are tested in page pixels against a freshly computed quadrilateral. Paths are tested in page
 * coordinates, so the press is converted first.
 */
#include "edit/tools/gesture_geometry.h"

#include "edit/objects/hit_geometry.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// The first match wins. Names are tried before the text group, and a raised text tool outside the
// short marking list counts as TextOther.
HoverTool HoverToolOf(const ToolModel& t) {
    if (t.Is("LupeBtn")) return HoverTool::Zoom;
    if (t.Is("Notiz1")) return HoverTool::Note;
    for (const char* name : {"Revisioncloud", "PolygonAction", "PolyLineAction", "AnnotationsFormsRectangle1",
                             "AnnotationsFormsEllipse1", "AnnotationsFormsLine1", "AnnotationsFormsFreehighlight1",
                             "RectFreeHiLight"}) {
        if (t.Is(name)) return HoverTool::ShapeAnnotation;
    }
    if (t.Is("MarkerHilightAction") || t.Is("AnnotationsFormsPencil1")) return HoverTool::Freehand;
    if (t.Is("HandBtn")) return HoverTool::Hand;
    if (t.Raised(ToolGroup::TextAdd)) {
        for (const char* name : {"Hervorheben1", "Durchstreichen1", "Unterstreichen1", "TextFreetextedit1",
                                 "SplitTextObject1"}) {
            if (t.Is(name)) return HoverTool::TextMarking;
        }
        return HoverTool::TextOther;
    }
    return HoverTool::Other;
}

}  // namespace

HandleView HandleViewOf(DocumentState& doc, const PressValues& p, const ToolModel& tools) {
    HandleView v;
    v.r = p.r;
    v.pointerTool = tools.PointerOrSelection();
    v.selectionTool = tools.Is("Selection1");
    v.tool = HoverToolOf(tools);
    v.zoom = p.z;
    v.dpi = p.s;
    if (p.page >= 1 && static_cast<uint32_t>(p.page) <= doc.pages.count) v.pageboxleft = PageViewOf(doc, p.page).apagefx;
    return v;
}

SnapView SnapViewOf(const DocumentState& doc, const PressValues& p) {
    SnapView v;
    v.zoom = p.z;
    v.dpi = p.s;
    v.height = p.H;
    v.ctrl = p.ctrl();
    v.showvertices = doc.viewoptions.ShowVertexesCheck;
    if (p.page >= 1 && static_cast<uint32_t>(p.page) <= doc.pages.count) {
        const TPageBox& box = doc.pages[static_cast<size_t>(p.page - 1)].pagebox;
        // The box corners may come in either order, so the origin is the smaller value on each
        // axis: x1 600 and x2 0 give 0.
        v.originx = std::min(box.x1, box.x2);
        v.originy = std::min(box.y1, box.y2);
    }
    return v;
}

std::span<const PixelPoint> StrokeInProgress(const GestureState& g) {
    if (!g.inaddbrushcords) return {};
    return g.brushcords;
}

std::pair<float, float> SnappedPress(const DocumentState& doc, const GestureState& g, const PressValues& p) {
    const double k = p.k();
    // Pixel rows count down from 0 while points count up, hence H - 1 - Y: at height 800, row 799
    // becomes 0 and row 0 becomes 799 times k.
    auto x = static_cast<float>(p.X * k), y = static_cast<float>((p.H - 1 - p.Y) * k);
    SnapToEndpoints(doc, p.page, StrokeInProgress(g), SnapViewOf(doc, p), x, y);
    return {x, y};
}

bool InFrameBand(const TRect& r, int32_t x, int32_t y) {
    // The 64-bit copies keep the additions and subtractions of 11 from overflowing at extreme
    // coordinates. With edges at 100 and 200 the side bands take columns 100 to 111 and 189 to
    // 200; in a rectangle 20 pixels wide they meet and cover it all.
    const int64_t L = r.left, T = r.top, R = r.right, B = r.bottom, X = x, Y = y;
    const bool vertical = T <= Y && Y <= B && ((L <= X && X <= L + 11) || (R - 11 <= X && X <= R));
    const bool horizontal = L <= X && X <= R && ((T <= Y && Y <= T + 11) || (B - 11 <= Y && Y <= B));
    return vertical || horizontal;
}

bool PathMayBeHit(const ttext& t, bool clipsSelectable) {
    if (clipsSelectable) return true;
    return t.candeleteasvector && !t.saveclippath && !t.restoreclippath;
}

bool RecordHit(DocumentState& doc, ttext& t, const ViewGeometry& v, int32_t x, int32_t y, bool borderlines) {
    if (t.objtyp == kObjText || t.objtyp == kObjPicture) {
        // The quadrilateral must be computed before it is read, and a record for which that fails
        // is not hit.
        return ComputeSelectionQuad(doc, t, v, QuadVariant::ReRender) && PointInQuad(x, y, RareOf(t).selectedhhrect);
    }
    if (t.objtyp != kObjPath) return false;
    Bounds b;
    if (!PathBounds(t, QuadVariant::Pasted, b)) return false;
    const float px = PageX(v, static_cast<float>(x)), py = PageY(v, static_cast<float>(y));
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    // One page pixel in page units, the reach of the outline test: at zoom factor 2 it is 0.5.
    const float pixel = 1.0f / v.z;
    int32_t points = 0;
    for (const TPathPoint& pt : t.path) points += pt.draws ? 1 : 0;
    const bool outlineOnly = t.fill == 0 || points < 1 || borderlines;
    if (outlineOnly) {
        // The margin of 1 lets flat shapes through. A horizontal line at y 50 has bounds of no
        // height, and a press at 50.4 would otherwise be refused before the outline is tested.
        if (px < b.minx - 1 || px > b.maxx + 1 || py < b.miny - 1 || py > b.maxy + 1) return false;
        return ClickOnBorderLine(t, px, py, pixel);
    }
    if (px < b.minx || px > b.maxx || py < b.miny || py > b.maxy) return false;
    return PointInFilledPath(t, px, py, true) || ClickOnBorderLine(t, px, py, pixel);
}

// Takes the rotation centre as it was at the press, not the live one that the preview changes, so
// MovedCentre starts from a fixed point at every move.
SelectionDrag DragOfPress(const GestureState& g) {
    SelectionDrag d;
    d.handle = g.inmoveselecteddragmod2;
    d.start = g.inmoveselectedglobalrre;
    d.press = PixelPoint{g.moveselectedobjectsstartx, g.moveselectedobjectsstarty};
    d.rotcentre = PixelPoint{g.inmoveselectedRotXstart, g.inmoveselectedRotYstart};
    return d;
}

std::vector<TRect> TextRectsOf(DocumentState& doc, int32_t page) {
    std::vector<TRect> rects;
    if (page < 1 || static_cast<uint32_t>(page) > doc.pages.count) return rects;
    const ViewGeometry v = PageViewOf(doc, page);
    for (const ttext& t : doc.texte) {
        // Selected runs are left out, or a moved selection would snap to its own old edges.
        if (t.page != page || t.objtyp != kObjText || t.selected || !t.textobj) continue;
        rects.push_back(TextRunRect(t, v));
    }
    return rects;
}

}  // namespace halvora
