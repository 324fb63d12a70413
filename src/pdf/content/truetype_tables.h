// A TrueType program as its tables, to grow an embedded subset by glyphs of a complete font: the
// glyph (and the components of a composite) copied and renumbered, scaled when the two fonts'
// units per em differ, the metrics, the glyph count and the character maps brought along, and
// the program written again with its checksums.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace halvora {

struct TrueTypeTables {
    std::map<std::string, std::vector<uint8_t>> tables;  // by tag
    uint32_t version = 0x00010000;

    const std::vector<uint8_t>* Find(const std::string& tag) const;
    uint16_t UnitsPerEm() const;
    uint16_t GlyphCount() const;
};

// The tables of a single-font sfnt program; nothing when the directory or a table lies outside
// the data, or glyf, loca, head, hhea, hmtx or maxp is missing.
std::optional<TrueTypeTables> ReadTrueTypeTables(std::span<const uint8_t> program);
// The tables of a face FreeType opened (an installed font), through FreeType's table reader.
std::optional<TrueTypeTables> TrueTypeTablesOfFace(FT_FaceRec_* face);

// The sum of the bytes as big-endian 32-bit words, the last one padded with zeros: a table's
// checksum, and over the whole program the base of head's adjustment.
uint32_t TrueTypeChecksum(std::span<const uint8_t> data);

// Writes the program: tables in tag order, four-byte aligned, each with its checksum, and the
// whole-font checksum adjustment in head.
std::vector<uint8_t> WriteTrueTypeProgram(const TrueTypeTables& font);

// Appends glyph `glyph` of source to target (with every component of a composite, each once),
// and returns the new glyph's index with its advance in target units. Glyph instructions are
// left out: they call functions of the source's own font program. Nothing when the source lacks
// the glyph, its data is malformed, or the target would pass 65535 glyphs.
struct CopiedGlyph {
    uint16_t glyph = 0;
    uint16_t advance = 0;
};
std::optional<CopiedGlyph> CopyGlyph(TrueTypeTables& target, const TrueTypeTables& source, uint16_t glyph);

// The mapping code -> glyph of the character map subtable (platform, encoding), or of every
// subtable when platform is 0xFFFF; false when the font has no such subtable. The map is written
// again in format 0 (Macintosh one-byte maps that fit), 4, or 12 (codes above 0xFFFF); subtables
// of other formats are kept as they are.
bool MapCodeToGlyph(TrueTypeTables& font, uint16_t platform, uint16_t encoding, uint32_t code, uint16_t glyph);
// Which subtables the font has: (platform, encoding) pairs.
std::vector<std::pair<uint16_t, uint16_t>> CharacterMapKinds(const TrueTypeTables& font);
// The glyph of code in subtable (platform, encoding); 0 when unmapped or absent.
uint16_t GlyphOfCode(const TrueTypeTables& font, uint16_t platform, uint16_t encoding, uint32_t code);

}  // namespace halvora
