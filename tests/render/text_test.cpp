// Text drawing: the size factors, the installed-font choice, the glyph cache's size limit and
// text on a page.
#include "render_fixture.h"

#include "render/glyph_cache.h"
#include "pdf/content/interpreter.h"
#include "render/installed_fonts.h"
#include "render/text_painter.h"
#include "foundation/utf.h"
#include "platform/font_match.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace halvora::testing {
namespace {

TEST(TextDrawing, SizeFactors) {
    for (const auto& [size, factor] : {std::pair{0.5f, 100}, {0.99f, 100}, {1.0f, 10}, {9.99f, 10}, {10.0f, 2},
                                       {400.0f, 2}}) {
        EXPECT_EQ(SizeFactor(size), factor) << size;
    }
}

TEST(InstalledFonts, EditDistanceAndSimilarity) {
    struct Case {
        const char16_t *a, *b;
        int distance;
    };
    const Case cases[] = {{u"", u"", 0},       {u"Arial", u"Arial", 0}, {u"Arial", u"Arail", 1},  // a swap costs one
                          {u"Arial", u"Aria", 1}, {u"Times", u"Tomes", 1}, {u"abc", u"", 3},
                          {u"Courier New", u"Courier", 4}};
    for (const Case& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << std::string(c.a, c.a + 3);
    EXPECT_DOUBLE_EQ(NameSimilarity(u"", u"", false), 1);
    EXPECT_DOUBLE_EQ(NameSimilarity(u"ARIAL", u"arial", true), 1);
    EXPECT_DOUBLE_EQ(NameSimilarity(u"ARIAL", u"arial", false), 0);
    EXPECT_DOUBLE_EQ(NameSimilarity(u"Arial", u"Aria", true), 0.8);
}

TEST(InstalledFonts, SubstitutionAndChoice) {
    EXPECT_EQ(SubstituteFaceName(u"Helvetica"), u"Arial");
    EXPECT_EQ(SubstituteFaceName(u"Courier"), u"Courier New");
    EXPECT_EQ(SubstituteFaceName(u"Times"), u"Times New Roman");
    EXPECT_EQ(SubstituteFaceName(u"helvetica"), u"helvetica");  // exact and case-sensitive
    double score = 0;
    const std::vector<std::u16string> installed = {u"Arial Black", u"Arial", u"DejaVu Sans"};
    EXPECT_EQ(ChooseInstalledFont(SubstituteFaceName(u"Helvetica"), installed, score), u"Arial");
    EXPECT_DOUBLE_EQ(score, 1);
    // Ties go to the first listed.
    EXPECT_EQ(ChooseInstalledFont(u"Abc", {u"Abd", u"Abe"}, score), u"Abd");
    // Nothing alike: the name stays.
    EXPECT_EQ(ChooseInstalledFont(u"xyz", {u"Abc"}, score), u"xyz");
    EXPECT_EQ(score, 0);
}

// A standard family that the file does not embed is drawn with the installed face of its own
// design (the base-35 fonts fontconfig offers for it), not with the Windows face of the same
// widths: Courier is no Courier New.
TEST(InstalledFonts, StandardFamiliesTakeTheFacesOfTheirDesign) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    const std::pair<std::u16string, std::string> cases[] = {
        {u"Courier", "NimbusMonoPS-Regular"}, {u"Helvetica", "NimbusSans-Regular"}, {u"Times", "NimbusRoman-Regular"}};
    for (const auto& [name, file] : cases) {
        const MatchedFont want = MatchFontFile(ToUtf8(name), false, false);
        if (want.file.find(file) == std::string::npos) GTEST_SKIP() << "fonts-urw-base35 is not installed";
        TPDFFont font;
        font.fontname = name;
        LoadInstalledFont(doc, font);
        EXPECT_TRUE(font.faceloaded);
        EXPECT_EQ(font.systemfontfile.path, want.file) << file;
    }
}

TEST(GlyphCache, GlyphsFrom30000BytesAreNotKept) {
    TPDFFont font;
    Tfontresult small, large;
    small.buffer.resize(29999);
    large.buffer.resize(30000);
    EXPECT_TRUE(CacheGlyph(font, 65, small));
    EXPECT_FALSE(CacheGlyph(font, 66, large));
    ASSERT_TRUE(font.glyphcache);
    EXPECT_EQ(font.glyphcache->entries.count(65), 1u);
    EXPECT_EQ(font.glyphcache->entries.count(66), 0u);
}

int InkColumns(const QImage& img, int row) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += PixelAt(img, x, row) != 0xFFFFFFu;
    return n;
}

