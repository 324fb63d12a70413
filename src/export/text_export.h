// "Export as text file...": every page laid out as plain text and saved as UTF-8.
#pragma once

#include "export/text_layout.h"

#include <string>

namespace halvora {

class DocumentState;

// Lays out all pages and writes the lines (each ended by a line feed) into fname, replacing it
// only when the whole text is on disk. A cancelled layout still saves the pages laid out before.
// False, with message 5, when the file cannot be written; false without a message for a
// document without pages.
bool ExportTextFile(DocumentState& doc, const std::string& fname, const TextLayoutOptions& options);

}  // namespace halvora
