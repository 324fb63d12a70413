/*
 * Moves one text run by splicing a prefix and a suffix around its bytes, leaving its own operator
 * untouched. TextPositionPieces builds both texts from the run's record, using RunStart to place
 * the run under the new matrix and RestoreJump to pass over it once the old matrix is back. Both
 * edit functions refuse empty texts and offsets outside the content before they store anything.
 * Afterwards EditTextPosition can interpret the page again, while EditTextPositionWithoutInterpret
 * shifts the offsets held in doc.texte.
 */
#include "edit/objects/text_position.h"

#include "pdf/content/content_splice.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

std::string N(float v) { return FloatToStrFixed18(v); }

// The run's advance: the sum of its glyph widths and added spacing.
float RunWidth(const ttext& t) {
    const ttextobj& o = *t.textobj;
    // The shortest of the four lists bounds the sum, so lists of unequal length are not read past
    // their end.
    const size_t n = std::min({o.codetext.size(), o.disptext.size(), o.wids.size(), o.adds.size()});
    double w = 0;
    for (size_t i = 0; i < n; ++i) w += o.wids[i] + o.adds[i];
    return static_cast<float>(w);
}

int32_t PageOf(const DocumentState& doc, bool editcursorpage, int32_t caretpage) {
    return editcursorpage ? caretpage : CurrentPageNumber(doc);
}

}  // namespace

// Adds up numbers until the first string or the closing bracket: [-120 50 (Ab) 30 (c)] gives -70,
// as the 30 stands behind a string.
float LeadingNumbers(const std::u16string& command) {
    size_t i = 0;
    while (i < command.size() && command[i] <= u' ') ++i;
    if (i >= command.size() || command[i] != u'[') return 0;
    ++i;
    double sum = 0;
    while (i < command.size()) {
        const char16_t c = command[i];
        if (c == u'(' || c == u'<' || c == u']') break;
        if (c <= u' ') {
            ++i;
            continue;
        }
        std::string word;
        while (i < command.size() && command[i] > u' ' && command[i] != u'(' && command[i] != u'<' &&
               command[i] != u']') {
            word += static_cast<char>(command[i] & 0x7F);
            ++i;
        }
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end != word.c_str() && std::isfinite(v)) sum += v;
    }
    return static_cast<float>(sum);
}

float RunStart(const ttext& t) {
    if (!t.textobj) return 0;
    const ttextobj& o = *t.textobj;
    // A TJ number n moves the pen by -n/1000 of the font size, so adding the sum takes that move
    // out of xoffset again: xoffset 12, sum -200, size 10 and scaling 100 give 12 - 2 = 10.
    return o.xoffset + LeadingNumbers(t.textcommand) * std::fabs(t.textobj->fsizeTf) / 1000.0f * o.hscaling / 100.0f;
}

float RestoreJump(const ttext& t) {
    if (!t.textobj || t.textobj->fsizeTf == 0 || t.textobj->hscaling == 0) return 0;
    const ttextobj& o = *t.textobj;
    // Setting the old matrix puts the pen back at the line start, so the jump covers xoffset plus
    // the run's width, negated because negative TJ numbers move forward: 10 + 30 at size 10 and
    // scaling 100 gives -4000.
    return -(RunWidth(t) + o.xoffset) * 100.0f / o.hscaling * 1000.0f / std::fabs(t.textobj->fsizeTf);
}

