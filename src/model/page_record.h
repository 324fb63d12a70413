// The page record: one per page of the open document, in document order. Rendering, the content
// interpreter, the undo ring, the writer and the page operations keep their per-page state here.
#pragma once

#include "model/comment_record.h"
#include "foundation/dyna_array.h"
#include "model/parsed_object_stack.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvora {

// A page box in PDF points: lower-left (x1, y1), upper-right (x2, y2).
struct TPageBox {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline constexpr TPageBox kA4PageBox{0, 0, 595, 842};

// One content-stream reference of a page.
struct TContentRef {
    int32_t length = 0;        // data length, from /Length or scanned
    int32_t obj = 0;
    int32_t gen = 0;
    bool lengthknown = false;
    bool valid = false;        // obj and gen were read; records without it are skipped
};

// One undo state's page boxes.
struct TUndoBox {
    TPageBox mediabox;
    TPageBox cropbox;
    bool croppresent = false;
};

inline constexpr int kUndoStates = 20;

// One undo state's annotation records. A state whose records equal the previous state's shares
// that state's list: most edits leave the annotations alone, and a page may hold tens of thousands.
using TUndoComments = std::shared_ptr<const TDynaArray<TComment>>;

// The undo states of one page: content, annotations, selected annotation and boxes.
struct TPageUndo {
    std::array<TUndoBox, kUndoStates> undobox{};
    std::array<std::vector<uint8_t>, kUndoStates> undobuf{};
    std::array<int32_t, kUndoStates> undolen{};
    std::array<TUndoComments, kUndoStates> undocoms;  // null: no records
    std::array<int32_t, kUndoStates> undoacom{};
};

// Positions are byte offsets into the file buffer. The nested lists keep their own cursor (aobj);
// they are not bound to owner variables because page records move when the page list grows.
// A long document holds one record per page from its opening on, so the fields are laid out
// without gaps (numbers, then flags) and nothing is kept here that only one step of a page's
// work needs.
struct TPageRec {
    int32_t pixwidth = 0;  // width of the last painted picture, 0 when it must be painted again
    int32_t obj = 0, gen = 0;
    int32_t rotate = 0;  // degrees, 0 to 360
    int32_t respos = 0;  // where a parse of the page's resource dictionary can start
    int32_t propertiespos = 0;
    int32_t shadinginsertpos = 0, patterninsertpos = 0, extgstateinsertpos = 0, propertiesinsertpos = 0;
    int32_t extgstatepos = 0, patternpos = 0, shadingpos = 0;
    int32_t colorspaceinsertpos = 0;
    int32_t resfirstkeypos = 0, xobjectinsertpos = 0, fontinsertpos = 0;
    int32_t xobjectpos = 0, colorspacepos = 0, fontpos = 0;
    // A page of a document without a form may leave its annotations to be read when the page is
    // first needed (commentspending): comments is empty until then, and annotspos is where the
    // page object's /Annots value starts.
    int32_t annotspos = 0;
    int32_t acomment = 0;  // selected annotation, 1-based, 0 none
    int32_t undocount = 0;
    int32_t contentlen = 0;  // length of content in bytes (content.size())
    int32_t addtextfontindex = 0;
    bool propertiessetted = false;
    bool extgstatesetted = false, patternsetted = false, shadingsetted = false, colorspacesetted = false;
    bool xobjectsetted = false, fontsetted = false;
    bool needsrepaint = false;
    bool ownres = false;  // the page object itself has /Resources
    bool hasres = false;  // respos is valid (own or inherited resources)
    bool croppresent = false;
    bool deleted = false;  // marked deleted in the page list; left out when written
    bool entriespending = false;  // the page object's own entries are not in entries yet
    bool commentspending = false;
    // A long document's pages that share the first page's resource dictionary leave the rest of
    // their record to their first use (recordpending): the positions of their resource
    // sub-dictionaries and their uses of the document's resource records are then read, as the
    // opening reads them. Boxes, rotation, content and annotation references are read at opening.
    bool recordpending = false;
    bool interpreted = false;
    bool loaded = false;          // the content streams were read and decoded (contentloaded)
    bool contentpending = false;  // the opening left the content streams to be read on first use
    bool contentdecoded = false;  // content is the decoded streams, as the file gives them again
    bool contentchanged = false;  // the content was rewritten; a save writes a new content stream
    bool lengthrepaired = false;
    bool addtextfontset = false;
    TPageBox pagebox = kA4PageBox;  // effective page box
    TPageBox mediabox = kA4PageBox;
    TPageBox cropbox;
    // The content streams the page lists, in order.
    std::vector<TContentRef> contents;
    // Copies of the page dictionary's entries. The opening puts only the inherited /Resources here
    // and leaves the page object's own entries to be copied when a writer first needs them
    // (EnsurePageEntries): a long document's pages would otherwise hold every token twice.
    TDynaArray<TDirEntry> entries;
    TDynaArray<TComment> comments;
    // The undo states, made when the page first saves one: most pages of a long document are
    // only read, and twenty empty slots a page made every page record several kilobytes.
    TPageUndo& undo() {
        if (!undoslots) undoslots = std::make_unique<TPageUndo>();
        return *undoslots;
    }
    const TPageUndo& undo() const {
        static const TPageUndo kNone;
        return undoslots ? *undoslots : kNone;
    }
    std::unique_ptr<TPageUndo> undoslots;
    std::vector<uint8_t> content;  // decoded content of all content streams
};

}  // namespace halvora
