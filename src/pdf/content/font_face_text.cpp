// Glyph texts and the built-in encoding of a FreeType face.
#include "pdf/content/font_face_text.h"

#include "pdf/content/glyph_name_text.h"
#include "foundation/utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstring>

namespace halvora {

namespace {

// Puts the face's selected charmap back when the work with another one is done.
class CharmapKeeper {
public:
    explicit CharmapKeeper(FT_Face face) : face_(face), saved_(face->charmap) {}
    ~CharmapKeeper() {
        if (saved_ != nullptr) FT_Set_Charmap(face_, saved_);
    }
    CharmapKeeper(const CharmapKeeper&) = delete;
    CharmapKeeper& operator=(const CharmapKeeper&) = delete;

private:
    FT_Face face_;
    FT_CharMap saved_;
};

bool IsUnicodeCharmap(const FT_CharMap cm) {
    return cm->platform_id == 0 || (cm->platform_id == 3 && (cm->encoding_id == 1 || cm->encoding_id == 10));
}

bool IsAdobeCharmap(const FT_CharMap cm) {
    return cm->encoding == FT_ENCODING_ADOBE_CUSTOM || cm->encoding == FT_ENCODING_ADOBE_STANDARD ||
           cm->encoding == FT_ENCODING_ADOBE_EXPERT || cm->encoding == FT_ENCODING_ADOBE_LATIN_1;
}

FT_CharMap FindCharmap(FT_Face face, bool (*fits)(FT_CharMap)) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i] != nullptr && fits(face->charmaps[i])) return face->charmaps[i];
    }
    return nullptr;
}

bool IsTrueTypeFace(FT_Face face) {
    const char* format = FT_Get_Font_Format(face);
    return format != nullptr && std::strcmp(format, "TrueType") == 0;
}

// Characters of the Unicode charmaps in ascending order: the first one met for a glyph is its text.
void ReadUnicodeCharmaps(FT_Face face, uint32_t glyphs, std::vector<char32_t>& text) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap cm = face->charmaps[i];
        if (cm == nullptr || !IsUnicodeCharmap(cm) || FT_Set_Charmap(face, cm) != 0) continue;
        FT_UInt gid = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0; c = FT_Get_Next_Char(face, c, &gid)) {
            // Private-use characters say nothing about the text; other charmaps or names may.
            const bool privateuse = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
            if (gid < glyphs && text[gid] == 0 && !privateuse && c != 0 && c <= 0x10FFFF) text[gid] = static_cast<char32_t>(c);
        }
    }
}

}  // namespace

std::string FaceGlyphName(FT_Face face, uint32_t gid) {
    if (face == nullptr || !FT_HAS_GLYPH_NAMES(face)) return {};
    char buffer[128];
    if (FT_Get_Glyph_Name(face, gid, buffer, sizeof buffer) != 0) return {};
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

IndexedText FaceGlyphTexts(FT_Face face) {
    IndexedText out;
    if (face == nullptr || face->num_glyphs <= 0) return out;
    const auto glyphs = static_cast<uint32_t>(std::min<FT_Long>(face->num_glyphs, 0x110000));
    std::vector<char32_t> fromcharmap(glyphs, 0);
    {
        CharmapKeeper keep(face);
        ReadUnicodeCharmaps(face, glyphs, fromcharmap);
    }
    for (uint32_t gid = 1; gid < glyphs; ++gid) {
        if (fromcharmap[gid] != 0) {
            std::u16string s;
            AppendCodePoint(s, fromcharmap[gid]);
            out.Set(gid, s);
            continue;
        }
        const std::string name = FaceGlyphName(face, gid);
        if (!name.empty()) out.Set(gid, GlyphNameText(name));
    }
    return out;
}

std::array<uint32_t, 256> BuiltInCodeGlyphs(FT_Face face) {
    std::array<uint32_t, 256> gids{};
    if (face == nullptr) return gids;
    CharmapKeeper keep(face);
    if (!IsTrueTypeFace(face)) {
        const FT_CharMap adobe = FindCharmap(face, IsAdobeCharmap);
        if (adobe == nullptr || FT_Set_Charmap(face, adobe) != 0) return gids;
        for (FT_ULong c = 0; c < 256; ++c) gids[c] = FT_Get_Char_Index(face, c);
        return gids;
    }
    const FT_CharMap symbol = FindCharmap(face, [](FT_CharMap cm) { return cm->platform_id == 3 && cm->encoding_id == 0; });
    if (symbol != nullptr && FT_Set_Charmap(face, symbol) == 0) {
        for (FT_ULong c = 0; c < 256; ++c) {
            // Symbol charmaps put the single-byte codes at 0xF000, 0xF100 or 0xF200, or at the code itself.
            for (const FT_ULong base : {FT_ULong{0}, FT_ULong{0xF000}, FT_ULong{0xF100}, FT_ULong{0xF200}}) {
                gids[c] = FT_Get_Char_Index(face, base + c);
                if (gids[c] != 0) break;
            }
        }
        return gids;
    }
    const FT_CharMap mac = FindCharmap(face, [](FT_CharMap cm) { return cm->platform_id == 1 && cm->encoding_id == 0; });
    if (mac != nullptr && FT_Set_Charmap(face, mac) == 0) {
        for (FT_ULong c = 0; c < 256; ++c) gids[c] = FT_Get_Char_Index(face, c);
    }
    return gids;
}

}  // namespace halvora