TextPositionTexts TextPositionPieces(const ttext& t, const TMatrixx& matrixnew, const TMatrixx& m, bool setcharspace,
                                     float charspace) {
    if (!t.textobj || t.textobj->fsizeTf == 0 || t.textobj->hscaling == 0) return {};
    const ttextobj& o = *t.textobj;
    const float j = RestoreJump(t);
    const TMatrixx& a = matrixnew;
    TextPositionTexts s;
    const float start = RunStart(t);
    // With a leading of 0 the operators ' and ", which go to the next line before showing text,
    // stay on this one; the suffix sets the leading again.
    s.prefix = " 0 TL " + N(a[0]) + " " + N(a[1]) + " " + N(a[2]) + " " + N(a[3]) + " " + N(start * m[0] + a[4]) +
               " " + N(start * m[1] + a[5]) + " Tm\r";
    if (setcharspace) s.prefix += N(charspace) + " Tc\r";
    // Poppler fills pattern-painted text string by string through the glyphs' clip, and the whole
    // page for the empty string of the jump: with a pattern the jump is shown invisible.
    const int mode = o.rendermode;
    // Modes 0, 2, 4 and 6 fill and so depend on pat0; modes 1, 2, 5 and 6 stroke and depend on
    // pat1.
    const bool pattern = (t.gstate->pat0 > 0 && mode != 1 && mode != 3 && mode != 5 && mode != 7) ||
                         (t.gstate->pat1 > 0 && (mode == 1 || mode == 2 || mode == 5 || mode == 6));
    const std::string jump = "[()" + N(j) + "]TJ ";
    s.suffix = " " + N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " + N(m[4]) + " " + N(m[5]) +
               " Tm\r" + (pattern ? "3 Tr " + jump + std::to_string(mode) + " Tr " : jump) + N(o.leading) + " TL\r";
    if (setcharspace) s.suffix += N(o.charspacing) + " Tc\r";
    for (const float v : a) {
        if (!std::isfinite(v)) return {};
    }
    if (!std::isfinite(j)) return {};
    return s;
}

bool EditTextPosition(DocumentState& doc, const ttext& t, int32_t from, int32_t too, int32_t maxx,
                      const TMatrixx& matrixnew, bool paintnew, bool interpretnew, bool setcharspace, float charspace,
                      bool editcursorpage, int32_t caretpage) {
    const int32_t n = PageOf(doc, editcursorpage, caretpage);
    TPageRec* page = PageToEdit(doc, n, false);
    if (!page) return false;
    const TextPositionTexts texts = TextPositionPieces(t, matrixnew, t.matrix0, setcharspace, charspace);
    if (texts.prefix.empty() || from < 0 || from > too || too > maxx || maxx > page->contentlen) return false;
    StoreContent(*page, WithInsertions(PageContent(*page), {{from, 0, texts.prefix}, {too, 1, texts.suffix}}));
    // Until the page is interpreted the records keep their offsets from before the splice, so a
    // caller passing false must not rely on them.
    if (interpretnew) InterpretPageAgain(doc, n - 1);
    if (paintnew && doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    SetStateToModified(doc);
    return true;
}

bool EditTextPositionWithoutInterpret(DocumentState& doc, const ttext& t, int32_t from, int32_t too, int32_t maxx,
                                      const TMatrixx& matrixnew, const TMatrixx& matrixold, bool paintnew,
                                      bool setcharspace, float charspace, bool editcursorpage, int32_t caretpage) {
    const int32_t n = PageOf(doc, editcursorpage, caretpage);
    TPageRec* page = PageToEdit(doc, n, false);
    if (!page) return false;
    const TextPositionTexts texts = TextPositionPieces(t, matrixnew, matrixold, setcharspace, charspace);
    if (texts.prefix.empty() || from < 0 || from > too || too > maxx || maxx > page->contentlen) return false;
    StoreContent(*page, WithInsertions(PageContent(*page), {{from, 0, texts.prefix}, {too, 1, texts.suffix}}));
    const auto p = static_cast<int32_t>(texts.prefix.size());
    const auto s = static_cast<int32_t>(texts.suffix.size());
    const auto shift = [&](int32_t& offset) {
        // The suffix is tested first, on the offset as it was. With from 100, too 120, a prefix of
        // 40 bytes and a suffix of 60, offset 100 becomes 140, 120 becomes 160 (the run's end
        // stays in front of the suffix) and 130 becomes 230.
        if (offset > too) offset += s;
        if (offset >= from) offset += p;
    };
    for (ttext& r : doc.texte) {
        if (r.page != n) continue;
        shift(r.streampos);
        shift(r.streamend);
        shift(r.streamend2);
    }
    if (paintnew && doc.interp.PaintBox1Paint) doc.interp.PaintBox1Paint();
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
