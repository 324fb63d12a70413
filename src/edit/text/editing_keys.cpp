// The editing keys of direct typing: Enter, Delete, Backspace, Home, End, the arrows and the word
// jumps, and the clipboard keys' enabling.
#include "edit/text/char_insert.h"
#include "edit/text/string_rewriting.h"
#include "edit/text/text_flow.h"
#include "edit/text/typing.h"
#include "edit/text/typing_steps.h"
#include "edit/objects/view_geometry.h"
#include "model/document_state.h"
#include "model/undo_ring.h"

#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// For these two classes the line advances along y, so the rectangle's width serves as the line
// height and its height as the extent along the line.
bool Vertical(TextClass cls) { return cls == TextClass::Up90 || cls == TextClass::Down90; }

// Enter: the caret run is split at the caret and the second half, with the rest of the line,
// goes to the start of a new line 1.5 heights (widths for vertical text) further on; the lines
// below make room.
bool EnterKey(DocumentState& doc, CaretModel& c) {
    std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    // Copied before the split: the shifts further down are all measured from the rectangle of the
    // whole run, not from that of either part.
    const TRect R = run->r;
    UpdateIndrawOnlyVisible(c, R, 0, 0, true);
    const float w = static_cast<float>(std::abs(R.right - R.left));
    const float hgt = static_cast<float>(std::abs(R.bottom - R.top));
    float D = 0;
    switch (run->cls) {
        case TextClass::Down90: D = MoveObjToTheOuterTop(doc, c, R); break;
        case TextClass::Up90: D = -MoveObjToTheOuterBottom(doc, c, R); break;
        case TextClass::Down180: D = MoveObjToTheOuterRight(doc, c, R) - static_cast<float>(R.right - R.left); break;
        case TextClass::Upright: D = MoveObjToTheOuterLeft(doc, c, R); break;
    }
    float themove = 0, themovey = 0;
    int32_t target = run->index;
    // A caret at -1 stands before the first character. Nothing is split then; the whole run goes
    // to the new line and both extents stay 0.
    if (c.cursorPos >= 0) {
        // After the last character the second part is an empty show that typing fills.
        target = SplitRunAt(doc, run->index, c.cursorPos, themove, themovey);
        if (target < 0) return false;
    }
    // The caret has to sit before the first character of the moved part before the shifting calls,
    // as target is the run they start from.
    CaretTo(doc, c, target, -1);
    // The split reports the first part's extent in points, while R and D are in view pixels, so
    // the page view's factor z converts it.
    const double k = PageViewOf(doc, c.cursorpage).z;
    const float mx = static_cast<float>(k * std::fabs(themove)), my = static_cast<float>(k * std::fabs(themovey));
    switch (run->cls) {
        case TextClass::Down90: CorrectObjsOnTheLeftAndOnTheBottom(doc, c, target, -1.5f * w, my + D, R, true); break;
        case TextClass::Up90: CorrectObjsOnTheRightAndOnTheTop(doc, c, target, 1.5f * w, -my + D, R, true); break;
        case TextClass::Down180: CorrectObjsOnTheTopAndOnTheLeft(doc, c, target, mx + D, 1.5f * hgt, R, true); break;
        // The split-off part goes back by the first part's extent plus D and down by 1.5 heights.
        // With themove 40, z 2, D 30 and a height of 12 the shift is -110 along the line and -18
        // across it. The other classes do the same with axes and signs turned.
        case TextClass::Upright: CorrectObjsOnTheBottomAndOnTheRight(doc, c, target, -mx - D, -1.5f * hgt, R, true); break;
    }
    CalcNewCursorPos(doc, c);
    return true;
}

