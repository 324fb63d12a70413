/*
 * Lays out the glyph grid, fills it from a font and renders single glyphs through FreeType.
 * GlyphTableCells numbers its cells from 1 in the order that GlyphCellAt places them and
 * GlyphCellHit reports them, so the number of a hit leads back to the glyph and the code to
 * insert. The geometry functions know nothing of the font: a hit below the last filled cell still
 * yields a number, which the caller must check against the list.
 */
#include "edit/text/glyph_cells.h"

#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_index.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

TPDFFont* FontOf(DocumentState& doc, int32_t fontnr) {
    FontState& fs = doc.fontrecords;
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= fs.fonts.count) return nullptr;
    fs.fonts.GetObject(static_cast<uint32_t>(fontnr));
    return &fs.fonts[static_cast<size_t>(fontnr)];
}

// A Type3 glyph's code: its place in the list counted from FirstChar, unless a code of the
// encoding names the glyph.
char16_t Type3Code(const TPDFFont& font, size_t index) {
    const std::u16string& name = font.type3glyphs[index].name;
    for (size_t j = 0; j < 256; ++j) {
        if (!font.glyphnamedefined[j]) continue;
        const std::string& g = font.glyphnames[j];
        // The Type3 name carries a leading slash that the encoding's name lacks, so "/A" matches
        // "A". The search runs upwards, so the lowest matching code wins.
        if (name.size() == g.size() + 1 && name[0] == u'/' && std::equal(g.begin(), g.end(), name.begin() + 1))
            return static_cast<char16_t>(j);
    }
    // With FirstChar 65, the glyph at list index 2 gets code 67.
    return static_cast<char16_t>((static_cast<int64_t>(index) + font.firstchar) & 0xFFFF);
}

}  // namespace

int32_t GlyphTableColumns(int32_t width) { return width > 0 ? width / kGlyphCellWidth : 0; }

GlyphCellRect GlyphCellAt(int32_t n, int32_t columns) {
    if (columns < 1 || n < 1) return {};
    // Cell 5 in a table of 3 columns falls in column 1 of row 1, giving the rectangle 30, 22, 59,
    // 43.
    const int32_t column = (n - 1) % columns, row = (n - 1) / columns;
    const int32_t left = kGlyphCellWidth * column, top = kGlyphCellHeight * row;
    return {left, top, left + kGlyphCellWidth - 1, top + kGlyphCellHeight - 1};
}

std::optional<int32_t> GlyphCellHit(int32_t x, int32_t y, int32_t columns) {
    if (columns < 1 || x < 0 || y < 0 || x >= columns * kGlyphCellWidth) return std::nullopt;
    // The inverse of GlyphCellAt: (35, 25) with 3 columns gives 1 * 3 + 1 + 1 = 5. There is no
    // lower edge, as the number of rows is not known here.
    return (y / kGlyphCellHeight) * columns + x / kGlyphCellWidth + 1;
}

std::pair<int32_t, int32_t> VisibleGlyphRows(int32_t top, int32_t height) {
    top = std::max(top, 0);
    // Rows that show only in part count: top 10 and height 44 cover pixels 10 to 53, so rows 0 to
    // 2. A height below 1 is treated as one pixel.
    return {top / kGlyphCellHeight, (top + std::max(height, 1) - 1) / kGlyphCellHeight};
}

