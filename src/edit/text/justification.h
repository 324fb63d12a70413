// Justification of the selected text runs of a page (left, right, centred, or stretched to both
// sides of the block they form) by rewriting each run's text matrix, and the merging of runs that
// continue each other on one line into one run.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

enum class Justify : int32_t { Left = 0, Right = 1, Centre = 2 };

// "Left justify selected text", "Right justify selected text", "Center justify text" on the
// selection page (globalrrepage, else the current page): the selected non-empty runs form lines,
// each line moves to the block's left or right edge or its middle. With addedtext (text just
// added) right and centre take the block's left edge as their reference. The runs handled are
// unselected. False after message 117 when nothing is selected, or when nothing moved.
bool JustifyText(DocumentState& doc, Justify mode, bool addedtext = false);

// "Justify selected text on both sides": each line stretched to the block's width, its runs moved
// and widened by character spacing. A line without width is left as it is.
bool JustifyBothSides(DocumentState& doc);

// After "Add text" with centre or right justification chosen: the lines just added on page apag
// (the first lines runs of the page when they went behind the content, else the last) are
// selected and justified to their starting point. Nothing for left justification.
bool JustifyAddedText(DocumentState& doc, int32_t apag, Justify mode, int32_t lines, bool inback);

// "Merge text objects next to each other...": on every page, each run absorbs its neighbour in
// reading direction when both have the same font and size and stand on the same base line; the
// absorbed text keeps its place. Pages where runs merged are written anew from their objects.
// Stops between pages when the progress is cancelled. The number of runs absorbed.
int32_t MergeTextActionExecute(DocumentState& doc);

}  // namespace halvora
