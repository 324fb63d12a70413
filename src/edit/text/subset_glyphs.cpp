#include "edit/text/subset_glyphs.h"

#include "edit/text/subset_program.h"
#include "edit/text/text_unicode.h"
#include "pdf/content/glyph_index.h"
#include "pdf/content/glyph_table.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/truetype_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace halvora {

namespace {
constexpr int32_t kSymbolicFlag = 4;
}  // namespace

bool ShowsAs(DocumentState& doc, int32_t fontnr, char16_t code, char16_t ch) {
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return true;
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    const uint32_t v = code == 0xFFFF ? 0 : code;
    if (f.unicoderanges.count > 0) {
        bool mapped = false;
        for (const TToUnicodeRange& r : f.unicoderanges) mapped |= r.fromcode <= v && v <= r.tocode;
        if (!mapped) return false;
        return CodesToUnicode(&f, std::u16string(1, code)) == std::u16string(1, ch);
    }
    return f.cidfont || v <= 255;
}

namespace {

// Whether the font's own program draws code: an embedded subset often lacks the glyph (and a
// blank often has neither glyph nor width). A font without a program of its own is drawn by a
// reader's full substitute, so it counts as drawing every code.
bool ProgramDraws(DocumentState& doc, int32_t fontnr, char16_t code, char16_t ch) {
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return true;
    TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    if (!f.hasfontfile || f.systemfontdata || !f.ftface || f.type3) return true;
    if (ch == u' ' && !f.cidfont) {
        const int32_t i = (code == 0xFFFF ? 0 : code) - f.firstchar;
        return i >= 0 && i < 256 && f.widthdefined[static_cast<size_t>(i)] && f.widths[static_cast<size_t>(i)] > 0;
    }
    return GlyphIndexForCode(f, code == 0xFFFF ? 0 : code) != 0;
}


// Whether code is taken: it has a width, a Unicode text, or a glyph in the program's maps.
bool CodeTaken(const TPDFFont& f, const TrueTypeTables& program, uint32_t code) {
    const int64_t k = int64_t{code} - f.firstchar;
    if (k >= 0 && k < 256 && f.widthdefined[static_cast<size_t>(k)]) return true;
    for (const TToUnicodeRange& r : f.unicoderanges) {
        if (r.fromcode <= code && code <= r.tocode) return true;
    }
    return GlyphOfCode(program, 1, 0, code) != 0 || GlyphOfCode(program, 3, 0, code) != 0 ||
           GlyphOfCode(program, 3, 0, 0xF000 + code) != 0;
}

// A free one-byte code at or above the first code: the first after the highest width first, so
// that the widths stay one run. The blank's code 32 (word spacing applies to it) only for a
// blank, and for it first.
std::optional<uint32_t> FreeCode(const TPDFFont& f, const TrueTypeTables& program, char16_t ch) {
    int32_t last = f.firstchar - 1;
    for (int32_t k = 0; k < 256; ++k) {
        if (f.widthdefined[static_cast<size_t>(k)]) last = f.firstchar + k;
    }
    const auto usable = [&](int32_t c) {
        return c > 0 && c < 256 && c - f.firstchar < 256 && (c != 32 || ch == u' ') &&
               !CodeTaken(f, program, static_cast<uint32_t>(c));
    };
    if (ch == u' ' && usable(32)) return 32u;
    for (int32_t c = std::max(last + 1, 1); c < 256; ++c) {
        if (usable(c)) return static_cast<uint32_t>(c);
    }
    for (int32_t c = std::max(f.firstchar, 1); c <= last; ++c) {
        if (usable(c)) return static_cast<uint32_t>(c);
    }
    return std::nullopt;
}

}  // namespace

std::string SubsetFontName(const TPDFFont& font) {
    const std::string base = ToUtf8(font.basefont.starts_with(u"/") ? font.basefont.substr(1) : font.basefont);
    if (base.size() < 8 || base[6] != '+') return {};
    for (size_t i = 0; i < 6; ++i) {
        if (base[i] < 'A' || base[i] > 'Z') return {};
    }
    return base.substr(7);
}

bool WidthSettable(const TPDFFont& f, uint32_t code) {
    if (code > 255) return false;
    const int32_t c = static_cast<int32_t>(code);
    if (c >= f.firstchar) return c - f.firstchar < 256;
    for (int32_t k = 256 - (f.firstchar - c); k < 256; ++k) {
        if (k >= 0 && f.widthdefined[static_cast<size_t>(k)]) return false;
    }
    return true;
}

