// The stamp tools' own pieces: today's date in the stamp texts, the rectangle of a picture stamp
// under the press, and the accounting record stamp laid out in page points (texts and ruling
// lines), so that it looks the same at every zoom.
#pragma once

#include "model/small_dialog_values.h"
#include "edit/objects/new_shapes.h"
#include "edit/text/new_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Every "[date]", its letters in any case, becomes date; with adddate a line with the date is
// appended.
std::u16string WithDate(std::u16string text, const std::u16string& date, bool adddate);

// A picture stamp's rectangle with its top-left corner at the press (x, y: page points from the
// page box corner, y up), width and height in inches; ordered left < right, bottom < top.
struct StampRect {
    float left = 0, bottom = 0, right = 0, top = 0;
};
StampRect PictureStampRect(float x, float y, float widthinches, float heightinches);

// The accounting record stamp at (x, y), page points from the page's top-left (y down): the texts
// (their first baseline's top-left) and the ruling lines, all in points.
struct StampText {
    float x = 0, y = 0;
    std::u16string text;
};
struct StampLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct AccountingLayout {
    std::vector<StampText> texts;
    std::vector<StampLine> lines;
};
// captions: messages 146 "Document no.:", 147 "Credit/Debit", 148 "Account", 143 "Amount",
// 144 "Credit", 145 "Debit".
struct AccountingCaptions {
    std::u16string documentno, creditdebit, account, amount, credit, debit;
};
AccountingLayout AccountingStampLayout(float x, float y, const AccountingRecordValues& v, const AccountingCaptions& c);

// Writes the layout on the current page: the texts in font record fontnr at the values' size and
// colour, the lines in that colour; the page is interpreted once, one undo state.
// False when the page cannot be edited.
bool AddAccountingStamp(DocumentState& doc, const AccountingLayout& layout, const NewTextValues& text,
                        const ShapeLineStyle& style);

}  // namespace halvora
