/*
 * Inserts a character into a text run, or splits a run in two, by changing both the record and the
 * page's content stream. InsertOneCharacter keeps the run's strings and width lists in step and
 * hands the result to SetNewText. SplitRunAt writes the second part as an operator of its own,
 * shortens the first, has the page interpreted again and finds the new record by its stream
 * position. Record pointers taken before a split shouldn't be used after it.
 */
#include "edit/text/char_insert.h"

#include "pdf/content/content_splice.h"
#include "edit/text/string_rewriting.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <cmath>
#include <string>
#include <vector>

namespace halvora {

namespace {

// Stands for character code 0 in the code strings; it is turned back to 0 before a width is looked
// up.
constexpr char16_t kZero = 0xFFFF;

bool IsCourierName(std::u16string_view name) {
    return name == u"Courier" || name == u"Courier-Bold" || name == u"Courier-BoldOblique" ||
           name == u"Courier-Oblique";
}

ttext* TextRecord(DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return nullptr;
    ttext& t = doc.texte[static_cast<size_t>(index)];
    return t.objtyp == kObjText && t.textobj ? &t : nullptr;
}

}  // namespace

// Tries the font's own widths first, then its missing width, the fixed Courier pitch and last the
// screen font. The run must have a text object. Horizontal scaling isn't included; callers apply
// it.
float InsertedCharWidth(DocumentState& doc, const ttext& t, char16_t code, char16_t ch) {
    if (t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return 0;
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    const float size = t.textobj->fsizeTf;
    const int64_t value = code == kZero ? 0 : code;
    if (f.hascidwidths && f.cidwidths) {
        const int64_t k = value - f.cidcodeoffset;
        if (k >= 0 && k <= 65535 && f.cidwidths->present[static_cast<size_t>(k)]) {
            return f.cidwidths->widths[static_cast<size_t>(k)] / 1000.0f * size;
        }
        return f.cidwidths->defaultwidth / 1000.0f * size;
    }
    const auto scaled = [&](float w) {
        // Type 3 widths are in glyph space, so the font matrix scales them: width 50 with 0.01 at
        // size 12 gives 6.
        if (f.type3) return w * (f.hasfontmatrix ? f.fontmatrix[0] : 0.001f) * size;
        return w / 1000.0f * size;
    };
    // The table starts at firstchar: code 65 with firstchar 32 is slot 33.
    const int64_t k = value - f.firstchar;
    if (k >= 0 && k <= 255 && f.widthdefined[static_cast<size_t>(k)]) return scaled(f.widths[static_cast<size_t>(k)]);
    if (f.hasmissingwidth) return scaled(f.missingwidth);
    if (IsCourierName(f.fontname) || IsCourierName(f.basefont.starts_with(u"/") ? f.basefont.substr(1) : f.basefont)) {
        return 0.6f * size;
    }
    return doc.screenfont.CharWidth(f.fontname, f.bold, f.italic, 1000, ch) * size / 1000.0f;
}

// The character goes before position pos; pos equal to the length appends it.
bool InsertOneCharacter(DocumentState& doc, int32_t obj, int32_t pos, char16_t code, char16_t ch,
                        bool donotinterpretnew) {
    ttext* t = TextRecord(doc, obj);
    if (!t) return false;
    ttextobj& o = *t->textobj;
    if (pos < 0 || static_cast<size_t>(pos) > o.codetext.size()) return false;
    const auto at = static_cast<size_t>(pos);
    const auto put = [&](std::u16string& s, char16_t unit) {
        // The displayed strings may be shorter than codetext; the character then goes to their
        // end.
        s.insert(std::min(at, s.size()), 1, unit);
    };
    const auto putw = [&](std::vector<float>& list, float value) {
        // Padding to the length of codetext makes the insertion point valid. The lists must
        // therefore be extended before codetext grows, or they would end up one entry too long.
        list.resize(std::max(list.size(), o.codetext.size()), 0.0f);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), value);
    };
    const float width = InsertedCharWidth(doc, *t, code, ch);
    // The spacing a fresh reading gives the character: the character spacing, and the word
    // spacing for a one-byte blank.
    const float add = o.charspacing + (code == u' ' && t->smode != 3 && t->smode != 4 ? o.wordspacing : 0.0f);
    putw(o.wids, width);
    putw(o.adds, add);
    putw(o.gwids, 0.0f);
    put(o.codetext, code);
    put(o.disptext, ch);
    put(o.unitext, ch);
    o.wid += (width + add) * o.hscaling / 100.0f;
    std::vector<float> widths = o.gwids;
    widths.resize(o.codetext.size(), 0.0f);
    // A copy, since SetNewText works on the record that owns the original.
    const std::u16string codes = o.codetext;
    return SetNewText(doc, obj, codes, widths, donotinterpretnew, LeadingMove(*t));
}

