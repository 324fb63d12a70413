// What the text and font dialogs hand to the commands that show them, the rules for their OK
// buttons, and the font lists and starting values the commands fill them with.
#pragma once

#include "edit/text/new_text.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/vector_text.h"
#include "foundation/length_units.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// OK of "Add text" and "Page numbers": some text, and an entry chosen from a list that has one.
bool TextOkAllowed(size_t textlength, int32_t fontcount, int32_t selected);

// "Select font": the chosen entry of the list of base-font names and its font's number in the
// document's font list.
struct SelectFontValues {
    int32_t item = -1;
    int32_t fontnr = -1;
    std::u16string basefont;
    bool embed = false;  // "Embed new fonts"
    friend bool operator==(const SelectFontValues&, const SelectFontValues&) = default;
};

// The list "Select font" offers: the base-font names of the one-byte fonts without a code page,
// in list order; a loaded font whose object is already listed is left out.
struct SelectFontItem {
    int32_t fontnr = -1;
    std::u16string basefont;
    friend bool operator==(const SelectFontItem&, const SelectFontItem&) = default;
};
std::vector<SelectFontItem> SelectFontItems(const DocumentState& doc);

// "Font" as its command fills it for run t: the fonts of the run's page with the run's own font
// chosen (else the first), its colour, scaling and spacings, no turn or skew, size 100 %.
struct FontDialogSetup {
    std::vector<FontBoxItem> items;
    int32_t selected = 0;
    FontDialogValues values;
};
FontDialogSetup FontDialogSetupFor(const DocumentState& doc, const ttext& t);

// The answer of "Add text": the values of the new text, the font item, the justification chosen
// (0 left, 1 centre, 2 right) and whether a preview was made that is to be removed first.
struct AddTextValues {
    AddTextAnswer answer;
    int32_t justify = 0;
};

// "Add vector text": the text and its look; the command sets the position.
struct AddVectorTextValues {
    VectorTextValues values;
    bool underlined = false;
};

// "Page numbers (headers/footers)": the text with its field tags, its font and its place.
enum class PageNumberColumn { Left, Right, Centre };
struct PageNumbersValues {
    std::u16string text;              // lines separated by "\n"
    int32_t startnumber = 1;          // the number of the document's first page
    bool fromselection = false;       // count from the first selected page instead
    int32_t item = -1;                // the chosen font resource
    std::u16string resname;
    int32_t fontsize = 12;
    double angle = 0;                 // degrees, counter-clockwise
    uint32_t colour = 0;
    bool inback = false;
    bool fromtop = true;              // the distance is from the top edge (else the bottom)
    PageNumberColumn column = PageNumberColumn::Left;
    double startx = 20, starty = 20;  // in the unit below
    LengthUnit unit = LengthUnit::Millimetre;
    friend bool operator==(const PageNumbersValues&, const PageNumbersValues&) = default;
};

}  // namespace halvora
