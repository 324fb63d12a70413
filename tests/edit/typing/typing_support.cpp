/*
 * Finds runs and places carets for the typing tests, and reduces a page's records to shapes that
 * can be compared. Both checks go through Shapes and Compare, which succeeds only when the two
 * lists agree in length, order and every field. On a mismatch Describe prints both sides.
 */
#include "typing_support.h"

#include "edit/text/text_flow.h"
#include "model/document_state.h"

#include <sstream>

namespace halvora::testing {

int32_t RunIndex(DocumentState& doc, const std::u16string& text, int32_t page) {
    for (size_t i = 0; i < doc.texte.count; ++i) {
        const ttext& t = doc.texte[i];
        if (t.page == page && t.objtyp == kObjText && t.textobj && t.textobj->codetext == text) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The index must name an existing record: the -1 RunIndex gives for no match would turn into a
// huge subscript. A pos of -1 stands before the first character.
CaretModel CaretOn(DocumentState& doc, int32_t index, int32_t pos) {
    CaretModel c;
    c.cursorpage = doc.texte[static_cast<size_t>(index)].page;
    PlaceCaret(c, TellMeCursorObjNr(doc, c, index), pos);
    FindMaxx(doc, c, true, -1, false, 0, 0);
    return c;
}

std::vector<RecordShape> Shapes(const DocumentState& doc, int32_t page) {
    std::vector<RecordShape> out;
    for (const ttext& t : doc.texte) {
        if (t.page != page) continue;
        out.push_back({t.objtyp, t.streampos, t.streamend, t.streamend2,
                       t.objtyp == kObjText && t.textobj ? t.textobj->codetext : std::u16string()});
    }
    return out;
}

namespace {

std::string Describe(const std::vector<RecordShape>& s) {
    std::ostringstream o;
    for (const RecordShape& r : s) {
        o << "[" << r.kind << " " << r.pos << " " << r.end << " " << r.end2 << " ";
        // Codes from 128 up all print as ?, so lists differing only there look alike in the
        // message.
        for (const char16_t c : r.codes) o << static_cast<char>(c < 128 ? c : '?');
        o << "] ";
    }
    return o.str();
}

::testing::AssertionResult Compare(const std::vector<RecordShape>& kept, const std::vector<RecordShape>& fresh) {
    if (kept == fresh) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kept:  " << Describe(kept) << "\nfresh: " << Describe(fresh);
}

}  // namespace

::testing::AssertionResult EqualsFreshReading(EditFixture& f, int32_t page) {
    // Must be copied before ShowPage reads the page again into the same document, or the fresh
    // list would be compared with itself.
    const std::vector<RecordShape> kept = Shapes(f.doc(), page);
    f.ShowPage(page);
    return Compare(kept, Shapes(f.doc(), page)) << "\ncontent: " << f.Content(page);
}

::testing::AssertionResult SameShapes(const DocumentState& kept, const DocumentState& fresh, int32_t page) {
    return Compare(Shapes(kept, page), Shapes(fresh, page));
}

}  // namespace halvora::testing
