/*
 * Changes the look of selected objects by rewriting their bytes in the page content, and drives
 * the conversions that run over the whole document. The commands on a selection pass a small
 * action to ForSelected, which owns the checks, the visiting order, the single interpretation and
 * the modified mark. The actions therefore only edit content and report whether they did. Text
 * goes through RestateTextRun, while paths go through the change-graphics writer or have their
 * painting operator replaced. Opacity, colours and conversion switches come from doc.objectedit
 * where they are not passed as arguments.
 */
#include "edit/objects/property_changes.h"

#include "edit/objects/picture_maintenance.h"
#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/new_shapes.h"
#include "edit/objects/path_editing.h"
#include "edit/objects/selection.h"
#include "edit/objects/transform_writers.h"
#include "edit/text/run_restating.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/writer/page_regeneration.h"

#include <algorithm>

namespace halvora {
namespace {

// Any negative value becomes black, and bits above the 24 colour bits are dropped, so 0x010000FF
// gives 0x0000FF, pure red.
uint32_t Colour(int64_t c) { return c < 0 ? 0u : static_cast<uint32_t>(c & 0xFFFFFF); }

// State markers carry the path type too but must not be restyled as paths.
bool IsPath(const ttext& t) { return t.objtyp == kObjPath && !IsStateMarker(t); }

// Runs act on each selected record of the current page from the last to the first, then the page
// is interpreted once with the selection kept.
template <typename Act>
bool ForSelected(DocumentState& doc, Act act) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count || CountSelected(doc, n) == 0) return false;
    if (!PageToEdit(doc, n)) return false;
    bool changed = false;
    for (size_t k = doc.texte.count; k-- > 0;) {
        const ttext& t = doc.texte[k];
        if (t.page != n || !t.selected) continue;
        // The |= does not short-circuit, so act still runs on the remaining objects after one has
        // succeeded.
        changed |= act(t, static_cast<int32_t>(k));
    }
    // Interpreting rebuilds the records that hold the selected flags, hence the switch around it.
    // This happens even when no action changed anything; only the modified mark depends on
    // changed.
    doc.interp.maintainselection = true;
    InterpretAndPaint(doc, n);
    doc.interp.maintainselection = false;
    if (changed) SetStateToModified(doc);
    return changed;
}

// A path written with a new width or colours through the change-graphics writer, untransformed.
bool ChangePath(DocumentState& doc, const ttext& t, int32_t k, const GraphicsChange& values) {
    // For a path, streamend2 is where its construction begins and streamend lies past its painting
    // operator, so the writer gets the whole path. The object number is 1-based, hence k + 1.
    DragFields f;
    f.dragtextfrompos = t.streamend2;
    f.dragtextendpos = t.streamend;
    f.dragtextfromobj = k + 1;
    return SetGraphicsChangeNow(doc, f, values, false);
}

}  // namespace

bool SetTextObjectColor(DocumentState& doc, const ttext& t, int64_t coltoset) {
    const int32_t n = CurrentPageNumber(doc);
    return RestateTextRun(doc, t, getColorCommand(doc, Colour(coltoset), false), RunFontName(doc, t, n, false),
                          TfSize(t)) >= 0;
}

bool SetColor1(DocumentState& doc, int64_t color1, int64_t color2, bool set1, bool set2) {
    return ForSelected(doc, [&](const ttext& t, int32_t k) {
        // Text has only one colour here: with set1 false and set2 true, path fills change and text
        // runs are left alone.
        if (t.objtyp == kObjText) return set1 && SetTextObjectColor(doc, t, color1);
        if (!IsPath(t) || (!set1 && !set2)) return false;
        GraphicsChange values;
        if (set1) values.linecolour = Colour(color1);
        if (set2) values.fillcolour = Colour(color2);
        return ChangePath(doc, t, k, values);
    });
}

bool SetObjectsLineWidth(DocumentState& doc, float linew) {
    return ForSelected(doc, [&](const ttext& t, int32_t k) {
        if (!IsPath(t)) return false;
        GraphicsChange values;
        values.linewidth = linew;
        return ChangePath(doc, t, k, values);
    });
}

// A fill of 0 means unfilled and 2 means even-odd; other values count as nonzero winding. The
// lower-case stroking operators close the path first. A closed path with an even-odd fill and no
// stroke gives "b*" for mode 2, but nothing for mode 1.
std::optional<std::string> FillModeOperator(int32_t mode, bool closed, bool stroke, uint8_t fill) {
    const bool evenodd = fill == 2;
    switch (mode) {
        case 0:
            if (stroke && fill == 0) return std::nullopt;
            return closed ? "s" : "S";
        case 1:
            if (!stroke && fill != 0) return std::nullopt;
            // An even-odd fill stays even-odd, also on an open path: "F" would fill its holes.
            if (evenodd) return "f*";
            return closed ? "f" : "F";
        case 2:
            if (stroke && fill != 0) return std::nullopt;
            if (closed) return evenodd ? "b*" : "b";
            return evenodd ? "B*" : "B";
        default:
            return std::nullopt;
    }
}

bool SetObjectsFillMode(DocumentState& doc, int32_t mode) {
    return ForSelected(doc, [&](const ttext& t, int32_t) {
        // A record without bytes of its own has no operator to replace. For a path with bytes,
        // streampos is where that operator starts.
        if (!IsPath(t) || t.streamend <= t.streampos) return false;
        const auto op = FillModeOperator(mode, PathHasClosing(t), t.stroke, t.fill);
        if (!op) return false;
        // Up to the operator's last byte: the byte after it may begin the next token.
        return ReCreateVektorPageSrc(doc, t.streampos, t.streamend - 1, *op + "\r\n", false);
    });
}

