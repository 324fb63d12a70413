// The entry points to the parts of a page that the opening may leave to the page's first use: the
// rest of its record (TPageRec::recordpending), its annotations (TPageRec::commentspending) and
// its content (TPageRec::contentpending). Reading them
// belongs to the file readers of a higher layer, which install their readers here at start-up.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPageRec;

struct PageFirstUseReaders {
    // Reads the records of every page up to and including page number `through` (0-based) that
    // are still to be read, in page order.
    void (*records)(DocumentState&, uint32_t through) = nullptr;
    // Reads the page's annotations; called with commentspending already cleared.
    void (*annotations)(DocumentState&, TPageRec&) = nullptr;
    // Reads the page's content (and its annotations) when still to be read.
    void (*content)(DocumentState&, TPageRec&) = nullptr;
};

// Installs the readers; a program does so once, before it opens a file.
void InstallPageFirstUseReaders(const PageFirstUseReaders& readers);

// The readers installed: the opening leaves a part to the first use only when its reader is there.
const PageFirstUseReaders& InstalledPageFirstUseReaders();

// Reads the rest of the page's record when the opening left it (recordpending), and those of the
// pages before it that are left too, so that the document's resource records list their pages in
// page order as when the opening reads them all. Call it before using the page's resource
// positions or the records' uses of the page. The two below call it.
void EnsurePageRecord(DocumentState& doc, TPageRec& page);

// The same for every page: before a pass over the whole document's resources (a save, the page
// operations, the resource lists of a dialog).
void EnsureAllPageRecords(DocumentState& doc);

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