// The line join of Backspace at a line's start: the line moves up behind the previous one, or,
// on the first line, up by 1.5 heights but not beyond the flow area's top.
void JoinWithPreviousLine(DocumentState& doc, CaretModel& c, const CaretRun& run) {
    const TRect R = run.r;
    const int32_t e = NeighbourOf(doc, c, run.index, run.cls, Way::PreviousLine, true);
    float V = 0, D = 0;
    if (e >= 0) {
        const TRect E = RunRectOf(doc, e);
        // The distance between the two lines, taken from the edges where they stand: for upright
        // text, bottoms at 140 and 120 give V = 20.
        V = static_cast<float>(Vertical(run.cls) ? R.right - E.right : R.bottom - E.bottom);
        // A is the caret run's extent along the line set at the height of the previous line, so
        // the horizontal classes measure D on the line they are to join.
        TRect A = R;
        A.top = E.top;
        A.bottom = E.bottom;
        switch (run.cls) {
            case TextClass::Down90: D = MoveObjToTheOuterBottom(doc, c, E) + static_cast<float>(E.bottom - E.top); break;
            case TextClass::Up90: D = -MoveObjToTheOuterTop(doc, c, E) - static_cast<float>(E.bottom - E.top); break;
            case TextClass::Down180: D = MoveObjToTheOuterLeft(doc, c, A) + static_cast<float>(A.right - A.left); break;
            case TextClass::Upright: D = MoveObjToTheOuterRight(doc, c, A); break;
        }
    } else {
        const FlowPixels f = FlowInPixels(doc, c);
        switch (run.cls) {
            case TextClass::Up90: V = 1.5f * static_cast<float>(std::abs(R.right - R.left)); break;
            case TextClass::Down90: V = -1.5f * static_cast<float>(std::abs(R.right - R.left)); break;
            case TextClass::Down180:
                V = -1.5f * static_cast<float>(std::abs(R.bottom - R.top));
                if (static_cast<float>(R.bottom) - V > static_cast<float>(f.y)) {
                    V = R.bottom > f.y ? 0.0f : static_cast<float>(R.bottom - f.y);
                }
                break;
            case TextClass::Upright:
                V = 1.5f * static_cast<float>(std::abs(R.bottom - R.top));
                // Pixel y grows downwards, so moving up subtracts V. With the top at 30, the
                // area's edge y2 at 20 and a height of 12, V starts as 18; 30 - 18 lies above the
                // edge, so V is cut to 10. A run already above the edge does not move.
                if (static_cast<float>(R.top) - V < static_cast<float>(f.y2)) {
                    V = R.top >= f.y2 ? static_cast<float>(R.top - f.y2) : 0.0f;
                }
                break;
        }
    }
    switch (run.cls) {
        case TextClass::Down90: CorrectObjsOnTheLeftAndOnTheBottom(doc, c, run.index, -V, -D, R, true); break;
        case TextClass::Up90: CorrectObjsOnTheRightAndOnTheTop(doc, c, run.index, -V, -D, R, true); break;
        case TextClass::Down180: CorrectObjsOnTheTopAndOnTheLeft(doc, c, run.index, -D, V, R, true); break;
        case TextClass::Upright: CorrectObjsOnTheBottomAndOnTheRight(doc, c, run.index, D, V, R, true); break;
    }
    CalcNewCursorPos(doc, c);
}

// Tries the cases in order: a marking is deleted alone; a character before the caret in this run;
// the last character of the run behind on the same line; and only when there is no such run, the
// join with the line before. The join counts as a change.
bool BackspaceKey(DocumentState& doc, CaretModel& c) {
    if (c.HasMarking()) return DeleteMarkierung(doc, c);
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    UpdateIndrawOnlyVisible(c, run->r, 0, 0, true);
    if (c.cursorPos >= 0) return DeleteBeforeCaret(doc, c);
    const int32_t back = NeighbourOf(doc, c, run->index, run->cls, Way::Back);
    if (back >= 0) {
        // CodeCount - 1 is the place after the last character, so the shared delete takes that
        // character out of the run behind.
        CaretTo(doc, c, back, CodeCount(doc, back) - 1);
        return DeleteBeforeCaret(doc, c);
    }
    JoinWithPreviousLine(doc, c, *run);
    return true;
}

// Walks back to the start of the caret's line.
void ToLineStart(DocumentState& doc, CaretModel& c) {
    while (StepToNeighbour(doc, c, Way::Back)) {
    }
}

