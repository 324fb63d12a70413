// Huffman decoding with canonical prefix codes: codes of one length are consecutive numbers, so
// a code is found by its offset from the first code of its length.
#include "pdf/file/bilevel/jbig2_huffman.h"

#include <algorithm>
#include <array>

namespace halvora {

namespace {

using Kind = HuffmanLine::Kind;

struct StdLine {
    int32_t prefix_length, range_length, range_low;
    Kind kind = Kind::Range;
};

constexpr Kind kLow = Kind::Lower;
constexpr Kind kOob = Kind::Oob;

// T.88 Annex B: each line is (prefix length, range length, range low); a lower range line
// decodes range low minus its 32 bits, and the out-of-band line has no range.
const std::vector<StdLine> kStandard[15] = {
    {{1, 4, 0}, {2, 8, 16}, {3, 16, 272}, {3, 32, 65808}},
    {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {6, 32, 75}, {6, 0, 0, kOob}},
    {{8, 8, -256}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {8, 32, -257, kLow}, {7, 32, 75},
     {6, 0, 0, kOob}},
    {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {5, 32, 76}},
    {{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {7, 32, -256, kLow}, {6, 32, 76}},
    {{5, 10, -2048}, {4, 9, -1024}, {4, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64}, {4, 5, -32},
     {2, 7, 0}, {3, 7, 128}, {3, 8, 256}, {4, 9, 512}, {4, 10, 1024}, {6, 32, -2049, kLow}, {6, 32, 2048}},
    {{4, 9, -1024}, {3, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64}, {4, 5, -32}, {4, 5, 0}, {5, 5, 32},
     {5, 6, 64}, {4, 7, 128}, {3, 8, 256}, {3, 9, 512}, {3, 10, 1024}, {5, 32, -1025, kLow}, {5, 32, 2048}},
    {{8, 3, -15}, {9, 1, -7}, {8, 1, -5}, {9, 0, -3}, {7, 0, -2}, {4, 0, -1}, {2, 1, 0}, {5, 0, 2}, {6, 0, 3},
     {3, 4, 4}, {6, 1, 20}, {4, 4, 22}, {4, 5, 38}, {5, 6, 70}, {5, 7, 134}, {6, 7, 262}, {7, 8, 390},
     {6, 10, 646}, {9, 32, -16, kLow}, {9, 32, 1670}, {2, 0, 0, kOob}},
    {{8, 4, -31}, {9, 2, -15}, {8, 2, -11}, {9, 1, -7}, {7, 1, -5}, {4, 1, -3}, {3, 1, -1}, {3, 1, 1},
     {5, 1, 3}, {6, 1, 5}, {3, 5, 7}, {6, 2, 39}, {4, 5, 43}, {4, 6, 75}, {5, 7, 139}, {5, 8, 267},
     {6, 8, 523}, {7, 9, 779}, {6, 11, 1291}, {9, 32, -32, kLow}, {9, 32, 3339}, {2, 0, 0, kOob}},
    {{7, 4, -21}, {8, 0, -5}, {7, 0, -4}, {5, 0, -3}, {2, 2, -2}, {5, 0, 2}, {6, 0, 3}, {7, 0, 4}, {8, 0, 5},
     {2, 6, 6}, {5, 5, 70}, {6, 5, 102}, {6, 6, 134}, {6, 7, 198}, {6, 8, 326}, {6, 9, 582}, {6, 10, 1094},
     {7, 11, 2118}, {8, 32, -22, kLow}, {8, 32, 4166}, {2, 0, 0, kOob}},
    {{1, 0, 1}, {2, 1, 2}, {4, 0, 4}, {4, 1, 5}, {5, 1, 7}, {5, 2, 9}, {6, 2, 13}, {7, 2, 17}, {7, 3, 21},
     {7, 4, 29}, {7, 5, 45}, {7, 6, 77}, {7, 32, 141}},
    {{1, 0, 1}, {2, 0, 2}, {3, 1, 3}, {5, 0, 5}, {5, 1, 6}, {6, 1, 8}, {7, 0, 10}, {7, 1, 11}, {7, 2, 13},
     {7, 3, 17}, {7, 4, 25}, {8, 5, 41}, {8, 32, 73}},
    {{1, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 0, 4}, {4, 1, 5}, {3, 3, 7}, {6, 1, 15}, {6, 2, 17}, {6, 3, 21},
     {6, 4, 29}, {6, 5, 45}, {7, 6, 77}, {7, 32, 141}},
    {{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}},
    {{7, 4, -24}, {6, 2, -8}, {5, 1, -4}, {4, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {4, 0, 2}, {5, 1, 3},
     {6, 2, 5}, {7, 4, 9}, {7, 32, -25, kLow}, {7, 32, 25}},
};

constexpr int kGiveUpBits = 1000;
constexpr size_t kMaxTableLines = 65536;

}  // namespace

HuffmanTable::HuffmanTable(std::vector<HuffmanLine> lines) : lines_(std::move(lines)) {
    for (const HuffmanLine& l : lines_) {
        if (l.prefix_length > 0 && l.prefix_length <= kMaxPrefixLength) {
            ++count_[l.prefix_length];
            max_length_ = std::max(max_length_, l.prefix_length);
        }
    }
    uint32_t start = 0;
    for (int len = 1; len <= kMaxPrefixLength; ++len) {
        first_code_[len] = (first_code_[len - 1] + count_[len - 1]) * 2;
        start_[len] = start;
        start += count_[len];
    }
    // count_[0] counted nothing, so the first code of length 1 is 0 as T.88 B.3 has it.
    by_code_.resize(start);
    uint32_t fill[kMaxPrefixLength + 1] = {};
    for (uint32_t i = 0; i < lines_.size(); ++i) {
        const int len = lines_[i].prefix_length;
        if (len > 0 && len <= kMaxPrefixLength) by_code_[start_[len] + fill[len]++] = i;
    }
}

const HuffmanTable& HuffmanTable::Standard(int n) {
    static const auto tables = [] {
        std::array<HuffmanTable, 15> t;
        for (size_t i = 0; i < 15; ++i) {
            std::vector<HuffmanLine> lines;
            for (const StdLine& s : kStandard[i]) lines.push_back({s.range_low, s.prefix_length, s.range_length, s.kind});
            t[i] = HuffmanTable(std::move(lines));
        }
        return t;
    }();
    return tables[static_cast<size_t>(std::clamp(n, 1, 15) - 1)];
}

std::optional<int32_t> HuffmanTable::Decode(Jbig2Reader& in) const {
    uint64_t code = 0;
    for (int len = 1; len <= kGiveUpBits; ++len) {
        code = code << 1 | in.Bit();
        if (len > max_length_) continue;
        if (code - first_code_[len] < count_[len] && code >= first_code_[len]) {
            const HuffmanLine& line = lines_[by_code_[start_[len] + (code - first_code_[len])]];
            int64_t v;
            switch (line.kind) {
                case Kind::Oob: return std::nullopt;
                case Kind::Lower: v = line.range_low - static_cast<int64_t>(in.Bits(32)); break;
                default: v = line.range_low + static_cast<int64_t>(in.Bits(line.range_length)); break;
            }
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        }
    }
    return 0;
}

std::optional<HuffmanTable> HuffmanTable::FromSegment(std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    try {
        const uint8_t flags = in.U8();
        const bool has_oob = flags & 1;
        const int prefix_bits = ((flags >> 1) & 7) + 1;
        const int range_bits = ((flags >> 4) & 7) + 1;
        const int64_t low = in.S32();
        const int64_t high = in.S32();
        std::vector<HuffmanLine> lines;
        for (int64_t current = low; current < high;) {
            if (lines.size() >= kMaxTableLines) return std::nullopt;
            HuffmanLine l;
            l.prefix_length = static_cast<int32_t>(in.Bits(prefix_bits));
            l.range_length = static_cast<int32_t>(in.Bits(range_bits));
            if (l.range_length > 32) return std::nullopt;
            l.range_low = current;
            lines.push_back(l);
            current += int64_t{1} << l.range_length;
        }
        lines.push_back({low - 1, static_cast<int32_t>(in.Bits(prefix_bits)), 32, Kind::Lower});
        lines.push_back({high, static_cast<int32_t>(in.Bits(prefix_bits)), 32, Kind::Range});
        if (has_oob) lines.push_back({0, static_cast<int32_t>(in.Bits(prefix_bits)), 0, Kind::Oob});
        return HuffmanTable(std::move(lines));
    } catch (const Jbig2DataEnd&) {
        return std::nullopt;
    }
}

HuffmanTable HuffmanTable::FromLengths(std::span<const uint8_t> lengths) {
    std::vector<HuffmanLine> lines(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) lines[i] = {static_cast<int64_t>(i), lengths[i], 0, Kind::Range};
    return HuffmanTable(std::move(lines));
}

HuffmanTable ReadSymbolIdTable(Jbig2Reader& in, uint32_t symbol_count) {
    uint8_t run_lengths[35];
    for (uint8_t& l : run_lengths) l = static_cast<uint8_t>(in.Bits(4));
    const HuffmanTable runs = HuffmanTable::FromLengths(run_lengths);
    std::vector<uint8_t> lengths;
    lengths.reserve(std::min<uint32_t>(symbol_count, 1u << 16));
    while (lengths.size() < symbol_count) {
        const int32_t code = runs.Decode(in).value_or(0);
        uint8_t value = 0;
        uint32_t repeat = 1;
        if (code < 32) {
            value = static_cast<uint8_t>(code);
        } else if (code == 32) {
            value = lengths.empty() ? 0 : lengths.back();
            repeat = 3 + in.Bits(2);
        } else if (code == 33) {
            repeat = 3 + in.Bits(3);
        } else {
            repeat = 11 + in.Bits(7);
        }
        for (uint32_t i = 0; i < repeat && lengths.size() < symbol_count; ++i) lengths.push_back(value);
    }
    in.AlignToByte();
    return HuffmanTable::FromLengths(lengths);
}

}  // namespace halvora
