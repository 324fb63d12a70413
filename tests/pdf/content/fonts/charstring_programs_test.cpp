// Glyphs added to Type 1 and bare CFF programs (installed fonts' programs as stand-ins for an
// embedded subset): FreeType, reading the written program, finds the new glyph under its name
// (and, where asked, under its code of the program's own encoding) with the outline and advance
// of the installed glyph it was drawn from (quadratic TrueType curves and cubic ones), while the
// program's old glyphs stay as they were. Cut or damaged programs are refused without a fault.
#include "freetype_faces.h"

#include "pdf/content/cff_program.h"
#include "pdf/content/charstring_writer.h"
#include "pdf/content/type1_program.h"
#include "platform/font_by_name.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace halvora::testing {
namespace {

// The installed font in the format the ending names.
std::unique_ptr<FreeTypeFace> OpenInstalled(FT_Library lib, const char* psname, const char* ending) {
    auto f = std::make_unique<FreeTypeFace>();
    const MatchedFont m = FindFontByPostScriptName(psname);
    std::string file = m.file;
    // The same font in the other format sits beside it in the URW set.
    if (!file.empty() && !file.ends_with(ending)) {
        const std::string stem = file.substr(file.rfind('/') + 1, file.rfind('.') - file.rfind('/') - 1);
        file = std::string(ending) == ".otf" ? "/usr/share/fonts/opentype/urw-base35/" + stem + ".otf"
                                             : "/usr/share/fonts/type1/urw-base35/" + stem + ".t1";
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return f;
    return OpenMemoryFace(lib, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// The bare CFF program inside an OpenType font.
std::vector<uint8_t> CffTable(FT_Face face) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('C', 'F', 'F', ' '), 0, nullptr, &length) != 0) return {};
    std::vector<uint8_t> table(length);
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('C', 'F', 'F', ' '), 0, table.data(), &length) != 0) return {};
    return table;
}

bool SameSteps(const GlyphOutline& a, const GlyphOutline& b) {
    if (a.advance != b.advance || a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const GlyphOutline::Step &s = a.steps[i], &t = b.steps[i];
        if (s.kind != t.kind) return false;
        for (int k = 0; k < 3; ++k) {
            if (s.x[k] != t.x[k] || s.y[k] != t.y[k]) return false;
        }
    }
    return true;
}

// A Type 1 program whose /Encoding is an array of its own holding A and B only.
std::vector<uint8_t> WithOwnEncoding(std::vector<uint8_t> program) {
    std::string text(program.begin(), program.end());
    const std::string standard = "/Encoding StandardEncoding def";
    const size_t at = text.find(standard);
    if (at == std::string::npos) return {};
    text.replace(at, standard.size(),
                 "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 66 /B put\nreadonly def");
    return {text.begin(), text.end()};
}

std::optional<std::vector<uint8_t>> Grow(const std::vector<uint8_t>& program, bool cff, const std::string& name,
                                         const GlyphOutline& outline, std::optional<uint8_t> code, double* upem = nullptr) {
    if (cff) {
        const std::optional<CffProgram> p = CffProgram::Read(program);
        if (!p) return std::nullopt;
        if (upem) *upem = p->UnitsPerEm();
        return p->WithGlyph(name, outline, code);
    }
    const std::optional<Type1Program> p = Type1Program::Read(program);
    if (!p) return std::nullopt;
    if (upem) *upem = p->UnitsPerEm();
    return p->WithGlyph(name, outline, code);
}

