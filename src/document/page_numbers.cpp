// Page numbers, headers and footers on the selected pages.
#include "document/page_numbers.h"

#include "document/page_list.h"
#include "pdf/content/content_splice.h"
#include "edit/text/new_text.h"
#include "edit/text/page_number_tags.h"
#include "foundation/length_units.h"
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/content/interpreter.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Points from a dialog length in its unit.
double Points(double shown, LengthUnit unit) {
    return unit == LengthUnit::Inch ? shown * 72.0 : shown * 72.0 / kMillimetresPerInch;
}

bool OnEveryPage(const TPDFFont& font, uint32_t pages) {
    std::vector<bool> seen(pages, false);
    for (const int32_t p : font.respages) {
        if (p >= 0 && static_cast<uint32_t>(p) < pages) seen[static_cast<size_t>(p)] = true;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

void SelectRowsWhere(DocumentState& doc, bool odd) {
    std::vector<int32_t> rows;
    // Row i shows page i + 1: odd pages are the even rows.
    for (size_t i = odd ? 0 : 1; i < doc.pagelist.rows.size(); i += 2) rows.push_back(static_cast<int32_t>(i));
    SelectPageRows(doc, rows, true);
}

}  // namespace

std::u16string ReplacePageNoFields(std::u16string_view text, int32_t pageno, int32_t pagecount) {
    return ReplacePageFields(text, pageno, pagecount);
}

int32_t PageNumberOfRow(const PageNumbersValues& v, int32_t row, int32_t first) {
    return v.startnumber + (v.fromselection ? row - first : row);
}

PagePoint PageNumberOrigin(const TPageBox& box, const PageNumbersValues& v, int32_t rotate) {
    const double left = std::min(box.x1, box.x2), right = std::max(box.x1, box.x2);
    const double bottom = std::min(box.y1, box.y2), top = std::max(box.y1, box.y2);
    const int32_t turn = ((rotate % 360) + 360) % 360;
    const bool sideways = turn == 90 || turn == 270;
    // The page as shown: its width and height, and the place from its left and bottom edges.
    const double width = sideways ? top - bottom : right - left, height = sideways ? right - left : top - bottom;
    const double dx = Points(v.startx, v.unit), dy = Points(v.starty, v.unit);
    double sx = 0;
    switch (v.column) {
    case PageNumberColumn::Centre: sx = width / 2; break;
    case PageNumberColumn::Right: sx = width - dx; break;
    case PageNumberColumn::Left: sx = dx; break;
    }
    const double sy = v.fromtop ? height - dy - v.fontsize : dy;
    // Back to the page's own space: a page turned by 90 shows its bottom edge on the left.
    switch (turn) {
    case 90: return {right - sy, bottom + sx};
    case 180: return {right - sx, top - sy};
    case 270: return {left + sy, top - sx};
    default: return {left + sx, bottom + sy};
    }
}

std::u16string PageNumberFont::Text() const { return resname + u" (" + basefont + u")"; }

std::vector<PageNumberFont> PageNumberFonts(DocumentState& doc) {
    // Whether a font is on every page needs every page's uses of the fonts.
    EnsureAllPageRecords(doc);
    std::vector<PageNumberFont> out;
    const FontState& fs = doc.fontrecords;
    for (uint32_t f = 0; f < fs.fonts.count; ++f) {
        const TPDFFont& font = fs.fonts[f];
        if (font.newfont || OnEveryPage(font, doc.pages.count)) {
            out.push_back({static_cast<int32_t>(f), font.resname, font.basefont});
        }
    }
    return out;
}

int32_t AddPageNumbers(DocumentState& doc, const PageNumbersValues& v, int32_t item) {
    if (doc.pages.count == 0) return 0;
    const std::vector<int32_t> rows = SelectedPageRows(doc);
    const std::vector<PageNumberFont> fonts = PageNumberFonts(doc);
    if (rows.empty() || item < 0 || static_cast<size_t>(item) >= fonts.size()) return 0;
    const auto count = static_cast<int32_t>(doc.pages.count);
    NewTextValues text;
    text.fontnr = fonts[static_cast<size_t>(item)].fontnr;
    text.size = static_cast<float>(v.fontsize);
    text.angle = static_cast<float>(v.angle);
    text.fillcolour = v.colour;
    text.inback = v.inback;
    int32_t written = 0;
    for (const int32_t row : rows) {
        if (row >= count) break;
        // Only the page at work stays interpreted, so a long document never is whole.
        if (CurrentPageNumber(doc) != row + 1) deinterpretall(doc);
        TPageRec& page = doc.pages[static_cast<size_t>(row)];
        doc.view.pageed = row + 1;
        page.addtextfontindex = item;
        page.addtextfontset = true;
        text.text = ReplacePageNoFields(v.text, PageNumberOfRow(v, row, rows.front()), count);
        const PagePoint at = PageNumberOrigin(page.pagebox, v, page.rotate);
        written += AddNewTextAUTO(doc, static_cast<float>(at.x), static_cast<float>(at.y), text) ? 1 : 0;
    }
    return written;
}

void SelectAllPages(DocumentState& doc) { SelectAllPageRows(doc); }
void SelectOddPages(DocumentState& doc) { SelectRowsWhere(doc, true); }
void SelectEvenPages(DocumentState& doc) { SelectRowsWhere(doc, false); }

}  // namespace halvora