const std::string kHelvetica = "<</Font <</F1 5 0 R>>>>";
const std::map<int, std::string> kHelveticaObjects = {
    {5, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>"}};

TEST(TextDrawing, InstalledFontTextIsDrawnInItsColour) {
    RenderDoc d("BT /F1 40 Tf 1 0 0 rg 10 30 Td (HH) Tj ET", kHelvetica, kHelveticaObjects);
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_GT(InkColumns(img, 55), 10);
    bool red = false;
    for (int x = 0; x < 100; ++x) red = red || (qRed(img.pixel(x, 55)) >= 250 && qGreen(img.pixel(x, 55)) <= 5);
    EXPECT_TRUE(red);
}

// An embedded Type 1 program whose own encoding swaps A and B. With /Encoding naming no encoding
// (a name outside the table, as /NULL) or no /Encoding at all, code 65 draws the program's B, as
// code 66 does through StandardEncoding; a name outside the table drew the standard A instead.
TEST(TextDrawing, AType1FontWithAnUnknownEncodingNameUsesItsProgramsEncoding) {
    std::ifstream in("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", std::ios::binary);
    ASSERT_TRUE(in) << "the URW fonts are installed by the set-up";
    std::string program{std::istreambuf_iterator<char>(in), {}};
    const std::string standard = "/Encoding StandardEncoding def";
    const size_t at = program.find(standard);
    ASSERT_NE(at, std::string::npos);
    program.replace(at, standard.size(),
                    "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /B put\ndup 66 /A put\n"
                    "readonly def");
    const auto draw = [&](const std::string& encoding, const std::string& text) {
        RenderDoc d("BT /F1 60 Tf 20 25 Td (" + text + ") Tj ET", "<</Font <</F1 5 0 R>>>>",
                    {{5, "<</Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular " + encoding +
                             " /FontDescriptor 6 0 R>>"},
                     {6, "<</Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 /FontBBox [0 -300 1000 1000] "
                         "/ItalicAngle 0 /Ascent 700 /Descent -300 /CapHeight 700 /StemV 80 /FontFile 7 0 R>>"},
                     {7, Stream(program, " /Length1 " + std::to_string(program.size()) + " /Length2 0 /Length3 0")}});
        EXPECT_TRUE(d.opened);
        return d.Paint();
    };
    const QImage b = draw("/Encoding /StandardEncoding", "B");
    const QImage a = draw("/Encoding /StandardEncoding", "A");
    ASSERT_GT(InkColumns(b, 50), 10);
    ASSERT_NE(a, b);
    for (const char* encoding : {"/Encoding /NULL", ""}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(draw(encoding, "A"), b);
    }
}

// A font drawn with an installed face takes the glyph its encoding names for each code, as other
// readers do: MacRoman's 0xCA is a space (the code read as Unicode drew an E with a circumflex),
// and a /Differences name wins over the face's own encoding (Symbol's code 1 drew no mu).
TEST(TextDrawing, AnInstalledFaceDrawsTheGlyphsTheEncodingNames) {
    const auto draw = [](const std::string& font, const std::string& text) {
        RenderDoc d("BT /F1 30 Tf 5 30 Td (" + text + ") Tj ET", "<</Font <</F1 5 0 R>>>>",
                    {{5, "<</Type /Font /Subtype /Type1 " + font + ">>"}});
        EXPECT_TRUE(d.opened);
        return d.Paint(72, 1);
    };
    const struct {
        const char* font;
        std::string text, same;
    } cases[] = {
        {"/BaseFont /Times-Roman /Encoding /MacRomanEncoding", "A\xca" "B", "A B"},
        {"/BaseFont /Symbol /Encoding <</Differences [1 /mu]>>", "\x01", "m"},
        {"/BaseFont /Helvetica /Encoding <</BaseEncoding /WinAnsiEncoding /Differences [1 /B]>>", "A\x01", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string plain = std::string(c.font).starts_with("/BaseFont /Symbol") ? "/BaseFont /Symbol" : c.font;
        const QImage img = draw(c.font, c.text);
        EXPECT_GT(InkColumns(img, 55), 5);
        EXPECT_EQ(img, draw(plain, c.same));
    }
}

// A subset font whose program is empty is drawn with an installed face, fitted to the
// document's widths like any other font; it kept the face's own widths, running past its place.
TEST(TextDrawing, AnInstalledFaceStandingInForASubsetIsFittedToItsWidths) {
    const auto draw = [](const std::string& name) {
        RenderDoc d("BT /F1 40 Tf 5 30 Td (HHH) Tj ET", "<</Font <</F1 5 0 R>>>>",
                    {{5, "<</Type /Font /Subtype /Type1 /BaseFont /" + name +
                             " /FirstChar 72 /LastChar 72 /Widths [400] /FontDescriptor 6 0 R>>"},
                     {6, "<</Type /FontDescriptor /FontName /" + name +
                             " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 "
                             "/CapHeight 700 /StemV 80 /FontFile3 7 0 R>>"},
                     {7, Stream(std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8), " /Subtype /Type1C /Filter /FlateDecode")}});
        EXPECT_TRUE(d.opened);
        return d.Paint();
    };
    const QImage subset = draw("ABCDEF+Helvetica");
    EXPECT_LE(InkColumns(subset, 55), 48);  // three glyphs 16 points apart, not the face's 29
    EXPECT_EQ(subset, draw("Helvetica"));
}

// Word spacing goes with the one-byte code 32, whatever glyph the encoding gives it, and with no
// other code: a code 32 drawing an A was set without it, a MacRoman space (0xCA) with it.
TEST(TextDrawing, WordSpacingFollowsCode32NotTheGlyph) {
    const auto draw = [](const std::string& encoding, const std::string& show) {
        RenderDoc d("BT /F1 20 Tf 10 40 Td " + show + " ET", "<</Font <</F1 5 0 R>>>>",
                    {{5, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding " + encoding + ">>"}},
                    "0 0 200 100");
        EXPECT_TRUE(d.opened);
        return d.Paint();
    };
    const std::string adrawnat32 = "<</BaseEncoding /WinAnsiEncoding /Differences [32 /A]>>";
    const QImage spaced = draw(adrawnat32, "50 Tw (A A) Tj");
    EXPECT_GT(InkColumns(spaced, 55), 20);
    EXPECT_EQ(spaced, draw(adrawnat32, "[(AA) -2500 (A)] TJ"));
    EXPECT_EQ(draw("/MacRomanEncoding", "50 Tw (A\xca" "A) Tj"), draw("/MacRomanEncoding", "(A A) Tj"));
}

// An embedded TrueType program read through its Unicode charmap draws the glyph of the name the
// named encoding gives each code: MacRoman's 0xC9 and WinAnsi's 0x85 are the ellipsis (0xC9 as
// Unicode drew an E acute, and a custom font's mark at U+2026 went missing).
TEST(TextDrawing, AnEmbeddedTrueTypeFontDrawsTheGlyphsItsEncodingNames) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "the DejaVu fonts are installed by the set-up";
    const std::string program{std::istreambuf_iterator<char>(in), {}};
    const auto draw = [&](const std::string& encoding, const std::string& text) {
        RenderDoc d("BT /F1 40 Tf 10 30 Td (" + text + ") Tj ET", "<</Font <</F1 5 0 R>>>>",
                    {{5, "<</Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding " + encoding +
                             " /FontDescriptor 6 0 R>>"},
                     {6, "<</Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [0 -300 1000 1000] "
                         "/ItalicAngle 0 /Ascent 900 /Descent -300 /CapHeight 700 /StemV 80 /FontFile2 7 0 R>>"},
                     {7, Stream(program, " /Length1 " + std::to_string(program.size()))}});
        EXPECT_TRUE(d.opened);
        return d.Paint();
    };
    const QImage ellipsis = draw("<</BaseEncoding /WinAnsiEncoding /Differences [65 /ellipsis]>>", "A");
    EXPECT_GT(InkColumns(ellipsis, 68), 5);
    EXPECT_EQ(draw("/MacRomanEncoding", "\xc9"), ellipsis);
    EXPECT_EQ(draw("/WinAnsiEncoding", "\x85"), ellipsis);
}

TEST(TextDrawing, InvisibleTextDrawsNothingButAdvances) {
    RenderDoc visible("BT /F1 40 Tf 0 30 Td (HH) Tj ET", kHelvetica, kHelveticaObjects);
    RenderDoc invisible("BT /F1 40 Tf 0 30 Td 3 Tr (H) Tj 0 Tr (H) Tj ET", kHelvetica, kHelveticaObjects);
    ASSERT_TRUE(visible.opened && invisible.opened);
    const QImage a = visible.Paint(), b = invisible.Paint();
    int firstInk = -1;
    for (int x = 0; x < 100 && firstInk < 0; ++x)
        if (PixelAt(b, x, 55) != 0xFFFFFFu) firstInk = x;
    EXPECT_GT(firstInk, 25);  // the second H, one advance in
    // The second H lies where it lies when both are drawn.
    for (int x = firstInk; x < 100; ++x) EXPECT_EQ(PixelAt(a, x, 55), PixelAt(b, x, 55)) << x;
}

TEST(TextDrawing, DrawOnlyTextLeavesOutPathsAndPictures) {
    // A red square, a picture and black text: with the option acting, the text alone is drawn.
    RenderDoc d("1 0 0 rg 60 60 30 30 re f q 20 0 0 20 10 70 cm BI /W 1 /H 1 /BPC 8 /CS /RGB ID \x01\x01\xff EI Q "
                "BT /F1 40 Tf 0 g 5 10 Td (HH) Tj ET",
                kHelvetica, kHelveticaObjects);
    ASSERT_TRUE(d.opened);
    for (const bool onlytext : {false, true}) {
        d.doc->viewoptions.DrawOnlyTextinEditModeCheck = onlytext;
        const QImage img = d.Paint();
        EXPECT_EQ(PixelAt(img, 75, 25), onlytext ? 0xFFFFFFu : 0xFF0000u);
        EXPECT_EQ(PixelAt(img, 20, 20), onlytext ? 0xFFFFFFu : 0x0101FFu);
        EXPECT_GT(InkColumns(img, 85), 10) << onlytext;  // the text stays
    }
}

// Where an upright edge of ink begins in row y, searching right from x, in pixels: a pixel
// partly covered counts its uncovered share. -1 when the row has no ink there.
double InkStartInRow(const QImage& img, int y, int x) {
    for (; x < img.width(); ++x) {
        const int ink = 255 - qRed(PixelAt(img, x, y));
        if (ink > 0) return x + 1 - ink / 255.0;
    }
    return -1;
}

// Glyphs lie where the text puts them to a quarter of a pixel across the page, so a letter set a
// quarter pixel further right is drawn a quarter pixel further right (placed on whole pixels, it
// moved by nothing or by a whole pixel). All are drawn from one font's cache, which must keep
// them apart. Down the page they sit on whole pixels, so a line keeps one crisp baseline.
TEST(TextDrawing, GlyphsArePlacedToAQuarterPixelAcrossThePage) {
    const double steps[] = {0, 0.25, 0.5, 0.75, 1};
    std::string content;
    for (size_t i = 0; i < std::size(steps); ++i) {
        content += "BT /F1 20 Tf " + std::to_string(10 + 20 * static_cast<double>(i) + steps[i]) + " 60 Td (l) Tj ET ";
    }
    // Two letters a tenth of a point apart down the page.
    content += "BT /F1 20 Tf 150 59.9 Td (l) Tj ET BT /F1 20 Tf 170 60 Td (l) Tj ET";
    RenderDoc d(content, kHelvetica, kHelveticaObjects, "0 0 200 100");
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    // The stems' left edges across row 35.
    const double first = InkStartInRow(img, 35, 5);
    ASSERT_GT(first, 0);
    for (size_t i = 1; i < std::size(steps); ++i) {
        const int cell = 20 * static_cast<int>(i);
        EXPECT_NEAR(InkStartInRow(img, 35, 5 + cell) - first - cell, steps[i], 0.02) << steps[i];
    }
    EXPECT_EQ(img.copy(145, 15, 20, 30), img.copy(165, 15, 20, 30));
}

// The pixel and quarter of a pen position, also left of the page (text running in from outside
// a band): the quarter the origin lies in, never rounded towards zero.
TEST(TextDrawing, GlyphPlacesTakeTheQuarterTheOriginLiesIn) {
    struct Case {
        double x, y;
        int px, py, quarter;
    };
    const Case cases[] = {{10, 5, 10, 5, 0},      {10.3, 5.4, 10, 5, 1},  {10.99, 5.6, 10, 6, 3},
                          {-0.1, -0.4, -1, 0, 3}, {-2.5, -2.6, -3, -3, 2}, {0.75, 0.5, 0, 0, 3}};
    for (const Case& c : cases) {
        const GlyphPlace place = PlaceGlyph({c.x, c.y});
        EXPECT_EQ(place.pixel, QPoint(c.px, c.py)) << c.x << " " << c.y;
        EXPECT_EQ(place.phase.x, c.quarter) << c.x;
    }
}

// Two Type 3 fonts whose glyph "a" draws the picture /I1 of the font's own resources over its
// em square: in font A an image mask whose left half is ink, in font B one green pixel. Both
// name their picture /I1, so each glyph must find its own font's. Patterns /P (tiling) and /S
// (shading) both paint magenta.
RenderDoc Type3PictureFonts(const std::string& content) {
    const std::string font = "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                             "/FirstChar 97 /LastChar 97 /Widths [1000] /Encoding <</Differences [97 /a]>> ";
    return RenderDoc(
        content, "<</Font <</A 5 0 R /B 6 0 R>> /Pattern <</P 11 0 R /S 12 0 R>>>>",
        {{5, font + "/CharProcs <</a 7 0 R>> /Resources <</XObject <</I1 8 0 R>>>>>>"},
         {6, font + "/CharProcs <</a 7 0 R>> /Resources 10 0 R>>"},
         {7, Stream("1000 0 d0 1000 0 0 1000 0 0 cm /I1 Do")},
         {8, Stream(std::string(1, '\x40'), " /Subtype /Image /Width 2 /Height 1 /ImageMask true")},
         {9, Stream(std::string("\x00\xff\x00", 3), " /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB")},
         {10, "<</XObject <</I1 9 0 R>>>>"},
         {11, Stream("1 0 1 rg 0 0 4 4 re f",
                     " /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Resources <<>>")},
         {12, "<</PatternType 2 /Shading <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
              "/Function <</FunctionType 2 /Domain [0 1] /C0 [1 0 1] /C1 [1 0 1] /N 1>> /Extend [true true]>>>>"}});
}

// A glyph procedure draws the pictures of its font's resources (they were not found, and a red
// cross stood in for each), and a negative font size turns the glyph half a turn, which a
// negative horizontal scaling turns back across (the glyph was drawn mirrored). Under a pattern
// fill the mask takes the pattern (it had taken the colour set before the pattern), and the
// picture keeps its own colours.
TEST(TextDrawing, Type3GlyphsDrawTheirFontsPicturesTurnedByANegativeSize) {
    struct Case {
        const char* what;
        std::string content;
        QPoint ink, clear;
        QRgb colour;
    };
    const Case cases[] = {
        {"mask of font A", "BT 0 0 1 rg /A 20 Tf 10 10 Td (a) Tj ET", {15, 80}, {25, 80}, 0x0000FF},
        {"picture of font B", "BT /B 20 Tf 50 10 Td (a) Tj ET", {60, 80}, {40, 80}, 0x00FF00},
        {"negative size", "BT 0 0 1 rg /A -20 Tf 50 50 Td (a) Tj ET", {45, 60}, {35, 60}, 0x0000FF},
        {"negative size and scaling", "BT 0 0 1 rg -100 Tz /A -20 Tf 50 50 Td (a) Tj ET", {55, 60}, {65, 60}, 0x0000FF},
        {"mask under a tiling pattern", "BT /Pattern cs /P scn /A 20 Tf 10 10 Td (a) Tj ET", {15, 80}, {25, 80}, 0xFF00FF},
        {"mask under a shading", "BT /Pattern cs /S scn /A 20 Tf 10 10 Td (a) Tj ET", {15, 80}, {25, 80}, 0xFF00FF},
        {"picture under a pattern", "BT /Pattern cs /P scn /B 20 Tf 50 10 Td (a) Tj ET", {60, 80}, {40, 80}, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderDoc d = Type3PictureFonts(c.content);
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        EXPECT_EQ(PixelAt(img, c.ink.x(), c.ink.y()), c.colour);
        EXPECT_EQ(PixelAt(img, c.clear.x(), c.clear.y()), 0xFFFFFFu);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) red += PixelAt(img, x, y) == 0xFF0000u;
        EXPECT_EQ(red, 0);
    }
}

TEST(GlyphCache, DroppingTheInterpretationFreesEveryCacheOnce) {
    RenderDoc d("BT /F1 40 Tf 5 30 Td (HH) Tj ET", kHelvetica, kHelveticaObjects);
    ASSERT_TRUE(d.opened);
    d.Paint();
    auto& fonts = d.doc->fontrecords.fonts;
    ASSERT_GE(fonts.count, 1u);
    ASSERT_TRUE(fonts[0].glyphcache);
    // A pasted copy of the font shares its cache.
    TPDFFont* copy = fonts.Add();
    copy->glyphcache = fonts[0].glyphcache;
    const std::weak_ptr<TGlyphCache> cache = fonts[0].glyphcache;
    deinterpretall(*d.doc);
    for (const TPDFFont& f : fonts) EXPECT_FALSE(f.glyphcache);
    EXPECT_TRUE(cache.expired());
    EXPECT_FALSE(d.doc->pages[0].interpreted);
    // The next painting interprets the page and fills a cache again.
    EXPECT_GT(InkColumns(d.Paint(), 55), 10);
    EXPECT_TRUE(fonts[0].glyphcache);
}

}  // namespace
}  // namespace halvora::testing
