// The screen-font measurement that text showing falls back on for glyphs without a width: the
// advance of a character in the installed font that matches a family name, as the page view's
// canvas font would measure it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace halvora {

class ScreenFontMeasure {
public:
    ScreenFontMeasure() = default;
    ~ScreenFontMeasure();
    ScreenFontMeasure(const ScreenFontMeasure&) = delete;
    ScreenFontMeasure& operator=(const ScreenFontMeasure&) = delete;

    // Advance of ch in pixels for a font `pixelheight` pixels high; family empty for the default
    // face. 0 when no installed font answers.
    float CharWidth(std::u16string_view family, bool bold, bool italic, int32_t pixelheight, char16_t ch);

private:
    FT_FaceRec_* Face(const std::string& family, bool bold, bool italic);

    FT_LibraryRec_* library_ = nullptr;
    bool failed_ = false;
    std::map<std::tuple<std::string, bool, bool>, FT_FaceRec_*> faces_;
    std::map<std::pair<FT_FaceRec_*, char16_t>, float> widths_;
};

}  // namespace halvora
