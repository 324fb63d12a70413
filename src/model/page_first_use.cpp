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

const PageFirstUseReaders& InstalledPageFirstUseReaders() { return Installed(); }

void EnsurePageRecord(DocumentState& doc, TPageRec& page) {
    if (!page.recordpending) return;
    const TDynaArray<TPageRec>& pages = doc.pages;
    if (pages.count == 0 || &page < &pages[0] || &page > &pages[pages.count - 1]) return;
    if (const auto read = Installed().records) read(doc, static_cast<uint32_t>(&page - &pages[0]));
    // Asked for once, whatever the reader found.
    page.recordpending = false;
}

void EnsureAllPageRecords(DocumentState& doc) {
    for (uint32_t i = doc.pages.count; i-- > 0;) {
        if (doc.pages[i].recordpending) {
            EnsurePageRecord(doc, doc.pages[i]);
            return;
        }
    }
}

void EnsurePageAnnotations(DocumentState& doc, TPageRec& page) {
    EnsurePageRecord(doc, page);
    if (!page.commentspending) return;
    // Cleared first: the reading itself may ask for the page again.
    page.commentspending = false;
    if (const auto read = Installed().annotations) read(doc, page);
}

void EnsureAllPageAnnotations(DocumentState& doc) {
    EnsureAllPageRecords(doc);
    for (TPageRec& page : doc.pages) EnsurePageAnnotations(doc, page);
}

void EnsurePageContent(DocumentState& doc, TPageRec& page) {
    EnsurePageRecord(doc, page);
    if (!page.contentpending && !page.commentspending) return;
    if (const auto read = Installed().content) read(doc, page);
    EnsurePageAnnotations(doc, page);
}

}  // namespace halvora
