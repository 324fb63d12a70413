// One font of a TrueType collection written out as a standalone TrueType program of its own
// tables, since /FontFile2 holds plain TrueType only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvora {

// Whether the bytes are a TrueType collection ("ttcf").
bool IsFontCollection(std::span<const uint8_t> data);

// Font `index` of the collection as a standalone program: its table directory and tables, each
// table on a four-byte boundary, head's checksum adjustment recomputed. Nothing when the
// collection or the member's directory is damaged (an offset or length outside the data).
std::optional<std::vector<uint8_t>> CollectionMember(std::span<const uint8_t> data, uint32_t index);

}  // namespace halvora
