// Page text search over the interpreted text objects.
#include "document/page_text_search.h"

#include "document/page_cycle.h"
#include "pdf/content/content_splice.h"
#include "edit/text/text_unicode.h"
#include "model/document_state.h"
#include "pdf/content/char_code.h"

#include <algorithm>

namespace halvora {

namespace {

// Upper case for ASCII and Latin-1 letters, the letters the dialogs' search compares.
std::u16string Upper(std::u16string s) {
    for (char16_t& c : s) {
        // Taking off 0x20 maps 0xE0-0xFE onto 0xC0-0xDE, so é (0xE9) becomes É (0xC9). The
        // division sign 0xF7 lies in that range but is no letter and would turn into the
        // multiplication sign 0xD7. ÿ (0xFF) stays as it is, because its capital lies outside
        // Latin-1.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
    }
    return s;
}

const TPDFFont* FontOf(DocumentState& doc, int32_t fontnr) {
    // The negative test comes first, since the cast would turn -1 into a huge unsigned index.
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return nullptr;
    return &doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
}

}  // namespace

std::u16string SearchTextOf(std::u16string text) {
    std::erase(text, u'\u2194');
    return text;
}

bool PageContainsText(DocumentState& doc, int32_t p, const std::u16string& text) {
    // An empty needle would be found at position 0 of every string, so without this test each page
    // with a text object would match.
    if (text.empty() || PageToEdit(doc, p, false) == nullptr) return false;
    // Takes the 0-based page index, while p and t.page count from 1.
    InterpretPageAgain(doc, p - 1);
    const std::u16string needle = Upper(text);
    for (const ttext& t : doc.texte) {
        if (t.page != p || t.objtyp != kObjText || !t.textobj) continue;
        const ttextobj& o = *t.textobj;
        // The extracted text has the blanks of words parted by moves: "Figure 5" is found in a TJ
        // array that writes no space glyph.
        for (const std::u16string& hay : {ProcessToUnicode(FontOf(doc, t.fontnr), o.codetext), o.codetext, o.disptext,
                                          o.unitext, ExtractedText(doc, t)}) {
            if (Upper(hay).find(needle) != std::u16string::npos) return true;
        }
    }
    return false;
}

int32_t DeletePagesWhichContainsTextString(DocumentState& doc, const std::u16string& text, int32_t from) {
    const std::u16string needle = SearchTextOf(text);
    int32_t marked = 0;
    for (int32_t p = std::max(from, 1); p <= static_cast<int32_t>(doc.pages.count) && !doc.services().progress.cancelled(); ++p) {
        const bool has = PageContainsText(doc, p, needle);
        doc.pages[static_cast<size_t>(p - 1)].deleted = has;
        marked += has;
    }
    // Runs after the loop, so the page numbers p stay valid while the search is still going
    // through the pages.
    DeleteMarkedPagesExecute(doc);
    return marked;
}

std::vector<int32_t> PartStartsByText(DocumentState& doc, const std::u16string& text) {
    const std::u16string needle = SearchTextOf(text);
    std::vector<int32_t> starts{1};
    // Starts at 2 because page 1 is a start already: text on pages 1, 4 and 7 gives {1, 4, 7},
    // with no second 1.
    for (int32_t p = 2; p <= static_cast<int32_t>(doc.pages.count) && !doc.services().progress.cancelled(); ++p) {
        if (PageContainsText(doc, p, needle)) starts.push_back(p);
    }
    return starts;
}

}  // namespace halvora
