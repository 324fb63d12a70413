// One input of the document merger, read by a pass of the merger's own: the whole file, its
// classic cross-reference table (rebuilt by a scan of the object headers when it does not fit),
// the catalog's page tree and outline root, and the page count. Nothing here touches the open
// document, so it stays intact while files are merged.
#pragma once

#include "model/file_buffer.h"
#include "model/parsed_object_stack.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace halvora {

struct MergeEntry {
    int32_t newnr = 0;  // number in the merged file; 0 when the object is not copied
    int32_t offset = 0;
    int32_t gen = 0;
    bool defined = false;  // set by the newest section that lists the entry
    bool inuse = false;
};

struct MergeInput {
    FileBuffer fb;
    ParsedObjectStack ps;
    std::vector<MergeEntry> objs;
    // The input asks for the pre-pass: encrypted, a cross-reference stream, an unreadable table.
    bool encryptsetted = false;
    bool xrefstream = false;
    bool rootfound = false;
    int32_t rootobj = 0, rootgen = 0;
    bool pagesfound = false;
    int32_t pagesobj = 0, pagesgen = 0;
    bool outsetted = false;
    int32_t outobj = 0, outgen = 0;
    // The /MediaBox of the page-tree root, given to pages that inherit nothing closer.
    bool mediaboxfound = false;
    std::array<std::string, 4> mediabox;  // its numbers as written, so pages keep their exact size
    // Page objects below an inner node with a /MediaBox of its own: they keep inheriting it.
    std::set<int32_t> ownboxpages;
    int32_t pagecount = 0;
    // The header positions of the in-use objects, ascending (filled by ReadMergeInput).
    std::vector<int32_t> starts;

    int32_t count() const { return static_cast<int32_t>(objs.size()); }
    bool InUse(int64_t n) const { return n >= 1 && n < count() && objs[static_cast<size_t>(n)].inuse; }
};

// Reads the structure up to the catalog from the file loaded into in.fb (read into memory or
// mapped). False when the input is not a PDF file this pass can merge; `wantsprepass` then tells
// whether the security pre-pass may read it (encryption, cross-reference streams, a table that
// cannot be read).
bool ReadMergeInput(MergeInput& in, bool& wantsprepass);

// Moves the lexer after the header of object n; false when n is not an in-use entry whose header
// is at its offset.
bool GotoMergeObject(MergeInput& in, int64_t n);

// Walks the page tree from the catalog's /Pages and counts the pages; false when the page-tree
// root cannot be read. Every node is visited once, so looping /Kids end.
bool CountMergePages(MergeInput& in);

}  // namespace halvora
