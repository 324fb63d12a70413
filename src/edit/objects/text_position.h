// Moving a text run to a new text matrix: the run's operand and operator are framed by a prefix
// that sets the new matrix and a suffix that sets the old one again and moves over the run, so
// that the rest of its text object keeps its place.
#pragma once

#include "model/page_object.h"

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The sum of the numbers in front of the first string of a TJ array operand (0 for other
// operands).
float LeadingNumbers(const std::u16string& command);

// Where the run starts along its line, before the numbers that open its TJ array: the reader
// counts those into xoffset, and the operator applies them again when it is shown.
float RunStart(const ttext& t);

// The TJ number that moves over the run after its own matrix is set again (0 for a run without
// size or scaling).
float RestoreJump(const ttext& t);

struct TextPositionTexts {
    std::string prefix;
    std::string suffix;
};

// The prefix and suffix for run t moved to matrixnew; matrixold stands for the run's matrix0.
// Empty texts when the run cannot be restated (no text record, or a zero font size or scaling).
TextPositionTexts TextPositionPieces(const ttext& t, const TMatrixx& matrixnew, const TMatrixx& matrixold,
                                     bool setcharspace, float charspace);

// The page to edit: the caret page when editcursorpage (caretpage), else the current page.
// from = the run's streampos, too = its streamend2, maxx = the content length. Interprets when
// interpretnew, repaints when paintnew, marks modified. False when nothing changed.
bool EditTextPosition(DocumentState& doc, const ttext& t, int32_t from, int32_t too, int32_t maxx,
                      const TMatrixx& matrixnew, bool paintnew, bool interpretnew, bool setcharspace, float charspace,
                      bool editcursorpage, int32_t caretpage = 0);

// The same with matrixold for the run's matrix, never interpreting: the byte offsets of the
// page's records are corrected instead so that they match the new content.
bool EditTextPositionWithoutInterpret(DocumentState& doc, const ttext& t, int32_t from, int32_t too, int32_t maxx,
                                      const TMatrixx& matrixnew, const TMatrixx& matrixold, bool paintnew,
                                      bool setcharspace, float charspace, bool editcursorpage,
                                      int32_t caretpage = 0);

}  // namespace halvora
