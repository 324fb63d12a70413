// The built-in metrics of ten of the standard 14 fonts (Helvetica and Times families, Symbol,
// ZapfDingbats; Courier is a fixed 600 elsewhere) and their use for fonts without widths.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace halvora {

struct TPDFFont;

// One encoded character of a font's metrics: code, width in thousandths, glyph name.
struct TBase14Metric {
    int16_t code;
    int16_t width;
    std::string_view name;
};

// A font's encoded metrics in the order of its AFM file (codes 32 to 126 at lines 0 to 94), and
// the last line a look-up may use.
struct TBase14Font {
    std::string_view basefont;  // with its slash: "/Helvetica"
    std::span<const TBase14Metric> metrics;
    int32_t lastindex;
};

extern const std::array<TBase14Font, 10> Base14Fonts;

// The font whose name equals basefont exactly (with the slash, case-sensitive); none otherwise.
const TBase14Font* FindBase14Font(std::u16string_view basefont);

// The width that line code - 32 gives when that line is the metric of code; none otherwise.
std::optional<int32_t> Base14MetricWidth(const TBase14Font& font, int32_t code);

// The width of the metric line named `name` (without slash); none when no line has that name.
std::optional<int32_t> Base14MetricWidthByName(const TBase14Font& font, std::string_view name);

// The width in thousandths that readers give code (0 to 255) of a simple font that has no widths
// and no program of its own: that of the standard font standing in for it. The family name picks
// it (Arial or Helvetica, Times New Roman or Times, Courier New or Courier, Symbol, ZapfDingbats),
// else the descriptor's flags (fixed pitch Courier, serif Times, others Helvetica), and Times
// without a descriptor; bold and italic come from the name or the flags. None for a code the
// stand-in has no metric of.
std::optional<int32_t> StandInMetricWidth(const TPDFFont& font, int32_t code);

// Gives an unread record named after one of the ten fonts the metric widths of its codes that
// have none yet (glyph names looked up by their StandardEncoding code); sets hasencoding.
void ApplyBase14WidthsToFont(TPDFFont& font);

}  // namespace halvora
