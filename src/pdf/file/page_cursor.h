// The page cursor of the document's page list (doc.apage and its number), kept across a reader
// that moves it to another page.
#pragma once

#include "model/document_state.h"

#include <cstdint>

namespace halvora {

// Restores the page cursor of the document's page list.
class PageCursor {
public:
    explicit PageCursor(DocumentState& doc) : doc_(doc), page_(doc.apage), nr_(doc.pages.aobjnr) {}
    ~PageCursor() {
        doc_.apage = page_;
        doc_.pages.aobjnr = nr_;
    }
    PageCursor(const PageCursor&) = delete;
    PageCursor& operator=(const PageCursor&) = delete;

private:
    DocumentState& doc_;
    TPageRec* page_;
    int32_t nr_;
};

}  // namespace halvora
