// Deleting the selected objects from a page's content, copying them into the object clipboard
// and writing the clipboard into a page in front of or behind its content; the stacking commands
// and the deletions by colour are built from these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Deletes the selected objects of the selection page: strings of text runs become "()", paths are
// painted with "n", pictures are cut. Interprets the page (one undo state). False when nothing
// could be edited (page out of range, or message 53).
bool DelSelectedObjects(DocumentState& doc);

// The bytes with every string operand written "()" (literal, hex and nested strings alike).
std::vector<uint8_t> WithEmptyStrings(std::span<const uint8_t> bytes);

// Copies the selected objects of the selection page into copytexte (in reverse list order); with
// nothing selected the clipboard stays as it was.
void CopyObjectClick(DocumentState& doc);

// The operator text that pastes the clipboard onto page n (1-based), and how many extra records
// its q, Q, BT and ET make.
struct PasteText {
    std::string text;
    int32_t extra = 0;
};
PasteText PasteOperators(DocumentState& doc, int32_t n);

// Writes the clipboard into the current page, in front (toback false) or behind, and selects the
// pasted objects. False when nothing was pasted.
bool PasteObjects(DocumentState& doc, bool toback);

// Copy, delete and paste in front (top) or behind (back) of the selection.
bool BringSelectedToTopExecute(DocumentState& doc);
bool BringSelectedToBackExecute(DocumentState& doc);

// On every page: deletes the stroked, unfilled paths within 10 of the line swatch (lines) or the
// filled paths within 10 of the fill swatch.
void DelLinesWithColorActionExecute(DocumentState& doc);
void DelFilledObjectsBtnExecute(DocumentState& doc);

// Paints every path of the current page flagged deletethis with "n" instead; the caller
// interprets the page again.
bool DelMarkedVektors(DocumentState& doc);

}  // namespace halvora
