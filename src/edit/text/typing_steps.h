// The steps typing, the editing keys and the marked-text commands share: the caret run's class
// and rectangle, the neighbours in reading order, the line steps, the reflow after a width change
// and the deletion of the character before the caret.
#pragma once

#include "edit/text/typing.h"

#include <optional>

namespace halvora {

class DocumentState;

// The caret's run with its class and rectangle.
struct CaretRun {
    int32_t index = -1;
    TextClass cls = TextClass::Upright;
    TRect r;
};
std::optional<CaretRun> CaretRunOf(DocumentState& doc, const CaretModel& c);

// A character the run's font cannot draw (its code unmapped, its glyph missing from the embedded
// program): a new run in the installed complete font for new text starts at the caret, in the
// run's size and fill colour, and takes the character; the user is told once per caret model.
KeyOutcome TypeInCompleteFont(DocumentState& doc, CaretModel& c, const CaretRun& run, char16_t ch);
// TypeChar; without fallback a character the run cannot draw is left (no new run is started).
KeyOutcome TypeCharIn(DocumentState& doc, CaretModel& c, char16_t ch, bool fallback);

// The caret run's characters (0 when it has none).
int32_t CodeCount(const DocumentState& doc, int32_t index);
// A run's advance in text space after its width lists changed.
void RecomputeRunWidth(ttext& t);

enum class Way : uint8_t { Forward, Back, NextLine, PreviousLine };
// The neighbour of record index in a reading direction for its class; -1 for none.
int32_t NeighbourOf(DocumentState& doc, const CaretModel& c, int32_t index, TextClass cls, Way way,
                    bool previouslinenearonly = false);
// Makes the neighbour the caret run, the caret before its first character; false without one.
bool StepToNeighbour(DocumentState& doc, CaretModel& c, Way way);
// Makes record index the caret run with the caret at pos.
void CaretTo(DocumentState& doc, CaretModel& c, int32_t index, int32_t pos);

// The reflow after the caret run changed its width: the rest of the line moves by how far the
// caret moved along it (from before to after).
void ReflowStep(DocumentState& doc, CaretModel& c, const CaretRun& run, const CaretGeometry& before,
                const CaretGeometry& after);

// Deletes the character before the caret (nothing before the first); reflows with the option.
bool DeleteBeforeCaret(DocumentState& doc, CaretModel& c);
// After Delete and Backspace: a caret run left without characters hands the caret on.
void LeaveEmptyObject(DocumentState& doc, CaretModel& c);
// The caret page's content changed flag and the document's modified state.
void MarkCaretPageChanged(DocumentState& doc, const CaretModel& c);

}  // namespace halvora
