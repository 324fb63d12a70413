// Text objects in the DXF file: the TEXT entity's group-code layout with its numbers, and text
// written as glyph outlines in the panel's default font.
#include "export/dxf_page_writer.h"
#include "platform/font_match.h"
#include "dxf_test_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>

namespace halvora {
namespace {

using testing::DxfLines;
using Lines = std::vector<std::string>;

ttext TextRecord() {
    ttext t;
    t.objtyp = kObjText;
    t.xp = 72;
    t.yp = 144;
    t.hoch = 12;
    t.fsize = 12;
    t.alpha = 90;
    t.col1 = 0x0000FF;  // red
    return t;
}

TEST(DxfTextEntity, LayoutHeightAngleAndAnsiText) {
    DxfExportOptions options;
    options.ScaleFontEd = 50;
    DxfOutput out(72);
    DxfPageWriter writer(out, options);
    // A tab is dropped, the euro sign is a Windows-1252 byte, Cyrillic has no place there.
    writer.WriteTextObject(TextRecord(), u"A\tb\u20AC\u0436");
    EXPECT_EQ(DxfLines(out.text()), (Lines{"  0", "TEXT", "  62", "  1", "  8", "1", " 10", "1", " 20",
                                           "1.83333337306976",   // (144 - 12) / 72 as a 32-bit value
                                           " 30", "0.0", " 40",
                                           "0.0833333358168602",  // 50 % of 12 points, in inches
                                           " 50", "90", "  1", "Ab\x80?"}));
}

TEST(DxfTextEntity, EmptyTextStillGivesAnEntity) {
    DxfOutput out(72);
    DxfExportOptions options;
    DxfPageWriter writer(out, options);
    ttext t = TextRecord();
    t.col1 = 0;
    writer.WriteTextObject(t, u"\x01\x02");
    const Lines lines = DxfLines(out.text());
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[3], "  0");  // black: colour 0, layer "0"
    EXPECT_EQ(lines[5], "0");
    EXPECT_EQ(lines[16], "  1");
    EXPECT_EQ(lines[17], "");
}

int BoldContours(std::u16string_view text) {
    const MatchedFont font = MatchFontFile("Arial", true, false);
    if (font.file.empty()) return -1;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    FT_Face face = nullptr;
    int total = 0;
    if (FT_New_Face(library, font.file.c_str(), font.index, &face) == 0) {
        for (const char16_t c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE) == 0) total += face->glyph->outline.n_contours;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return total;
}

TEST(DxfTextEntity, ConvertTextToVectorWritesEveryContourOfEveryGlyph) {
    if (MatchFontFile("Arial", true, false).file.find("LiberationSans-Bold") == std::string::npos) {
        GTEST_SKIP() << "Arial is not matched by Liberation Sans Bold here";
    }
    const std::u16string text = u"Halvora 80%";
    const int contours = BoldContours(text);
    ASSERT_GT(contours, 10);
    DxfExportOptions options;
    options.TextasVectorCheck = true;  // FontBox keeps its default, "Arial"
    DxfOutput out(72);
    DxfPageWriter writer(out, options);
    ttext t = TextRecord();
    t.alpha = 0;
    writer.WriteTextObject(t, text);
    const Lines lines = DxfLines(out.text());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 0);
    // An outline polyline is on layer "0" without colour; its vertices have no bulge line.
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 10),
              (Lines{"0", "POLYLINE", "8", "0", "66", "1", "0", "VERTEX", "8", "0"}));
    EXPECT_EQ(lines[10], "10");
    EXPECT_EQ(lines[12], "20");
    EXPECT_EQ(lines[14], "0");
    EXPECT_EQ(lines[15], "VERTEX");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POLYLINE"), contours);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQEND"), contours);
    // Every outline lies between the text's baseline (y0 - 12/72) and its top line y0 = 2 inch,
    // give or take the overshoot of round letters, and starts at its x0 = 1 inch.
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f;
    for (size_t i = 0; i + 3 < lines.size(); ++i) {
        if (lines[i] != "10" || lines[i + 2] != "20") continue;
        minX = std::min(minX, std::stof(lines[i + 1]));
        minY = std::min(minY, std::stof(lines[i + 3]));
        maxY = std::max(maxY, std::stof(lines[i + 3]));
    }
    EXPECT_NEAR(minY, 2 - 12.0f / 72, 0.01f);
    EXPECT_LT(maxY, 2.0f);
    EXPECT_NEAR(minX, 1.0f, 0.02f);
}

}  // namespace
}  // namespace halvora
