/*
 * Turns the release that ends an annotation gesture into a new record. Release finds the running
 * gesture by the flags in the shared GestureState, clears them and hands the collected points to
 * the matching creator. The creator's record number goes to Done, which announces the selection
 * and repaints. Only when no gesture flag is set does the checked tool's name decide, for records
 * made by a click.
 */
#include "edit/tools/annotation_tools.h"

#include "model/document_state.h"

namespace halvora {

// A number of 0 means no record was made: the selection callback is skipped, but the view is still
// repainted.
void AnnotationTools::Done(int32_t made) {
    if (made > 0 && gestures_.routines.AnnotationSelectionChanged) gestures_.routines.AnnotationSelectionChanged();
    view_.Repaint();
}

bool AnnotationTools::Release(const PressValues& p) {
    GestureState& g = gestures_.state;
    const ToolModel& t = gestures_.tools;
    const InchScale sc = InchScaleOf(doc_, p.page, p.z, p.s);
    const bool right = p.button == Qt::RightButton;
    const PixelPoint at{p.X, p.Y};
    if (g.inrevisioncloud || g.inpolygon || g.inpolyline) {
        // Other buttons' releases are consumed without ending the gesture, so the vertices stay
        // collected until a right release.
        if (!right) return true;
        const bool cloud = g.inrevisioncloud;
        const int32_t typ = g.inpolyline ? 13 : 12;
        g.inrevisioncloud = g.inpolygon = g.inpolyline = false;
        // A cloud is closed by its first point.
        if (cloud && !g.brushcords.empty()) g.brushcords.push_back(g.brushcords.front());
        Done(CreatePolyLine(doc_, p.page, typ, cloud, g.brushcords, sc, Inputs()));
        return true;
    }
    if (g.inmarker) {
        g.inmarker = false;
        // The release point closes the stroke here, unlike the vertex gestures above, which take
        // brushcords without it.
        g.brushcords.push_back(at);
        view_.SetCursorCode(-3);
        Done(CreateMarkerHighlight(doc_, p.page, g.brushcords, sc, Inputs()));
        return true;
    }
    if (g.inpencil) {
        g.inpencil = false;
        g.brushcords.push_back(at);
        view_.SetCursorCode(-3);
        Done(CreatePolyLine(doc_, p.page, 16, false, g.brushcords, sc, Inputs()));
        return true;
    }
    if (g.inlinestart || g.inarrowstart) {
        const bool arrow = g.inarrowstart;
        g.inlinestart = g.inarrowstart = false;
        Done(CreateLineAnnotation(doc_, p.page, PixelPoint{g.linestartx, g.linestarty}, at, arrow, sc, Inputs()));
        return true;
    }
    if (g.infreehighlightstart) {
        g.infreehighlightstart = false;
        Done(CreateFreeHighlight(doc_, p.page, PixelPoint{g.freehighlightstartx, g.freehighlightstarty}, at,
                                 t.Is("RectFreeHiLight"), sc, Inputs()));
        return true;
    }
    if (g.textmarking) {
        g.textmarking = false;
        const std::vector<TTextMark> marks = takeTextMarks ? takeTextMarks() : std::vector<TTextMark>{};
        // Whatever markup tool isn't one of the two named ones makes an underline.
        const int32_t kind = t.Is("Hervorheben1") ? 5 : t.Is("Durchstreichen1") ? 4 : 6;
        Done(CreateTextMarkup(doc_, p.page, marks, kind, at, sc, Inputs()));
        return true;
    }
    if (!t.Raised(ToolGroup::Kommentar) || p.button != Qt::LeftButton) return false;
    const std::optional<ClickTool> tool = ClickToolOf(t.checked);
    if (!tool) return false;
    // Only a rectangle or ellipse has a separate start; for the other tools press and release are
    // the same point. It must be read before the flags are cleared below.
    const PixelPoint start = g.inrectstart || g.inellstart ? PixelPoint{g.linestartx, g.linestarty} : at;
    g.inrectstart = g.inellstart = false;
    std::optional<LinkAction> link;
    if (*tool == ClickTool::Link || *tool == ClickTool::PushButton) {
        // A cancelled link dialog makes no link (a push button is still made, without an action).
        link = askLink ? askLink() : std::nullopt;
        if (!link && *tool == ClickTool::Link) {
            view_.Repaint();
            return true;
        }
    }
    const int32_t made = CreateAtClick(doc_, p.page, *tool, start, at, sc, Inputs(), link ? &*link : nullptr);
    if (made > 0 && pickPointer) pickPointer();
    Done(made);
    return true;
}

}  // namespace halvora
