// /BaseFont of a font dictionary: the family name without subset prefix and style suffix, the
// style, the subset flag, the built-in ZapfDingbats glyph names and the standard Latin fonts'
// encoding.
#include "foundation/utf.h"
#include "pdf/content/font_record.h"
#include "pdf/content/zapf_dingbats_glyphs.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr std::string_view kStandardLatinFonts[] = {
    "/Times-Roman",  "/Helvetica",         "/Courier",          "/Times-Bold",
    "/Helvetica-Bold", "/Courier-Bold",    "/Times-Italic",     "/Helvetica-Oblique",
    "/Courier-Oblique", "/Times-BoldItalic", "/Helvetica-BoldOblique", "/Courier-BoldOblique",
};

// The style suffix as type foundries abbreviate it: "Bold", "Bd", "Black", "Blk", "Heavy" (with
// a width or "Italic" after them: "BdCn", "BdIt") are bold; "Italic", "It", "Oblique", "Obl"
// at the end are italic.
void ReadStyle(TPDFFont& f, const std::string& suffix) {
    for (const std::string_view b : {"Bold", "Bd", "Black", "Blk", "Heavy"}) f.bold |= suffix.starts_with(b);
    for (const std::string_view i : {"Italic", "It", "Oblique", "Obl"}) f.italic |= suffix.ends_with(i);
}

// Splits "Family,Style" or "Family-Style" at the first comma, else at the first hyphen.
void SplitStyle(TPDFFont& f, std::string& name) {
    size_t at = name.find(',');
    if (at == std::string::npos) at = name.find('-');
    if (at == std::string::npos) return;
    ReadStyle(f, name.substr(at + 1));
    name.erase(at);
}

void EnterZapfDingbatsEncoding(TPDFFont& f) {
    for (const TZapfDingbatsGlyph& g : ZapfDingbatsGlyphTable) {
        const int code = (g.octalcode[0] - '0') * 64 + (g.octalcode[1] - '0') * 8 + (g.octalcode[2] - '0');
        f.glyphnamedefined[static_cast<size_t>(code)] = true;
        f.glyphnames.Set(static_cast<size_t>(code), g.glyphname);
    }
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

void ReadBaseFontName(DocumentState&, TPDFFont& f, const TDirEntry& e) {
    const std::string& token = EntryToken(e, 1);
    f.basefont = Latin1ToUtf16(token);
    if (token.size() <= 1) return;

    std::string name = token.substr(1);
    const size_t plus = name.find('+');
    if (plus == 6) f.subset = true;
    if (plus != std::string::npos) name.erase(0, plus + 1);
    SplitStyle(f, name);
    std::u16string family = UnescapeName(name);

    if (token == "/ZapfDingbats" || token.find("+ZapfDingbats") != std::string::npos) {
        family = u"ZapfDingbats";
        EnterZapfDingbatsEncoding(f);
    }
    f.fontname = family;
    if (std::find(std::begin(kStandardLatinFonts), std::end(kStandardLatinFonts), token) !=
        std::end(kStandardLatinFonts)) {
        f.baseencoding = 0;
        f.encodingknown = true;
    }
}

std::optional<std::string> DecodeNameHexEscapes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '#') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) break;  // an escape cut off by the end of the name
        if (!IsHexDigit(s[i + 1]) || !IsHexDigit(s[i + 2])) return std::nullopt;
        out += static_cast<char>(HexDigitValue(static_cast<unsigned char>(s[i + 1])) * 16 +
                                 HexDigitValue(static_cast<unsigned char>(s[i + 2])));
        i += 2;
    }
    return out;
}

}  // namespace halvora
