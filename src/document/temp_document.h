// Private temporary files of the whole-document commands, and showing a page for work on it.
#pragma once

#include "foundation/temp_files.h"

#include <cstdint>
#include <optional>

namespace halvora {

class DocumentState;

// A private temporary ".pdf" file, or nothing (with a message) when none can be made.
std::optional<TempFile> NewTempDocument(DocumentState& doc, const char* prefix);

// Makes page n (1-based) current with its objects interpreted.
void ShowPageForWork(DocumentState& doc, int32_t n);

}  // namespace halvora
