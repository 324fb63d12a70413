// Glyphs of fonts held in a FreeType face: a character code to a glyph index of the font record's
// face, glyphs rendered as 8-bit coverage under a transform at a quarter-pixel phase and kept per
// font record, and glyph outlines as a QPainterPath.
#pragma once

#include "pdf/content/glyph_index.h"

#include <QPainterPath>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace halvora {

class DocumentState;
struct TPDFFont;

// A FreeType transform in 16.16 fixed point.
struct GlyphMatrix {
    int64_t xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
    bool operator==(const GlyphMatrix&) const = default;
};

// Quarter pixels: glyphs are rendered for where they fall within a pixel.
inline constexpr int kGlyphPhases = 4;

// Where a glyph's origin lies inside its pixel across the page, in quarter pixels from the
// pixel's left edge (0 to kGlyphPhases - 1).
struct GlyphPhase {
    uint8_t x = 0;
    bool operator==(const GlyphPhase&) const = default;
};

// One rendered glyph: advance (26.6), bitmap offset from the pen's pixel (top upward), coverage rows.
struct Tfontresult {
    int32_t advancex = 0, advancey = 0;
    int32_t bitmap_left = 0, bitmap_top = 0;
    int32_t rows = 0, width = 0, pitch = 0;
    std::vector<uint8_t> buffer;  // pitch x rows bytes, 0 no ink to 255 full ink
    // The key: target width, character size (26.6, as a real), the transform asked for and the phase.
    float wid0 = 0;
    float charsize0 = 0;
    GlyphMatrix matrix0;
    GlyphPhase phase0;
};

// Glyph bitmaps of this size or more are never kept.
inline constexpr size_t kMaxCachedGlyphBytes = 30000;

// The cache of one font record: per character code the glyphs rendered, in rendering order.
struct TGlyphCache {
    std::unordered_map<uint16_t, std::vector<Tfontresult>> entries;
};

// Renders code of the font's face (character size already set on the face) under matrix, fitted
// to width wid (0: not fitted; mulit the size factor), with its origin at phase inside the pen's
// pixel, into result. Returns FreeType's error (0 on success or a cache hit). needtofreeit: the
// glyph was not kept. An outline (addpath) is loaded at phase 0.
int GetCachedChar(TPDFFont& font, uint16_t code, float charsize, const GlyphMatrix& matrix, Tfontresult& result,
                  bool addpath, float wid, float mulit, bool& needtofreeit, GlyphPhase phase = {});

// Stores a rendered glyph in the font's cache unless it is too large; true when kept.
bool CacheGlyph(TPDFFont& font, uint16_t code, const Tfontresult& glyph);

// The outline in the face's glyph slot (after GetCachedChar), in pixels from the pen, y down.
QPainterPath GlyphSlotOutline(FT_FaceRec_* face);

// Frees the glyph caches of every font record.
void ClearFontCache(DocumentState& doc);

}  // namespace halvora
