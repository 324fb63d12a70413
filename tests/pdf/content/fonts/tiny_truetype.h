// Builds minimal TrueType fonts in memory: two empty glyphs and the charmaps a test asks for, so
// that tests can state which character maps a face has and in which order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {

// A charmap that maps `code` to glyph 1.
struct CharmapSpec {
    uint16_t platform;
    uint16_t encoding;
    uint16_t code = 65;
};

class TinyTrueType {
public:
    static std::string Build(const std::vector<CharmapSpec>& charmaps) {
        std::map<std::string, std::string> tables;
        tables["cmap"] = Cmap(charmaps);
        tables["glyf"] = std::string(4, '\0');
        tables["head"] = Head();
        tables["hhea"] = Hhea();
        tables["hmtx"] = U16(500) + U16(0) + U16(500) + U16(0);
        tables["loca"] = U16(0) + U16(0) + U16(0);
        tables["maxp"] = Maxp();
        std::string out = U32(0x00010000) + U16(static_cast<uint16_t>(tables.size())) + U16(0) + U16(0) + U16(0);
        size_t offset = 12 + 16 * tables.size();
        std::string body;
        for (const auto& [tag, data] : tables) {
            out += tag + U32(0) + U32(static_cast<uint32_t>(offset + body.size())) + U32(static_cast<uint32_t>(data.size()));
            body += data;
            while (body.size() % 4 != 0) body += '\0';
        }
        return out + body;
    }

private:
    static std::string U16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
    static std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)) + U16(static_cast<uint16_t>(v)); }

    // A format 0 subtable for a code below 256, else format 4 with one segment.
    static std::string Subtable(uint16_t code) {
        if (code < 256) {
            std::string sub = U16(0) + U16(262) + U16(0);
            for (int c = 0; c < 256; ++c) sub += static_cast<char>(c == code ? 1 : 0);
            return sub;
        }
        std::string sub = U16(4) + U16(32) + U16(0) + U16(4) + U16(4) + U16(1) + U16(0);
        sub += U16(code) + U16(0xFFFF) + U16(0) + U16(code) + U16(0xFFFF);
        sub += U16(static_cast<uint16_t>(1 - code)) + U16(1) + U16(0) + U16(0);
        return sub;
    }

    static std::string Cmap(const std::vector<CharmapSpec>& charmaps) {
        std::string out = U16(0) + U16(static_cast<uint16_t>(charmaps.size()));
        std::string subs;
        const auto first = static_cast<uint32_t>(4 + 8 * charmaps.size());
        for (const CharmapSpec& spec : charmaps) {
            out += U16(spec.platform) + U16(spec.encoding) + U32(first + static_cast<uint32_t>(subs.size()));
            subs += Subtable(spec.code);
        }
        return out + subs;
    }

    static std::string Head() {
        std::string h = U32(0x00010000) + U32(0x00010000) + U32(0) + U32(0x5F0F3CF5) + U16(0) + U16(1000);
        h += std::string(16, '\0');                  // created, modified
        h += U16(0) + U16(0) + U16(500) + U16(700);  // bounding box
        h += U16(0) + U16(8) + U16(2) + U16(0) + U16(0);  // style, smallest size, direction, short loca, format
        return h;
    }

    static std::string Hhea() {
        std::string h = U32(0x00010000) + U16(800) + U16(static_cast<uint16_t>(-200)) + U16(0) + U16(500);
        h += U16(0) + U16(0) + U16(500) + U16(1) + U16(0) + U16(0);
        h += std::string(8, '\0') + U16(0) + U16(2);
        return h;
    }

    static std::string Maxp() {
        std::string m = U32(0x00010000) + U16(2);
        m += U16(0) + U16(0) + U16(0) + U16(0) + U16(2) + std::string(16, '\0');
        return m;
    }
};

}  // namespace halvora::testing
