// Structural changes through a temporary file: the document is written to a private temporary
// file, merged with other files or not, and read again, which rebuilds every list of the
// document. The document keeps its name, is left modified, and no temporary file outlives a
// command.
#pragma once

#include "document/merge/document_merger.h"

#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// The rewrite cycle without a merge ("Delete marked pages finally"): the marked pages are gone.
void DeleteMarkedPagesExecute(DocumentState& doc);

// Deletes the current page at once; other marks are cleared first. Leaves the document modified.
void ReallyDeleteCurrentPage(DocumentState& doc);

// "Delete": asks (Yes, No, Cancel) whether the current page is to go; on Yes it is deleted and the
// page before it becomes current. Nothing for a document of one page. True when deleted.
bool DelPageBtnExecute(DocumentState& doc);

// The merge cycle: the document (when it has pages) followed by files, merged and read again.
// True when the merged file was opened; on any failure the document is the one from before.
// details receives the merger's report when given. copies: how often the document copy heads the
// list (twice for cutting double pages).
bool MergeCycle(DocumentState& doc, const std::vector<std::string>& files, MergeResult* details = nullptr,
                int32_t copies = 1);

// Appends all pages of one file through the merge cycle.
bool AddFileToCurrentFile(DocumentState& doc, const std::string& file);

}  // namespace halvora
