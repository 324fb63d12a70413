// The predefined CMaps and the CID-to-Unicode tables of the Adobe character collections, read
// from the files Debian's poppler-data package installs.
#pragma once

#include "model/indexed_text.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace halvora {

// The file of a predefined CMap named `name` (without its slash: "GBKp-EUC-H",
// "Adobe-Korea1-UCS2"); empty when it is not installed. Only plain CMap names are looked up: a
// name with a path separator or a leading period finds nothing.
std::vector<uint8_t> PredefinedCMapBytes(std::string_view name);

// The Unicode text of each CID of the collection Adobe-`ordering` ("Japan1", "GB1", "CNS1",
// "Korea1"); nothing when the table is not installed. Read once and shared.
std::shared_ptr<const IndexedText> CollectionCidTexts(std::string_view ordering);

// The table of such a file's bytes: line n holds the code point of CID n in hex (CIDs up to
// 0xFFFF). A line that holds no valid code point other than 0 leaves its CID without text.
std::shared_ptr<const IndexedText> ParseCollectionCidTexts(std::string_view bytes);

}  // namespace halvora
