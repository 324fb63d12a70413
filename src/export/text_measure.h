// Measuring text the way a screen canvas does: the installed face that fontconfig matches for a
// family name ("Arial" -> Liberation Sans), set to a character height in whole pixels, hinted
// advances in whole pixels. The text, CSV and RTF exports place their blanks, tabs and character
// scales by these widths.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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
    // The widths measured so far, by height; every character of every run is measured, so the
    // one-byte characters of the current height are a plain table.
    static constexpr int32_t kUnmeasured = INT32_MIN;
    struct Widths {
        std::array<int32_t, 256> low;
        std::unordered_map<char16_t, int32_t> high;
        Widths() { low.fill(kUnmeasured); }
    };
    std::unordered_map<int32_t, Widths> widths_;
    Widths* current_ = nullptr;
};

}  // namespace halvora
