// The press on the page view: the special modes that end at a press, the right button, and the
// tool dispatcher that starts the gesture of the current tool.
#include "edit/tools/page_gestures.h"

#include "edit/gestures/pixel_rounding.h"
#include "edit/tools/gesture_geometry.h"
#include "model/document_state.h"
#include "model/text_marking_state.h"

namespace halvora {

namespace {

// Sorts a press through an ordered row of tests in which the first match takes it. MouseDown deals
// with what comes before any tool, such as a special move, the page range and the context menu,
// and gives the rest to ClickMouseTool. That looks at a running measurement or point chain before
// the raised tool, so that a further press adds a point instead of starting anew. Simple gestures
// only leave flags and start points in GestureState for MouseUp; the others go to the callbacks in
// routines. AnyOf lets a tool name count only while its group is raised.
bool AnyOf(const ToolModel& t, ToolGroup g, std::initializer_list<std::string_view> names) {
    if (!t.Raised(g)) return false;
    for (std::string_view n : names) {
        if (t.Is(n)) return true;
    }
    return false;
}

}  // namespace

void PageGestures::MouseDown(const PressValues& p) {
    // This return comes before everything else, so the double-click flag, the current page and the
    // drag start keep their old values.
    if (state.inmoveselectedobjectsSpecial) {
        // The press only ends a special move that a command started.
        state.inmoveselectedobjectsSpecial = false;
        return;
    }
    // The flag is read and cleared before the page test, so it affects one press at most, even one
    // beside the pages.
    const bool wasDouble = state.wasadoubleclick;
    state.wasadoubleclick = false;
    // Page numbers are 1-based. The test for less than 1 is needed by itself: 0 would pass the
    // unsigned comparison and then index pages at 0 - 1.
    if (p.page < 1 || static_cast<uint32_t>(p.page) > doc_.pages.count) return;
    doc_.apage = &doc_.pages[static_cast<size_t>(p.page - 1)];
    state.dragx = p.X;
    state.dragy = p.Y;
    state.dragmoved = false;
    state.undecodedreported = false;
    if (FlowLimitPress(p)) return;

    // These tools take both buttons: the left enlarges, the right shrinks.
    const bool zoomLike = tools.Is("LupeBtn") || tools.In(ToolGroup::NewPic, "Bildzoomen1") ||
                          tools.In(ToolGroup::Textblock, "Textblockzoomen1");
    if (p.button == Qt::RightButton && !zoomLike) {
        ToolRoutines::Call(routines.ShowContextMenuAtClick, p);
        return;
    }
    if (p.button == Qt::LeftButton || (zoomLike && p.button == Qt::RightButton)) {
        // Only the pointer tools drop this press; for the others, such as a point chain, it counts
        // like any press.
        if (wasDouble && tools.PointerOrSelection()) return;  // a press right after a double-click
        ClickMouseTool(p);
    }
}

void PageGestures::ClickMouseTool(const PressValues& p) {
    const ToolModel& t = tools;
    GestureState& g = state;
    const double k = p.k();
    if (g.inmeasure) {
        // A press after a finished measurement clears the old points and becomes the first point
        // of the next one; inmeasure stays on.
        if (g.measurefinished) {
            g.measure.clear();
            g.measurefinished = false;
        }
        // For the snap y is counted from the page bottom: with H 800, k 0.5 and Y 99 it is (800 -
        // 1 - 99) * 0.5 = 350.
        auto x = static_cast<float>(p.X * k), y = static_cast<float>((p.H - 1 - p.Y) * k);
        // Ctrl keeps the last point's height, Alt its x (Ctrl wins).
        if (!g.measure.empty()) {
            if (p.ctrl()) {
                // Stored points count from the top, so the last height is turned round first:
                // 399.5 - 49.5 = 350 with the same H and k.
                y = static_cast<float>((p.H - 1) * k - g.measure.back().second);
            } else if (p.alt()) {
                x = g.measure.back().first;
            }
        }
        // Snapping comes after Ctrl and Alt, so a near endpoint can still shift the coordinate
        // they held.
        SnapToEndpoints(doc_, p.page, StrokeInProgress(g), SnapViewOf(doc_, p), x, y);
        // Turned back to a height from the top for storage: 399.5 - 350 = 49.5, which is Y * k
        // again.
        g.measure.emplace_back(x, static_cast<float>((p.H - 1) * k - y));
        view_.Repaint();
        return;
    }
    // These chains keep y from the top, whereas the AddVektorBtn branch below fills the same
    // brushcords with y from the bottom. Code reading the points has to know which gesture made
    // them.
    if (g.inpolyline || g.inpolygon || g.inrevisioncloud) {
        g.brushcords.push_back({p.X, p.Y});
        view_.Repaint();
        return;
    }
    // Every path in this block returns, so no tool below sees a press while this group is raised.
    if (t.Raised(ToolGroup::Kommentar)) {
        // Clears what an earlier gesture left in brushcords before setting the first point. Of the
        // five flags, those of polyline, polygon and cloud send the next press to the branch
        // above.
        const auto chain = [&](bool& flag) {
            g.brushcords.clear();
            g.brushcords.push_back({p.X, p.Y});
            flag = true;
        };
        if (t.Is("PolyLineAction")) return chain(g.inpolyline);
        if (t.Is("PolygonAction")) return chain(g.inpolygon);
        if (t.Is("Revisioncloud")) return chain(g.inrevisioncloud);
        if (t.Is("MarkerHilightAction")) return chain(g.inmarker);
        if (t.Is("AnnotationsFormsPencil1")) return chain(g.inpencil);
        // The four shapes share one start point, and only the flag tells which is being drawn.
        const auto drag = [&](bool& flag) {
            g.linestartx = p.X;
            g.linestarty = p.Y;
            flag = true;
        };
        if (t.Is("AnnotationsFormsRectangle1")) return drag(g.inrectstart);
        if (t.Is("AnnotationsFormsEllipse1")) return drag(g.inellstart);
        if (t.Is("ArrowAction")) return drag(g.inarrowstart);
        if (t.Is("AnnotationsFormsLine1")) return drag(g.inlinestart);
        if (t.Is("AnnotationsFormsFreehighlight1") || t.Is("RectFreeHiLight")) {
            g.freehighlightstartx = p.X;
            g.freehighlightstarty = p.Y;
            g.infreehighlightstart = true;
            return;
        }
        // The other annotation and field tools make their record at the release.
        return;
    }
    if (t.Raised(ToolGroup::Stamps)) {
        if (!t.addStampToAllPages) return ToolRoutines::Call(routines.StampToolClick, p);
        const int32_t current = p.page;
        // Each page gets a copy of the press that differs only in its page number. The view's page
        // number is switched along with it and set back after the loop.
        for (uint32_t n = 1; n <= doc_.pages.count; ++n) {
            PressValues on = p;
            on.page = static_cast<int32_t>(n);
            view_.SetPageNumber(on.page);
            ToolRoutines::Call(routines.StampToolClick, on);
        }
        view_.SetPageNumber(current);
        return;
    }
    // The page modes come before the text, picture, graphics and pointer tools, so none of those
    // gets a press while such a mode is on.
    if (g.inpagecrop) {
        PageCropPress(p);
        return;
    }
    if (g.inpagefinerot) {
        FineRotationPress(p);
        return;
    }
    if (g.inpagecopy) {
        PageCopyPress(p);
        return;
    }
    if (AnyOf(t, ToolGroup::TextAdd, {"SplitTextObject1", "TextFreetextedit1", "Hervorheben1", "Durchstreichen1",
                                      "Unterstreichen1"})) {
        if (t.Is("Hervorheben1") || t.Is("Durchstreichen1") || t.Is("Unterstreichen1")) {
            // The markup tools mark the characters a rectangle from here touches.
            g.textmarking = true;
            TextMarkingState& m = view_.Marking();
            m.textmarking = true;
            m.markingpage = p.page;
            // Both corners start at the press, so the rectangle has no extent until the second one
            // is moved.
            m.textmarkingsx = m.textmarkingsx2 = p.X;
            m.textmarkingsy = m.textmarkingsy2 = p.Y;
            view_.RepaintPage(p.page);
            return;
        }
        return ToolRoutines::Call(routines.TextMarkingPress, p);
    }
    // The three tools left out here have their own callbacks further down. A right press passes
    // only for Bildzoomen1, which shrinks with it.
    if (t.Raised(ToolGroup::NewPic) && !t.Is("Bildhinzufgen1") && !t.Is("AddNewPicBtn") &&
        !t.Is("DeletePicturesOnAllPages") && (p.button == Qt::LeftButton || t.Is("Bildzoomen1"))) {
        return ToolRoutines::Call(routines.PictureToolClick, p);
    }
    if (t.Raised(ToolGroup::Textblock) && (p.button == Qt::LeftButton || t.Is("Textblockzoomen1"))) {
        return ToolRoutines::Call(routines.TextBlockToolClick, p);
    }
    // Sets the first point; from then on the inmeasure branch at the top takes the presses.
    if (t.In(ToolGroup::Grafik, "MeasureAction")) {
        g.inmeasure = true;
        g.measure.clear();
        g.measurefinished = false;
        const auto [x, y] = SnappedPress(doc_, g, p);
        g.measure.emplace_back(x, static_cast<float>((p.H - 1) * k - y));
        view_.Repaint();
        return;
    }
    if (AnyOf(t, ToolGroup::Grafik, {"DeleteAreaOnAllPages", "GraphicsDeletearea1", "GraphicsMovearea1",
                                     "GraphicsChangearea1"})) {
        return ToolRoutines::Call(routines.GraphicsAreaToolClick, p);
    }
    if (AnyOf(t, ToolGroup::TextAdd, {"TextDeleteareaOnAllPages1", "TextDeletearea1", "Redaction", "TextMovearea1"})) {
        return ToolRoutines::Call(routines.TextAreaToolClick, p);
    }
    if (t.In(ToolGroup::NewPic, "DeletePicturesOnAllPages")) return ToolRoutines::Call(routines.PictureAreaDeleteClick, p);
    if (AnyOf(t, ToolGroup::NewPic, {"Bildhinzufgen1", "AddNewPicBtn"})) return ToolRoutines::Call(routines.AddPictureToolClick, p);
    if (t.In(ToolGroup::Grafik, "AddVektorBtn") &&
        (t.subtool == "ToolButton8" || t.subtool == "ToolButton12" || t.subtool == "ToolButton13")) {
        // Brush strokes and vector chains: page pixels with y from the page bottom. A brush stroke
        // starts where it is pressed; the other points snap to path ends and to the stroke.
        if (!g.inaddbrushcords && t.subtool == "ToolButton8") {
            g.brushcords.clear();
            g.brushcords.push_back({p.X, p.H - 1 - p.Y});
        } else {
            // Only the first press of a chain clears the list; later ones append to it.
            if (!g.inaddbrushcords) g.brushcords.clear();
            const auto [x, y] = SnappedPress(doc_, g, p);
            // The snapped point is in page units, and dividing by k gives pixels again: x 120 with
            // k 0.5 becomes 240.
            g.brushcords.push_back({RoundPixelOr(x / k, p.X), RoundPixelOr(y / k, p.H - 1 - p.Y)});
        }
        // For ToolButton12 and ToolButton13 MouseUp keeps the chain open until a right release; a
        // brush stroke does not match that test and goes on to the later ones.
        g.inaddbrushcords = true;
        view_.Repaint();
        return;
    }
    // AddVektorBtn gets here only with a subtool other than the three handled above.
    if (AnyOf(t, ToolGroup::Grafik, {"AddVektorBtn", "DimensionAction"})) return ToolRoutines::Call(routines.VectorShapeToolClick, p);
    if (t.In(ToolGroup::Grafik, "PipetteBtn")) {
        doc_.objectedit.Shape1 = view_.PixelAt(p.origX, p.origY);
        return;
    }
    if (AnyOf(t, ToolGroup::Grafik, {"DelVektorBtn", "GraphicsMove1"})) return ToolRoutines::Call(routines.VectorObjectToolClick, p);
    if (t.In(ToolGroup::Grafik, "AddVectorText")) return ToolRoutines::Call(routines.VectorTextToolClick, p);
    if (t.In(ToolGroup::TextAdd, "AddTextToAllPagesBtn")) return ToolRoutines::Call(routines.AddTextAllPagesClick, p);
    if (t.In(ToolGroup::TextAdd, "TextAusgeben1")) return ToolRoutines::Call(routines.AddTextToolClick, p);
    if (t.In(ToolGroup::TextAdd, "AddTextDirectBtn")) return ToolRoutines::Call(routines.AddTextDirect, p);
    if (AnyOf(t, ToolGroup::TextAdd, {"TextToVectorBtn", "Textandernneu1", "Textndern1", "Textlschen1",
                                      "TextReplacetext1", "TextMove1", "TextFont1", "TextPosition1"})) {
        return ToolRoutines::Call(routines.TextObjectToolClick, p);
    }
    if (t.PointerOrSelection()) return PointerToolMouseDown(p);
    if (t.Is("HandBtn")) {
        // The scroll position and the press point are kept together as the reference of the drag.
        // MouseUp clears only ziehen; the next press overwrites the other values.
        g.ziehen = true;
        g.ziehvert = view_.ScrollY();
        g.ziehhorz = view_.ScrollX();
        g.ziehx = p.origX;
        g.ziehy = p.origY;
        return;
    }
    // Both buttons arrive here, so the button is passed on to tell enlarging from shrinking.
    if (t.Is("LupeBtn")) view_.Zoom(p.origX, p.origY, p.button, p.mods);
}

}  // namespace halvora
