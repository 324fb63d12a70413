// The texts of form-field appearance streams that a save writes: the default-appearance (/DA)
// helpers, the border, and the field text of text, choice and button fields. Pure functions of
// their inputs; the stream bytes are Windows-1252 with values escaped as literal strings.
#pragma once

#include "model/comment_record.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// The shared PDF number text of a single-precision value.
std::string AppNumber(float value);
// "r g b" of a 0x00BBGGRR colour, each component / 255.
std::string AppColour(uint32_t colour);

// The characters before the first CR or LF.
std::u16string GetFirstLine(std::u16string_view s);

// A /DA text with an automatic size ("0 Tf" at its start or after a blank) made fixed at
// max(size, 4), and the size in effect: that value, else the number before the first "Tf";
// nothing when that number cannot be read.
struct FixedDA {
    std::u16string da;
    std::optional<float> size;
};
FixedDA FixDAFontSize(std::u16string_view da, float size);

// The /DA text with its colour operators (g, rg, k) dropped and colour written as "r g b rg"
// before its closing bracket; tokens are joined each after one blank.
std::u16string ReplaceDAColour(std::u16string_view da, uint32_t colour);

// The inner part of a /DA text: its key and string brackets removed.
std::u16string InnerDA(std::u16string_view da);

// Helvetica widths of the characters 32..346, in points at size.
float HelveticaTextWidth(std::u16string_view text, float size);

// The border and background drawing of a field (empty when it has neither colour).
struct BorderLook {
    float lw = 0;
    uint32_t bccolor = 0, bgcolor = 0;
    bool bccolorsetted = false, bgcolorsetted = false;
};
std::string BorderText(const BorderLook& look, const std::array<float, 4>& bbox);

// What the field text of a text or choice field is drawn from.
struct FieldTextInputs {
    std::string border;         // BorderText, possibly followed by a rotation
    std::u16string innerda;     // InnerDA of the fixed /DA
    float size = 0;             // the font size in effect
    float height = 0, width = 0;  // H and W of the field, points
    float bboxwidth = 0;
    int32_t quadding = 0;       // 0 left, 1 centred, 2 right
    std::function<float(std::u16string_view, float)> textwidth;  // FieldTextWidth
};

// "/Tx BMC q ... EMC" of the kinds of field.
std::string SingleLineFieldText(const FieldTextInputs& in, std::u16string_view value);
std::string MultiLineFieldText(const FieldTextInputs& in, std::u16string_view value);
// A comb field: the width parted into maxlen cells, each of the first maxlen characters centred in
// its own cell.
std::string CombFieldText(const FieldTextInputs& in, std::u16string_view value, int32_t maxlen);
std::string ComboFieldText(const FieldTextInputs& in, std::u16string_view value, const TDynaArray<TComOpt>& opts);
std::string ListFieldText(const FieldTextInputs& in, std::u16string_view value, const TDynaArray<TComOpt>& opts);
// The lines of a multi-line value wrapped to width (exposed for its tests).
std::vector<std::u16string> WrapFieldLines(std::u16string_view value, float width, float size,
                                           const std::function<float(std::u16string_view, float)>& textwidth);

// Button streams: a caption centred in the rectangle (w, h points), and a ZapfDingbats glyph
// sized to the box height s.
std::string PushButtonText(const std::string& border, std::u16string_view caption, float w, float h, float captionwidth,
                           uint32_t textcolor);
std::string DingbatText(char glyph, float s, uint32_t textcolor);

// A value escaped for a literal string in the stream's code page.
std::string StreamString(std::u16string_view text);

}  // namespace halvora
