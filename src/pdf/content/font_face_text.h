// What an embedded font program itself says about the text of its glyphs and codes: its Unicode
// charmap read backwards, its glyph names, and its own (built-in) encoding.
#pragma once

#include "model/indexed_text.h"

#include <array>
#include <cstdint>
#include <string>

struct FT_FaceRec_;

namespace halvora {

// The Unicode text of each glyph index: from the face's Unicode charmap (the lowest character a
// glyph is mapped from), else from the glyph's name. The face's selected charmap is kept.
IndexedText FaceGlyphTexts(FT_FaceRec_* face);

// The glyph index each single-byte code selects through the program's own encoding: a Type 1 or
// CFF program's encoding vector, or a TrueType program's symbol (3,0) or Mac Roman (1,0)
// charmap. 0 where the code selects nothing; all 0 when the program has no such encoding (a
// TrueType program with only a Unicode charmap). The face's selected charmap is kept.
std::array<uint32_t, 256> BuiltInCodeGlyphs(FT_FaceRec_* face);

// The name of glyph gid in the face; empty when the face has no names.
std::string FaceGlyphName(FT_FaceRec_* face, uint32_t gid);

}  // namespace halvora
