// FreeType faces of the canvas fonts, opened once per face name and style.
#include "pdf/writer/pdf_canvas_fonts.h"

#include "foundation/utf.h"
#include "model/installed_face.h"
#include "platform/font_match.h"

#include <cmath>
#include <map>
#include <tuple>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace halvora {

namespace {

// The Unicode character of a Windows-1252 byte (0x80..0x9F through the code page's table).
char32_t FromCp1252(uint8_t b) {
    // Five bytes without a character in the code page, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, stand for
    // themselves.
    static constexpr char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Outside this range the byte value is already the Unicode value; 0x80 takes entry 0, which is
    // 0x20AC.
    return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
}

// Measures at whatever size the face was last set to, so Face has to be called first. A character
// the font lacks gets the width of glyph 0; a glyph that fails to load counts 0.
int32_t Advance(FT_Face face, uint8_t code) {
    const FT_UInt glyph = FT_Get_Char_Index(face, FromCp1252(code));
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    return static_cast<int32_t>(face->glyph->advance.x);  // 26.6
}

}  // namespace

// One face serves all sizes of a family and style, so its current size is shared state that each
// call to Face sets anew.
struct CanvasFontMetrics::State {
    FT_Library library = nullptr;
    std::map<std::tuple<std::u16string, bool, bool>, FT_Face> faces;
};

CanvasFontMetrics::CanvasFontMetrics() : s_(new State) {
    // Without a library Face returns null for everything, and the methods fall back to their
    // values for a missing font.
    if (FT_Init_FreeType(&s_->library) != 0) s_->library = nullptr;
}

CanvasFontMetrics::~CanvasFontMetrics() {
    // Faces go before the library, because FT_Done_FreeType also destroys the faces still open and
    // their pointers would then be stale.
    for (auto& [key, face] : s_->faces) {
        if (face) FT_Done_Face(face);
    }
    if (s_->library) FT_Done_FreeType(s_->library);
    delete s_;
}

void* CanvasFontMetrics::Face(std::u16string_view family, bool bold, bool italic, int32_t size) {
    if (!s_->library) return nullptr;
    const auto key = std::make_tuple(std::u16string(family), bold, italic);
    auto it = s_->faces.find(key);
    if (it == s_->faces.end()) {
        const MatchedFont m = MatchFontFile(ToUtf8(family), bold, italic);
        // A null face is stored as well, so a font that cannot be found or opened is looked up
        // only once.
        FT_Face face = m.file.empty() ? nullptr : OpenInstalledFace(s_->library, m.file, m.index);
        it = s_->faces.emplace(key, face).first;
    }
    FT_Face face = it->second;
    // At 72 dpi a point is a pixel, so results are in points. The size is passed in 64ths: 8
    // becomes 512, and sizes below 1 count as 1.
    if (face && FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::max(size, 1)) * 64, 72, 72) != 0) return nullptr;
    return face;
}

int32_t CanvasFontMetrics::Width(std::u16string_view family, bool bold, bool italic, int32_t size, std::string_view text) {
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, size));
    if (!face) return 0;
    int64_t total = 0;
    // Adds up in 64ths and divides once at the end, so fractions are not lost per character: three
    // advances of 352 make 1056, which is 16, not 3 times 5. Kerning is not applied.
    for (const char c : text) total += Advance(face, static_cast<uint8_t>(c));
    return static_cast<int32_t>(total / 64);
}

int32_t CanvasFontMetrics::Height(std::u16string_view family, bool bold, bool italic, int32_t size) {
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, size));
    // Without a face the font size itself serves as the height.
    if (!face) return size;
    // FreeType's descender is normally negative, so subtracting it adds the part below the
    // baseline.
    return static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) / 64);
}

int32_t CanvasFontMetrics::Descent(std::u16string_view family, bool bold, bool italic, int32_t size) {
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, size));
    if (!face) return 0;
    return static_cast<int32_t>(-face->size->metrics.descender / 64);
}

CanvasFontDescriptor CanvasFontMetrics::Descriptor(std::u16string_view family, bool bold, bool italic) {
    CanvasFontDescriptor d;
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, 12));
    // A face that is not scalable can have no units per em, and the division below needs them. The
    // descriptor returned then has no widths, for which WriteFonts writes 500s.
    if (!face || face->units_per_EM == 0) return d;
    d.found = true;
    // PDF font metrics are in thousandths of an em: with 2048 units per em an ascender of 1854
    // becomes 905.
    const double s = 1000.0 / face->units_per_EM;
    auto scaled = [s](FT_Pos v) { return static_cast<int32_t>(std::trunc(static_cast<double>(v) * s)); };
    d.bbox[0] = scaled(face->bbox.xMin), d.bbox[1] = scaled(face->bbox.yMin);
    d.bbox[2] = scaled(face->bbox.xMax), d.bbox[3] = scaled(face->bbox.yMax);
    d.ascent = scaled(face->ascender);
    d.descent = scaled(face->descender);
    // Follows the style asked for, not the slant of the face found.
    d.italicangle = italic ? -12 : 0;
    // Needs the size 12 set by Face above. An advance of 427 is 6 whole pixels, which gives 500.
    for (int32_t c = d.firstchar; c <= d.lastchar; ++c) {
        // The width of the one character at size 12 in whole pixels, times 1000/12.
        d.widths.push_back(static_cast<int32_t>(std::trunc(Advance(face, static_cast<uint8_t>(c)) / 64 * 1000.0 / 12)));
    }
    return d;
}

uint16_t CanvasFontMetrics::GlyphIndex(std::u16string_view family, bool bold, bool italic, char32_t c) {
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, 12));
    if (!face) return 0;
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    // 0 is the missing glyph and also answers for no face. Larger indices do not fit the two-byte
    // codes of Identity-H.
    return glyph <= 0xFFFF ? static_cast<uint16_t>(glyph) : 0;
}

int32_t CanvasFontMetrics::GlyphWidth1000(std::u16string_view family, bool bold, bool italic, uint16_t glyph) {
    auto* face = static_cast<FT_Face>(Face(family, bold, italic, 12));
    if (!face || face->units_per_EM == 0) return 0;
    // Unscaled loading gives the advance in font units, so the size set on the face does not
    // matter here.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return 0;
    // Rounds to the nearest, unlike Descriptor: 1139 of 2048 units gives 556.
    return static_cast<int32_t>(std::lround(static_cast<double>(face->glyph->advance.x) * 1000.0 / face->units_per_EM));
}

int32_t CanvasFontMetrics::GlyphsWidth(std::u16string_view family, bool bold, bool italic, int32_t size,
                                       const std::vector<uint16_t>& glyphs) {
    int64_t total = 0;
    for (const uint16_t g : glyphs) total += GlyphWidth1000(family, bold, italic, g);
    // Sums thousandths of an em before scaling, so only the total is cut: 556 + 556 + 500 at size
    // 12 gives 19. The result matches the widths written to /W.
    return static_cast<int32_t>(total * std::max(size, 1) / 1000);
}

std::vector<uint8_t> CanvasFontMetrics::FontProgram(std::u16string_view family, bool bold, bool italic) {
    // Looks the file up again instead of using the cached face, so it works without the FreeType
    // library; no match gives an empty result.
    const MatchedFont m = MatchFontFile(ToUtf8(family), bold, italic);
    return m.file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(m.file);
}

}  // namespace halvora
