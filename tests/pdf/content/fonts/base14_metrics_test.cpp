// Widths from the built-in metrics of the standard fonts for fonts that give none.
#include "fonts_fixture.h"

#include "pdf/content/base14_metrics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace halvora::testing {
namespace {

class Base14Widths : public FontsTest {
protected:
    const TPDFFont& ReadNamed(const std::string& basefont, const std::string& more = "") {
        return ReadOne("<</Type /Font /Subtype /Type1 /BaseFont " + basefont + more + ">>");
    }
};

struct KnownWidth {
    const char* font;
    int code;
    int width;
};

TEST_F(Base14Widths, KnownWidthsOfEachFamily) {
    const KnownWidth cases[] = {
        {"/Helvetica", 32, 278},           {"/Helvetica", 65, 667},          {"/Helvetica", 87, 944},
        {"/Helvetica", 64, 1015},          {"/Helvetica-Bold", 65, 722},     {"/Helvetica-Bold", 105, 278},
        {"/Helvetica-Oblique", 97, 556},   {"/Helvetica-BoldOblique", 109, 889},
        {"/Times-Roman", 32, 250},         {"/Times-Roman", 65, 722},        {"/Times-Roman", 126, 541},
        {"/Times-Bold", 65, 722},          {"/Times-Bold", 77, 944},         {"/Times-Italic", 65, 611},
        {"/Times-Italic", 102, 278},       {"/Times-BoldItalic", 65, 667},   {"/Symbol", 32, 250},
        {"/Symbol", 97, 631},              {"/Symbol", 126, 549},            {"/ZapfDingbats", 32, 278},
    };
    for (const KnownWidth& c : cases) {
        const TPDFFont& f = ReadNamed(c.font);
        EXPECT_TRUE(f.widthdefined[static_cast<size_t>(c.code)]) << c.font << " " << c.code;
        EXPECT_EQ(f.widths[static_cast<size_t>(c.code)], static_cast<float>(c.width)) << c.font << " " << c.code;
        EXPECT_TRUE(f.hasencoding) << c.font;
    }
}

TEST_F(Base14Widths, OnlyCodes32To126) {
    const TPDFFont& f = ReadNamed("/Helvetica");
    EXPECT_FALSE(f.widthdefined[161]);
    EXPECT_FALSE(f.widthdefined[31]);
    EXPECT_EQ(std::count(f.widthdefined.begin(), f.widthdefined.end(), true), 95);
    const TPDFFont& s = ReadNamed("/Symbol");
    EXPECT_EQ(std::count(s.widthdefined.begin(), s.widthdefined.end(), true), 95);
    // ZapfDingbats' codes carry their built-in glyph names a1, a2 ...: their widths are found by
    // name, beyond 126 too (without them a check mark was drawn at the width of a space).
    const TPDFFont& z = ReadNamed("/ZapfDingbats");
    EXPECT_TRUE(z.widthdefined[32]);
    EXPECT_EQ(z.widths[52], 846.0f);  // a20, the check mark
    EXPECT_TRUE(z.widthdefined[161]);
    EXPECT_FALSE(z.widthdefined[31]);
}

TEST_F(Base14Widths, NoExactNameNoMetrics) {
    for (const char* name : {"/Courier", "/Helvetica,Bold", "/ABCDEF+Helvetica", "/helvetica", "/Arial"}) {
        const TPDFFont& f = ReadNamed(name);
        EXPECT_EQ(std::count(f.widthdefined.begin(), f.widthdefined.end(), true), 0) << name;
    }
}

TEST_F(Base14Widths, GivenWidthsAreKept) {
    std::string widths = " /FirstChar 32 /Widths [";
    for (int i = 32; i <= 255; ++i) widths += " 1";
    widths += "]";
    const TPDFFont& f = ReadNamed("/Helvetica", widths);
    for (size_t k = 0; k < 224; ++k) EXPECT_EQ(f.widths[k], 1.0f) << k;
    // Entries past the given ones are entries of codes above 255: the metrics give them nothing.
    EXPECT_FALSE(f.widthdefined[224]);
}

TEST_F(Base14Widths, FirstCharShiftsTheEntries) {
    const TPDFFont& f = ReadNamed("/Helvetica", " /FirstChar 65 /Widths [100]");
    EXPECT_EQ(f.widths[0], 100.0f);      // code 65 keeps its given width
    EXPECT_EQ(f.widths[1], 667.0f);      // code 66, B
    EXPECT_FALSE(f.widthdefined[200]);   // codes below /FirstChar have no entry
}

TEST_F(Base14Widths, NegativeFirstCharStaysInsideTheTable) {
    // Every code from 1 to 255 maps to entry code + 10; entries past 255 are not written.
    const TPDFFont& f = ReadNamed("/Helvetica", " /FirstChar -10");
    EXPECT_EQ(f.widths[42], 278.0f);   // code 32
    EXPECT_EQ(f.widths[75], 667.0f);   // code 65
    EXPECT_EQ(f.widths[136], 584.0f);  // code 126
    EXPECT_EQ(std::count(f.widthdefined.begin(), f.widthdefined.end(), true), 95);
}

TEST(Base14Metrics, GlyphNamesAreLookedUpByTheirStandardCode) {
    TPDFFont f;
    f.basefont = u"/Times-Roman";
    f.glyphnamedefined[200] = true;
    f.glyphnames.Set(200, "A");
    f.glyphnamedefined[65] = true;
    f.glyphnames.Set(65, "Euro");  // a Latin name without a Standard code
    f.glyphnamedefined[66] = true;
    f.glyphnames.Set(66, "g123");  // not a Latin name
    f.glyphnamedefined[67] = true;
    f.glyphnames.Set(67, "quotesingle");  // Standard 169: past the lines that hold codes
    ApplyBase14WidthsToFont(f);
    EXPECT_EQ(f.widths[200], 722.0f);
    EXPECT_EQ(f.glyphindex[200], 65);
    EXPECT_FALSE(f.widthdefined[65]);
    EXPECT_EQ(f.glyphindex[65], 0);
    EXPECT_FALSE(f.widthdefined[66]);
    EXPECT_FALSE(f.widthdefined[67]);
    EXPECT_EQ(f.glyphindex[67], 169);
    EXPECT_EQ(f.widths[97], 444.0f);  // code 97 has no glyph name: its own code
}

TEST(Base14Metrics, NamesOfTheFontsOwnAreLookedUpByName) {
    // ZapfDingbats' built-in names: the check marks a19 and a20 keep their widths.
    TPDFFont f;
    f.basefont = u"/ZapfDingbats";
    for (const auto& [code, name] : {std::pair{51, "a19"}, {52, "a20"}, {53, "nosuchname"}}) {
        f.glyphnamedefined[static_cast<size_t>(code)] = true;
        f.glyphnames.Set(static_cast<size_t>(code), name);
    }
    ApplyBase14WidthsToFont(f);
    EXPECT_EQ(f.widths[51], 755.0f);
    EXPECT_EQ(f.widths[52], 846.0f);
    EXPECT_FALSE(f.widthdefined[53]);
}

TEST(Base14Metrics, LookUpNeedsTheLineOfThatCode) {
    const TBase14Font* h = FindBase14Font(u"/Helvetica");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Base14MetricWidth(*h, 32), 278);
    EXPECT_EQ(Base14MetricWidth(*h, 126), 584);
    EXPECT_FALSE(Base14MetricWidth(*h, 161).has_value());
    EXPECT_FALSE(Base14MetricWidth(*h, 31).has_value());
    EXPECT_FALSE(Base14MetricWidth(*h, 100000).has_value());
    EXPECT_EQ(FindBase14Font(u"/Courier"), nullptr);
    for (const TBase14Font& f : Base14Fonts) {
        ASSERT_GE(f.metrics.size(), 95u) << f.basefont;
        for (int c = 32; c <= 126; ++c) EXPECT_EQ(f.metrics[static_cast<size_t>(c - 32)].code, c) << f.basefont;
    }
}

