// Pages as the exports read them: the page's objects in the object list, interpreted on first
// use, and the output file names of exports that write one file per page.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;

// The page number in doc.view.pageed, truncated; 0 when it is not a page of the document.
int32_t ExportPageNumber(const DocumentState& doc);

// Interprets page (1-based) when it has not been and its content can be had. False for a page
// number outside the document.
bool InterpretPageForExport(DocumentState& doc, int32_t page);

// name + the page number padded to four digits + extension, where the extension is the text of
// the file name (not of its folders) from the last "." on: plan.svg gives plan0003.svg.
std::string NumberedFileName(const std::string& name, int32_t page);

}  // namespace halvora
