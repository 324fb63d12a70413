// The document save: the open document written as a complete new PDF file with a classic
// cross-reference table. The file is built in memory and replaces the target by a rename only
// when it is complete, so a failed save never touches the user's file.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The save of piece 8 in memory: header, numbering pass, copy pass, writing pass, table and
// trailer. False (with a message shown) when the document cannot be written correctly.
bool SavePDFToMemory(DocumentState& doc, std::string& bytes);

// Writes the document to fn; 1 when written, 0 when not (a message was shown and fn is as it
// was). On success, unless notrealsave is set, fn becomes the document's name and the document
// is marked not modified.
int32_t SavePDFNEW(DocumentState& doc, const std::string& fn);

// The header line of a version-box index: 0..5 give "%PDF-1.2" .. "%PDF-1.7", others "%PDF-1.3".
std::string PDFHeaderLine(int32_t versionindex);
// The page mode of a page-mode box index; empty for an index that leaves the mode unchanged.
std::string PageModeOfIndex(int32_t index, const std::string& oldpagemode);

}  // namespace halvora
