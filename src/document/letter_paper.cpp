/*
 * Puts letterhead pages behind the document's pages by way of the clipboard. The document is saved
 * to a temporary copy, merged with the letter files so that their pages follow its own, and
 * reopened. Each own page then gets its letter page's objects pasted, and a last save drops the
 * letter pages. The first copy is also the way back: it is reopened when a step after the merge
 * fails.
 */
#include "document/letter_paper.h"

#include "document/merge/document_merger.h"
#include "document/temp_document.h"
#include "edit/objects/delete_copy_paste.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/document_save.h"

namespace halvora {

namespace {

// Every object of page n into the clipboard, whatever the view's selection filter or mode.
void CopyWholePage(DocumentState& doc, int32_t n) {
    ShowPageForWork(doc, n);
    DeHighlightAll(doc);
    for (ttext& t : doc.texte) {
        if (t.page == n) t.selected = true;
    }
    doc.interp.globalrrepage = n;
    CopyObjectClick(doc);
    doc.interp.globalrrepage = 0;
}

// The document's own pages 1 .. n, each with its letter page's objects pasted behind; false when
// cancelled.
bool PasteLetterPages(DocumentState& doc, int32_t n) {
    const auto total = static_cast<int32_t>(doc.pages.count);
    for (int32_t k = 1; k <= n; ++k) {
        // Only the pages at work stay interpreted, so a long document never is whole.
        deinterpretall(doc);
        // With n = 10 and 3 letter pages, page 5 copies from page 10 + 2 = 12.
        CopyWholePage(doc, n + LetterPageFor(k, total - n));
        ShowPageForWork(doc, k);
        PasteObjects(doc, true);
        DeHighlightAll(doc);
        // The product is formed in 64 bits, as k * 100 can pass the int32_t range.
        doc.services().progress.step(static_cast<int>(static_cast<int64_t>(k) * 100 / n));
        if (doc.services().progress.cancelled()) return false;
    }
    deinterpretall(doc);
    return true;
}

// The letter pages n + 1 .. count left out by a rewrite.
bool DropLetterPages(DocumentState& doc, int32_t n) {
    // The index counts from 0, so i >= n marks page n + 1 and later.
    for (uint32_t i = 0; i < doc.pages.count; ++i) doc.pages[i].deleted = static_cast<int32_t>(i) >= n;
    std::optional<TempFile> rewritten = NewTempDocument(doc, "decrpt");
    if (!rewritten || SavePDFNEW(doc, rewritten->name()) != 1) return false;
    return ReopenOwnCopy(doc, rewritten->name()) && static_cast<int32_t>(doc.pages.count) == n;
}

}  // namespace

int32_t LetterPageFor(int32_t k, int32_t letterpages) {
    // Without this return a letter of no pages would divide by zero below.
    if (letterpages <= 0 || k < 1) return 1;
    return 1 + (k - 1) % letterpages;
}

bool AddLetterPaper(DocumentState& doc, const std::vector<std::string>& files) {
    const auto n = static_cast<int32_t>(doc.pages.count);
    if (n == 0) {
        doc.services().messages.show(MessageKind::Information,
                                     doc.translation.TranslateText(u"The document has no pages to put letter paper behind."));
        return false;
    }
    const std::string name = doc.opening.afilename;
    bool done = false;
    std::optional<TempFile> copy = NewTempDocument(doc, "decrpt");
    std::optional<TempFile> merged = copy ? NewTempDocument(doc, "decrpt") : std::nullopt;
    if (copy && merged && SavePDFNEW(doc, copy->name()) == 1) {
        std::vector<std::string> inputs = {copy->name()};
        // The copy stays first, so the document's own pages remain 1 .. n, which the paste and the
        // drop both rely on.
        inputs.insert(inputs.end(), files.rbegin(), files.rend());
        if (AddPDFs2One(doc, merged->name(), inputs) == 1) {
            if (ReopenOwnCopy(doc, merged->name()) && static_cast<int32_t>(doc.pages.count) > n) {
                done = PasteLetterPages(doc, n) && DropLetterPages(doc, n);
            }
            if (!done) ReopenOwnCopy(doc, copy->name());
        }
    }
    // The name taken before the temporary files were opened is put back, on failure too.
    doc.opening.afilename = name;
    SetStateToModified(doc);
    return done;
}

}  // namespace halvora
