// JBIG2 segment headers (T.88 7.2) and the region segment information field (7.4.1).
#pragma once

#include "pdf/file/bilevel/jbig2_reader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvora {

inline constexpr uint32_t kJbig2UnknownLength = 0xFFFFFFFF;

struct Jbig2SegmentHeader {
    uint32_t number = 0;
    int type = 0;
    std::vector<uint32_t> referred;
    uint32_t page = 0;
    uint32_t data_length = 0;
    size_t data_start = 0;  // offset of the data in the stream
};

// Reads the header that starts at `pos`; nullopt when the stream ends inside it.
std::optional<Jbig2SegmentHeader> ReadSegmentHeader(std::span<const uint8_t> stream, size_t pos);

struct Jbig2RegionInfo {
    uint32_t width = 0, height = 0, x = 0, y = 0;
    int combination = 0;  // 0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE
};

Jbig2RegionInfo ReadRegionInfo(Jbig2Reader& in);

}  // namespace halvora
