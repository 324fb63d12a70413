/*
 * Carries a typed character from the caret to the page: the caret's record is looked up, the
 * character becomes a code of its font, the code is inserted, and the rest of the line is moved by
 * the distance the caret travelled. When the font cannot draw the character, a new empty run in an
 * installed font can take the caret, and typing goes on there. Deleting follows the same sequence
 * of measuring, editing, measuring again and reflowing. The caret position is the index of the
 * character before the caret, so -1 stands before the first one.
 */
#include "edit/text/typing.h"

#include "pdf/content/content_splice.h"
#include "edit/text/char_insert.h"
#include "edit/text/new_font.h"
#include "edit/text/new_text.h"
#include "edit/text/string_rewriting.h"
#include "edit/text/subset_glyphs.h"
#include "edit/text/text_flow.h"
#include "edit/text/text_unicode.h"
#include "edit/text/typing_steps.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_index.h"
#include "platform/services.h"
#include "model/modified_state.h"
#include "model/undo_ring.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace halvora {

// A snapshot to take before an edit: its rectangle is the run's place as it was, which the redraw
// and the reflow are given after the record has changed. Nothing when the caret's record is not
// text.
std::optional<CaretRun> CaretRunOf(DocumentState& doc, const CaretModel& c) {
    const std::optional<int32_t> index = CaretRecord(doc, c);
    if (!index) return std::nullopt;
    const ttext& t = doc.texte[static_cast<size_t>(*index)];
    if (t.objtyp != kObjText || !t.textobj) return std::nullopt;
    return CaretRun{*index, ClassOfAngle(RunAngle(t)), RunRectOf(doc, *index)};
}

int32_t CodeCount(const DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return 0;
    const ttext& t = doc.texte[static_cast<size_t>(index)];
    return t.textobj ? static_cast<int32_t>(t.textobj->codetext.size()) : 0;
}

void RecomputeRunWidth(ttext& t) {
    if (!t.textobj) return;
    const ttextobj& o = *t.textobj;
    double w = 0;
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        // Missing entries count as 0. Widths 5 and 5 with spacings 0 and 1 at 50 percent give 11 *
        // 0.5 = 5.5.
        w += (i < o.wids.size() ? o.wids[i] : 0.0f) + (i < o.adds.size() ? o.adds[i] : 0.0f);
    }
    t.textobj->wid = static_cast<float>(w * o.hscaling / 100.0);
}

int32_t NeighbourOf(DocumentState& doc, const CaretModel& c, int32_t index, TextClass cls, Way way,
                    bool previouslinenearonly) {
    // Which look-up means which reading direction, by the text's class.
    using Find = int32_t (*)(DocumentState&, const CaretModel&, int32_t);
    static const auto top = [](DocumentState& d, const CaretModel& m, int32_t i) {
        return GetObjectOnthetop(d, m, i, true);
    };
    Find right = GetObjectOntheright, left = GetObjectOntheleft, bottom = GetObjectOntheBottom, up = top;
    if (way == Way::PreviousLine && cls == TextClass::Upright && previouslinenearonly) {
        return GetObjectOnthetop(doc, c, index, false);
    }
    Find f = nullptr;
    switch (cls) {
        // Each row lists the look-ups in the order of Way's enumerators, so reordering that enum
        // means reordering all four rows. For text reading upwards the next character lies above
        // and the next line to the right.
        case TextClass::Upright: f = std::array<Find, 4>{right, left, bottom, up}[static_cast<size_t>(way)]; break;
        case TextClass::Down180: f = std::array<Find, 4>{left, right, up, bottom}[static_cast<size_t>(way)]; break;
        case TextClass::Up90: f = std::array<Find, 4>{up, bottom, right, left}[static_cast<size_t>(way)]; break;
        case TextClass::Down90: f = std::array<Find, 4>{bottom, up, left, right}[static_cast<size_t>(way)]; break;
    }
    return f(doc, c, index);
}