void SetSimpleWidth(TPDFFont& f, uint32_t code, float width) {
    if (!WidthSettable(f, code)) return;
    const int32_t c = static_cast<int32_t>(code);
    if (c < f.firstchar) {
        const int32_t d = f.firstchar - c;
        for (int32_t k = 255; k >= 0; --k) {
            const bool moved = k >= d;
            f.widths[static_cast<size_t>(k)] = moved ? f.widths[static_cast<size_t>(k - d)] : 0;
            f.widthdefined[static_cast<size_t>(k)] = moved && f.widthdefined[static_cast<size_t>(k - d)];
        }
        f.firstchar = c;
    }
    const int32_t k = c - f.firstchar;
    f.widths[static_cast<size_t>(k)] = width;
    f.widthdefined[static_cast<size_t>(k)] = true;
}

bool PutUnicodeFirst(TPDFFont& f, uint32_t code, char16_t ch) {
    TToUnicodeRange* r = f.unicoderanges.Insert(0);
    if (!r) return false;
    r->fromcode = r->tocode = static_cast<uint16_t>(code);
    r->target = ch;
    f.hastounicode = true;
    return true;
}

namespace {

bool Has(const TrueTypeTables& program, uint16_t platform, uint16_t encoding) {
    const auto kinds = CharacterMapKinds(program);
    return std::find(kinds.begin(), kinds.end(), std::pair{platform, encoding}) != kinds.end();
}

// A symbolic font without /Encoding (the cairo/LibreOffice kind): its codes go straight to the
// program's glyphs through the Macintosh map, or the Windows symbol map at 0xF000 + code; its
// ToUnicode map gives a new code its text.
std::optional<char16_t> GrowSymbolic(DocumentState& doc, TPDFFont& f, const std::string& psname, char16_t ch) {
    if (f.hasencoding || f.unicoderanges.count == 0) return std::nullopt;
    std::optional<SubsetGlyphCopy> copy = CopyInstalledGlyph(doc, f, psname, ch);
    if (!copy || (!Has(copy->program, 1, 0) && !Has(copy->program, 3, 0))) return std::nullopt;
    const std::optional<uint32_t> code = FreeCode(f, copy->program, ch);
    if (!code) return std::nullopt;
    const uint16_t g = copy->copied.glyph;
    if (Has(copy->program, 1, 0)) MapCodeToGlyph(copy->program, 1, 0, *code, g);
    if (Has(copy->program, 3, 0)) {
        MapCodeToGlyph(copy->program, 3, 0, 0xF000 + *code, g);
        MapCodeToGlyph(copy->program, 3, 0, *code, g);
    }
    // A Unicode map, where there is one, gets the character.
    if (Has(copy->program, 3, 1)) MapCodeToGlyph(copy->program, 3, 1, ch, g);
    if (!WidthSettable(f, *code) || !ReplaceSubsetProgram(doc, f, copy->program)) return std::nullopt;
    SetSimpleWidth(f, *code, CopiedGlyphWidth(*copy));
    if (!PutUnicodeFirst(f, *code, ch)) return std::nullopt;
    return static_cast<char16_t>(*code);
}

}  // namespace

bool CodeUnused(TPDFFont& f, int32_t c) {
    if (c <= 0 || c > 255) return false;
    const int32_t k = c - f.firstchar;
    if (k >= 0 && k < 256 && f.widthdefined[static_cast<size_t>(k)] && f.widths[static_cast<size_t>(k)] != 0) return false;
    if (f.glyphnamedefined[static_cast<size_t>(c)]) return false;
    for (const TToUnicodeRange& r : f.unicoderanges) {
        if (r.fromcode <= c && c <= r.tocode) return false;
    }
    return GlyphIndexForCode(f, static_cast<uint16_t>(c)) == 0;
}

std::string GlyphNameOf(char16_t ch) {
    std::string name = UnicodeToGlyphName(ch);
    if (name.empty()) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "uni%04X", static_cast<unsigned>(ch));
        name = buffer;
    }
    return name;
}

std::optional<uint32_t> EncodedCode(DocumentState& doc, int32_t fontnr, char16_t ch) {
    const std::u16string codes = DeMakeUpStrtt2tt2(doc, std::u16string(1, ch), false, fontnr, false);
    if (codes.empty() || codes[0] == 0 || codes[0] >= 256 || !ShowsAs(doc, fontnr, codes[0], ch)) return std::nullopt;
    return codes[0];
}

std::optional<char16_t> SetSimpleCode(TPDFFont& f, uint32_t code, float width, char16_t ch, const std::string* newname) {
    SetSimpleWidth(f, code, width);
    const size_t k = code;
    if (newname) {
        f.glyphnames.Set(k, *newname);
        f.glyphnamedefined[k] = true;
        f.glyphindexdefined[k] = false;
    }
    f.unicodes[k] = ch;
    f.unicodedefined[k] = true;
    if (f.unicoderanges.count > 0 && !PutUnicodeFirst(f, code, ch)) return std::nullopt;
    return static_cast<char16_t>(code);
}

