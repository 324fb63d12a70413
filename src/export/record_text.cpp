/*
 * Chooses between a record's replacement text and the Unicode text of its codes, and tells where
 * each code's share begins.
 */
#include "export/record_text.h"

#include "edit/text/text_unicode.h"
#include "model/page_object.h"

namespace halvora {

RecordText ExportedRecordText(DocumentState& doc, const ttext& t) {
    RecordText out;
    const std::optional<std::u16string>& actual = RareOf(t).actualtext;
    if (!actual || !t.textobj) {
        out.text = RecordUnicode(doc, t, out.starts);
        return out;
    }
    out.actual = true;
    out.text = *actual;
    const size_t codes = t.textobj->codetext.size();
    if (codes > 0) {
        // Three codes with a two-unit text get 0, 2, 2: the later codes start at the end and so
        // have no text.
        out.starts.assign(codes, out.text.size());
        out.starts[0] = 0;
    }
    return out;
}

}  // namespace halvora
