// Widths from the built-in metrics for fonts named after the standard fonts.
#include "pdf/content/base14_metrics.h"

#include "model/document_state.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_table.h"

#include <algorithm>

namespace halvora {

const TBase14Font* FindBase14Font(std::u16string_view basefont) {
    for (const TBase14Font& f : Base14Fonts) {
        if (basefont.size() == f.basefont.size() && std::equal(basefont.begin(), basefont.end(), f.basefont.begin()))
            return &f;
    }
    return nullptr;
}

std::optional<int32_t> Base14MetricWidth(const TBase14Font& font, int32_t code) {
    const int64_t line = int64_t{code} - 32;
    if (line < 0 || line > font.lastindex || line >= static_cast<int64_t>(font.metrics.size())) return std::nullopt;
    const TBase14Metric& m = font.metrics[static_cast<size_t>(line)];
    if (m.code != code) return std::nullopt;
    return m.width;
}

std::optional<int32_t> Base14MetricWidthByName(const TBase14Font& font, std::string_view name) {
    const size_t lines = std::min(font.metrics.size(), static_cast<size_t>(std::max(0, font.lastindex + 1)));
    for (size_t i = 0; i < lines; ++i) {
        if (font.metrics[i].name == name) return font.metrics[i].width;
    }
    return std::nullopt;
}

void ApplyBase14WidthsToFont(TPDFFont& font) {
    const TBase14Font* metrics = FindBase14Font(font.basefont);
    if (!metrics) return;
    font.hasencoding = true;
    const GlyphTables& tables = InitGlyphTables();
    for (int32_t i = 1; i <= 255; ++i) {
        // Only codes whose entry lies inside the table: a negative /FirstChar must not reach past it.
        const int64_t k = int64_t{i} - font.firstchar;
        const bool inside = k >= 0 && k <= 255;
        if (inside && font.widthdefined[static_cast<size_t>(k)]) continue;
        int32_t c = i;
        std::optional<int32_t> width;
        if (font.glyphnamedefined[static_cast<size_t>(i)]) {
            const std::string& name = font.glyphnames[static_cast<size_t>(i)];
            const int32_t row = CharsetRowOfGlyphName(name);
            if (row < 0) {
                // A name of the font's own (a1, a2 ... of ZapfDingbats) has its metric by name;
                // without one the width was left to the default, a third of a check mark's.
                width = Base14MetricWidthByName(*metrics, name);
            } else {
                c = tables.CharsetCodeTable[0][static_cast<size_t>(row)];
                font.glyphindex[static_cast<size_t>(i)] = c;
                width = Base14MetricWidth(*metrics, c);
            }
        } else {
            width = Base14MetricWidth(*metrics, c);
        }
        if (!width || !inside) continue;
        font.widths[static_cast<size_t>(k)] = static_cast<float>(*width);
        font.widthdefined[static_cast<size_t>(k)] = true;
    }
}

void ApplyBase14Widths(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (!f.readdone) ApplyBase14WidthsToFont(f);
    }
}

}  // namespace halvora
