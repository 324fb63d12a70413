// An encoding CMap of a Type 0 font: its code space, which says how many bytes each code of a
// string takes (one to four), and its mappings from codes to CIDs. Read from an embedded CMap
// stream or from a predefined CMap file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace halvora {

class EncodingCMap {
public:
    struct Code {
        uint32_t value = 0;
        int length = 1;  // bytes
    };

    // Reads a CMap program; usecmap of a predefined CMap is followed. Nothing when it declares no
    // code space.
    static std::shared_ptr<const EncodingCMap> Parse(std::span<const uint8_t> data);
    // The predefined CMap of that name (without its slash), read once and shared; nothing when it
    // is not installed.
    static std::shared_ptr<const EncodingCMap> Predefined(std::string_view name);

    // The code at the start of bytes (not empty): the shortest code-space range that holds its
    // bytes decides its length; bytes no range holds take the length of a range that holds the
    // first byte, else one byte.
    Code NextCode(std::span<const uint8_t> bytes) const;
    // Whether a code-space range of exactly that many bytes holds the code.
    bool Holds(std::span<const uint8_t> code) const;
    // The CID of a code; 0 (the missing glyph) when no mapping covers it.
    uint32_t Cid(Code code) const;

private:
    struct Space {
        int length;
        std::array<uint8_t, 4> low, high;
    };
    struct Mapping {
        uint32_t low, high, cid;
        int length;
    };
    void Read(std::span<const uint8_t> data, int depth);
    void Map(const Mapping& m);

    std::vector<Space> spaces_;
    std::vector<uint16_t> one_;       // one-byte codes: 256 CIDs
    std::vector<uint16_t> two_;       // two-byte codes: 65,536 CIDs
    std::vector<Mapping> longer_;     // codes of three and four bytes, in the order read
};

}  // namespace halvora
