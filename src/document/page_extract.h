// Extracting and splitting: parts of the open document written to new files without reopening.
// Every page outside a part is marked deleted for the write, and the user's marks are put back
// afterwards; a part holds only the objects that its pages, the catalog and its own bookmarks
// reach, and only the bookmarks that lead into it (a split by bookmark level also those whose
// target is not found). The open document keeps its name and its bookmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The file of part `number`: the base name with the number before its extension
// ("out/report.pdf", 2 -> "out/report2.pdf"; without extension the number ends the name).
std::string PartFileName(const std::string& base, int32_t number);

// Writes the pages whose flag is set (one flag per page) to file: plain, or encrypted with the
// security tab's settings when "Encrypt PDF file" is chosen. True when written. The document's
// name, marks and modified state are as before.
bool WritePart(DocumentState& doc, const std::vector<bool>& keep, const std::string& file);

// "Extract pages...": the given 1-based pages into one file.
bool ExtractPages(DocumentState& doc, const std::vector<int32_t>& pages, const std::string& file);

// "Split into separate files...": each given 1-based page p into PartFileName(base, p). Returns
// the files written; the document is marked modified.
std::vector<std::string> SplitPDFBtnClick(DocumentState& doc, const std::vector<int32_t>& pages, const std::string& base);

// Parts that run from a first page up to the page before the next first page (the 1-based first
// pages, ascending; page 1 always starts a part), numbered from 1. The document is marked modified.
std::vector<std::string> SplitAtPages(DocumentState& doc, const std::vector<int32_t>& starts, const std::string& base);

// "Split into separate files by bookmark level...": a part starts at page 1 and at every page a
// bookmark of the level (top level 1) points at. The files written; the document is marked modified.
std::vector<std::string> SplitFavBtnExecute(DocumentState& doc, int32_t level, const std::string& base);

}  // namespace halvora
