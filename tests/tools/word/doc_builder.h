// Small Word 97-2003 documents made in memory with libgsf's compound-file writer: a FIB, the text
// in 8-bit or UTF-16 pieces (or without a piece table), optional character and paragraph runs,
// sections and a "Data" stream, so that reader tests state exactly what the file holds.
#pragma once

#include "platform/dib/dib_codecs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvora::word::testing {

using Bytes = std::vector<uint8_t>;

enum class Pieces { EightBit, Utf16, Mixed, None };

// Properties (sprm bytes) for the characters [cpFirst, cpLast).
struct Run {
    int32_t cpFirst = 0, cpLast = 0;
    Bytes sprms;
};

struct Section {
    int32_t cpLast = 0;  // one past the section's last character
    uint8_t bkc = 2;     // break kind: 0 continuous, 2 new page
};

struct DocSpec {
    std::u16string text;  // the main text; 8-bit pieces hold its Windows-1252 bytes
    Pieces pieces = Pieces::EightBit;
    std::vector<Run> chars{}, paragraphs{};
    std::vector<Section> sections{};  // none: no section table
    Bytes data{};                     // the "Data" stream; none when empty
    uint16_t nFib = 0x00C1;
    bool encrypted = false;
    bool tableStream = true;  // false: the document has no "0Table"
    int32_t extraText = 0;    // added to the text length the FIB states
    Bytes styleSheet{};       // the STSH; none when empty (StyleSheet makes one)
    Bytes shapeAnchors{};     // the main text's shape anchors (PlcSpaMom); none when empty
    Bytes drawings{};         // the drawings (OfficeArt content); none when empty
};

// A paragraph style of a style sheet: its base (0x0FFF none) and its paragraph and character sprms.
struct StyleDef {
    uint16_t base = 0x0FFF;
    Bytes paragraph{}, character{};
};
Bytes StyleSheet(const std::vector<StyleDef>& styles);

Bytes BuildDoc(const DocSpec& spec);

// Little-endian appenders for sprms and streams.
inline void Put16(Bytes& out, uint32_t v) { dibcodec::PutLe16(out, v); }
inline void Put32(Bytes& out, uint32_t v) { dibcodec::PutLe32(out, v); }
// A sprm with a one-, two- or four-byte operand, by the size class of its code.
Bytes Sprm(uint16_t code, uint32_t operand);
// A sprm with a variable operand: the length byte, then the bytes.
Bytes SprmBytes(uint16_t code, const Bytes& operand);
Bytes Join(std::initializer_list<Bytes> parts);
// sprmTDefTable with its two-byte length: the cell count, the boundaries (one more than the
// cells) and `descriptors` bytes of cell descriptors.
Bytes TableDefinition(const std::vector<int16_t>& boundaries, size_t descriptors = 0);

}  // namespace halvora::word::testing
