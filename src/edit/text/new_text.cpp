/*
 * Writes new text into a page's content, and replaces or moves a run already there. AddNewText and
 * AddNewTextAUTO get page, font and angle from SetUp, turn each line into a matrix operator
 * followed by a string operator, and let Arrange wrap these in a saved graphics state, which Place
 * puts around the old content. ReplaceText empties a run and then goes the same way, while PosText
 * only changes a run's matrix. AddTextClick offers the page's fonts to the dialog and ends in
 * AddNewText by way of AddNewTextAtViewPoint. Text can be added only when the document's font list
 * is not empty.
 */
#include "edit/text/new_text.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/matrix_maths.h"
#include "edit/objects/text_position.h"
#include "edit/objects/view_geometry.h"
#include "pdf/content/code_page.h"
#include "edit/text/new_font.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/text_unicode.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "edit/undo_states.h"
#include "pdf/content/char_code.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/pdf_string_encoders.h"
#include "foundation/utf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

namespace halvora {

namespace {

std::string N2(double v) { return FloatToStrFixed2(static_cast<float>(v)); }

// The result is never empty: an empty text gives one empty line, and a text ending in a line break
// gives an empty last line. One "\r" is dropped from each line's end, so "a\r\nb" gives "a" and
// "b".
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find(u'\n', start);
        std::u16string line = text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The name the font is used under on page index.
std::string FontResource(const TPDFFont& f, int32_t pageindex) {
    // An added font goes by resname on each page. A font of the file can have another name on each
    // page, so it is looked up by the zero-based page index; the last matching entry wins, and
    // without one resname stays.
    std::u16string name = f.resname;
    if (!f.newfont) {
        for (uint32_t i = 0; i < f.resnames.count && i < f.respages.count; ++i) {
            if (f.respages[i] == pageindex) name = f.resnames[i];
        }
    }
    return Utf16ToLatin1(name);
}

// The string operand of a line: (literal) or <hex>, without the brackets' operator.
std::string Operand(const TPDFFont& font, std::u16string line, bool reverse) {
    // Reversed before any encoding, while the elements are still characters; turning the encoded
    // bytes round would also swap the halves of two-byte codes.
    if (reverse) std::reverse(line.begin(), line.end());
    if (font.fontcodepage > 0) {
        return "(" + EscapeLiteralA(Utf16ToLatin1(UnicodeToCodePageBytes(line, font.fontcodepage))) + ")";
    }
    // When no codes come back for such a font, the line falls through to the one-byte literal
    // below.
    if (font.cidfont) {
        const std::u16string codes = ProcessFROMUnicode(&font, line);
        if (!codes.empty()) {
            std::string hex;
            for (const char16_t c : EncodePDFStringHex(codes)) hex += static_cast<char>(c);
            return "<" + hex + ">";
        }
    }
    // One byte per character in the font's own code table; a character beyond it as "?".
    std::string b;
    for (const char16_t c : UnicodeToCodes(&font, line)) b += c > 255 ? '?' : static_cast<char>(c == 0xFFFF ? 0 : c);
    return "(" + EscapeLiteralA(b) + ")";
}

// The parts written ahead of the page's old content and after it. For text in the background last
// stays empty, because the whole block stands in front.
struct Built {
    std::string first, last;
};

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

bool Place(DocumentState& doc, const Built& b) { return AddToPageSourceCode(doc, b.first, b.last); }

// Behind the old content (inback): q, the state, the lines from the last to the first, ET, Q in
// front of it. Otherwise q in front, and behind it Q, the state, the lines in order and ET, so
// that the new text is drawn in the page's initial state.
Built Arrange(const std::vector<std::string>& front, const std::vector<std::string>& behind,
              const std::vector<std::string>& textlines, bool inback) {
    Built b;
    std::vector<std::string> out = {inback ? "\rq" : "\rQ"};
    if (inback) {
        out.insert(out.end(), front.begin(), front.end());
        // Each line's matrix stays before its string.
        for (size_t k = textlines.size(); k >= 2; k -= 2) {
            // textlines holds pairs, a matrix at each even index and its string behind it. With
            // two lines the size is 4: k = 4 writes entries 2 and 3, then k = 2 writes 0 and 1. An
            // odd count would tear the pairs apart.
            out.push_back(textlines[k - 2]);
            out.push_back(textlines[k - 1]);
        }
        out.push_back("ET");
        // Closes the q at the top of the block, so that the colours, font and line width set for
        // the new text do not carry over into the old content that follows.
        out.push_back("\rQ");
        b.first = Join(out);
        return b;
    }
    out.insert(out.end(), behind.begin(), behind.end());
    out.insert(out.end(), textlines.begin(), textlines.end());
    out.push_back("ET");
    b.first = Join({"\rq"});
    b.last = Join(out);
    return b;
}

// The current page, the font that names and encodes the text (the first one when the number is
// not valid), and the cosine and sine of the text's angle on the page.
struct Setup {
    // Counted from 1; FontResource takes the index, one less.
    int32_t page = 0;
    // Points into the document's font list, not to a copy.
    const TPDFFont* font = nullptr;
    double c = 1, s = 0;
};

std::optional<Setup> SetUp(DocumentState& doc, const NewTextValues& v) {
    FontState& fs = doc.fontrecords;
    if (fs.fonts.count == 0) return std::nullopt;
    // A number outside the list, such as the default -1, selects font 0, which exists because an
    // empty list was turned away above.
    const bool valid = v.fontnr >= 0 && static_cast<uint32_t>(v.fontnr) < fs.fonts.count;
    Setup setup;
    setup.page = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, setup.page);
    if (page == nullptr) return std::nullopt;
    setup.font = &fs.fonts[valid ? static_cast<size_t>(v.fontnr) : 0];
    // The rotation is added in degrees before the change to radians. Angle 0 on a page with rotate
    // 90 gives a cosine of about 0 and a sine of 1: the text runs upwards in page coordinates and
    // is level once the page is shown turned.
    const double a = (v.angle + page->rotate) * std::numbers::pi / 180.0;
    setup.c = std::cos(a);
    setup.s = std::sin(a);
    return setup;
}

}  // namespace

