// New text on a page: the lines of the add-text or page-number dialog as one text object in a
// saved graphics state, in front of or behind the page's content; and the object-menu commands
// that replace a run by new text and move it to a typed position.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// One entry of the add-text dialog's font box: a font usable on the page under a resource name.
struct FontBoxItem {
    int32_t fontnr = -1;
    std::u16string resname;
    std::u16string basefont;
    // "resname (basefont)", the form the font dialogs and stamps use.
    std::u16string Text() const;
    // What the add-text dialog shows: the base font's readable name (a subset said so), then the
    // resource name: "Calibri (subset, /F1)".
    std::u16string Label() const;
};

// The fonts of page n (1-based), in font-list order, one item per use of the font on that page;
// fonts the program made are offered under each name they have.
std::vector<FontBoxItem> PageFontItems(const DocumentState& doc, int32_t n);

// What the add-text dialog keeps from one use to the next.
struct AddTextDialogState {
    bool firsttimeaddtext = false;
    bool coloroncesetted = false;
    int32_t itemindex = 0;  // the font box's item last chosen
    uint32_t colour = 0;    // the text colour box
};

// The dialog as shown: its font box and the selected item, the text colour.
struct AddTextDialogSetup {
    std::vector<FontBoxItem> items;
    int32_t selected = 0;
    uint32_t colour = 0;
};

// The dialog's answer on OK: the values (fontnr is taken from the chosen item) and whether a
// preview was added that is to be undone first.
struct AddTextAnswer {
    NewTextValues values;
    int32_t item = 0;
    bool previewed = false;
};

// "Add text" at view point (popupx, popupy) of the current page: the font box is filled and its
// item chosen as the dialog expects, the dialog asked, and on OK the text added at that point
// (view pixels to page points through the page's view). dialog returns nullopt on Cancel, with
// previewed telling whether a preview must be undone. False when nothing was added.
bool AddTextClick(DocumentState& doc, AddTextDialogState& state, int32_t popupx, int32_t popupy,
                  const std::function<std::optional<AddTextAnswer>(const AddTextDialogSetup&, bool& previewed)>& dialog);

// AddNewText with the first line's origin at view point (popupx, popupy) of the current page.
bool AddNewTextAtViewPoint(DocumentState& doc, int32_t popupx, int32_t popupy, const NewTextValues& v);

// "Position...": run objnr moved so that its origin is x, y inches from the page's top left.
bool PosText(DocumentState& doc, int32_t objnr, float xinch, float yinch);

}  // namespace halvora
