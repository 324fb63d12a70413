// How the model measures text: heights and widths in pixels of a face at a character height of
// em pixels. The FreeType implementation measures the installed font that stands for a name; the
// fixed one gives simple numbers for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace halvora::word {

struct FontFace {
    std::u16string name;
    bool bold = false, italic = false;
    uint8_t charset = 1;
};

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // The text height (ascent + descent) in pixels.
    virtual int32_t TextHeight(const FontFace& face, int32_t em) = 0;
    // The room a line of the face keeps above its text beyond the text height (the face's
    // external leading), in pixels: single spacing is the text height and this.
    virtual int32_t ExternalLeading(const FontFace& face, int32_t em) {
        (void)face, (void)em;
        return 0;
    }
    // The advance of the text in pixels, each glyph's advance rounded on its own.
    virtual int32_t TextWidth(const FontFace& face, int32_t em, std::u16string_view text) = 0;
};

// Every character em pixels wide except a space (em / 4), the height em + em / 8.
class FixedFontMetrics : public FontMetrics {
public:
    int32_t TextHeight(const FontFace&, int32_t em) override { return em + em / 8; }
    int32_t TextWidth(const FontFace&, int32_t em, std::u16string_view text) override {
        int32_t w = 0;
        for (const char16_t c : text) w += c == u' ' ? em / 4 : em;
        return w;
    }
};

std::unique_ptr<FontMetrics> MakeFreeTypeFontMetrics();

// A face name the machine has no font for and its codes in Unicode: "Wingdings" bullets are
// drawn from DejaVu Sans.
bool IsSymbolBulletFace(std::u16string_view name);
std::u16string_view InstalledFaceFor(std::u16string_view name);
std::u16string MapSymbolText(std::u16string_view name, std::u16string_view text);

}  // namespace halvora::word
