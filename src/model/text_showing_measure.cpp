// Measuring with installed fonts: fontconfig picks the file for a family name (as the platform
// maps "Arial" to a metric-compatible face), FreeType gives the unhinted advance. Advances at
// the 1000-pixel height text showing asks for are kept per face and character.
#include "model/text_showing_measure.h"

#include "foundation/utf.h"
#include "model/installed_face.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace halvora {

namespace {

constexpr const char* kDefaultFamily = "Arial";
constexpr int32_t kCachedHeight = 1000;

}  // namespace

ScreenFontMeasure::~ScreenFontMeasure() {
    for (auto& [key, face] : faces_) {
        if (face) FT_Done_Face(face);
    }
    if (library_) FT_Done_FreeType(library_);
}

FT_FaceRec_* ScreenFontMeasure::Face(const std::string& family, bool bold, bool italic) {
    const auto key = std::make_tuple(family, bold, italic);
    if (const auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (!library_ && !failed_) failed_ = FT_Init_FreeType(&library_) != 0;
    if (library_) {
        const MatchedFont match = MatchFontFile(family, bold, italic);
        if (!match.file.empty()) face = OpenInstalledFace(library_, match.file, match.index);
    }
    faces_[key] = face;
    return face;
}

float ScreenFontMeasure::CharWidth(std::u16string_view family, bool bold, bool italic, int32_t pixelheight,
                                   char16_t ch) {
    const std::string name = family.size() > 1 ? ToUtf8(family) : kDefaultFamily;
    FT_Face face = Face(name, bold, italic);
    if (!face || pixelheight < 1) return 0;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelheight)) != 0) return 0;
    const auto cachekey = std::make_pair(face, ch);
    if (pixelheight == kCachedHeight) {
        if (const auto it = widths_.find(cachekey); it != widths_.end()) return it->second;
    }
    const FT_UInt glyph = FT_Get_Char_Index(face, ch == 0xFFFF ? 0 : ch);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
    const float width = static_cast<float>(face->glyph->advance.x) / 64.0f;
    if (pixelheight == kCachedHeight) widths_[cachekey] = width;
    return width;
}

}  // namespace halvora
