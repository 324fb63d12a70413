/*
 * Runs the gestures that delete, move, change or redact what lies in a dragged area. The shared
 * addpicmode carries the steps: 0 idle, 1 first corner set, 2 area fixed, 3 area being dragged,
 * while a_ keeps the corners and the drag's start. Presses advance the mode, and Release finishes
 * a change or a move. The marking functions set flags on the records in doc.texte, and the editing
 * calls that follow work from those flags or from the area. EditPages repeats a deletion over one
 * page or the whole document.
 */
#include "edit/tools/area_tools.h"

#include "edit/gestures/area_drags.h"
#include "edit/gestures/predicates.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/redaction.h"
#include "edit/objects/selection.h"
#include "edit/objects/view_geometry.h"
#include "edit/text/string_rewriting.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

bool IsGraphicsDelete(const ToolModel& t) {
    return t.In(ToolGroup::Grafik, "GraphicsDeletearea1") || t.In(ToolGroup::Grafik, "DeleteAreaOnAllPages");
}

bool IsTextDelete(const ToolModel& t) {
    return t.In(ToolGroup::TextAdd, "TextDeletearea1") || t.In(ToolGroup::TextAdd, "TextDeleteareaOnAllPages1");
}

// Points to the nearest whole pixel: 101 points at z 1.5 are 151.5 and give 152.
int32_t Px(const ViewGeometry& v, float points) { return static_cast<int32_t>(std::lround(static_cast<double>(v.z) * points)); }

// Runs edit on page n made current; a page not interpreted before is interpreted for it and its
// records dropped again afterwards, so that a run over every page keeps the record list short.
template <typename Edit>
bool OnPage(DocumentState& doc, int32_t n, Edit edit) {
    TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
    // These stay on page n after the return; EditPages puts them back after a run over the
    // document.
    doc.view.pageed = n;
    doc.apage = &page;
    const bool wasInterpreted = page.interpreted;
    if (!wasInterpreted) {
        const bool quiet = doc.interp.donotsaveundointerpret;
        doc.interp.donotsaveundointerpret = true;
        InterpretPageAgain(doc, n - 1);
        // The earlier value is put back rather than false, so a caller that had already set the
        // flag keeps it.
        doc.interp.donotsaveundointerpret = quiet;
    }
    const bool changed = edit();
    if (!wasInterpreted) {
        // Its records were appended last: drop them from the end.
        while (doc.texte.count > 0 && doc.texte[doc.texte.count - 1].page == n) {
            // Deleting from the end stops at the first record of another page, so pages
            // interpreted earlier keep theirs.
            doc.texte.Delete(static_cast<int32_t>(doc.texte.count) - 1);
        }
        // With its records gone the page must count as not interpreted, or later code would take
        // it for an empty one.
        page.interpreted = false;
    }
    return changed;
}

}  // namespace

// The edit gets a 1-based page number and tells whether it changed that page. The result is the
// number of changed pages, and 0 also when there is no valid current page.
int32_t EditPages(DocumentState& doc, bool allpages, const std::function<bool(int32_t)>& edit) {
    const int32_t current = CurrentPageNumber(doc);
    if (current < 1 || static_cast<uint32_t>(current) > doc.pages.count) return 0;
    int32_t changed = 0;
    if (!allpages) return OnPage(doc, current, [&] { return edit(current); }) ? 1 : 0;
    for (uint32_t i = 1; i <= doc.pages.count; ++i) {
        const auto n = static_cast<int32_t>(i);
        if (OnPage(doc, n, [&] { return edit(n); })) ++changed;
    }
    doc.view.pageed = current;
    doc.apage = &doc.pages[static_cast<size_t>(current - 1)];
    return changed;
}

