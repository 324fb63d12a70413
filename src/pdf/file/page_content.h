// Loading the content of every page while a file is opened: each content stream is found, its
// length checked against a scan for "endstream", decoded through its filters, and the streams of
// a page joined into one block that the page record keeps for the interpreter.
#pragma once

#include <array>
#include <cstdint>

namespace halvora {

class DocumentState;
class FileBuffer;

// The page loop of the opening: annotations, then content, of every page until cancelled.
void ReadAllPages(DocumentState& doc);

// Loads the content streams of the current page (doc.apage) into its content.
void ReadPageContents(DocumentState& doc);

// At "stream": the length of the stream data up to the "endstream" keyword found by scanning
// (e - a - 2, where a is the position after "stream" and its line end character and e the start
// of "endstream"); 0 when the word at the lexer is not "stream". Moves the lexer. `found`, when
// given, tells whether "endstream" was there at all.
int32_t StreamLengthByScan(FileBuffer& fb, bool* found = nullptr);

// The window of the last nine characters read while scanning for "endstream".
class EndstreamWindow {
public:
    // Reads one character into the window and tells whether the window now reads "endstream".
    bool AtEndstreamKeyword(FileBuffer& fb);

private:
    std::array<char, 9> window_{};
    int filled_ = 0;
};

}  // namespace halvora