void CaretTo(DocumentState& doc, CaretModel& c, int32_t index, int32_t pos) {
    SetCursorobj(c, TellMeCursorObjNr(doc, c, index));
    SetCursorpos(c, pos);
}

bool StepToNeighbour(DocumentState& doc, CaretModel& c, Way way) {
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    const int32_t n = NeighbourOf(doc, c, run->index, run->cls, way);
    if (n < 0) return false;
    CaretTo(doc, c, n, -1);
    CalcNewCursorPos(doc, c);
    return true;
}

void ReflowStep(DocumentState& doc, CaretModel& c, const CaretRun& run, const CaretGeometry& before,
                const CaretGeometry& after) {
    if (!c.reflow) return;
    // The caret's move along the line in pixels of the upright page: right and up count.
    const float sx = static_cast<float>(after.x - before.x);
    // The subtraction is turned round because y grows downwards in the picture: a caret going from
    // 100 to 92 has moved up by 8.
    const float sy = static_cast<float>(before.y - after.y);
    // The objects to move are on the side the text reads towards, and only the shift along that
    // direction is passed. Typing and deleting share this step, the shift's sign telling them
    // apart.
    switch (run.cls) {
        case TextClass::Up90: CorrectObjsOnTheTop(doc, c, run.index, 0, sy, run.r); break;
        case TextClass::Down90: CorrectObjsOnTheBottom(doc, c, run.index, 0, sy, run.r); break;
        case TextClass::Down180: CorrectObjsOnTheLeft(doc, c, run.index, sx, 0, run.r); break;
        case TextClass::Upright: CorrectObjsOnTheRight(doc, c, run.index, sx, 0, run.r); break;
    }
}

void MarkCaretPageChanged(DocumentState& doc, const CaretModel& c) {
    if (!CaretPageValid(doc, c)) return;
    doc.pages[static_cast<size_t>(c.cursorpage - 1)].contentchanged = true;
    SetStateToModified(doc);
}

bool DeleteBeforeCaret(DocumentState& doc, CaretModel& c) {
    if (c.cursorPos < 0) return false;
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    // Must be measured while the character is still there; afterwards the distance it took up can
    // no longer be found from the caret.
    const std::optional<CaretGeometry> before = CaretAt(doc, run->index, c.cursorPos);
    if (!DelOneCharacter(doc, run->index, c.cursorPos, false)) return false;
    RecomputeRunWidth(doc.texte[static_cast<size_t>(run->index)]);
    SetCursorpos(c, c.cursorPos - 1);
    UpdateIndrawOnlyVisible(c, run->r, 0, 0, false);
    const std::optional<CaretGeometry> after = CaretAt(doc, run->index, c.cursorPos);
    if (before && after) ReflowStep(doc, c, *run, *before, *after);
    return true;
}

void LeaveEmptyObject(DocumentState& doc, CaretModel& c) {
    const std::optional<int32_t> index = CaretRecord(doc, c);
    if (!index || CodeCount(doc, *index) > 0) return;
    if (CaretBack(doc, c, false, false)) {
        CaretForward(doc, c, false, false);
    } else if (CaretForward(doc, c, false, false)) {
        CaretBack(doc, c, false, false);
    }
}

bool StartTyping(DocumentState& doc, CaretModel& c) {
    // The refusals all come before SaveForUndo, so a start that fails does not reach the saving of
    // an undo state.
    if (!CaretPageValid(doc, c)) return false;
    if (!PageToEdit(doc, c.cursorpage)) return false;  // message 53
    if (!CaretRunOf(doc, c)) return false;
    CalcNewCursorPos(doc, c);
    // The state before the caret was set: Undo takes a burst of typing back to it.
    SaveForUndo(doc, c.cursorpage);
    return true;
}

