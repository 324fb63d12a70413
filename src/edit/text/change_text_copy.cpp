/*
 * Prepares a private copy of a text run for editing and moves text between its displayed form and
 * the font's codes. MakeChangeTextCopy comes first; EditLineToCopy then replaces the copy's
 * strings from the line, and CopyGlyphWidths measures them by making the copy the document's
 * current run for a moment. The kind passed in picks the conversion, so one copy needs the same
 * kind in every call.
 */
#include "edit/text/change_text_copy.h"

#include "edit/text/text_operator_editing.h"
#include "edit/text/text_unicode.h"
#include "model/document_state.h"
#include "pdf/content/char_code.h"

namespace halvora {

namespace {

// Null stands for a font number outside the list; callers then let the text through unconverted.
const TPDFFont* FontOf(const DocumentState& doc, int32_t fontnr) {
    const FontState& fs = doc.fontrecords;
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= fs.fonts.count) return nullptr;
    return &fs.fonts[static_cast<size_t>(fontnr)];
}

// Points the document's current run at the copy for the lifetime of the guard.
class CurrentRun {
public:
    CurrentRun(DocumentState& doc, ttext& run) : doc_(doc), saved_(doc.atext) { doc.atext = &run; }
    // Restoring in the destructor also covers an exception, so atext isn't left pointing at a copy
    // that may be gone.
    ~CurrentRun() { doc_.atext = saved_; }
    CurrentRun(const CurrentRun&) = delete;
    CurrentRun& operator=(const CurrentRun&) = delete;

private:
    DocumentState& doc_;
    ttext* saved_;
};

}  // namespace

ttext MakeChangeTextCopy(const ttext& t, ChangeTextKind kind) {
    ttext copy = CopyPageObject(t);
    // Records without a text object get an empty one, so the settings below have something to
    // write to.
    if (!copy.textobj) copy.textobj = std::make_unique<ttextobj>();
    ttextobj& o = *copy.textobj;
    if (kind == ChangeTextKind::Simple) {
        o.matrix2[0] = o.matrix2[3] = 1;
        o.matrix2[1] = o.matrix2[2] = 0;
        copy.textobj->fsizeTf = 12;
    } else {
        o.disptext = o.unitext = o.codetext;
    }
    o.adds.clear();
    o.wids.clear();
    // The preview shows the characters in black, also those of invisible (OCR) text.
    o.rendermode = 0;
    copy.highlighted = false;
    copy.col1 = copy.col2 = 0;
    return copy;
}

bool ChangeTextFollowsEdits(const DocumentState& doc, const ttext& copy, ChangeTextKind kind) {
    if (kind == ChangeTextKind::Simple) return true;
    const TPDFFont* font = FontOf(doc, copy.fontnr);
    return font == nullptr || font->fontcodepage == 0;
}

void EditLineToCopy(DocumentState& doc, ttext& copy, std::u16string_view line, ChangeTextKind kind) {
    if (!copy.textobj) return;
    ttextobj& o = *copy.textobj;
    if (kind == ChangeTextKind::Simple) {
        // The font becomes current here, so the displayed text comes through it.
        const std::u16string codes = DeMakeUpStrtt2tt2(doc, line, false, copy.fontnr, false);
        o.codetext = o.unitext = codes;
        // This call gets no font number and relies on the font made current above, so the two
        // conversions can't change places.
        o.disptext = FontOf(doc, copy.fontnr) ? GetTextFromNtextW(doc, codes) : codes;
        return;
    }
    const TPDFFont* font = FontOf(doc, copy.fontnr);
    const std::u16string codes =
        font != nullptr && font->hastounicode ? ProcessFROMUnicode(font, line) : std::u16string(line);
    o.disptext = o.codetext = o.unitext = codes;
}

// Converts in the opposite direction to EditLineToCopy: from a code to what the edit line shows.
std::u16string DisplayedCharacter(DocumentState& doc, const ttext& copy, char16_t w, ChangeTextKind kind) {
    const std::u16string one(1, w);
    if (kind == ChangeTextKind::Simple) return MakeUpStr2tt2W(doc, copy.fontnr, one, false);
    const TPDFFont* font = FontOf(doc, copy.fontnr);
    return font != nullptr && font->hastounicode ? ProcessToUnicode(font, one) : one;
}

// r counts the open '#' signs and k the characters after a single one. An escape counts once the
// caret is past its last unit: in "a##b" caret 2 gives 1 and caret 3 gives 2; in "#065" caret 3
// gives 0 and caret 4 gives 1.
int32_t getselstart(std::u16string_view line, size_t caret) {
    int32_t count = 0, r = 0, k = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool before = i + 1 <= caret;
        if (line[i] == u'#') {
            ++r;
            k = 0;
            if (r == 2) {
                if (before) ++count;
                r = 0;
            }
        } else if (r == 1) {
            if (++k == 3) {
                if (before) ++count;
                r = 0;
                k = 0;
            }
        } else if (before) {
            ++count;
        }
    }
    return count;
}

std::u16string RemoveSeparators(std::u16string_view line) {
    std::u16string out;
    out.reserve(line.size());
    for (const char16_t c : line) {
        if (c != kStringMark) out += c;
    }
    return out;
}

void CopyGlyphWidths(DocumentState& doc, ttext& copy) {
    // The guard needs its name: an unnamed one would end before RenderTextWids, which receives
    // only the document, has run.
    const CurrentRun current(doc, copy);
    RenderTextWids(doc);
}

}  // namespace halvora
