// "Export as Word file...": pages of the document as one RTF file. Each page is a section with
// its own paper size and no margins, its paths and pictures drawing shapes behind the text, its
// text paragraphs placed where the text stands on the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace halvora {

class DocumentState;

// Writes pages first..last (1-based, both within the document; none when first > last), or
// every page without a range, into fname; the file is replaced only when complete. Pages are
// interpreted one at a time; a logically rotated page is turned physically and stays so. Escape
// stops before the next page, and the file then holds the pages written so far. False, with
// message 5, when the file cannot be written; false without a message for a document without
// pages or a range outside it.
bool ExportRtfFile(DocumentState& doc, const std::string& fname, std::optional<std::pair<int32_t, int32_t>> range);

}  // namespace halvora