// Refuses the last character, which would leave the second part empty: "abcd" splits at 0 to 2
// here, while SplitRunAt also takes 3.
int32_t SplitTextObject(DocumentState& doc, int32_t index, int32_t pos, float& themove, float& themovey) {
    const ttext* t = TextRecord(doc, index);
    if (!t || pos < 0 || static_cast<size_t>(pos) + 1 >= t->textobj->codetext.size()) return -1;
    return SplitRunAt(doc, index, pos, themove, themovey);
}

int32_t SplitRunAt(DocumentState& doc, int32_t index, int32_t pos, float& themove, float& themovey) {
    ttext* t = TextRecord(doc, index);
    if (!t) return -1;
    const ttextobj& o = *t->textobj;
    const size_t n = o.codetext.size();
    if (pos < 0 || static_cast<size_t>(pos) >= n) return -1;
    TPageRec* page = PageToEdit(doc, t->page);
    if (!page) return -1;
    const int32_t pagenr = t->page;
    const auto cut = static_cast<size_t>(pos) + 1;
    std::vector<float> widths = o.gwids;
    widths.resize(n, 0.0f);
    double advance = 0;
    for (size_t i = 0; i < cut; ++i) {
        // Unlike the caret at a run's end, this includes the spacing after the last character,
        // because the second part starts behind it.
        advance += (i < o.wids.size() ? o.wids[i] : 0.0f) + (i < o.adds.size() ? o.adds[i] : 0.0f);
    }
    advance *= o.hscaling / 100.0f;
    themove = static_cast<float>(advance * o.matrix2[0]);
    themovey = static_cast<float>(advance * o.matrix2[1]);

    // The second part goes right behind the run's operator as a show of its own: it starts where
    // the first part ends, in the same text state.
    const std::u16string second = o.codetext.substr(cut);
    const std::string show =
        " " + ShowArrayText(second, std::span<const float>(widths).subspan(cut), 0, t->smode) + " TJ";
    const int32_t at = t->streamend2;
    const std::span<const uint8_t> old = PageContent(*page);
    if (at < 0 || static_cast<size_t>(at) > old.size()) return -1;
    // The second part goes in first, while `at` still matches the content; rewriting the first
    // part moves it.
    StoreContent(*page, WithInsertions(old, {{at, 0, show}}));
    const size_t before = PageContent(*page).size();
    const std::u16string first = o.codetext.substr(0, cut);
    widths.resize(cut);
    if (!SetNewText(doc, index, first, widths, true, LeadingMove(*t))) return -1;
    // The 1 skips the blank that show starts with, and the difference is what SetNewText added or
    // removed. With at 120 and 8 bytes fewer, the second part is at 113.
    const int32_t secondpos = at + 1 + static_cast<int32_t>(PageContent(*page).size() - before);
    SetStateToModified(doc);
    // Takes the page counted from 0, while the records count from 1.
    InterpretPageAgain(doc, pagenr - 1);
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& r = doc.texte[i];
        if (r.page == pagenr && r.objtyp == kObjText && r.streampos == secondpos) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace halvora
