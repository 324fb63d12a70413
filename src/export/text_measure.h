// Measuring text the way a screen canvas does: the installed face that fontconfig matches for a
// family name ("Arial" -> Liberation Sans), set to a character height in whole pixels, hinted
// advances in whole pixels. The text, CSV and RTF exports place their blanks, tabs and character
// scales by these widths.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace halvora {

class TextMeasure {
public:
    TextMeasure() = default;
    virtual ~TextMeasure() = default;
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Sets the character height in pixels (a negative canvas font height); heights below 1 are 1.
    virtual void SetHeight(int32_t pixels) = 0;
    // Width of text in pixels at the current height; 0 when no face answers.
    virtual int32_t TextWidth(std::u16string_view text) = 0;
    // The face's line height (ascent + descent) and descent, in pixels.
    virtual int32_t TextHeight() = 0;
    virtual int32_t Descent() = 0;
};

// The measure on an installed face.
class FaceMeasure final : public TextMeasure {
public:
    FaceMeasure(std::string family, bool bold, bool italic);
    ~FaceMeasure() override;

    void SetHeight(int32_t pixels) override;
    int32_t TextWidth(std::u16string_view text) override;
    int32_t TextHeight() override;
    int32_t Descent() override;

private:
    FT_FaceRec_* Face();
    int32_t CharWidth(char16_t c);

    std::string family_;
    bool bold_ = false;
    bool italic_ = false;
    int32_t height_ = 1;
    bool tried_ = false;
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    std::map<std::pair<int32_t, char16_t>, int32_t> widths_;
};

}  // namespace halvora
