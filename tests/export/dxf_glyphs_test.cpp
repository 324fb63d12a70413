// Text as glyph outlines: every contour of every glyph becomes one polyline, placed on the text's
// baseline at the unit scale.
#include "export/dxf_glyphs.h"
#include "platform/font_match.h"
#include "dxf_test_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>

namespace halvora {
namespace {

using testing::DxfLines;

// The number of contours of each character in the bold face of the family, read independently.
int ContourCount(const std::string& file, int index, std::u16string_view text) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    FT_Face face = nullptr;
    int total = 0;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        FT_Set_Char_Size(face, 0, 100 * 64, 72, 72);
        for (const char16_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) == 0) total += face->glyph->outline.n_contours;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return total;
}

TEST(DxfGlyphs, EachContourBecomesAPolylineOnLayerZero) {
    const MatchedFont font = MatchFontFile("Liberation Sans", true, false);
    if (font.file.find("LiberationSans-Bold") == std::string::npos) GTEST_SKIP() << "no Liberation Sans Bold";
    const std::u16string text = u"AB o%";
    const int contours = ContourCount(font.file, font.index, text);
    ASSERT_GT(contours, 5);

    DxfOutput out(72);
    TGlyphPlacement placement;
    placement.x0 = 1;
    placement.y0 = 2;
    placement.height = 12;
    placement.scale = 72;
    CreateGlyph(out, text, "Liberation Sans", placement, {});
    const auto lines = DxfLines(out.text());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POLYLINE"), contours);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQEND"), contours);
    const auto vertices = std::count(lines.begin(), lines.end(), "VERTEX");
    EXPECT_EQ(vertices % 2, 0);  // every segment writes both its ends
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "62"), 0);  // outlines carry no colour
}

TEST(DxfGlyphs, TextSitsOnItsBaselineBelowTheTop) {
    if (MatchFontFile("Liberation Sans", true, false).file.empty()) GTEST_SKIP() << "no font";
    DxfOutput out(72);
    TGlyphPlacement placement;
    placement.x0 = 1;
    placement.y0 = 2;
    placement.height = 12;
    placement.scale = 72;
    CreateGlyph(out, u"H", "Liberation Sans", placement, {});
    const auto lines = DxfLines(out.text());
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f;
    for (size_t i = 0; i + 3 < lines.size(); ++i) {
        if (lines[i] != "10") continue;
        minX = std::min(minX, std::stof(lines[i + 1]));
        const float y = std::stof(lines[i + 3]);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Baseline at y0 - 12/72; the capital's top lies below y0 (font unit 100).
    EXPECT_NEAR(minY, 2.0f - 12.0f / 72, 1e-3);
    EXPECT_LT(maxY, 2.0f);
    EXPECT_GT(maxY, 2.0f - 12.0f / 72 * 0.4f);
    EXPECT_GE(minX, 1.0f);
}

TEST(DxfGlyphs, SpacesAndExtraAdvanceMoveThePen) {
    if (MatchFontFile("Liberation Sans", true, false).file.empty()) GTEST_SKIP() << "no font";
    auto firstX = [](std::u16string_view text, std::vector<float> adds) {
        DxfOutput out(72);
        TGlyphPlacement placement;
        placement.height = 100;
        placement.scale = 1;
        CreateGlyph(out, text, "Liberation Sans", placement, adds);
        const auto lines = DxfLines(out.text());
        float minX = 1e9f;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "10") minX = std::min(minX, std::stof(lines[i + 1]));
        }
        return minX;
    };
    const float alone = firstX(u"I", {});
    const float afterSpace = firstX(u" I", {});
    EXPECT_GT(afterSpace, alone + 20);  // a space writes nothing but advances
    EXPECT_NEAR(firstX(u" I", {10}), afterSpace + 1000, 1.0f);  // 10 x 100 units
}

}  // namespace
}  // namespace halvora