bool StartNewText(DocumentState& doc, CaretModel& c, int32_t x, int32_t y, int32_t fontnr, float size, uint32_t colour,
                  float angle) {
    const int32_t page = CurrentPageNumber(doc);
    NewTextValues v;
    v.fontnr = fontnr;
    v.size = size;
    v.fillcolour = colour;
    v.angle = angle;
    if (!AddNewTextAtViewPoint(doc, x, y, v)) return false;
    // The new run: the empty show that starts nearest the point, one in the new text's font
    // first (an empty show the page had already, in the font that could not draw the character,
    // must not take the caret when the new one can).
    const auto nearest = [&](bool samefont) {
        int32_t found = -1;
        int64_t bestd = INT64_MAX;
        for (size_t i = 0; i < doc.texte.count; ++i) {
            const ttext& t = doc.texte[i];
            if (t.page != page || t.objtyp != kObjText || !t.textobj || !t.textobj->codetext.empty()) continue;
            if (samefont && t.fontnr != fontnr) continue;
            const std::optional<CaretGeometry> g = CaretAt(doc, static_cast<int32_t>(i), -1);
            if (!g) continue;
            // The distance is the sum of both axes, in 64 bits so that the differences cannot
            // overflow: point 100, 200 and a caret at 103, 196 are 7 apart. On a tie the earlier
            // record stays, as only a smaller distance replaces it.
            const int64_t d = std::llabs(int64_t{g->x} - x) + std::llabs(int64_t{g->y} - y);
            if (d < bestd) found = static_cast<int32_t>(i), bestd = d;
        }
        return found;
    };
    int32_t best = nearest(true);
    if (best < 0) best = nearest(false);
    if (best < 0) return false;
    // The caret is built in a model of its own and handed over only at the end, so a failed start
    // leaves the caller's caret where it was.
    CaretModel n;
    n.cursorpage = page;
    PlaceCaret(n, TellMeCursorObjNr(doc, n, best), -1);
    FindMaxx(doc, n, true, -1, false, 0, 0);
    // Of the old caret only these two settings carry over; its marking, position and flow area do
    // not.
    n.undoeverychar = c.undoeverychar;
    n.fallbacktold = c.fallbacktold;
    if (!StartTyping(doc, n)) return false;
    c = n;
    return true;
}

KeyOutcome TypeInCompleteFont(DocumentState& doc, CaretModel& c, const CaretRun& run, char16_t ch) {
    KeyOutcome out;
    const ttext& t = doc.texte[static_cast<size_t>(run.index)];
    const int32_t complete = AddNewFontNow(doc);
    if (complete < 0 || complete == t.fontnr) return out;
    const auto& fonts = doc.fontrecords.fonts;
    if (static_cast<uint32_t>(complete) >= fonts.count) return out;
    if (!FontShows(doc, complete, ch)) return out;
    const std::optional<CaretGeometry> at = CaretAt(doc, run.index, c.cursorPos);
    if (!at) return out;
    // Size and colour, and the angle below, are taken now because t refers into the record list,
    // which gains a run in StartNewText. Without a usable fsize the size of TfSize serves, and 12
    // if that is 0 too.
    const float size = t.fsize > 0 ? t.fsize : std::fabs(TfSize(t));
    const uint32_t colour = t.col2;
    // The new run goes on in the direction of the run typed into (new text is turned by the
    // page's rotation on top of the angle it is given).
    const int32_t rotate = doc.pages[static_cast<size_t>(c.cursorpage - 1)].rotate;
    // On a page turned by 90 a run at 90 passes 0, and the page's rotation brings it back to 90.
    const float angle = RunAngle(t) - static_cast<float>(rotate);
    // Read before the flag is set further down, or the message would not be shown even the first
    // time.
    const bool told = c.fallbacktold;
    CaretModel n = c;
    if (!StartNewText(doc, n, at->x, at->y, complete, size > 0 ? size : 12, colour, angle)) return out;
    // The new run continues the line typed into: it keeps that line's flow region, so that the
    // reflow moves the rest of the line and not the next column's text beside it.
    n.reflow = c.reflow;
    n.maxflowx = c.maxflowx, n.maxflowy = c.maxflowy, n.maxflowx2 = c.maxflowx2, n.maxflowy2 = c.maxflowy2;
    n.wasmaximum = c.wasmaximum;
    c = n;
    c.fallbacktold = true;
    if (!told) {
        doc.services().messages.show(
            MessageKind::Information,
            u"The font of this text cannot draw \"" + std::u16string(1, ch) + u"\". Typing continues in the installed font \"" +
                fonts[static_cast<size_t>(complete)].resname.substr(1) + u"\".");
    }
    // The new run's font draws the character; should the caret's run still not (a run it was
    // not meant to land in), the character is left rather than starting yet another run.
    out = TypeCharIn(doc, c, ch, false);
    // Set whatever the typing gave, because the page already holds the new run and the caret has
    // moved into it.
    out.handled = out.changed = true;
    return out;
}

