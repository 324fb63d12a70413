// The canvas's font measuring: the installed font that stands for a face name, read by FreeType
// at 72 pixels per inch, so a measured pixel is a point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// The descriptor values of a font at size 12 scaled by 1000/12 and truncated, as a /TrueType font
// dictionary with /WinAnsiEncoding lists them.
struct CanvasFontDescriptor {
    int32_t bbox[4] = {0, 0, 0, 0};
    int32_t ascent = 0, descent = 0;
    int32_t italicangle = 0;
    int32_t firstchar = 32, lastchar = 255;
    std::vector<int32_t> widths;  // firstchar .. lastchar
    bool found = false;
};

class CanvasFontMetrics {
public:
    CanvasFontMetrics();
    ~CanvasFontMetrics();
    CanvasFontMetrics(const CanvasFontMetrics&) = delete;
    CanvasFontMetrics& operator=(const CanvasFontMetrics&) = delete;

    // Width and height in points of text (Windows-1252 bytes) at size points.
    int32_t Width(std::u16string_view family, bool bold, bool italic, int32_t size, std::string_view text);
    int32_t Height(std::u16string_view family, bool bold, bool italic, int32_t size);
    int32_t Descent(std::u16string_view family, bool bold, bool italic, int32_t size);
    CanvasFontDescriptor Descriptor(std::u16string_view family, bool bold, bool italic);

    // For the Unicode entries of a face: the glyph of a character (0 when the face lacks it), a
    // glyph's advance in thousandths of the em, the width in points of glyphs at size points,
    // and the bytes of the face's font file.
    uint16_t GlyphIndex(std::u16string_view family, bool bold, bool italic, char32_t c);
    int32_t GlyphWidth1000(std::u16string_view family, bool bold, bool italic, uint16_t glyph);
    int32_t GlyphsWidth(std::u16string_view family, bool bold, bool italic, int32_t size, const std::vector<uint16_t>& glyphs);
    std::vector<uint8_t> FontProgram(std::u16string_view family, bool bold, bool italic);

private:
    void* Face(std::u16string_view family, bool bold, bool italic, int32_t size);
    struct State;
    State* s_;
};

}  // namespace halvora
