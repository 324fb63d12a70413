// Direct typing on the page: characters typed at the caret, the editing keys (Enter splits a
// line, Delete and Backspace delete and join lines, Home, End, the arrows and the word jumps move
// the caret), and the marked text between the anchor and the caret (deleted, recoloured, copied;
// clipboard text typed in). Each keystroke edits the caret's record and rewrites its operand;
// the page's record list stays equal to a fresh reading of the content. Headless: the window
// turns its key events into these calls and draws the caret and the marking they describe.
#pragma once

#include "edit/text/caret_model.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

enum class EditKeyCode : uint8_t { Enter, Delete, Backspace, Home, End, Up, Down, Left, Right, CtrlC, CtrlV };

// What a keystroke did.
struct KeyOutcome {
    bool handled = false;  // the caret model or the document changed
    bool changed = false;  // the page content changed
    bool enablecopy = false, enablepaste = false;  // Ctrl+C, Ctrl+V: the clipboard actions
};

// Starts typing at the caret the model names: false (after message 53 once) when the caret page's
// content is not decoded, or when the caret names no text record.
bool StartTyping(DocumentState& doc, CaretModel& c);

// New text at a point of the upright page picture of the current page: an empty run in font
// fontnr (the first font when it names none) at size points, turned by angle degrees on the page
// as the user sees it, with the caret in it, the flow area the whole page and no reflow. False
// when no font can write it or the page cannot be edited.
bool StartNewText(DocumentState& doc, CaretModel& c, int32_t x, int32_t y, int32_t fontnr, float size,
                  uint32_t colour = 0, float angle = 0);

// Types one character (UTF-16 unit) at the caret. Control characters (below 32) and characters
// the caret run's font cannot encode type nothing; a marking is deleted first.
KeyOutcome TypeChar(DocumentState& doc, CaretModel& c, char16_t ch);
// One editing key; shift and ctrl as held.
KeyOutcome EditKey(DocumentState& doc, CaretModel& c, EditKeyCode key, bool shift, bool ctrl);
// Types clipboard text: a carriage return presses Enter, line feeds and tabs are dropped. Stops
// when cancelled answers true.
KeyOutcome PasteText(DocumentState& doc, CaretModel& c, std::u16string_view text,
                     const std::function<bool()>& cancelled = {});

// The caret moves back or forward by one character (by a word with wordjump and ctrl).
bool CaretBack(DocumentState& doc, CaretModel& c, bool wordjump, bool ctrl);
bool CaretForward(DocumentState& doc, CaretModel& c, bool wordjump, bool ctrl);
// Marks the whole text flow around the caret: from the start of its first line to the end of its
// last.
void SelectAllText(DocumentState& doc, CaretModel& c);

// The marking: which characters of which records lie between the anchor and the caret, and the
// cells to invert on the upright page picture.
struct MarkedRange {
    int32_t index = 0;  // in texte
    int32_t from = 0;   // first marked character
    int32_t to = 0;     // past the last
};
struct MarkingLayout {
    std::vector<TRect> cells;
    std::vector<MarkedRange> ranges;
    bool oneline = false;
    bool exchanged = false;  // the caret is the earlier end
};
// Also sets the model's oneline and exchanged. Empty without a marking.
MarkingLayout ComputeMarking(DocumentState& doc, CaretModel& c);

// Deletes the marked text; caret and anchor end at the marking's start.
bool DeleteMarkierung(DocumentState& doc, CaretModel& c);
// Gives the marked characters the colour (0x00BBGGRR) by splitting their runs so that exactly
// they form whole runs.
bool SetSelTextColor(DocumentState& doc, CaretModel& c, uint32_t colour);

// The marked text laid out as paragraphs of runs (lines top down, runs left to right) with the
// size and colour of each run, for the clipboard.
struct CopiedRun {
    std::u16string text;
    int32_t size = 0;     // points
    uint32_t colour = 0;  // 0x00BBGGRR
};
using CopiedParagraph = std::vector<CopiedRun>;
std::vector<CopiedParagraph> CopyMarkedText(DocumentState& doc, CaretModel& c);
// The paragraphs as plain text, one line each.
std::u16string PlainTextOf(const std::vector<CopiedParagraph>& paragraphs);

}  // namespace halvora