bool AddNewText(DocumentState& doc, float ppx, float ppy, int32_t justify, const NewTextValues& v) {
    const std::optional<Setup> setup = SetUp(doc, v);
    if (!setup) return false;
    const int32_t n = setup->page;
    const TPDFFont& font = *setup->font;
    const double c = setup->c, s = setup->s;
    double z = v.size;
    if (font.type3 && font.hasfontmatrix) z *= font.fontmatrix[0];
    std::vector<std::string> textlines;
    const std::vector<std::u16string> lines = Lines(v.text);
    for (size_t k = 0; k < lines.size(); ++k) {
        // Lines step at a right angle to the baseline. With size 12 and linespace 1 the second
        // line starts at ppy - 12 for angle 0, and at ppx + 12 for 90 degrees.
        const double down = static_cast<double>(k) * v.linespace * z;
        // The font is selected at size 1, so the matrix carries the size as well as the rotation.
        textlines.push_back(N2(c * z) + " " + N2(s * z) + " " + N2(-s * z) + " " + N2(c * z) + " " + N2(ppx + s * down) +
                            " " + N2(ppy - c * down) + " Tm");
        // A number in a TJ array moves the text back by thousandths of the font size. Each
        // character counts as half an em wide, so 10 characters give 5 * 500 = 2500, or 2.5 em,
        // half of the assumed 5 em. The division is whole, so 11 characters give 2500 too, and the
        // glyphs' real widths play no part.
        const double j = justify == 2 ? static_cast<double>(lines[k].size() / 2) * 500.0 : 0.0;
        textlines.push_back("[" + N2(j) + Operand(font, lines[k], v.righttoleft) + "] TJ");
    }
    // The opacities are kept in percent, so 50 is passed on as 0.5.
    const std::string gs = AddGState(doc, static_cast<float>(doc.objectedit.SOpa) / 100.0f,
                                     static_cast<float>(doc.objectedit.FOpa) / 100.0f) + " gs";
    const std::vector<std::string> head = {"BT", std::to_string(v.fillmode) + " Tr", FontResource(font, n - 1) + " 1 Tf"};
    const std::string w = FloatToStrPlain(v.linewidth) + " w";
    std::vector<std::string> front = {"1 0 0 1 0 0 cm", w, getColorCommand(doc, v.strokecolour, true),
                                      getColorCommand(doc, v.fillcolour, false), gs};
    std::vector<std::string> behind = {"1 0 0 1 0 0 cm", w, getColorCommand(doc, v.fillcolour, false),
                                       getColorCommand(doc, v.strokecolour, true), gs};
    // The head goes to the end of both lists because it opens the text object, and PDF does not
    // allow cm inside one.
    front.insert(front.end(), head.begin(), head.end());
    behind.insert(behind.end(), head.begin(), head.end());
    const Built b = Arrange(front, behind, textlines, v.inback);
    return Place(doc, b);
}

