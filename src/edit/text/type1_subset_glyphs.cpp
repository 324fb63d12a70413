// Growing a simple font whose program is Type 1 or bare CFF by a character (see
// subset_program.h): the glyph is drawn anew from the installed font's outline, since the two
// programs' charstrings share no subroutines.
#include "edit/text/subset_program.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/cff_program.h"
#include "pdf/content/glyph_table.h"
#include "pdf/content/type1_program.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>

namespace halvora {

namespace {

// The program read: the units of its glyphs, whether it has an encoding of its own that codes
// can be added to, and how it grows.
struct Grower {
    double unitsperem = 1000;
    bool ownencoding = false;
    std::function<std::optional<std::vector<uint8_t>>(const std::string&, const GlyphOutline&, std::optional<uint8_t>)> grow;
};

std::optional<Grower> GrowerOf(const TPDFFont& f) {
    if (f.fontfilekind == 3) {
        std::optional<CffProgram> cff = CffProgram::Read(f.fontdata);
        if (!cff) return std::nullopt;
        Grower g{cff->UnitsPerEm(), cff->HasOwnEncoding(), {}};
        g.grow = [p = std::move(*cff)](const std::string& name, const GlyphOutline& outline, std::optional<uint8_t> code) {
            return p.WithGlyph(name, outline, code);
        };
        return g;
    }
    if (f.fontfilekind == 1) {
        std::optional<Type1Program> t1 = Type1Program::Read(f.fontdata);
        if (!t1) return std::nullopt;
        Grower g{t1->UnitsPerEm(), t1->HasOwnEncoding(), {}};
        g.grow = [p = std::move(*t1)](const std::string& name, const GlyphOutline& outline, std::optional<uint8_t> code) {
            return p.WithGlyph(name, outline, code);
        };
        return g;
    }
    return std::nullopt;
}

// The advance of the program's glyph named name in thousandths of an em; nothing when the
// program has no glyph of that name.
std::optional<float> ProgramGlyphWidth(const TPDFFont& f, const std::string& name) {
    FT_Face face = f.ftface.get();
    if (!face || !FT_HAS_GLYPH_NAMES(face) || face->units_per_EM == 0) return std::nullopt;
    const FT_UInt g = FT_Get_Name_Index(face, name.c_str());
    if (g == 0 || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::nullopt;
    return static_cast<float>(face->glyph->metrics.horiAdvance) * 1000.0f / face->units_per_EM;
}

}  // namespace

std::optional<char16_t> AddGlyphToType1Subset(DocumentState& doc, int32_t fontnr, TPDFFont& f, const std::string& psname,
                                              char16_t ch) {
    if (f.cidfont || !f.hasdescriptor || (f.descisref && f.descobj <= 0)) return std::nullopt;
    std::optional<Grower> grower = GrowerOf(f);
    if (!grower) return std::nullopt;
    // Without /Encoding the program's own encoding gives codes their glyphs.
    const bool own = !f.hasencoding;
    if (own && !grower->ownencoding) return std::nullopt;
    std::optional<uint32_t> code;
    std::string name;
    bool named = false;
    if (const std::optional<uint32_t> encoded = EncodedCode(doc, fontnr, ch)) {
        code = encoded;
        if (own) {
            name = GlyphNameOf(ch);
        } else {
            name = f.glyphnamedefined[*code] ? f.glyphnames[*code]
                                             : Utf16ToLatin1(CharCodeToGlyphName(static_cast<uint16_t>(*code), f.baseencoding));
        }
    }
    if (!code) {
        name = GlyphNameOf(ch);
        if (ch == u' ' && CodeUnused(f, 32)) code = 32;
        for (int32_t c = 33; c < 256 && !code; ++c) {
            if (CodeUnused(f, c)) code = static_cast<uint32_t>(c);
        }
        if (!code) return std::nullopt;
        named = !own;
    }
    if (name.empty() || name == ".notdef" || !WidthSettable(f, *code)) return std::nullopt;
    std::optional<std::vector<uint8_t>> grown;
    std::optional<float> width = ProgramGlyphWidth(f, name);
    if (!width) {
        const std::optional<GlyphOutline> outline = InstalledOutline(doc, psname, ch, grower->unitsperem);
        if (!outline) return std::nullopt;
        grown = grower->grow(name, *outline, own ? std::optional<uint8_t>(static_cast<uint8_t>(*code)) : std::nullopt);
        if (!grown) return std::nullopt;
        width = static_cast<float>(outline->advance * 1000.0 / grower->unitsperem);
    } else if (own) {
        return std::nullopt;  // a glyph the program's own encoding leaves without a code
    }
    if (grown && !ReplaceSubsetProgram(doc, f, std::move(*grown))) return std::nullopt;
    return SetSimpleCode(f, *code, std::round(*width), ch, named ? &name : nullptr);
}

}  // namespace halvora
