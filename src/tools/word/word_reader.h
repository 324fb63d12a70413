// Reading Word 97-2003 documents (.doc) into the converter's model.
#pragma once

#include "platform/services.h"
#include "tools/word/word_document.h"

#include <cstdint>
#include <span>
#include <string>

namespace halvora::word {

// Reads the document held in `file` into doc, adding to what the model holds: the body text,
// the first section's headers and footers, formats, tables, pictures, page setup and document
// properties. In every case it ends with the insertion point at the body's start, the table
// widths to be refreshed and the layout run. Returns an empty text when the document was read,
// else the reason it was not (what was read before a damaged part stays in the model).
std::string ReadWordDocument(WordDocument& doc, std::span<const uint8_t> file);

// The two halves of ReadWordDocument: reading into the model, and the final steps (insertion
// point, table widths, layout) that follow also a failed reading.
std::string ReadWordModel(WordDocument& doc, std::span<const uint8_t> file);
void FinishWordReading(WordDocument& doc);

// The same from the file fname; a failure shows one error message naming the file and why.
bool OpenWordFile(WordDocument& doc, const std::string& fname, MessageSink& messages);

}  // namespace halvora::word
