// Reading a soft-mask dictionary of a graphics state: its kind, its backdrop colour and the
// transparency group that the soft-mask painter renders through a picture record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace halvora {

class DocumentState;
struct TSMask;

// Reads the soft-mask dictionary at the lexer position into sm.
void ReadInSMask(DocumentState& doc, TSMask& sm);

// A mask value (0 to 255) through the soft mask's transfer function.
using MaskTransfer = std::array<uint8_t, 256>;

// The /TR of the soft-mask dictionary at smaskpos as a table of mask values; none when the
// dictionary has no /TR, names /Identity, or its function cannot be read. Read when painted,
// not kept in the graphics-state record. The lexer position is kept.
std::optional<MaskTransfer> ReadSoftMaskTransfer(DocumentState& doc, int32_t smaskpos);

}  // namespace halvora
