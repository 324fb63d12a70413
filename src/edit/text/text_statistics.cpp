/*
 * Works on the document's interpreted text records: one function tells the user when the current
 * page has none, the other walks the pages and sums the length of their Unicode text. Both go by
 * the current page number, which the walk moves along and sets back to 1 at its end.
 */
#include "edit/text/text_statistics.h"

#include "pdf/content/content_splice.h"
#include "edit/text/text_unicode.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"

#include <algorithm>
#include <string>

namespace halvora {

namespace {

std::u16string FromNumber(int64_t v) { return Latin1ToUtf16(std::to_string(v)); }

}  // namespace

bool ScanForTextObjects(DocumentState& doc) {
    const int32_t p = CurrentPageNumber(doc);
    if (p < 1 || static_cast<uint32_t>(p) > doc.pages.count) return false;
    if (std::ranges::any_of(doc.texte, [p](const ttext& t) { return t.page == p && t.objtyp == kObjText; }))
        return false;
    doc.services().messages.show(MessageKind::Information, doc.translation.LanguageMessage(114));
    return true;
}

int64_t CountCharacterActionExecute(DocumentState& doc) {
    Progress& progress = doc.services().progress;
    const auto count = static_cast<int32_t>(doc.pages.count);
    int64_t sum = 0;
    for (int32_t i = 1; i <= count; ++i) {
        // Only the page at work is held interpreted, so a long document never is whole.
        if (CurrentPageNumber(doc) != i) deinterpretall(doc);
        // Widened before the product so that the page number times 100 cannot overflow; page 3 of
        // 8 gives 37.
        progress.step(static_cast<int>(static_cast<int64_t>(i) * 100 / count));
        progress.label(FromNumber(i) + u" / " + FromNumber(count));
        doc.view.pageed = i;
        if (!doc.pages[static_cast<size_t>(i - 1)].interpreted) InterpretPageAgain(doc, i - 1);
        // Tested after the page is interpreted but before it is counted: a cancelled run still
        // shows and returns the sum of the pages before.
        if (progress.cancelled()) break;
        for (const ttext& t : doc.texte) {
            if (t.page != i || t.objtyp != kObjText || !t.textobj) continue;
            sum += static_cast<int64_t>(MakeUpStr2tt2W(doc, t, false).size());
        }
    }
    if (count > 0) doc.view.pageed = 1;
    doc.services().messages.show(MessageKind::Information,
                                 doc.translation.LanguageMessage(194) + u" " + FromNumber(sum),
                                 doc.translation.LanguageMessage(193));
    return sum;
}

}  // namespace halvora
