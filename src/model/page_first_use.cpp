// Reading the parts of a page left for its first use, through the readers installed at start-up.
#include "model/page_first_use.h"

#include "model/document_state.h"

namespace halvora {

namespace {

PageFirstUseReaders& Installed() {
    static PageFirstUseReaders readers;
    return readers;
}

}  // namespace

void InstallPageFirstUseReaders(const PageFirstUseReaders& readers) { Installed() = readers; }

void EnsurePageAnnotations(DocumentState& doc, TPageRec& page) {
    if (!page.commentspending) return;
    // Cleared first: the reading itself may ask for the page again.
    page.commentspending = false;
    if (const auto read = Installed().annotations) read(doc, page);
}

void EnsureAllPageAnnotations(DocumentState& doc) {
    for (TPageRec& page : doc.pages) EnsurePageAnnotations(doc, page);
}

void EnsurePageContent(DocumentState& doc, TPageRec& page) {
    if (!page.contentpending && !page.commentspending) return;
    if (const auto read = Installed().content) read(doc, page);
    EnsurePageAnnotations(doc, page);
}

}  // namespace halvora
