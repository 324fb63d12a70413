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

namespace {

struct CodeMetric {
    std::optional<int32_t> width;
    std::optional<int32_t> standardcode;  // the StandardEncoding code of the code's glyph name
};

// The metric of code: by the font's glyph name for it where it has one (looked up by its
// StandardEncoding code, or by name for names of the font's own and Latin names outside that
// encoding), else by the code itself.
CodeMetric MetricOfCode(const TPDFFont& font, const TBase14Font& metrics, int32_t code) {
    if (!font.glyphnamedefined[static_cast<size_t>(code)]) return {Base14MetricWidth(metrics, code), std::nullopt};
    const std::string& name = font.glyphnames[static_cast<size_t>(code)];
    const int32_t row = CharsetRowOfGlyphName(name);
    // A name of the font's own (a1, a2 ... of ZapfDingbats) has its metric by name; without one
    // the width was left to the default, a third of a check mark's. So has a Latin name that
    // StandardEncoding lacks but the font holds (Symbol's mu).
    if (row < 0) return {Base14MetricWidthByName(metrics, name), std::nullopt};
    const int32_t c = InitGlyphTables().CharsetCodeTable[0][static_cast<size_t>(row)];
    if (c == 0) return {Base14MetricWidthByName(metrics, name), c};
    return {Base14MetricWidth(metrics, c), c};
}

enum class StandIn { Helvetica, Times, Courier, Symbol, ZapfDingbats };

StandIn StandInOf(const TPDFFont& font) {
    constexpr int32_t kFixedPitch = 1, kSerif = 2;
    const std::u16string& n = font.fontname;
    if (n == u"Helvetica" || n == u"Arial" || n == u"ArialMT") return StandIn::Helvetica;
    if (n == u"Times" || n == u"TimesNewRoman" || n == u"TimesNewRomanPS" || n == u"TimesNewRomanPSMT")
        return StandIn::Times;
    if (n == u"Courier" || n == u"CourierNew" || n == u"CourierNewPS" || n == u"CourierNewPSMT") return StandIn::Courier;
    if (n == u"Symbol") return StandIn::Symbol;
    if (n == u"ZapfDingbats") return StandIn::ZapfDingbats;
    if (!font.hasdescriptor) return StandIn::Times;
    if (font.fontflags & kFixedPitch) return StandIn::Courier;
    return (font.fontflags & kSerif) ? StandIn::Times : StandIn::Helvetica;
}

std::u16string_view StandInName(StandIn kind, bool bold, bool italic) {
    static constexpr std::u16string_view kHelvetica[] = {u"/Helvetica", u"/Helvetica-Oblique", u"/Helvetica-Bold",
                                                          u"/Helvetica-BoldOblique"};
    static constexpr std::u16string_view kTimes[] = {u"/Times-Roman", u"/Times-Italic", u"/Times-Bold",
                                                      u"/Times-BoldItalic"};
    const size_t style = (bold ? 2u : 0u) + (italic ? 1u : 0u);
    switch (kind) {
    case StandIn::Helvetica: return kHelvetica[style];
    case StandIn::Times: return kTimes[style];
    case StandIn::Symbol: return u"/Symbol";
    case StandIn::ZapfDingbats: return u"/ZapfDingbats";
    case StandIn::Courier: break;
    }
    return {};
}

}  // namespace

std::optional<int32_t> StandInMetricWidth(const TPDFFont& font, int32_t code) {
    constexpr int32_t kItalic = 1 << 6, kForceBold = 1 << 18;
    if (code < 0 || code > 255) return std::nullopt;
    const StandIn kind = StandInOf(font);
    // Every glyph of Courier is 600 wide.
    if (kind == StandIn::Courier) return 600;
    const bool bold = font.bold || (font.fontflags & kForceBold) != 0;
    const bool italic = font.italic || (font.fontflags & kItalic) != 0;
    const TBase14Font* metrics = FindBase14Font(StandInName(kind, bold, italic));
    if (!metrics) return std::nullopt;
    return MetricOfCode(font, *metrics, code).width;
}

void ApplyBase14WidthsToFont(TPDFFont& font) {
    const TBase14Font* metrics = FindBase14Font(font.basefont);
    if (!metrics) return;
    font.hasencoding = true;
    for (int32_t i = 1; i <= 255; ++i) {
        // Only codes whose entry lies inside the table: a negative /FirstChar must not reach past it.
        const int64_t k = int64_t{i} - font.firstchar;
        const bool inside = k >= 0 && k <= 255;
        if (inside && font.widthdefined[static_cast<size_t>(k)]) continue;
        const CodeMetric m = MetricOfCode(font, *metrics, i);
        if (m.standardcode) font.glyphindex[static_cast<size_t>(i)] = *m.standardcode;
        if (!m.width || !inside) continue;
        font.widths[static_cast<size_t>(k)] = static_cast<float>(*m.width);
        font.widthdefined[static_cast<size_t>(k)] = true;
    }
}

void ApplyBase14Widths(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (!f.readdone) ApplyBase14WidthsToFont(f);
    }
}

}  // namespace halvora
