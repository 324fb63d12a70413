// The content of the pages: each content stream is found, its length checked against a scan for
// "endstream", decoded through its filters, and the streams of a page joined into one block that
// the page record keeps for the interpreter. The opening only marks each page's content as still
// to be read; it is decoded when it is first needed, so that a long document opens in a time
// that does not grow with the size of its page content.
#pragma once

#include <array>
#include <cstdint>

namespace halvora {

class DocumentState;
class FileBuffer;

struct TPageRec;

// The page loop of the opening: annotations of every page until cancelled, and each page's
// content marked to be read on its first use. Pages after a cancel get neither.
void ReadAllPages(DocumentState& doc);

// The one place page content is read after the opening: decodes the page's content streams when
// they are still to be read, and tells whether the page has content (its `loaded`). Call it before
// using a page's content (interpretation, a save of changed content, search). Content that was put
// in place since the opening is kept. Leaves the lexer, its buffer and the parse-error flag as they
// were, so it may run while another reader or a content stream is in progress.
bool LoadPageContent(DocumentState& doc, TPageRec& page);

// Gives back the memory of a page's decoded content when it is as the file gives it (not changed
// since): the next use decodes it again, to the same bytes, so the page's records stay valid. A
// pass over every page of a long document calls it to hold one page's content at a time.
void ReleasePageContent(DocumentState& doc, TPageRec& page);

// At "stream": the length of the stream data up to the "endstream" keyword found by scanning
// (e - a - 2, where a is the position after "stream" and its line end character and e the start
// of "endstream"); 0 when the word at the lexer is not "stream". Moves the lexer. `found`, when
// given, tells whether "endstream" was there at all. An "endobj" before any "endstream" (a
// damaged keyword) ends the data there: the scan never runs into the next object.
int32_t StreamLengthByScan(FileBuffer& fb, bool* found = nullptr);

// The window of the last nine characters read while scanning for "endstream".
class EndstreamWindow {
public:
    // Reads one character into the window and tells whether the window now reads "endstream".
    bool AtEndstreamKeyword(FileBuffer& fb);
    // Whether the window ends in "endobj".
    bool AtEndobjKeyword() const;

private:
    std::array<char, 9> window_{};
    int filled_ = 0;
};

}  // namespace halvora
