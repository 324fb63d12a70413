// One typed character into a text run: its width by the run's font as the page reading measures
// it, and the run's strings, width lists and operand written anew; the page's later records keep
// offsets equal to a fresh reading, so typing never reads the page again.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct ttext;

// The advance of code (0xFFFF for code 0) showing unicode ch in run t's font, in text space times
// the font size: the font's widths (a two-byte font's by the code less its code base), else its
// MissingWidth, else the installed face's measure; Courier without widths 0.6 em.
float InsertedCharWidth(DocumentState& doc, const ttext& t, char16_t code, char16_t ch);

// Inserts code (showing unicode ch) before character pos of record obj (pos = length appends) and
// writes the run. Unless donotinterpretnew, marks the document modified and moves the offsets of
// the page's later records. False when obj is no text record or pos lies outside it.
bool InsertOneCharacter(DocumentState& doc, int32_t obj, int32_t pos, char16_t code, char16_t ch,
                        bool donotinterpretnew);

// Splits run index after character pos into two runs of the same show, the second continuing
// where the first ends, and reads the page again. The index of the second part, or -1 when pos
// is not in 0 .. length - 2 or the record is no text run. themove and themovey take the first
// part's extent along the page's x and y (points).
int32_t SplitTextObject(DocumentState& doc, int32_t index, int32_t pos, float& themove, float& themovey);
// The same after any character, also the last: the second part is then an empty show that
// typing fills.
int32_t SplitRunAt(DocumentState& doc, int32_t index, int32_t pos, float& themove, float& themovey);

}  // namespace halvora
