#include "edit/text/subset_glyphs.h"

#include "edit/text/text_unicode.h"
#include "pdf/content/glyph_index.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/font_face.h"
#include "pdf/content/truetype_tables.h"
#include "platform/font_by_name.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <string>

namespace halvora {

namespace {

constexpr int32_t kSymbolicFlag = 4;

// Whether code of font fontnr shows ch: a font with a Unicode map must map the code to it, a
// one-byte font needs a code below 256.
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

// The glyph of ch in the installed font and that font's tables.
struct InstalledGlyph {
    TrueTypeTables tables;
    uint16_t glyph = 0;
};

std::optional<InstalledGlyph> InstalledGlyphOf(DocumentState& doc, const std::string& psname, char16_t ch) {
    const MatchedFont match = FindFontByPostScriptName(psname);
    if (match.file.empty()) return std::nullopt;
    std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    if (!lib) return std::nullopt;
    FT_Face face = nullptr;
    if (FT_New_Face(lib->get(), match.file.c_str(), match.index, &face) != 0 || face == nullptr) return std::nullopt;
    const FtFaceHandle owner(lib, face);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return std::nullopt;
    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0 || glyph > 0xFFFF) return std::nullopt;
    std::optional<TrueTypeTables> tables = TrueTypeTablesOfFace(face);
    if (!tables) return std::nullopt;
    return InstalledGlyph{std::move(*tables), static_cast<uint16_t>(glyph)};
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

std::optional<char16_t> AddGlyphToSubset(DocumentState& doc, int32_t fontnr, char16_t ch) {
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= doc.fontrecords.fonts.count) return std::nullopt;
    TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(fontnr)];
    // A simple TrueType font whose codes go straight to the program's glyphs, and objects of its
    // own for the save to write anew.
    if (f.cidfont || f.type3 || f.newfont || f.systemfontdata || !f.hasfontfile || f.fontfilekind != 2) return std::nullopt;
    // Its ToUnicode map gives the new code its text (a font without one reads codes otherwise).
    if (!(f.fontflags & kSymbolicFlag) || f.hasencoding || f.unicoderanges.count == 0 || f.fontobj <= 0 ||
        !f.descisref || f.descobj <= 0) {
        return std::nullopt;
    }
    if (ch < 32 || (ch >= 0xD800 && ch < 0xE000)) return std::nullopt;
    const std::string psname = SubsetFontName(f);
    if (psname.empty()) return std::nullopt;
    std::optional<TrueTypeTables> program = ReadTrueTypeTables(f.fontdata);
    if (!program) return std::nullopt;
    const auto kinds = CharacterMapKinds(*program);
    const auto has = [&](uint16_t p, uint16_t e) { return std::find(kinds.begin(), kinds.end(), std::pair{p, e}) != kinds.end(); };
    if (!has(1, 0) && !has(3, 0)) return std::nullopt;
    const std::optional<uint32_t> code = FreeCode(f, *program, ch);
    if (!code) return std::nullopt;
    const std::optional<InstalledGlyph> installed = InstalledGlyphOf(doc, psname, ch);
    if (!installed) return std::nullopt;
    const std::optional<CopiedGlyph> copied = CopyGlyph(*program, installed->tables, installed->glyph);
    if (!copied) return std::nullopt;
    // Readers go from a symbolic font's code to its glyph through the Macintosh map, or the
    // Windows symbol map at 0xF000 + code; a Unicode map, where there is one, gets the character.
    if (has(1, 0)) MapCodeToGlyph(*program, 1, 0, *code, copied->glyph);
    if (has(3, 0)) {
        MapCodeToGlyph(*program, 3, 0, 0xF000 + *code, copied->glyph);
        MapCodeToGlyph(*program, 3, 0, *code, copied->glyph);
    }
    if (has(3, 1)) MapCodeToGlyph(*program, 3, 1, ch, copied->glyph);
    std::vector<uint8_t> grown = WriteTrueTypeProgram(*program);
    // The face reads the program in place: it is closed before its bytes change.
    std::vector<uint8_t> old = std::move(f.fontdata);
    f.ftface.reset();
    f.fontdata = std::move(grown);
    if (!LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size())) {
        f.fontdata = std::move(old);
        LoadFontFaceNow(doc, f, f.fontdata.data(), f.fontdata.size());
        return std::nullopt;
    }
    f.fontdatalen = static_cast<int32_t>(f.fontdata.size());
    f.glyphcache.reset();
    const size_t k = *code - static_cast<uint32_t>(f.firstchar);
    f.widths[k] = std::round(copied->advance * 1000.0f / program->UnitsPerEm());
    f.widthdefined[k] = true;
    // First, so that the way back from Unicode finds the new code before an older one without a glyph.
    TToUnicodeRange* r = f.unicoderanges.Insert(0);
    if (!r) return std::nullopt;
    r->fromcode = r->tocode = static_cast<uint16_t>(*code);
    r->target = ch;
    f.hastounicode = true;
    // A loaded font's embed choice (the save consults it for added fonts only) marks the program
    // that editing changed: the save writes it anew.
    f.embedfont = true;
    return static_cast<char16_t>(*code);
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
