// Huffman tables of JBIG2: the standard tables B.1 to B.15, tables read from table segments,
// and tables built from code lengths (symbol IDs), all with prefix codes assigned as T.88 B.3
// does.
#pragma once

#include "pdf/file/bilevel/jbig2_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halvora {

struct HuffmanLine {
    enum class Kind : uint8_t { Range, Lower, Oob };
    int64_t range_low = 0;
    int32_t prefix_length = 0;
    int32_t range_length = 0;
    Kind kind = Kind::Range;
};

class HuffmanTable {
public:
    HuffmanTable() = default;
    explicit HuffmanTable(std::vector<HuffmanLine> lines);

    // Table B.n, n from 1 to 15.
    static const HuffmanTable& Standard(int n);
    // A table segment's data; nullopt for a table that cannot be built.
    static std::optional<HuffmanTable> FromSegment(std::span<const uint8_t> data);
    // Line i has the value i and the prefix length lengths[i] (symbol ID tables).
    static HuffmanTable FromLengths(std::span<const uint8_t> lengths);

    // One value; nullopt is out-of-band. Bits that match no line within 1,000 bits decode as 0.
    // Values beyond 32 bits are clamped.
    std::optional<int32_t> Decode(Jbig2Reader& in) const;

    size_t LineCount() const { return lines_.size(); }

private:
    static constexpr int kMaxPrefixLength = 32;

    std::vector<HuffmanLine> lines_;
    uint64_t first_code_[kMaxPrefixLength + 1] = {};
    uint32_t count_[kMaxPrefixLength + 1] = {};
    uint32_t start_[kMaxPrefixLength + 1] = {};
    std::vector<uint32_t> by_code_;  // line indexes ordered by prefix length, then line order
    int max_length_ = 0;
};

// The table of symbol ID code lengths of a text region read by Huffman coding (its 35 run-code
// lengths, then the lengths of all symbols), leaving the reader at the next byte boundary.
HuffmanTable ReadSymbolIdTable(Jbig2Reader& in, uint32_t symbol_count);

}  // namespace halvora
