// Opening a file whose bytes are already in memory: the pre-pass's classic copy of a file of
// cross-reference or object streams becomes the file buffer without a round trip through a file.
#pragma once

#include "pdf/file/open_document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;

// Opens bytes as the document named fn, as openfilenow does once it has read the file;
// kOpenRead or kOpenGaveUp.
int32_t openbytesnow(DocumentState& doc, std::vector<uint8_t> bytes, const std::string& fn,
                     PageListRows rows = PageListRows::Fill);

}  // namespace halvora