bool SetTextObjectOpaCity(DocumentState& doc, const ttext& t) {
    const int32_t n = CurrentPageNumber(doc);
    // The opacities are percentages while the graphics state takes fractions, so 40 is written as
    // 0.4.
    const std::string state = AddGState(doc, static_cast<float>(doc.objectedit.SOpa) / 100.0f,
                                        static_cast<float>(doc.objectedit.FOpa) / 100.0f) +
                              " gs";
    return RestateTextRun(doc, t, state, RunFontName(doc, t, n, false), TfSize(t)) >= 0;
}

// Q restores the earlier state, so the opacity ends with the wrapped bytes. An end past the
// content is cut to its length, and a range that is then reversed, or starts below zero, is
// refused with the page unchanged.
bool SetGraphicsOpaCity(DocumentState& doc, int32_t from, int32_t to, bool interpretandpaint) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const auto length = static_cast<int32_t>(PageContent(*page).size());
    to = std::min(to, length);
    if (from < 0 || from > to) return false;
    const std::string state = AddGState(doc, static_cast<float>(doc.objectedit.SOpa) / 100.0f,
                                        static_cast<float>(doc.objectedit.FOpa) / 100.0f);
    StoreContent(*page, WithInsertions(PageContent(*page), {{from, 0, " q\r" + state + " gs\r"}, {to, 1, " Q\r"}}));
    if (interpretandpaint) InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    return true;
}

bool SetOpaCity(DocumentState& doc) {
    return ForSelected(doc, [&](const ttext& t, int32_t) {
        if (t.objtyp == kObjText) return SetTextObjectOpaCity(doc, t);
        // The wrap starts at the path's construction, not at its painting operator, because PDF
        // does not allow q or gs between the two. Interpretation is left to ForSelected, since
        // doing it here would replace the records being visited.
        if (IsPath(t)) return SetGraphicsOpaCity(doc, t.streamend2, t.streamend, false);
        // The range runs two bytes past streamend; SetGraphicsOpaCity limits it to the content.
        if (t.objtyp == kObjPicture) return SetGraphicsOpaCity(doc, t.streampos, t.streamend + 2, false);
        return false;
    });
}

bool SetPageBackgroundExecute(DocumentState& doc) {
    const int32_t sel = doc.interp.globalrrepage;
    // This has to come before CurrentPageNumber is asked, so that the rectangle goes on the page
    // chosen there.
    if (sel != 0) doc.view.pageed = sel;
    TPageRec* page = PageToEdit(doc, CurrentPageNumber(doc));
    if (!page) return false;
    // The whole page box, wherever its origin lies and however the page is turned.
    NewShape s;
    s.tool = ShapeTool::Rectangle;
    s.picleft = page->pagebox.x1;
    s.picbottom = page->pagebox.y1;
    s.picright = page->pagebox.x2;
    s.pictop = page->pagebox.y2;
    s.fillmode = 1;
    s.inback = true;
    return AddNewGrafik(doc, s);
}

// SetColor1 works only on the current page's selection, so each page in turn is made current,
// selected through the text filter, coloured and deselected. Pages that cannot be edited are
// skipped.
bool SetForeGroundBtnExecute(DocumentState& doc) {
    doc.objectedit.filter = SelectFilter::Text;
    bool changed = false;
    for (uint32_t i = 1; i <= doc.pages.count; ++i) {
        doc.view.pageed = i;
        if (!PageToEdit(doc, static_cast<int32_t>(i), false)) continue;
        // A page not yet interpreted has no records, and selecting all would find nothing on it.
        if (!doc.pages[i - 1].interpreted) InterpretPageAgain(doc, static_cast<int32_t>(i - 1));
        EditSelectall1Click(doc);
        changed |= SetColor1(doc, doc.objectedit.Shape1, doc.objectedit.Shape2, true, false);
        EditSelectnothing1Click(doc);
    }
    doc.objectedit.filter = SelectFilter::All;
    return changed;
}

std::vector<TNotWritten> ConvertToBlackWhiteExecute(DocumentState& doc, int32_t percent) {
    // The percentage is clamped, then scaled to the grey range with truncation: 50 gives 127, 0
    // counts as 1 and gives 2.
    doc.objectedit.toblackwhitetreshold = std::clamp(percent, 1, 99) * 255 / 100;
    // The switch must be on before ConvertAllPics, which copies it from doc.objectedit, and stays
    // on until the pages are regenerated.
    doc.objectedit.toblackwhite = true;
    ConvertAllPics(doc);
    std::vector<TNotWritten> left = RepaitFileActionExecute(doc);
    doc.objectedit.toblackwhite = false;
    return left;
}

std::vector<TNotWritten> ConvertToCMYKExecute(DocumentState& doc) {
    doc.objectedit.tograyscale = false;
    // Unlike the black and white switch, the colour model chosen here stays in force after the
    // command.
    doc.objectedit.UseCMYK = true;
    return RepaitFileActionExecute(doc);
}

std::vector<TNotWritten> ConvertToRGBExecute(DocumentState& doc) {
    doc.objectedit.tograyscale = false;
    doc.objectedit.UseCMYK = false;
    return RepaitFileActionExecute(doc, false);
}

}  // namespace halvora
