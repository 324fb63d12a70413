// New text on a page: the lines of the add-text or page-number dialog as one text object in a
// saved graphics state, in front of or behind the page's content; and the object-menu commands
// that replace a run by new text and move it to a typed position.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The values of the add-text dialog (lines separated by "\n").
struct NewTextValues {
    std::u16string text;
    int32_t fontnr = -1;         // the font record that names and encodes the text
    float size = 12;
    float angle = 0;             // degrees, counter-clockwise; the page's rotation is added
    float linespace = 1;         // line distance as a factor of the size
    int32_t fillmode = 0;        // text render mode
    uint32_t fillcolour = 0, strokecolour = 0;
    float linewidth = 1;
    bool inback = false;         // "Insert in back of all other objects"
    bool righttoleft = false;
};

// Adds the text with its first line's origin at (ppx, ppy) on the current page; justify 2 shifts
// each line left by half its characters. False (after message 53 for undecoded content) when
// nothing was added.
bool AddNewText(DocumentState& doc, float ppx, float ppy, int32_t justify, const NewTextValues& v);

// The page-number form: lines one size apart, Tj strings, fill colour only.
bool AddNewTextAUTO(DocumentState& doc, float ppx, float ppy, const NewTextValues& v);

// "Replace text": the strings of run objnr are emptied and the new text is added at its place,
// both in one change; without new text (Cancel) nothing changes.
bool ReplaceText(DocumentState& doc, int32_t objnr, const NewTextValues* v);

// "Position...": run objnr moved so that its origin is x, y inches from the page's top left.
bool PosText(DocumentState& doc, int32_t objnr, float xinch, float yinch);

}  // namespace halvora
