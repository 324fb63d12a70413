// The classic reader's opening of a PDF file: the whole file into the file buffer, the newest
// cross-reference section found from the end of the file, the trailer chain, and then the readers
// of the document structure and of every page, so that each page's content is decoded and ready
// for the interpreter. Cross-reference streams and object streams it reads in place. It gives up
// (result 1) on encryption, files it cannot read and streams whose table needs repair, so that
// the caller can rewrite the file through the pre-pass.
#pragma once

#include "model/opening_state.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvora {

class DocumentState;

// Results of openfilenow.
inline constexpr int32_t kOpenRead = 0;    // the file was read, possibly with parts missing
inline constexpr int32_t kOpenGaveUp = 1;  // the classic reader gave up; the pre-pass may try

// The file is read in blocks of this size so that the progress moves.
inline constexpr int32_t kOpenReadBlock = 5242880;

// The shared state of the steps of one openfilenow call.
struct OpeningRun {
    int32_t result = kOpenRead;
    bool xrefstreamfound = false;  // a "/XRef" token at the newest section: no section was read
    // The cross-reference streams were read in place and the object streams' objects follow the
    // file's bytes: a table that fails now is left to the pre-pass, not rebuilt by scanning.
    bool inplace = false;
};

// Whether an opening fills the page list's rows, one per page. A run without a window shows no
// page list: a long document's rows would be made and given back unseen.
enum class PageListRows { Fill, Leave };

// Opens file fn as the document; kOpenRead or kOpenGaveUp.
int32_t openfilenow(DocumentState& doc, const std::string& fn, PageListRows rows = PageListRows::Fill);

// Steps of openfilenow. ReadDocumentStructure reads information, catalog, name trees, form, page
// tree and outlines, rebuilding the table by scanning when the catalog cannot be reached;
// ReadPagesAndResources runs with the lexer after the header of the page-tree root.
void ReadDocumentStructure(DocumentState& doc, OpeningRun& run);
void ReadPagesAndResources(DocumentState& doc, OpeningRun& run);

// The index of the page-mode box that the main window selects for the catalog's /PageMode.
int32_t PageModeIndex(const std::string& pagemode);
// Whether the view zooms to the page width after opening: page 1 reaches beyond 1500 points to the
// right or to the top.
bool ZoomToWidthAfterOpening(DocumentState& doc);
// The version text ("1.2" ... "1.7") of a version-box index, empty for none.
std::string PDFVersionText(int32_t index);

}  // namespace halvora
