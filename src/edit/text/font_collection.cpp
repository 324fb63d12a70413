/*
 * Takes one font out of a font collection and builds a file of its own from it. CollectionMember
 * checks each offset and length against the data before it reads there, copies the member's table
 * directory and appends the tables behind it. Table offsets in a collection count from the start
 * of the whole file, so they are rewritten, and the checksum in "head" is computed anew.
 */
#include "edit/text/font_collection.h"

#include "pdf/content/truetype_tables.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

uint32_t U32(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}
uint16_t U16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }

void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    d[at] = static_cast<uint8_t>(v >> 24);
    d[at + 1] = static_cast<uint8_t>(v >> 16);
    d[at + 2] = static_cast<uint8_t>(v >> 8);
    d[at + 3] = static_cast<uint8_t>(v);
}


struct Table {
    uint32_t tag, checksum, offset, length;
};

}  // namespace

bool IsFontCollection(std::span<const uint8_t> data) { return data.size() >= 12 && U32(data, 0) == 0x74746366u; }

std::optional<std::vector<uint8_t>> CollectionMember(std::span<const uint8_t> data, uint32_t index) {
    if (!IsFontCollection(data)) return std::nullopt;
    const uint32_t fonts = U32(data, 8);
    // Widened to 64 bits so a huge index cannot wrap; index 2 needs 12 + 3 * 4 = 24 bytes.
    if (index >= fonts || 12 + (static_cast<uint64_t>(index) + 1) * 4 > data.size()) return std::nullopt;
    const size_t directory = U32(data, 12 + size_t{index} * 4);
    if (directory + 12 > data.size()) return std::nullopt;
    const uint32_t version = U32(data, directory);
    const uint16_t count = U16(data, directory + 4);
    if (directory + 12 + size_t{count} * 16 > data.size() || count == 0) return std::nullopt;
    std::vector<Table> tables;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = directory + 12 + i * 16;
        const Table t{U32(data, at), U32(data, at + 4), U32(data, at + 8), U32(data, at + 12)};
        if (uint64_t{t.offset} + t.length > data.size()) return std::nullopt;
        tables.push_back(t);
    }
    // The directory as the member has it (search fields included), then the tables in order.
    std::vector<uint8_t> out(data.begin() + static_cast<std::ptrdiff_t>(directory),
                             data.begin() + static_cast<std::ptrdiff_t>(directory + 12 + size_t{count} * 16));
    Put32(out, 0, version);
    size_t headat = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        const Table& t = tables[i];
        const size_t at = out.size();
        out.insert(out.end(), data.begin() + t.offset, data.begin() + t.offset + t.length);
        // Tables start on 4-byte boundaries: a size of 45 is padded with zeros to 48.
        out.resize((out.size() + 3) & ~size_t{3}, 0);
        // The offset is the third field of a 16-byte entry, so table 1 has it at 12 + 16 + 8 = 36.
        Put32(out, 12 + i * 16 + 8, static_cast<uint32_t>(at));
        if (t.tag == 0x68656164u && t.length >= 12) headat = at;  // "head"
    }
    // 0 can mean "no head table", since the directory comes first and no table starts there.
    if (headat != 0) {
        // The adjustment field must be zero while the whole file is summed.
        Put32(out, headat + 8, 0);
        Put32(out, headat + 8, 0xB1B0AFBAu - TrueTypeChecksum(out));
    }
    return out;
}

}  // namespace halvora