// The widths of codes 32 to 126 against the published AFM files of the core fonts, where a copy of
// them is installed: every code, every one of the ten fonts, and the glyph name of each line.
TEST(Base14Metrics, CodesThirtyTwoToOneTwentySixMatchThePublishedMetrics) {
    const std::filesystem::path dir = "/usr/share/matplotlib/mpl-data/fonts/pdfcorefonts";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no AFM files of the core fonts at " << dir;
    for (const TBase14Font& font : Base14Fonts) {
        std::ifstream afm(dir / (std::string(font.basefont.substr(1)) + ".afm"));
        ASSERT_TRUE(afm) << font.basefont;
        std::map<int, std::pair<int, std::string>> published;  // code -> width, glyph name
        for (std::string line; std::getline(afm, line);) {
            if (line.rfind("C ", 0) != 0) continue;
            int code = -1, width = -1;
            std::string name;
            std::istringstream in(line);
            for (std::string part; std::getline(in, part, ';');) {
                std::istringstream words(part);
                std::string key;
                words >> key;
                if (key == "C") words >> code;
                if (key == "WX") words >> width;
                if (key == "N") words >> name;
            }
            if (code >= 32 && code <= 126) published[code] = {width, name};
        }
        ASSERT_EQ(published.size(), 95u) << font.basefont;
        for (const auto& [code, metric] : published) {
            EXPECT_EQ(Base14MetricWidth(font, code), metric.first) << font.basefont << " code " << code;
            EXPECT_EQ(font.metrics[static_cast<size_t>(code - 32)].name, metric.second) << font.basefont << " " << code;
        }
    }
}

}  // namespace
}  // namespace halvora::testing
