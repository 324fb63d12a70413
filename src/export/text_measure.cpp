/*
 * Measures text in whole pixels with a FreeType face matched to a family and style. The face is
 * opened once, by the first call that needs it, and takes the height held at that moment. Advances
 * are cached per height, so returning to an earlier height reuses its widths. Without a face,
 * widths and heights come out as 0.
 */
#include "export/text_measure.h"

#include "model/installed_face.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace halvora {

FaceMeasure::FaceMeasure(std::string family, bool bold, bool italic)
    : family_(std::move(family)), bold_(bold), italic_(italic) {}

FaceMeasure::~FaceMeasure() {
    // The face belongs to the library, so it is released first.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

FT_FaceRec_* FaceMeasure::Face() {
    if (tried_) return face_;
    // Set before the attempt, so that a failed open is not repeated for each character.
    tried_ = true;
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return nullptr;
    }
    const MatchedFont match = MatchFontFile(family_, bold_, italic_);
    face_ = match.file.empty() ? nullptr : OpenInstalledFace(library_, match.file, match.index);
    if (face_) FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(height_));
    return face_;
}

void FaceMeasure::SetHeight(int32_t pixels) {
    // A character height beyond any screen font is clamped: FreeType refuses sizes above 0xFFFF.
    const int32_t h = std::clamp(pixels, 1, 20000);
    if (h == height_) return;
    height_ = h;
    // Later insertions into the map do not move its elements, so this pointer stays valid.
    current_ = &widths_[height_];
    if (FT_Face face = Face()) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height_));
}

int32_t FaceMeasure::CharWidth(char16_t c) {
    // A first SetHeight(1) matches the initial height and returns early, leaving current_ unset.
    if (current_ == nullptr) current_ = &widths_[height_];
    int32_t* known = nullptr;
    if (c < 256) {
        known = &current_->low[c];
        if (*known != kUnmeasured) return *known;
    } else if (const auto it = current_->high.find(c); it != current_->high.end()) {
        return it->second;
    }
    int32_t width = 0;
    if (FT_Face face = Face()) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            // Advances count 1/64 pixel: 640 gives 10.
            width = static_cast<int32_t>(std::lround(static_cast<double>(face->glyph->advance.x) / 64.0));
        }
    }
    if (known != nullptr) {
        *known = width;
    } else {
        current_->high.emplace(c, width);
    }
    return width;
}

int32_t FaceMeasure::TextWidth(std::u16string_view text) {
    int64_t sum = 0;
    // Summed in 64 bits, then capped, so long text cannot overflow.
    for (const char16_t c : text) sum += CharWidth(c);
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t FaceMeasure::TextHeight() {
    FT_Face face = Face();
    if (!face) return 0;
    // The descender is negative below the baseline, so subtracting it adds its depth; 32 is half a
    // pixel, for rounding.
    return static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender + 32) / 64);
}

int32_t FaceMeasure::Descent() {
    FT_Face face = Face();
    if (!face) return 0;
    return static_cast<int32_t>((-face->size->metrics.descender + 32) / 64);
}

}  // namespace halvora
