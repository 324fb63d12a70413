// Glyphs of an installed TrueType font copied into a small program (the tiny two-glyph font as a
// stand-in for an embedded subset): FreeType, reading the written program, finds each copied
// glyph under the codes it was mapped to, with the outline and advance of the installed font
// (scaled to the program's units per em), the program's old glyphs as they were, and the sfnt
// checksums right. Malformed programs are refused and leave the target unchanged.
#include "freetype_faces.h"
#include "tiny_truetype.h"

#include "pdf/content/truetype_tables.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace halvora::testing {
namespace {

struct Points {
    std::vector<std::pair<long, long>> xy;
    std::vector<char> on;
    std::vector<short> ends;
    long advance = 0;
};

// The glyph's outline in font units, composites put together, without hinting.
Points OutlineOf(FT_Face face, FT_UInt glyph) {
    Points p;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return p;
    const FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) {
        p.xy.emplace_back(o.points[i].x, o.points[i].y);
        p.on.push_back(static_cast<char>(o.tags[i] & 1));
    }
    p.ends.assign(o.contours, o.contours + o.n_contours);
    p.advance = face->glyph->metrics.horiAdvance;
    return p;
}

bool IsComposite(FT_Face face, FT_UInt glyph) {
    return FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
           face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
}

uint32_t Word(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | (at + k < d.size() ? d[at + k] : 0);
    return v;
}

// The checksums as the sfnt format defines them: each table's in its directory entry, and the
// whole file summing to 0xB1B0AFBA.
void ExpectChecksums(const std::vector<uint8_t>& font) {
    const size_t n = static_cast<size_t>(font[4] << 8 | font[5]);
    uint32_t whole = 0;
    for (size_t i = 0; i < font.size(); i += 4) whole += Word(font, i);
    EXPECT_EQ(whole, 0xB1B0AFBAu);
    for (size_t i = 0; i < n; ++i) {
        const size_t rec = 12 + i * 16;
        const std::string tag(font.begin() + static_cast<std::ptrdiff_t>(rec), font.begin() + static_cast<std::ptrdiff_t>(rec + 4));
        const uint32_t at = Word(font, rec + 8), length = Word(font, rec + 12);
        uint32_t sum = 0;
        for (uint32_t k = 0; k < length; k += 4) {
            // head's checksum counts its adjustment as 0
            if (!(tag == "head" && k == 8)) sum += Word(font, at + k) & (k + 4 > length ? ~0u << (8 * (k + 4 - length)) : ~0u);
        }
        EXPECT_EQ(Word(font, rec + 4), sum) << tag;
    }
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void SetUnitsPerEm(TrueTypeTables& t, uint16_t upem) {
    t.tables["head"][18] = static_cast<uint8_t>(upem >> 8);
    t.tables["head"][19] = static_cast<uint8_t>(upem);
}

TEST(TrueTypeGlyphCopy, CopiedGlyphsDrawAsInTheInstalledFont) {
    FreeTypeLibrary lib;
    struct Case {
        const char* font;
        char16_t ch;
        uint16_t upem;  // of the program grown; 0: the installed font's own
    };
    const Case cases[] = {
        {"DejaVuSansMono", u'x', 0},    {"DejaVuSansMono", u'x', 1000}, {"LiberationSerif", u'g', 0},
        {"LiberationSerif", u'\u00E9', 0}, {"LiberationSerif", u'\u00C5', 1000}, {"DejaVuSansMono", u'\u00FC', 0},
    };
    int composites = 0;
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.font) + " U+" + std::to_string(tc.ch) + " at " + std::to_string(tc.upem));
        auto installed = OpenInstalledFace(lib.lib, tc.font);
        ASSERT_NE(installed->face, nullptr) << "the test set-up installs " << tc.font;
        ASSERT_EQ(FT_Select_Charmap(installed->face, FT_ENCODING_UNICODE), 0);
        const FT_UInt sourceglyph = FT_Get_Char_Index(installed->face, tc.ch);
        ASSERT_NE(sourceglyph, 0u);
        composites += IsComposite(installed->face, sourceglyph);
        const std::optional<TrueTypeTables> source = TrueTypeTablesOfFace(installed->face);
        ASSERT_TRUE(source.has_value());

        std::optional<TrueTypeTables> target = ReadTrueTypeTables(Bytes(TinyTrueType::Build({{1, 0, 65}, {3, 1, 0x41}})));
        ASSERT_TRUE(target.has_value());
        const uint16_t upem = tc.upem ? tc.upem : source->UnitsPerEm();
        SetUnitsPerEm(*target, upem);
        const std::optional<CopiedGlyph> copied = CopyGlyph(*target, *source, static_cast<uint16_t>(sourceglyph));
        ASSERT_TRUE(copied.has_value());
        EXPECT_GE(copied->glyph, 2);
        ASSERT_TRUE(MapCodeToGlyph(*target, 1, 0, 20, copied->glyph));
        ASSERT_TRUE(MapCodeToGlyph(*target, 3, 1, tc.ch, copied->glyph));
        EXPECT_FALSE(MapCodeToGlyph(*target, 3, 0, 20, copied->glyph));  // no such map
        const std::vector<uint8_t> program = WriteTrueTypeProgram(*target);
        ExpectChecksums(program);

        auto grown = OpenMemoryFace(lib.lib, program);
        ASSERT_NE(grown->face, nullptr);
        const double scale = static_cast<double>(upem) / installed->face->units_per_EM;
        EXPECT_EQ(grown->face->units_per_EM, upem);
        for (int i = 0; i < grown->face->num_charmaps; ++i) {
            const FT_CharMap m = grown->face->charmaps[i];
            ASSERT_EQ(FT_Set_Charmap(grown->face, m), 0);
            const bool mac = m->platform_id == 1;
            EXPECT_EQ(FT_Get_Char_Index(grown->face, mac ? 20 : tc.ch), copied->glyph) << m->platform_id;
            EXPECT_EQ(FT_Get_Char_Index(grown->face, mac ? 65 : 0x41), 1u) << "the old mapping";
        }
        const Points want = OutlineOf(installed->face, sourceglyph);
        const Points got = OutlineOf(grown->face, copied->glyph);
        ASSERT_FALSE(want.xy.empty());
        ASSERT_EQ(got.xy.size(), want.xy.size());
        EXPECT_EQ(got.ends, want.ends);
        EXPECT_EQ(got.on, want.on);
        for (size_t i = 0; i < want.xy.size(); ++i) {
            // A composite's parts are scaled one by one: their rounding may add up to a unit.
            EXPECT_NEAR(got.xy[i].first, want.xy[i].first * scale, 1.01) << i;
            EXPECT_NEAR(got.xy[i].second, want.xy[i].second * scale, 1.01) << i;
        }
        EXPECT_NEAR(got.advance, want.advance * scale, 0.51);
        EXPECT_EQ(copied->advance, got.advance);
        // The old glyph keeps its advance.
        EXPECT_EQ(OutlineOf(grown->face, 1).advance, 500);
    }
    EXPECT_GE(composites, 1) << "a composite glyph among the cases";
}