// From v only the text, font, size, angle, fill colour and inback count here; linespace, fillmode,
// linewidth, strokecolour and righttoleft have no effect.
bool AddNewTextAUTO(DocumentState& doc, float ppx, float ppy, const NewTextValues& v) {
    const std::optional<Setup> setup = SetUp(doc, v);
    if (!setup) return false;
    const int32_t n = setup->page;
    const TPDFFont& font = *setup->font;
    const double c = setup->c, s = setup->s;
    const double z = v.size;
    std::vector<std::string> textlines;
    // Lines would return one empty line for an empty text; here there are none, and the block is
    // written with a text object that shows nothing.
    const std::vector<std::u16string> lines = v.text.empty() ? std::vector<std::u16string>() : Lines(v.text);
    for (size_t k = 0; k < lines.size(); ++k) {
        const double down = static_cast<double>(k) * z;
        textlines.push_back(N2(c * z) + " " + N2(s * z) + " " + N2(-s * z) + " " + N2(c * z) + " " + N2(ppx + s * down) +
                            " " + N2(ppy - c * down) + " Tm");
        textlines.push_back(Operand(font, lines[k], false) + " Tj");
    }
    const std::string tf = FontResource(font, n - 1) + " 1 Tf";
    const std::vector<std::string> state = {"1 0 0 1 0 0 cm", getColorCommand(doc, v.fillcolour, false), "BT", tf};
    const Built b = Arrange(state, state, textlines, v.inback);
    return Place(doc, b);
}

bool ReplaceText(DocumentState& doc, int32_t objnr, const NewTextValues* v) {
    if (v == nullptr || objnr < 0 || static_cast<uint32_t>(objnr) >= doc.texte.count) return false;
    const ttext& t = doc.texte[static_cast<size_t>(objnr)];
    if (t.objtyp != kObjText || t.page != CurrentPageNumber(doc)) return false;
    // Copied ahead of the edit, so that the new text's place does not depend on what the edit does
    // to the list t refers to.
    const float ppx = t.xp, ppy = t.yp - t.hoch;
    TextEditArgs a;
    a.gfrom = t.streampos;
    a.gtoo = t.streamend;
    a.fontnr = a.fontnr2 = t.fontnr;
    a.delit = true;
    a.interpretnew = false;
    a.nochange = true;
    // One change: the strings go, the new text comes, then the page is read once.
    if (!EditTextFromTo(doc, a, {}).written) return false;
    return AddNewText(doc, ppx, ppy, 0, *v);
}

bool PosText(DocumentState& doc, int32_t objnr, float xinch, float yinch) {
    if (objnr < 0 || static_cast<uint32_t>(objnr) >= doc.texte.count) return false;
    const ttext t = CopyPageObject(doc.texte[static_cast<size_t>(objnr)]);
    const int32_t n = CurrentPageNumber(doc);
    if (!t.textobj || t.page != n) return false;
    const TPageRec& page = doc.pages[static_cast<size_t>(n - 1)];
    const float top = std::max(page.pagebox.y1, page.pagebox.y2);
    // The PDF y axis points up, so y0 is the distance from the box's upper edge down to the run's
    // origin: with top = 792 and matrix2[5] = 720 it is 1 inch.
    const float x0 = t.textobj->matrix2[4] / 72.0f, y0 = (top - t.textobj->matrix2[5]) / 72.0f;
    // Both shifts are subtracted below, and a typed y grows downwards, so only dx changes its
    // sign. Going from 1 to 2 inches on both axes gives dx = -72 and dy = 72; with an identity
    // matrix1, m[4] grows by 72 and m[5] falls by 72.
    const float dx = -(xinch - x0) * 72.0f, dy = (yinch - y0) * 72.0f;
    TMatrixx inv = t.textobj->matrix1;
    // The shift is in page points, but matrix0 applies before matrix1, so the shift must pass
    // through the inverse. Only the four linear entries are used, as a shift has no origin.
    // Without an inverse the run stays where it is.
    if (!invertmatrix(inv)) return false;
    TMatrixx m = t.matrix0;
    m[4] -= dx * inv[0] + dy * inv[2];
    m[5] -= dx * inv[1] + dy * inv[3];
    return EditTextPosition(doc, t, t.streampos, t.streamend2, static_cast<int32_t>(PageContent(page).size()), m, true,
                            true, false, 0, false);
}

std::u16string FontBoxItem::Text() const { return resname + u" (" + basefont + u")"; }