KeyOutcome TypeChar(DocumentState& doc, CaretModel& c, char16_t ch) { return TypeCharIn(doc, c, ch, true); }

// With fallback false a character the font cannot draw is dropped. TypeInCompleteFont retries that
// way, which ends the recursion between the two methods after one round.
KeyOutcome TypeCharIn(DocumentState& doc, CaretModel& c, char16_t ch, bool fallback) {
    KeyOutcome out;
    if (ch < 32 || !c.HasCaret() || !CaretPageValid(doc, c)) return out;
    if (c.HasMarking()) {
        out.changed = DeleteMarkierung(doc, c);
        out.handled = true;
    }
    // Looked up only after a marking is gone, since that deletion changes both the records and the
    // caret.
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return out;
    const ttext& t = doc.texte[static_cast<size_t>(run->index)];
    // A subset that lacks the character gets its glyph from the installed font it was made from.
    const std::optional<char16_t> code = DrawingCode(doc, t.fontnr, ch, fallback);
    if (!code) {
        if (!fallback) return out;
        const KeyOutcome complete = TypeInCompleteFont(doc, c, *run, ch);
        // Combined with |=, so that a marking deleted above is still reported when the fallback
        // did nothing.
        out.handled |= complete.handled;
        out.changed |= complete.changed;
        return out;
    }
    const int32_t n = CodeCount(doc, run->index);
    // A caret at -1 inserts at 0, and one after the last of 5 codes inserts at 5; anything further
    // is held to the code count. The same value becomes the caret position, which puts the caret
    // after the typed character.
    const int32_t pos = std::min(c.cursorPos + 1, n);
    const std::optional<CaretGeometry> before = CaretAt(doc, run->index, c.cursorPos);
    if (!InsertOneCharacter(doc, run->index, pos, *code, ch, false)) return out;
    SetCursorpos(c, pos);
    UpdateIndrawOnlyVisible(c, run->r, 0, 0, true);
    const std::optional<CaretGeometry> after = CaretAt(doc, run->index, c.cursorPos);
    if (before && after) ReflowStep(doc, c, *run, *before, *after);
    // The anchor follows the caret, or the character just typed would count as marked text.
    c.cursorobj2 = c.cursorObj;
    c.cursorpos2 = c.cursorPos;
    CalcNewCursorPos(doc, c);
    // This state includes the character just typed; without the setting Undo takes the whole burst
    // back to the state StartTyping saved.
    if (c.undoeverychar) SaveForUndo(doc, c.cursorpage);
    out.handled = out.changed = true;
    return out;
}

KeyOutcome PasteText(DocumentState& doc, CaretModel& c, std::u16string_view text,
                     const std::function<bool()>& cancelled) {
    KeyOutcome out;
    for (const char16_t ch : text) {
        if (cancelled && cancelled()) break;
        // Line feeds and tabs are refused in TypeChar as units below 32, so a carriage return with
        // a line feed presses Enter once, while a line feed alone breaks no line.
        const KeyOutcome k = ch == u'\r' ? EditKey(doc, c, EditKeyCode::Enter, false, false) : TypeChar(doc, c, ch);
        out.handled |= k.handled;
        out.changed |= k.changed;
    }
    return out;
}

}  // namespace halvora