// Delete: the character after the caret; at a line's end the next line is joined (as Backspace
// at its start). Returns whether the key went on as Backspace.
bool DeleteKey(DocumentState& doc, CaretModel& c, bool& asbackspace) {
    asbackspace = false;
    if (c.HasMarking()) return DeleteMarkierung(doc, c);
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    UpdateIndrawOnlyVisible(c, run->r, 0, 0, true);
    // Delete is done as a step forward followed by a delete before the caret. In a run of 5 with
    // the caret at 2, the caret goes to 3 and character 3 is removed; at 4 nothing follows in this
    // run.
    if (c.cursorPos < CodeCount(doc, run->index) - 1) {
        SetCursorpos(c, c.cursorPos + 1);
        return DeleteBeforeCaret(doc, c);
    }
    const int32_t next = NeighbourOf(doc, c, run->index, run->cls, Way::Forward);
    if (next >= 0) {
        // Position 0 is after the first character of the next run, which is the one to delete.
        CaretTo(doc, c, next, 0);
        return DeleteBeforeCaret(doc, c);
    }
    // The step itself moves the caret to the next line. False together with asbackspace tells
    // EditKey to go on with BackspaceKey from there.
    if (StepToNeighbour(doc, c, Way::NextLine)) {
        ToLineStart(doc, c);
        asbackspace = true;
        return false;
    }
    // The step down from the caret's place found no run, so it is tried once more from the start
    // of the line. The old place is kept because ToLineStart moves the caret.
    const int32_t obj = c.cursorObj, pos = c.cursorPos;
    ToLineStart(doc, c);
    if (StepToNeighbour(doc, c, Way::NextLine)) {
        ToLineStart(doc, c);
        asbackspace = true;
        return false;
    }
    // No line follows by either way: the caret goes back to where it was and the key changes
    // nothing.
    PlaceCaret(c, obj, pos);
    CalcNewCursorPos(doc, c);
    return false;
}

// With ctrl, or while SelectAllText runs, it first climbs line by line until no previous line is
// found, then goes back run by run to the start of that line.
void HomeKey(DocumentState& doc, CaretModel& c, bool ctrl) {
    if (ctrl || c.inselectall) {
        while (StepToNeighbour(doc, c, Way::PreviousLine)) {
        }
    }
    for (;;) {
        const std::optional<CaretRun> run = CaretRunOf(doc, c);
        if (!run) break;
        const int32_t back = NeighbourOf(doc, c, run->index, run->cls, Way::Back);
        if (back < 0) break;
        CaretTo(doc, c, back, CodeCount(doc, back) - 2);
    }
    // The walk leaves the caret inside the first run, or at its old position when there was no run
    // behind, so the place before the first character is set explicitly.
    SetCursorpos(c, -1);
    CalcNewCursorPos(doc, c);
    MarkCaretPageChanged(doc, c);
}

// The mirror of HomeKey: down through the lines when ctrl or inselectall is set, then forward to
// the line's last run and behind its last character.
void EndKey(DocumentState& doc, CaretModel& c, bool ctrl) {
    if (ctrl || c.inselectall) {
        while (StepToNeighbour(doc, c, Way::NextLine)) {
        }
    }
    for (;;) {
        const std::optional<CaretRun> run = CaretRunOf(doc, c);
        if (!run) break;
        const int32_t next = NeighbourOf(doc, c, run->index, run->cls, Way::Forward);
        if (next < 0) break;
        CaretTo(doc, c, next, 0);
    }
    if (const std::optional<int32_t> index = CaretRecord(doc, c)) SetCursorpos(c, CodeCount(doc, *index) - 1);
    CalcNewCursorPos(doc, c);
    MarkCaretPageChanged(doc, c);
}

// One character back or forward; across to the neighbouring run at a run's end.
bool OneBack(DocumentState& doc, CaretModel& c) {
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    if (c.cursorPos >= 0) {
        SetCursorpos(c, c.cursorPos - 1);
        return true;
    }
    const int32_t back = NeighbourOf(doc, c, run->index, run->cls, Way::Back);
    if (back < 0) return false;
    // Before the last character of the run behind: after its last is where the caret stood.
    CaretTo(doc, c, back, CodeCount(doc, back) - 2);
    return true;
}

// Crossing into the next run lands after its first character, not before it, because that place
// equals the end of the run just left; each step thus passes one character.
bool OneForward(DocumentState& doc, CaretModel& c) {
    const std::optional<CaretRun> run = CaretRunOf(doc, c);
    if (!run) return false;
    if (c.cursorPos < CodeCount(doc, run->index) - 1) {
        SetCursorpos(c, c.cursorPos + 1);
        return true;
    }
    const int32_t next = NeighbourOf(doc, c, run->index, run->cls, Way::Forward);
    if (next < 0) return false;
    CaretTo(doc, c, next, 0);
    return true;
}

// Gives -1 when the caret has no record, which the word jumps treat as neither blank nor letter.
int32_t CharAt(DocumentState& doc, const CaretModel& c, int32_t pos) {
    const std::optional<int32_t> index = CaretRecord(doc, c);
    return index ? GetZeichen(doc, *index, pos) : -1;
}

}  // namespace