// The area is in pixels counted from the bottom of the page, like the path boxes built here. With
// highlight the paths taken are only shown as chosen, otherwise they are marked for deletion; the
// result is their number.
int32_t MarkPathsInArea(DocumentState& doc, int32_t n, const TRect& area, bool surround, bool highlight) {
    const ViewGeometry v = PageViewOf(doc, n);
    const bool clips = doc.objectedit.CanSelectClipCheckchecked;
    int32_t taken = 0;
    for (ttext& t : doc.texte) {
        if (t.page != n) continue;
        // Cleared on every record of the page, whatever its type, so that a mark from an earlier
        // run can't be deleted with this one.
        t.deletethis = false;
        if (t.objtyp != kObjPath || !PathMayBeHit(t, clips)) continue;
        // Cleared before the area test: Move calls this for each new pointer position, and a path
        // the area no longer takes must lose its highlight.
        t.highlighted = false;
        Bounds b;
        for (size_t i = 0; i < t.path.size(); ++i) {
            const TPathPoint& pt = t.path[i];
            if (!pt.draws) continue;
            // A path point holds only its segment's end, so the start is looked up from the path
            // and added too. Segments that draw nothing don't widen the box.
            const TPathXY s = SegmentStart(t.path, i);
            b.Add(s.x, s.y);
            b.Add(pt.endx, pt.endy);
        }
        if (b.Empty()) continue;
        // Page box offset first, then zoom: minx 60 with apagefx 10 at z 2 gives pixel 100.
        const TRect box{Px(v, b.minx - v.apagefx), Px(v, b.miny - v.apagefy), Px(v, b.maxx - v.apagefx),
                        Px(v, b.maxy - v.apagefy)};
        if (!RectSelectsRect(surround, area, box)) continue;
        if (highlight)
            t.highlighted = true;
        else
            t.deletethis = true;
        ++taken;
    }
    return taken;
}

// Unlike the path version this takes the area in view pixels as pressed, without turning y round,
// because it is compared with TextRunRect's result.
int32_t MarkTextsInArea(DocumentState& doc, int32_t n, const TRect& area, bool surround) {
    const ViewGeometry v = PageViewOf(doc, n);
    int32_t taken = 0;
    for (ttext& t : doc.texte) {
        if (t.page != n) continue;
        t.deletethis = false;
        if (t.objtyp != kObjText) continue;
        const TRect r = TextRunRect(t, v);
        // A left edge of 999999999 stands for a run without a usable rectangle, which is never
        // taken.
        if (r.left == 999999999 || !RectSelectsRect(surround, area, r)) continue;
        t.deletethis = true;
        ++taken;
    }
    return taken;
}

int32_t DeleteGraphicsArea(DocumentState& doc, const TRect& areaFromBottom, bool allpages) {
    return EditPages(doc, allpages, [&](int32_t n) {
        // A page with nothing marked is left before any deletion, so it is neither rewritten nor
        // counted as changed.
        if (MarkPathsInArea(doc, n, areaFromBottom, doc.objectedit.surround, false) == 0) return false;
        if (!DelMarkedVektors(doc)) return false;
        // The records still describe the content before the deletion, so they are read anew. The
        // page index is 0-based here, unlike n.
        InterpretPageAgain(doc, n - 1);
        return true;
    });
}

int32_t DeleteTextArea(DocumentState& doc, const TRect& area, bool allpages) {
    return EditPages(doc, allpages, [&](int32_t n) {
        if (MarkTextsInArea(doc, n, area, doc.objectedit.surround) == 0) return false;
        if (!DeleteMarkedTexts(doc)) return false;
        InterpretPageAgain(doc, n - 1);
        return true;
    });
}

// The corners are in the order they were pressed, so left may be greater than right.
TRect AreaTools::Area() const { return TRect{a_.picleftX, a_.pictopY, a_.picrightpixel, a_.picbottompixel}; }

// True means the press is dealt with. False comes only in mode 1, for the press that sets the
// second corner, and the caller then finishes the area.
bool AreaTools::FirstOrThirdPress(const PressValues& p) {
    GestureState& g = gestures_.state;
    if (g.addpicmode == 0) {
        a_ = AreaState{};
        a_.picleftX = a_.picrightpixel = a_.pointerx = p.X;
        a_.pictopY = a_.picbottompixel = a_.pointery = p.Y;
        g.addpicmode = 1;
        view_.Repaint();
        return true;
    }
    if (g.addpicmode == 2) {
        a_.dragtextstartx = p.X;
        a_.dragtextstarty = p.Y;
        g.addpicmode = 3;
        view_.SetCursorCode(9);
        return true;
    }
    return g.addpicmode != 1;
}

void AreaTools::GraphicsClick(const PressValues& p) {
    if (FirstOrThirdPress(p)) return;
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    a_.picrightpixel = p.X;
    a_.picbottompixel = p.Y;
    if (!IsGraphicsDelete(t)) {
        // Move and change take the paths in the area as the pointer left it.
        const TRect fromBottom{a_.picleftX, p.H - 1 - a_.pictopY, p.X, p.H - 1 - p.Y};
        MarkPathsInArea(doc_, p.page, fromBottom, doc_.objectedit.surround, true);
        // The change tool acts on mode 2 at the next release, while the move tool waits for a
        // third press to start dragging.
        g.addpicmode = 2;
        view_.Repaint();
        return;
    }
    g.addpicmode = 0;
    const TRect fromBottom{p.X, p.H - 1 - p.Y, a_.picleftX, p.H - 1 - a_.pictopY};
    if (DeleteGraphicsArea(doc_, fromBottom, t.Is("DeleteAreaOnAllPages")) > 0) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    view_.Repaint();
}

