/*
 * Expands dates in stamp texts, sizes picture stamps and builds the accounting stamp in two steps.
 * AccountingStampLayout is plain arithmetic that places texts and lines in points, with y counted
 * down. AddAccountingStamp then flips that y against the page box and writes the entries as page
 * texts and line shapes. While it writes, it borrows two fields of doc.objectedit, which have to
 * be put back before it returns.
 */
#include "edit/tools/stamp_tools.h"

#include "pdf/content/content_splice.h"
#include "model/document_state.h"

#include <algorithm>

namespace halvora {

namespace {

// The ruling lines start this far left of and below the press: 10 pixels at 96 dpi and 100 %.
constexpr float kInset = 7.5f;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

// Scans once from left to right and does not look into inserted dates, so a date that holds the
// tag cannot cause a loop. With the date "1 May", "Paid [DATE]" becomes "Paid 1 May". The appended
// date gets a line break in front only when there is text before it.
std::u16string WithDate(std::u16string text, const std::u16string& date, bool adddate) {
    static constexpr std::u16string_view kTag = u"[date]";
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        bool tag = i + kTag.size() <= text.size();
        for (size_t k = 0; tag && k < kTag.size(); ++k) tag = Lower(text[i + k]) == kTag[k];
        if (tag) {
            out += date;
            i += kTag.size();
        } else {
            out += text[i++];
        }
    }
    if (adddate) out += (out.empty() ? u"" : u"\n") + date;
    return out;
}

// At 72 points per inch, a picture of 2 by 1 inches pressed at (100, 700) gets left 100, bottom
// 628, right 244 and top 700. The swaps keep the order for negative sizes.
StampRect PictureStampRect(float x, float y, float widthinches, float heightinches) {
    StampRect r{x, y - heightinches * 72, x + widthinches * 72, y};
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.bottom > r.top) std::swap(r.bottom, r.top);
    return r;
}

// Apart from the inset, distances are multiples of the font size. At size 10 and (100, 100) the
// amounts stand at x 300, and the horizontal lines run from x 92.5 to 392.5 at y 77.5, 107.5,
// 137.5 and 227.5.
AccountingLayout AccountingStampLayout(float x, float y, const AccountingRecordValues& v, const AccountingCaptions& c) {
    AccountingLayout l;
    const auto f = static_cast<float>(std::clamp(v.fontsize, 1, 1000));
    const auto text = [&](float col, float row, const std::u16string& s) { l.texts.push_back({x + col * f, y + row * f, s}); };
    text(0, 0, c.documentno);
    text(10, 0, v.documentnumber);
    text(0, 3, c.creditdebit);
    text(10, 3, c.account);
    text(20, 3, c.amount);
    const float rows[] = {6, 8, 10, 12};
    for (size_t n = 0; n < v.rows.size(); ++n) {
        const AccountingRow& r = v.rows[n];
        // A skipped row leaves its place empty; the next one still uses its own offset.
        if (r.account.empty() && r.amount.empty()) continue;
        text(0, rows[n], r.debit ? c.debit : c.credit);
        text(10, rows[n], r.account);
        text(20, rows[n], r.amount);
    }
    const float x0 = x - kInset, y0 = y + kInset;
    for (const float d : {-3.0f, 0.0f, 3.0f, 12.0f}) l.lines.push_back({x0, y0 + d * f, x0 + 30 * f, y0 + d * f});
    l.lines.push_back({x0 + 10 * f, y0 - 3 * f, x0 + 10 * f, y0 + 12 * f});
    // Starts below the top row, so the document number has the two right-hand columns to itself.
    l.lines.push_back({x0 + 20 * f, y0, x0 + 20 * f, y0 + 12 * f});
    l.lines.push_back({x0, y0 - 3 * f, x0, y0 + 12 * f});
    l.lines.push_back({x0 + 30 * f, y0 - 3 * f, x0 + 30 * f, y0 + 12 * f});
    return l;
}

bool AddAccountingStamp(DocumentState& doc, const AccountingLayout& layout, const NewTextValues& text,
                        const ShapeLineStyle& style) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (!page) return false;
    const TPageBox box = page->pagebox;
    const float top = std::max(box.y1, box.y2);
    bool any = false;
    // One undo state for the whole stamp: the page is interpreted once at the end.
    const bool defer = doc.objectedit.deferinterpretation;
    // No return may come between here and the restoring lines below, or the document would stay in
    // deferred mode with the stamp's line colour.
    doc.objectedit.deferinterpretation = true;
    for (const StampText& t : layout.texts) {
        if (t.text.empty()) continue;
        NewTextValues v = text;
        v.text = t.text;
        v.angle = 0;
        v.inback = false;
        // With the box top at 842, a layout y of 100 lands at 742.
        any |= AddNewText(doc, box.x1 + t.x, top - t.y, 0, v);
    }
    // The lines take the text colour.
    const uint32_t line = doc.objectedit.Shape1;
    doc.objectedit.Shape1 = text.fillcolour;
    for (const StampLine& l : layout.lines) {
        NewShape s;
        s.tool = ShapeTool::Line;
        s.style = style;
        s.picleft = box.x1 + l.x1;
        s.pictop = top - l.y1;
        s.picright = box.x1 + l.x2;
        s.picbottom = top - l.y2;
        any |= AddNewGrafik(doc, s);
    }
    doc.objectedit.Shape1 = line;
    doc.objectedit.deferinterpretation = defer;
    // If nothing could be added, the page is not interpreted and the result is false, even on an
    // editable page.
    if (any) InterpretPageAgain(doc, n - 1);
    return any;
}

}  // namespace halvora
