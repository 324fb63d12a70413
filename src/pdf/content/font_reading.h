// Steps of the font reading pass that its files share.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPDFFont;

// Per-record progress of a pass: (index + 1) x 100 / record count.
void ReportFontProgress(DocumentState& doc, uint32_t index);

// /FontDescriptor of a font or descendant font dictionary: where the descriptor is parsed.
void ReadFontDescriptorRef(DocumentState& doc, TPDFFont& font, const TDirEntry& e);

// The /Ordering of each unread record's CIDSystemInfo: the code offset and /Identity.
void ReadCIDSystemInfoOrderings(DocumentState& doc);

}  // namespace halvora