bool CaretBack(DocumentState& doc, CaretModel& c, bool wordjump, bool ctrl) {
    bool moved = false;
    if (wordjump && ctrl) {
        bool seen = false;
        for (;;) {
            const int32_t ch = CharAt(doc, c, c.cursorPos - 1);
            // Blanks next to the caret are passed until some other character has been seen; the
            // first blank after that ends the jump. A -1 does neither, so the walk goes on, and it
            // stops at the latest when OneBack finds no run.
            if (ch != ' ' && ch != -1) seen = true;
            if (ch == ' ' && seen) break;
            if (!OneBack(doc, c)) break;
            moved = true;
        }
        MarkCaretPageChanged(doc, c);
    } else {
        moved = OneBack(doc, c);
    }
    // The caret's place on the page is computed once after the whole jump, not for each character
    // passed.
    if (moved) CalcNewCursorPos(doc, c);
    return moved;
}

bool CaretForward(DocumentState& doc, CaretModel& c, bool wordjump, bool ctrl) {
    bool moved = false;
    if (wordjump && ctrl) {
        bool seen = false;
        for (;;) {
            const int32_t ch = CharAt(doc, c, c.cursorPos);
            // The reverse order of CaretBack: the rest of the word is passed, then at least one
            // blank, and the next character that is not blank ends the jump.
            if (ch == ' ') seen = true;
            if (ch != ' ' && ch != -1 && seen) break;
            if (!OneForward(doc, c)) break;
            moved = true;
        }
        MarkCaretPageChanged(doc, c);
    } else {
        moved = OneForward(doc, c);
    }
    if (moved) CalcNewCursorPos(doc, c);
    return moved;
}

void SelectAllText(DocumentState& doc, CaretModel& c) {
    // Makes HomeKey and EndKey run through all lines although ctrl is false; it must be cleared
    // again, or a later plain Home or End would do the same.
    c.inselectall = true;
    c.cursorobj2 = c.cursorObj;
    c.cursorpos2 = c.cursorPos;
    HomeKey(doc, c, false);
    // Home has moved only the caret, so the marking's other end is set to the start here; EndKey
    // then takes the caret to the end and leaves the marking between them.
    c.cursorobj2 = c.cursorObj;
    c.cursorpos2 = c.cursorPos;
    EndKey(doc, c, false);
    c.inselectall = false;
}

// Runs one key on the caret. Without a caret or a valid caret page it returns with handled false;
// otherwise handled is true even if the key had no effect, and changed tells whether the text was
// edited.
KeyOutcome EditKey(DocumentState& doc, CaretModel& c, EditKeyCode key, bool shift, bool ctrl) {
    KeyOutcome out;
    if (!c.HasCaret() || !CaretPageValid(doc, c)) return out;
    c.shift = shift;
    bool asbackspace = false;
    const auto undo = [&] {
        if (c.undoeverychar) SaveForUndo(doc, c.cursorpage);
    };
    switch (key) {
        case EditKeyCode::Enter: out.changed = EnterKey(doc, c); break;
        case EditKeyCode::Delete:
            out.changed = DeleteKey(doc, c, asbackspace);
            if (!asbackspace) {
                // Comes before the undo state is saved, so that state already includes what
                // leaving an emptied run does.
                LeaveEmptyObject(doc, c);
                if (out.changed) undo();
                break;
            }
            // The caret now stands on the next line. The other end of the marking follows it,
            // since BackspaceKey tests for a marking first and should join the lines.
            c.cursorobj2 = c.cursorObj;
            c.cursorpos2 = c.cursorPos;
            [[fallthrough]];
        case EditKeyCode::Backspace:
            out.changed = BackspaceKey(doc, c);
            LeaveEmptyObject(doc, c);
            if (out.changed) undo();
            break;
        case EditKeyCode::Home: HomeKey(doc, c, ctrl); break;
        case EditKeyCode::End: EndKey(doc, c, ctrl); break;
        case EditKeyCode::Up: StepToNeighbour(doc, c, Way::PreviousLine); break;
        case EditKeyCode::Down: StepToNeighbour(doc, c, Way::NextLine); break;
        case EditKeyCode::Left: CaretBack(doc, c, true, ctrl); break;
        case EditKeyCode::Right: CaretForward(doc, c, true, ctrl); break;
        case EditKeyCode::CtrlC: out.enablecopy = true; break;
        case EditKeyCode::CtrlV: out.enablepaste = true; break;
    }
    c.shift = false;
    // After an edit the marking collapses onto the caret; keys that only move leave its other end
    // alone here.
    if (out.changed) {
        c.cursorobj2 = c.cursorObj;
        c.cursorpos2 = c.cursorPos;
    }
    out.handled = true;
    return out;
}

}  // namespace halvora