void AreaTools::TextClick(const PressValues& p) {
    if (FirstOrThirdPress(p)) return;
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    a_.picrightpixel = p.X;
    a_.picbottompixel = p.Y;
    // No texts are marked yet; the kept corners go to MoveTextArea at the release.
    if (t.Is("TextMovearea1")) {
        g.addpicmode = 2;
        view_.Repaint();
        return;
    }
    g.addpicmode = 0;
    if (t.Is("Redaction")) {
        // Everything under the area leaves the page and a cover is drawn (page points from the
        // page box corner).
        const double k = p.k();
        // k turns pixels into points: with k 0.5 and H 801, x 40 becomes 20 and y 100 becomes 350.
        const RedactArea area{static_cast<float>(a_.picleftX * k), static_cast<float>((p.H - 1 - a_.pictopY) * k),
                              static_cast<float>(p.X * k), static_cast<float>((p.H - 1 - p.Y) * k)};
        if (RedactContent(doc_, area).done) {
            SetStateToModified(doc_);
            view_.ContentChanged();
        }
        view_.Repaint();
        return;
    }
    if (IsTextDelete(t) && DeleteTextArea(doc_, Area(), t.Is("TextDeleteareaOnAllPages1")) > 0) {
        SetStateToModified(doc_);
        view_.ContentChanged();
    }
    view_.Repaint();
}

// True when the release ended a change or a move. Deletions and redactions are already done at the
// second press.
bool AreaTools::Release(const PressValues& p) {
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    if (t.In(ToolGroup::Grafik, "GraphicsChangearea1") && g.addpicmode == 2) {
        g.addpicmode = 0;
        // A cancelled dialog gives no values: nothing is changed, but the highlights are still
        // removed below.
        const std::optional<GraphicsChange> values = askChange ? askChange() : std::nullopt;
        if (values && ChangeGraphicsArea(doc_, *values) > 0) {
            SetStateToModified(doc_);
            view_.ContentChanged();
        }
        DeHighlightAll(doc_);
        view_.Repaint();
        return true;
    }
    const bool graphics = t.In(ToolGroup::Grafik, "GraphicsMovearea1");
    if ((graphics || t.In(ToolGroup::TextAdd, "TextMovearea1")) && g.addpicmode == 3) {
        g.addpicmode = 0;
        const int32_t dx = p.X - a_.dragtextstartx, dy = p.Y - a_.dragtextstarty;
        if (dx != 0 || dy != 0) {
            // Paths were chosen by their highlight while the area was drawn, so only the offset is
            // passed; texts are chosen now from the area. The offset is in pixels with y growing
            // downwards.
            const int32_t moved = graphics ? MoveGraphicsArea(doc_, dx, dy) : MoveTextArea(doc_, Area(), dx, dy);
            if (moved > 0) {
                SetStateToModified(doc_);
                view_.ContentChanged();
            }
        }
        view_.SetCursorCode(-3);
        view_.Repaint();
        return true;
    }
    return false;
}

void AreaTools::Move(const PressValues& p) {
    a_.pointerx = p.X;
    a_.pointery = p.Y;
    GestureState& g = gestures_.state;
    view_.SetCursorCode(g.addpicmode == 3 ? 9 : -3);
    if (g.addpicmode == 1 && gestures_.tools.Raised(ToolGroup::Grafik)) {
        // The paths the area would take are marked.
        const TRect fromBottom{a_.picleftX, p.H - 1 - a_.pictopY, p.X, p.H - 1 - p.Y};
        // Highlights even for the delete tools, so a moving pointer never marks anything for
        // deletion.
        MarkPathsInArea(doc_, p.page, fromBottom, doc_.objectedit.surround, true);
    }
    if (g.addpicmode >= 1) view_.Repaint();
}

void AreaTools::Cancel() {
    gestures_.state.addpicmode = 0;
    // Highlights go on the records of all pages. The corners in a_ can stay, as mode 0 makes the
    // next press reset them.
    for (ttext& t : doc_.texte) t.highlighted = false;
    view_.Repaint();
}

}  // namespace halvora
