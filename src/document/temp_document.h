// Private temporary files of the whole-document commands, and showing a page for work on it.
#pragma once

#include "foundation/temp_files.h"

#include <cstdint>
#include <optional>
#include <string>

namespace halvora {

class DocumentState;

// A private temporary ".pdf" file, or nothing (with a message) when none can be made.
std::optional<TempFile> NewTempDocument(DocumentState& doc, const char* prefix);

// Opens a file the command wrote from the document as File > Open opens a file (pre-pass and
// repair), keeping the document's security settings for its next save. False when it gave no pages.
bool ReopenOwnCopy(DocumentState& doc, const std::string& file);

// Whether such a file opens with pages, tried on a scratch document so that the open one stays as
// it is: a command checks its copy of the document before it changes the document.
bool OwnCopyOpens(DocumentState& doc, const std::string& file);

// Makes page n (1-based) current with its objects interpreted.
void ShowPageForWork(DocumentState& doc, int32_t n);

}  // namespace halvora
