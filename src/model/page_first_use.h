// The entry points to the parts of a page that the opening may leave to the page's first use: its
// annotations (TPageRec::commentspending) and its content (TPageRec::contentpending). Reading them
// belongs to the file readers of a higher layer, which install their readers here at start-up.
#pragma once

namespace halvora {

class DocumentState;
struct TPageRec;

struct PageFirstUseReaders {
    // Reads the page's annotations; called with commentspending already cleared.
    void (*annotations)(DocumentState&, TPageRec&) = nullptr;
    // Reads the page's content (and its annotations) when still to be read.
    void (*content)(DocumentState&, TPageRec&) = nullptr;
};

// Installs the readers; a program does so once, before it opens a file.
void InstallPageFirstUseReaders(const PageFirstUseReaders& readers);

// Reads the page's annotations when they are still to be read; nothing otherwise. Call it before
// using page.comments of a page that may not have been shown, changed or saved yet.
void EnsurePageAnnotations(DocumentState& doc, TPageRec& page);

// The same for every page: before a pass over the annotations of the whole document (a save, a
// form's values, removing every annotation).
void EnsureAllPageAnnotations(DocumentState& doc);

// Reads the page's content and annotations when they are still to be read: before a state of the
// page is kept that must hold what the page shows.
void EnsurePageContent(DocumentState& doc, TPageRec& page);

}  // namespace halvora