std::u16string FontBoxItem::Label() const {
    // The base font's name as people know it: #xx written out, a subset's six-letter tag dropped.
    std::u16string name;
    for (size_t i = basefont.starts_with(u'/') ? 1 : 0; i < basefont.size(); ++i) {
        const auto hex = [&](size_t k) {
            // The cast keeps only the low byte, so without the test against 128 a character such
            // as U+0141 would pass as 0x41, "A".
            return k < basefont.size() && basefont[k] < 128 && std::isxdigit(static_cast<unsigned char>(basefont[k]));
        };
        // "#20" becomes 2 * 16 + 0 = 32, a space, and i skips both digits. A "#" without two hex
        // digits behind it is copied as it stands.
        if (basefont[i] == u'#' && hex(i + 1) && hex(i + 2)) {
            name += static_cast<char16_t>(HexDigitValue(basefont[i + 1]) * 16 + HexDigitValue(basefont[i + 2]));
            i += 2;
            continue;
        }
        name += basefont[i];
    }
    // More than 7 characters are required so that a name remains when the tag and its plus sign
    // are cut: "ABCDEF+Calibri" becomes "Calibri", while a bare "ABCDEF+" is kept.
    const bool subset = name.size() > 7 && name[6] == u'+' &&
                        std::all_of(name.begin(), name.begin() + 6, [](char16_t c) { return c >= u'A' && c <= u'Z'; });
    if (subset) name.erase(0, 7);
    if (name.empty()) return resname;
    return name + (subset ? u" (subset, " : u" (") + resname + u")";
}

std::vector<FontBoxItem> PageFontItems(const DocumentState& doc, int32_t n) {
    std::vector<FontBoxItem> items;
    for (uint32_t f = 0; f < doc.fontrecords.fonts.count; ++f) {
        const TPDFFont& font = doc.fontrecords.fonts[f];
        for (uint32_t i = 0; i < font.respages.count; ++i) {
            // A font of the file counts only where it is used on page n; an added one is offered
            // whatever page its entry gives. A font without entries in respages yields no item.
            if (!font.newfont && font.respages[i] != n - 1) continue;
            const std::u16string& name = i < font.resnames.count ? font.resnames[i] : font.resname;
            items.push_back({static_cast<int32_t>(f), name.empty() ? font.resname : name, font.basefont});
        }
    }
    return items;
}

bool AddTextClick(DocumentState& doc, AddTextDialogState& state, int32_t popupx, int32_t popupy,
                  const std::function<std::optional<AddTextAnswer>(const AddTextDialogSetup&, bool& previewed)>& dialog) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    if (!state.coloroncesetted) {
        state.colour = static_cast<uint32_t>(doc.program.options.colorsetto);
        state.coloroncesetted = true;
    }
    // New text is offered an installed, complete font first: a font of the file may be a subset
    // that lacks most letters.
    const int32_t complete = AddNewFontNow(doc);
    AddTextDialogSetup setup;
    // Built after AddNewFontNow, so that a font added there is already in the box.
    setup.items = PageFontItems(doc, n);
    setup.colour = state.colour;
    const auto count = static_cast<int32_t>(setup.items.size());
    // firsttimeaddtext is true once the dialog has been opened before, and then the last chosen
    // position is offered again. On the first use it is the last item showing the complete font,
    // or the end of the list if there is none.
    setup.selected = state.firsttimeaddtext ? state.itemindex : count - 1;
    if (!state.firsttimeaddtext) {
        for (int32_t i = 0; i < count; ++i) {
            if (setup.items[static_cast<size_t>(i)].fontnr == complete) setup.selected = i;
        }
    }
    state.firsttimeaddtext = true;
    // The kept position can come from a page with more fonts, and an empty list gives -1; both
    // become 0.
    if (setup.selected >= count || setup.selected < 0) setup.selected = 0;
    bool previewed = false;
    const std::optional<AddTextAnswer> answer = dialog(setup, previewed);
    if (!answer) {
        if (previewed) RckgngigmachenbiszumgespeichertenZustand1Click(doc);
        return false;
    }
    // The preview has to go before the final text is added, or the page would show the text twice.
    if (answer->previewed) RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    state.itemindex = answer->item;
    state.colour = answer->values.fillcolour;
    NewTextValues v = answer->values;
    // An item outside the box leaves the dialog's own fontnr, and SetUp takes the first font if
    // that is not valid.
    if (answer->item >= 0 && answer->item < count) v.fontnr = setup.items[static_cast<size_t>(answer->item)].fontnr;
    return AddNewTextAtViewPoint(doc, popupx, popupy, v);
}

bool AddNewTextAtViewPoint(DocumentState& doc, int32_t popupx, int32_t popupy, const NewTextValues& v) {
    const ViewGeometry view = PageViewOf(doc, CurrentPageNumber(doc));
    return AddNewText(doc, PageX(view, static_cast<float>(popupx)), PageY(view, static_cast<float>(popupy)), 0, v);
}

}  // namespace halvora