namespace {

// A non-symbolic font: a code's glyph name (its encoding's, or /Differences') leads to the
// character and through it to the program's Unicode map, or to the Macintosh map through the
// name's Mac Roman code. A character the encoding has keeps its code; any other is named at an
// unused code (the save adds it to /Differences).
std::optional<char16_t> GrowNonSymbolic(DocumentState& doc, int32_t fontnr, TPDFFont& f, const std::string& psname,
                                        char16_t ch) {
    std::optional<SubsetGlyphCopy> copy = CopyInstalledGlyph(doc, f, psname, ch);
    if (!copy) return std::nullopt;
    const bool unicode = Has(copy->program, 3, 1), mac = Has(copy->program, 1, 0);
    std::optional<uint32_t> code;
    std::string name;
    bool named = false;
    if (const std::optional<uint32_t> encoded = EncodedCode(doc, fontnr, ch)) {
        code = encoded;
        name = f.glyphnamedefined[*code] ? f.glyphnames[*code]
                                         : Utf16ToLatin1(CharCodeToGlyphName(static_cast<uint16_t>(*code), f.baseencoding));
    } else {
        name = GlyphNameOf(ch);
        for (int32_t c = 33; c < 256 && !code; ++c) {
            if (CodeUnused(f, c)) code = static_cast<uint32_t>(c);
        }
        if (!code && ch == u' ' && CodeUnused(f, 32)) code = 32;
        if (!code) return std::nullopt;
        named = true;
    }
    const uint16_t g = copy->copied.glyph;
    bool mapped = false;
    if (unicode) mapped |= MapCodeToGlyph(copy->program, 3, 1, ch, g);
    if (const uint16_t maccode = GlyphNameToCharCode(name, 1); mac && maccode != 0) {
        mapped |= MapCodeToGlyph(copy->program, 1, 0, maccode, g);
    }
    if (!mapped || !WidthSettable(f, *code) || !ReplaceSubsetProgram(doc, f, copy->program)) return std::nullopt;
    return SetSimpleCode(f, *code, CopiedGlyphWidth(*copy), ch, named ? &name : nullptr);
}

}  // namespace

std::optional<char16_t> AddGlyphToSubset(DocumentState& doc, int32_t fontnr, char16_t ch) {
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return std::nullopt;
    TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    // An embedded program, and a font dictionary of its own for the save to write anew.
    if (f.type3 || f.newfont || f.systemfontdata || !f.hasfontfile || f.fontobj <= 0) return std::nullopt;
    if (ch < 32 || (ch >= 0xD800 && ch < 0xE000)) return std::nullopt;
    const std::string psname = SubsetFontName(f);
    if (psname.empty()) return std::nullopt;
    std::optional<char16_t> code;
    if (f.fontfilekind != 2) {
        code = AddGlyphToType1Subset(doc, fontnr, f, psname, ch);
    } else if (f.cidfont) {
        code = AddGlyphToCidSubset(doc, f, psname, ch);
    } else if (f.hasdescriptor && (!f.descisref || f.descobj > 0)) {
        code = (f.fontflags & kSymbolicFlag) ? GrowSymbolic(doc, f, psname, ch) : GrowNonSymbolic(doc, fontnr, f, psname, ch);
    }
    // A loaded font's embed choice (the save consults it for added fonts only) marks the program
    // that editing changed: the save writes it anew.
    if (code) f.embedfont = true;
    return code;
}

bool FontShows(DocumentState& doc, int32_t fontnr, char16_t ch) {
    const std::u16string codes = DeMakeUpStrtt2tt2(doc, std::u16string(1, ch), false, fontnr, false);
    return !codes.empty() && ShowsAs(doc, fontnr, codes[0], ch);
}

std::optional<char16_t> DrawingCode(DocumentState& doc, int32_t fontnr, char16_t ch, bool grow) {
    const std::u16string codes = DeMakeUpStrtt2tt2(doc, std::u16string(1, ch), false, fontnr, false);
    if (!codes.empty() && ShowsAs(doc, fontnr, codes[0], ch) && ProgramDraws(doc, fontnr, codes[0], ch)) return codes[0];
    if (!grow) return std::nullopt;
    const std::optional<char16_t> added = AddGlyphToSubset(doc, fontnr, ch);
    if (!added || !ShowsAs(doc, fontnr, *added, ch) || !ProgramDraws(doc, fontnr, *added, ch)) return std::nullopt;
    return added;
}

}  // namespace halvora
