// The glyph table of the "Change text" dialogs: a grid of 30 x 22 pixel cells numbered from 1,
// which cells a font offers (its Type3 glyphs or the glyphs of its FreeType face), what a click on
// a cell inserts, and a glyph's coverage bitmap for its cell.
#pragma once

#include "edit/text/change_text_copy.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

class DocumentState;
struct TPDFFont;

inline constexpr int32_t kGlyphCellWidth = 30;
inline constexpr int32_t kGlyphCellHeight = 22;

// Corners inclusive: the cell's border is drawn on them.
struct GlyphCellRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Columns of a table width pixels wide (0 when not even one cell fits).
int32_t GlyphTableColumns(int32_t width);
// Cell n (from 1) in a table of columns columns.
GlyphCellRect GlyphCellAt(int32_t n, int32_t columns);
// The cell whose rectangle, border included, holds (x, y); nullopt outside the grid.
std::optional<int32_t> GlyphCellHit(int32_t x, int32_t y, int32_t columns);
// The first and last row (from 0) that show in a view from top to top + height - 1.
std::pair<int32_t, int32_t> VisibleGlyphRows(int32_t top, int32_t height);

// One cell the font offers: the glyph drawn in it and the character a click inserts.
struct GlyphCell {
    int32_t cell = 0;
    int32_t glyph = 0;        // glyph index of the face, or the Type3 glyph's list index
    std::optional<char16_t> insert;  // nothing for a glyph no code of a simple font shows
};

// The cells of the copy's font, in cell order: a Type3 font's glyphs (cell = list index + 1), else
// the glyphs 1 .. count - 1 of its face (the simple dialog only for a font with its program
// embedded). A click inserts the code that draws the glyph: for a simple font the lowest such
// code, for a two-byte font the code its CID-to-glyph map gives the glyph (else the glyph index).
// Empty for a font number outside the list or a font without glyphs to show.
std::vector<GlyphCell> GlyphTableCells(DocumentState& doc, const ttext& copy, ChangeTextKind kind);

// A glyph's 8-bit coverage, rows top down.
struct GlyphCoverage {
    int32_t width = 0, rows = 0;
    std::vector<uint8_t> bits;
};

// Glyph of font's face rendered at 20 points for dpi pixels per inch, unhinted; nullopt when
// FreeType cannot load or render it.
std::optional<GlyphCoverage> RenderGlyphCell(TPDFFont& font, int32_t glyph, int32_t dpi);

}  // namespace halvora
