// A font of a TrueType collection written out as a standalone program.
#include "edit/text/font_collection.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

namespace halvora {
namespace {

// Font files store numbers with the highest byte first: k = 0 takes the top 8 bits with a shift of
// 24, k = 3 the lowest with a shift of 0.
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) d[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
}
uint32_t Get32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

// A collection of two fonts that are both the given TrueType program.
std::vector<uint8_t> TwoFontCollection(const std::vector<uint8_t>& ttf) {
    // Twelve bytes of fixed fields and two 4-byte font offsets make 20. Both offsets point to the
    // same table directory, which follows directly.
    const size_t header = 20;
    std::vector<uint8_t> ttc(header, 0);
    Put32(ttc, 0, 0x74746366u);  // "ttcf"
    Put32(ttc, 4, 0x00010000u);
    Put32(ttc, 8, 2);
    Put32(ttc, 12, header);
    Put32(ttc, 16, header);
    ttc.insert(ttc.end(), ttf.begin(), ttf.end());
    const size_t tables = static_cast<size_t>(ttc[header + 4] << 8 | ttc[header + 5]);
    for (size_t i = 0; i < tables; ++i) {
        // The directory has a 12-byte head and 16-byte entries with the table offset at byte 8, so
        // the first offset is at 20 + 12 + 8 = 40. Offsets count from the start of the file and
        // must grow by the 20 bytes put in front.
        const size_t at = header + 12 + i * 16 + 8;
        Put32(ttc, at, Get32(ttc, at) + static_cast<uint32_t>(header));
    }
    return ttc;
}

struct Face {
    long glyphs = 0;
    long points = 0;  // outline points of "A"
};
// Returns nothing when FreeType rejects the data. The outline is loaded unscaled, so no size has
// to be set first, and the point count stays 0 if "A" cannot be loaded.
std::optional<Face> Open(const std::vector<uint8_t>& data) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
    FT_Face face = nullptr;
    std::optional<Face> out;
    if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face) == 0) {
        Face f;
        f.glyphs = face->num_glyphs;
        if (FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE) == 0) f.points = face->glyph->outline.n_points;
        out = f;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

TEST(FontCollection, MemberBecomesAStandaloneProgram) {
    const MatchedFont match = MatchFontFile("Arial", false, false, {});
    const std::vector<uint8_t> ttf = match.file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(match.file);
    // The test needs an installed font, so it is skipped where none of the plain TrueType kind is
    // found.
    if (ttf.size() < 12 || Get32(ttf, 0) != 0x00010000u) GTEST_SKIP() << "no plain TrueType face for Arial";
    const std::optional<Face> original = Open(ttf);
    ASSERT_TRUE(original && original->points > 0);

    const std::vector<uint8_t> ttc = TwoFontCollection(ttf);
    EXPECT_TRUE(IsFontCollection(ttc));
    EXPECT_FALSE(IsFontCollection(ttf));
    for (const uint32_t index : {0u, 1u}) {
        const auto member = CollectionMember(ttc, index);
        ASSERT_TRUE(member) << index;
        EXPECT_EQ(Get32(*member, 0), 0x00010000u);
        const std::optional<Face> face = Open(*member);
        ASSERT_TRUE(face) << index;
        EXPECT_EQ(face->glyphs, original->glyphs);
        EXPECT_EQ(face->points, original->points);
        // The whole program sums to the magic number once head's adjustment is set.
        uint32_t sum = 0;
        // The addition wraps at 32 bits, as the font checksum requires.
        for (size_t i = 0; i + 3 < member->size(); i += 4) sum += Get32(*member, i);
        EXPECT_EQ(sum, 0xB1B0AFBAu) << index;
    }
    // No such member, a cut directory or table: nothing.
    EXPECT_FALSE(CollectionMember(ttc, 2));
    // Forty bytes end inside the first directory entry, just before its offset. Half the file
    // keeps the directory but loses table data.
    EXPECT_FALSE(CollectionMember(std::span(ttc).first(40), 0));
    EXPECT_FALSE(CollectionMember(std::span(ttc).first(ttc.size() / 2), 0));
    EXPECT_FALSE(CollectionMember(ttf, 0));
}

}  // namespace
}  // namespace halvora
