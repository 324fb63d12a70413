// FreeType measuring of the installed font that stands for a face name.
#include "tools/word/font_metrics.h"

#include "foundation/utf.h"
#include "model/installed_face.h"
#include "platform/font_match.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace halvora::word {

namespace {

// Ignores case for ASCII letters only.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

// Symbol-font codes of the common bullets and their Unicode characters.
char16_t SymbolToUnicode(char16_t c) {
    switch (c) {
        case 159: return 0x2022;  // bullet
        case 108: return 0x25CF;  // black circle
        case 110: return 0x25A0;  // black square
        case 113: return 0x2751;  // shadowed square
        case 117: return 0x25C6;  // black diamond
        case 118: return 0x2756;  // diamond minus x
        case 167: return 0x25AA;  // small square
        case 216: return 0x27A2;  // arrowhead
        case 232: return 0x2794;  // arrow
        case 252: return 0x2713;  // check mark
        default: return c;
    }
}

// Measures through two caches: opened faces by name, bold and italic, and within each face the
// glyph advances by size and character. Without a usable font, the text height falls back to em,
// and the leading and width to 0.
class FreeTypeFontMetrics : public FontMetrics {
public:
    FreeTypeFontMetrics() {
        // After a failed start the null library makes Get return null, which leads to those
        // fallbacks.
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FreeTypeFontMetrics() override {
        // Faces are closed before the library, since FT_Done_FreeType also destroys the faces it
        // still owns.
        for (auto& [key, face] : faces_)
            if (face.face) FT_Done_Face(face.face);
        if (library_) FT_Done_FreeType(library_);
    }
    // A copy would release the same FreeType handles twice.
    FreeTypeFontMetrics(const FreeTypeFontMetrics&) = delete;
    FreeTypeFontMetrics& operator=(const FreeTypeFontMetrics&) = delete;

    int32_t TextHeight(const FontFace& f, int32_t em) override {
        Face* face = Get(f);
        if (!face || !face->face) return em;
        // Scales font units to pixels: a height of 2400 in a face of 2000 units per em gives 24 at
        // em 20.
        return static_cast<int32_t>(std::lround(static_cast<double>(face->winheight) * em / face->face->units_per_EM));
    }

    int32_t ExternalLeading(const FontFace& f, int32_t em) override {
        Face* face = Get(f);
        if (!face || !face->face) return 0;
        return static_cast<int32_t>(std::lround(static_cast<double>(face->leading) * em / face->face->units_per_EM));
    }

    int32_t TextWidth(const FontFace& f, int32_t em, std::u16string_view text) override {
        Face* face = Get(f);
        if (!face || !face->face || em <= 0) return 0;
        // The codes are mapped before measuring, so the widths are those of the substitute font's
        // glyphs.
        const std::u16string mapped = MapSymbolText(f.name, text);
        int64_t total = 0;
        for (const char16_t c : mapped) total += Advance(*face, c, em);
        return static_cast<int32_t>(total);
    }

private:
    struct Face {
        FT_Face face = nullptr;
        int32_t winheight = 0;  // font units
        int32_t leading = 0;    // font units
        std::unordered_map<uint64_t, int32_t> advances;  // (em << 16 | code) -> pixels
    };

    // Returns null only without a library; a font that could not be opened gives an entry whose
    // face is null, so callers test both. The pointer stays valid because std::map does not move
    // its entries.
    Face* Get(const FontFace& f) {
        if (!library_) return nullptr;
        const auto key = std::make_tuple(f.name, f.bold, f.italic);
        auto it = faces_.find(key);
        if (it != faces_.end()) return &it->second;
        Face face;
        // The file is sought under the substitute name, while the cache key keeps the requested
        // one.
        const MatchedFont m = MatchFontFile(ToUtf8(InstalledFaceFor(f.name)), f.bold, f.italic);
        if (!m.file.empty()) face.face = OpenInstalledFace(library_, m.file, m.index);
        if (face.face) {
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
            // The descender is normally negative, so subtracting it in the fallback adds the depth
            // below the baseline.
            face.winheight = os2 && os2->usWinAscent + os2->usWinDescent > 0
                                 ? os2->usWinAscent + os2->usWinDescent
                                 : face.face->ascender - face.face->descender;
            // The line gap of the horizontal header, less what the Windows height already holds
            // beyond the header's ascender and descender, as word processors space lines.
            if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_HHEA))) {
                // With a Windows height of 2300, an ascender of 1800, a descender of -400 and a
                // gap of 150, beyond is 100 and 50 remains as leading.
                const int32_t beyond = face.winheight - (hhea->Ascender - hhea->Descender);
                face.leading = std::max(0, hhea->Line_Gap - std::max(0, beyond));
            }
        }
        // Failures are stored too, so a missing font is searched for once.
        return &faces_.emplace(key, std::move(face)).first->second;
    }

    int32_t Advance(Face& face, char16_t c, int32_t em) {
        // The character fills the low 16 bits and em sits above them, so no two pairs collide: em
        // 16 with 'A' gives 1048641.
        const uint64_t key = static_cast<uint64_t>(em) << 16 | c;
        if (auto it = face.advances.find(key); it != face.advances.end()) return it->second;
        int32_t px = 0;
        // The size belongs to the shared face and may be left from another em, so it is set on
        // each cache miss.
        if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(em)) == 0) {
            const FT_UInt glyph = FT_Get_Char_Index(face.face, c);
            // A character the font lacks has glyph index 0 and is measured as the missing-glyph
            // shape. Advances are in 1/64 pixel: 650 rounds to 10. If loading fails, 0 is kept in
            // the cache.
            if (FT_Load_Glyph(face.face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                px = static_cast<int32_t>(std::lround(face.face->glyph->advance.x / 64.0));
        }
        face.advances.emplace(key, px);
        return px;
    }

    FT_Library library_ = nullptr;
    std::map<std::tuple<std::u16string, bool, bool>, Face> faces_;
};

}  // namespace

bool IsSymbolBulletFace(std::u16string_view name) { return EqualNoCase(name, u"Wingdings"); }

// The result is either a literal or the caller's own view, so the caller's string must outlive it.
std::u16string_view InstalledFaceFor(std::u16string_view name) { return IsSymbolBulletFace(name) ? u"DejaVu Sans" : name; }

// Characters are replaced one for one, so the length and indexes stay the same.
std::u16string MapSymbolText(std::u16string_view name, std::u16string_view text) {
    std::u16string out(text);
    if (IsSymbolBulletFace(name))
        for (char16_t& c : out) c = SymbolToUnicode(c);
    return out;
}

std::unique_ptr<FontMetrics> MakeFreeTypeFontMetrics() { return std::make_unique<FreeTypeFontMetrics>(); }

}  // namespace halvora::word