TEST(GrownCharstringPrograms, AnAddedGlyphDrawsTheInstalledOutlineAndTheOldGlyphsStay) {
    FreeTypeLibrary lib;
    auto otf = OpenInstalled(lib.lib, "NimbusSans-Regular", ".otf");
    auto t1 = OpenInstalled(lib.lib, "NimbusSans-Regular", ".t1");
    ASSERT_NE(otf->face, nullptr) << "the URW fonts are installed by the set-up";
    ASSERT_NE(t1->face, nullptr);
    struct Program {
        const char* what;
        std::vector<uint8_t> bytes;
        bool cff;
        std::optional<uint8_t> code;  // a code for the program's own encoding
    };
    const Program programs[] = {
        {"bare CFF", CffTable(otf->face), true, std::nullopt},
        {"Type 1", t1->bytes, false, std::nullopt},
        {"Type 1 with an encoding of its own", WithOwnEncoding(t1->bytes), false, uint8_t{67}},
    };
    struct Source {
        const char* font;  // installed
        char16_t ch;
        const char* name;  // the new glyph's name
    };
    // A TrueType glyph (quadratic curves) and a CFF one (cubic), neither in the programs.
    const Source sources[] = {{"DejaVuSans", u'\u2603', "uni2603"}, {"NimbusRoman-Regular", u'Q', "Q.alt"}};
    for (const Program& program : programs) {
        for (const Source& source : sources) {
            SCOPED_TRACE(std::string(program.what) + " + " + source.name);
            ASSERT_FALSE(program.bytes.empty());
            auto old = OpenMemoryFace(lib.lib, program.bytes);
            ASSERT_NE(old->face, nullptr);
            const MatchedFont m = FindFontByPostScriptName(source.font);
            FT_Face sourceface = nullptr;
            ASSERT_EQ(FT_New_Face(lib.lib, m.file.c_str(), m.index, &sourceface), 0);
            std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> owner(sourceface, &FT_Done_Face);
            ASSERT_EQ(FT_Select_Charmap(sourceface, FT_ENCODING_UNICODE), 0);
            double upem = 0;
            ASSERT_TRUE(Grow(program.bytes, program.cff, "probe.none", {}, std::nullopt, &upem).has_value());
            EXPECT_EQ(upem, 1000);
            const std::optional<GlyphOutline> outline = OutlineOfGlyph(sourceface, FT_Get_Char_Index(sourceface, source.ch), upem);
            ASSERT_TRUE(outline.has_value());
            ASSERT_GT(outline->steps.size(), 4u);

            std::optional<std::vector<uint8_t>> grown = Grow(program.bytes, program.cff, source.name, *outline, program.code);
            ASSERT_TRUE(grown.has_value());
            auto now = OpenMemoryFace(lib.lib, *grown);
            ASSERT_NE(now->face, nullptr) << "FreeType opens the grown program";
            EXPECT_EQ(now->face->num_glyphs, old->face->num_glyphs + 1);
            const FT_UInt g = FT_Get_Name_Index(now->face, source.name);
            ASSERT_NE(g, 0u);
            const std::optional<GlyphOutline> drawn = OutlineOfGlyph(now->face, g, upem);
            ASSERT_TRUE(drawn.has_value());
            EXPECT_TRUE(SameSteps(*drawn, *outline)) << drawn->steps.size() << " steps drawn of " << outline->steps.size();
            EXPECT_EQ(drawn->advance, outline->advance);
            // The old glyphs: the same outlines under the same names.
            for (const char* name : {"A", "g", "ampersand"}) {
                const std::optional<GlyphOutline> before = OutlineOfGlyph(old->face, FT_Get_Name_Index(old->face, name), upem);
                const std::optional<GlyphOutline> after = OutlineOfGlyph(now->face, FT_Get_Name_Index(now->face, name), upem);
                ASSERT_TRUE(before && after) << name;
                EXPECT_TRUE(SameSteps(*before, *after)) << name;
            }
            if (program.code) {
                ASSERT_EQ(FT_Select_Charmap(now->face, FT_ENCODING_ADOBE_CUSTOM), 0);
                EXPECT_EQ(FT_Get_Char_Index(now->face, *program.code), g);
                EXPECT_EQ(FT_Get_Char_Index(now->face, 65), FT_Get_Name_Index(now->face, "A"));
                EXPECT_FALSE(Grow(program.bytes, program.cff, "other", *outline, uint8_t{65}).has_value()) << "code in use";
            }
            // Growing again: the name is taken in the grown program.
            EXPECT_FALSE(Grow(*grown, program.cff, source.name, *outline, std::nullopt).has_value());
        }
    }
}

TEST(GrownCharstringPrograms, CutOrDamagedProgramsAreRefusedOrGrowSafely) {
    FreeTypeLibrary lib;
    auto otf = OpenInstalled(lib.lib, "NimbusSans-Regular", ".otf");
    auto t1 = OpenInstalled(lib.lib, "NimbusSans-Regular", ".t1");
    ASSERT_NE(otf->face, nullptr);
    ASSERT_NE(t1->face, nullptr);
    GlyphOutline box;
    box.advance = 500;
    for (const auto& [x, y, kind] : {std::tuple{0, 0, GlyphOutline::Step::Kind::Move}, {400, 0, GlyphOutline::Step::Kind::Line},
                                     {400, 700, GlyphOutline::Step::Kind::Line}}) {
        GlyphOutline::Step s;
        s.kind = kind;
        s.x[0] = s.x[2] = x;
        s.y[0] = s.y[2] = y;
        box.steps.push_back(s);
    }
    for (const bool cff : {true, false}) {
        SCOPED_TRACE(cff ? "bare CFF" : "Type 1");
        const std::vector<uint8_t> whole = cff ? CffTable(otf->face) : t1->bytes;
        ASSERT_GT(whole.size(), 1000u);
        size_t refused = 0;
        // Cut anywhere: refused, or (cut inside the trailer) grown into a program that still opens.
        for (size_t n = 0; n < whole.size(); n += whole.size() / 97 + 1) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            const std::optional<std::vector<uint8_t>> grown = Grow(cut, cff, "box", box, std::nullopt);
            refused += !grown;
        }
        EXPECT_GT(refused, 90u);
        // Every offset byte of the top of the program damaged in turn: no read past the data.
        for (size_t at = 0; at < std::min<size_t>(whole.size(), 600); ++at) {
            std::vector<uint8_t> damaged = whole;
            damaged[at] = static_cast<uint8_t>(damaged[at] ^ 0xFF);
            (void)Grow(damaged, cff, "box", box, uint8_t{200});
        }
    }
}

}  // namespace
}  // namespace halvora::testing