// A subset whose last advance stands for the glyphs after it (one full metric for all glyphs, as
// monospaced subsets are written) keeps each old glyph's advance when the new glyph comes.
TEST(TrueTypeGlyphCopy, SharedLastAdvanceStaysWithTheOldGlyphs) {
    FreeTypeLibrary lib;
    auto installed = OpenInstalledFace(lib.lib, "DejaVuSansMono");
    ASSERT_NE(installed->face, nullptr);
    const std::optional<TrueTypeTables> source = TrueTypeTablesOfFace(installed->face);
    ASSERT_TRUE(source.has_value());
    std::optional<TrueTypeTables> target = ReadTrueTypeTables(Bytes(TinyTrueType::Build({{1, 0, 65}})));
    ASSERT_TRUE(target.has_value());
    target->tables["hhea"][35] = 1;  // numberOfHMetrics 1
    FT_Select_Charmap(installed->face, FT_ENCODING_UNICODE);
    const std::optional<CopiedGlyph> copied =
        CopyGlyph(*target, *source, static_cast<uint16_t>(FT_Get_Char_Index(installed->face, u'z')));
    ASSERT_TRUE(copied.has_value());
    auto grown = OpenMemoryFace(lib.lib, WriteTrueTypeProgram(*target));
    ASSERT_NE(grown->face, nullptr);
    EXPECT_EQ(OutlineOf(grown->face, 0).advance, 500);
    EXPECT_EQ(OutlineOf(grown->face, 1).advance, 500);
    EXPECT_EQ(OutlineOf(grown->face, copied->glyph).advance, std::lround(1233 * 1000.0 / 2048));
}

std::string U16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// The tiny font with its glyph table and short offsets replaced.
std::vector<uint8_t> WithGlyphs(const std::string& glyf, const std::vector<uint16_t>& halfoffsets) {
    std::optional<TrueTypeTables> t = ReadTrueTypeTables(Bytes(TinyTrueType::Build({{1, 0, 65}})));
    std::string loca;
    for (const uint16_t o : halfoffsets) loca += U16(o);
    t->tables["glyf"] = Bytes(glyf);
    t->tables["loca"] = Bytes(loca);
    return WriteTrueTypeProgram(*t);
}

TEST(TrueTypeGlyphCopy, MalformedProgramsAreRefused) {
    const std::vector<uint8_t> good = Bytes(TinyTrueType::Build({{1, 0, 65}}));
    ASSERT_TRUE(ReadTrueTypeTables(good).has_value());
    // Cut anywhere inside the directory or the tables it names.
    for (const size_t cut : {size_t{0}, size_t{11}, size_t{40}, good.size() / 2, good.size() - 30}) {
        EXPECT_FALSE(ReadTrueTypeTables(std::span(good).first(cut)).has_value()) << cut;
    }
    // Glyph offsets that run backwards or past the glyph table.
    EXPECT_FALSE(ReadTrueTypeTables(WithGlyphs(std::string(4, '\0'), {0, 2, 1})).has_value());
    EXPECT_FALSE(ReadTrueTypeTables(WithGlyphs(std::string(4, '\0'), {0, 0, 40})).has_value());

    // Glyph 1 a composite that names itself; glyph 0 empty.
    const std::string self = U16(0xFFFF) + std::string(8, '\0') + U16(0x0003) + U16(1) + U16(0) + U16(0);
    const std::optional<TrueTypeTables> looping = ReadTrueTypeTables(WithGlyphs(self, {0, 0, 9}));
    // A composite cut off before its component's glyph index.
    const std::optional<TrueTypeTables> cutoff = ReadTrueTypeTables(WithGlyphs(self.substr(0, 12), {0, 0, 6}));
    ASSERT_TRUE(looping.has_value() && cutoff.has_value());
    for (const auto& [source, glyph] : {std::pair{&*looping, 1}, std::pair{&*cutoff, 1}, std::pair{&*looping, 7}}) {
        std::optional<TrueTypeTables> target = ReadTrueTypeTables(good);
        const std::vector<uint8_t> before = WriteTrueTypeProgram(*target);
        EXPECT_FALSE(CopyGlyph(*target, *source, static_cast<uint16_t>(glyph)).has_value());
        EXPECT_EQ(WriteTrueTypeProgram(*target), before) << "the target is left as it was";
    }
}

}  // namespace
}  // namespace halvora::testing
