// A bare CFF program (an embedded Type1C font) grown by one glyph: the charstring appended, its
// name added to the strings and the charset, optionally a code in the program's own encoding,
// and the program laid out again with every offset recomputed. Subroutines, the Private
// dictionary and the other glyphs are kept byte for byte.
#pragma once

#include "pdf/content/charstring_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvora {

class CffProgram {
public:
    // Nothing when the data is no single-font, name-keyed CFF with Type 2 charstrings, or an
    // offset or length lies outside it.
    static std::optional<CffProgram> Read(std::span<const uint8_t> data);

    // Glyph units per em, from the font matrix (1000 without one).
    double UnitsPerEm() const { return unitsperem_; }
    // Whether the program's encoding is its own table (codes can be added to it).
    bool HasOwnEncoding() const { return encodingoffset_ > 1; }

    // The program with the glyph appended under name; with code, the program's own encoding
    // gives it that code. Nothing when the code is in use or the encoding is a predefined one.
    // (Whether the name is taken is for the caller to ask the program's face: standard names
    // are not spelled out here.)
    std::optional<std::vector<uint8_t>> WithGlyph(const std::string& name, const GlyphOutline& outline,
                                                  std::optional<uint8_t> code) const;

private:
    struct Span {
        size_t from = 0, to = 0;
    };
    struct Index {
        Span whole;
        std::vector<Span> items;
    };
    struct Entry {
        int32_t op = 0;
        std::vector<double> operands;
        Span raw;  // operands and operator
    };

    static std::optional<Index> ReadIndex(std::span<const uint8_t> data, size_t at);
    static std::optional<std::vector<Entry>> ReadDict(std::span<const uint8_t> data, Span span);

    std::vector<uint8_t> data_;
    size_t headersize_ = 0;
    Index names_, topdicts_, strings_, globalsubrs_, charstrings_;
    std::vector<Entry> top_, private_;
    Span privatedict_;
    std::optional<Index> localsubrs_;
    std::vector<uint32_t> charset_;  // the SID of each glyph, .notdef's 0 first
    size_t encodingoffset_ = 0;
    Span encoding_;  // a custom encoding's bytes
    double unitsperem_ = 1000;
    int32_t defaultwidth_ = 0, nominalwidth_ = 0;
};

}  // namespace halvora
