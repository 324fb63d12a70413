// Headers, footers and page numbers: one text with "<pageno>" and "<pagecount>" fields written on
// every page selected in the page list, and the commands that select all, odd or even rows.
#pragma once

#include "edit/text/text_dialog_values.h"
#include "model/page_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class DocumentState;

// The text with every "<pageno>" replaced by the page number and every "<pagecount>" by the
// page count, in decimal; a number of 0 or below replaces its field by nothing.
std::u16string ReplacePageNoFields(std::u16string_view text, int32_t pageno, int32_t pagecount);

// The number written on row `row` (0-based): counted from the first selected row `first` or
// from the document's first page.
int32_t PageNumberOfRow(const PageNumbersValues& v, int32_t row, int32_t first);

// Where the text starts on a page with this box, in points: the distances are taken from the
// chosen edges of the box (a point a distance from the top is the baseline one font size
// lower), the centre column starts at the box's middle (the text is not centred on it). On a
// page turned by /Rotate (degrees), the edges are those of the page as it is shown, where the
// text, turned with the page, reads upright.
struct PagePoint {
    double x = 0, y = 0;
};
PagePoint PageNumberOrigin(const TPageBox& box, const PageNumbersValues& v, int32_t rotate = 0);

// A font the command offers: one the program added, or one that every page uses.
struct PageNumberFont {
    int32_t fontnr = -1;
    std::u16string resname;
    std::u16string basefont;
    // "resname (basefont)", as the offer reads while the dialog is open.
    std::u16string Text() const;
};
std::vector<PageNumberFont> PageNumberFonts(DocumentState& doc);

// Writes the text on the page of every selected row, in row order, with font entry `item` of
// PageNumberFonts; each page remembers the entry as its font choice. Returns the pages written;
// nothing without pages, without a selected row or without a font to offer.
int32_t AddPageNumbers(DocumentState& doc, const PageNumbersValues& v, int32_t item);

// "Select all pages", "Select only odd pages", "Select only even pages".
void SelectAllPages(DocumentState& doc);
void SelectOddPages(DocumentState& doc);
void SelectEvenPages(DocumentState& doc);

}  // namespace halvora