std::vector<GlyphCell> GlyphTableCells(DocumentState& doc, const ttext& copy, ChangeTextKind kind) {
    std::vector<GlyphCell> cells;
    TPDFFont* font = FontOf(doc, copy.fontnr);
    if (font == nullptr) return cells;
    // Tested before the face, because Type3 glyphs are drawn by content procedures and need no
    // face.
    if (font->type3 && font->hascharprocs) {
        for (uint32_t i = 0; i < font->type3glyphs.count; ++i)
            cells.push_back({static_cast<int32_t>(i) + 1, static_cast<int32_t>(i), Type3Code(*font, i)});
        return cells;
    }
    if (!font->faceloaded || font->ftface.get() == nullptr) return cells;
    if (kind == ChangeTextKind::Simple && !font->embedded && !font->embedfont) return cells;
    const auto count = static_cast<int32_t>(font->ftface->num_glyphs);
    if (kind == ChangeTextKind::Unicode) {
        // A CID-to-glyph map names the code of each glyph; without one the glyph index is the code.
        const std::vector<uint8_t>& map = font->cidtogiddata;
        if (map.size() < 2) {
            for (int32_t q = 1; q < count; ++q) cells.push_back({q, q, static_cast<char16_t>(q & 0xFFFF)});
            return cells;
        }
        std::vector<std::optional<char16_t>> code(static_cast<size_t>(std::max(count, 0)));
        // Each code takes two bytes, high byte first; an odd last byte is ignored, and codes stop
        // at 0xFFFF, the most a char16_t holds.
        const size_t codes = std::min<size_t>(map.size() / 2, 0x10000);
        for (size_t c = 0; c < codes; ++c) {
            const size_t g = static_cast<size_t>(map[2 * c]) << 8 | map[2 * c + 1];
            // Codes come in rising order and the first one is kept: if 5 and 9 both map to glyph
            // 40, a click inserts 5. Glyph 0, the missing glyph, gets no code.
            if (g > 0 && g < code.size() && !code[g]) code[g] = static_cast<char16_t>(c);
        }
        // A glyph that no code reaches still gets its cell, with nothing to insert, so cell and
        // glyph numbers stay equal.
        for (int32_t q = 1; q < count; ++q) cells.push_back({q, q, code[static_cast<size_t>(q)]});
        return cells;
    }
    // The code that draws each glyph, by the painter's own rule: the lowest printable code, control
    // codes only for glyphs no printable code draws.
    std::vector<std::optional<char16_t>> code(static_cast<size_t>(std::max(count, 0)));
    for (int32_t k = 0; k < 256; ++k) {
        // Starts at 32 and wraps round: k = 223 gives 255, and k = 224 to 255 give the control
        // codes 0 to 31.
        const int32_t j = (k + 32) % 256;
        const uint32_t g = GlyphIndexForCode(*font, static_cast<uint16_t>(j));
        if (g > 0 && g < code.size() && !code[g]) code[g] = static_cast<char16_t>(j);
    }
    for (int32_t q = 1; q < count; ++q) cells.push_back({q, q, code[static_cast<size_t>(q)]});
    return cells;
}

std::optional<GlyphCoverage> RenderGlyphCell(TPDFFont& font, int32_t glyph, int32_t dpi) {
    FT_Face face = font.ftface.get();
    if (face == nullptr || glyph < 0 || glyph >= face->num_glyphs || dpi < 1) return std::nullopt;
    // FreeType takes the size in 1/64 units, and a resolution of 0 means 72 dpi, so one point is
    // one pixel. At 96 dpi this gives 1707, about 26.7 pixels.
    const auto height = static_cast<FT_F26Dot6>(std::nearbyint(dpi * 20.0 / 72.0 * 64.0));
    // A transform stays on the face until replaced, so one set earlier would slant or scale the
    // cell's glyph.
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Set_Char_Size(face, 0, height, 0, 0) != 0) return std::nullopt;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return std::nullopt;
    const FT_Bitmap& b = face->glyph->bitmap;
    GlyphCoverage out;
    out.width = static_cast<int32_t>(b.width);
    out.rows = static_cast<int32_t>(b.rows);
    out.bits.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows), 0);
    const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!mono && b.pixel_mode != FT_PIXEL_MODE_GRAY) || b.pitch < 0) return std::nullopt;
    for (int32_t y = 0; y < out.rows; ++y) {
        // Rows in the bitmap may be padded, so they are stepped by pitch, while the output is
        // packed to the width.
        const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        for (int32_t x = 0; x < out.width; ++x) {
            // Mono bitmaps hold eight pixels a byte, leftmost in the highest bit: x = 10 is bit 5
            // of byte 1. Set bits become 255 to match grey coverage.
            const uint8_t v = mono ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
            out.bits[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = v;
        }
    }
    return out;
}

}  // namespace halvora
