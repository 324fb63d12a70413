// Text as glyph outlines: the path text of glyphs and the groups of the lines.
#include "pdf/content/content_splice.h"
#include "edit/text/new_font.h"
#include "edit/text/new_text.h"
#include "edit/text/vector_text.h"
#include "edit_fixture.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;

size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST(VectorText, GlyphPaths) {
    EditFixture f({""});
    // "I" of Liberation Sans: one contour of straight lines; "O": two contours of quadratic
    // pieces, each flattened into 16 lines; a blank only advances.
    const std::string i = VectorTextLinePath(f.doc(), u"I", u"Arial", false, false);
    ASSERT_FALSE(i.empty()) << "no installed face for Arial";
    EXPECT_EQ(Count(i, " m \r\n"), 1u);
    EXPECT_EQ(Count(i, " f \r\n"), 1u);
    EXPECT_EQ(Count(i, " l \r\n"), 4u);  // the rectangle's sides, the last back to the start
    const std::string o = VectorTextLinePath(f.doc(), u"O", u"Arial", false, false);
    EXPECT_EQ(Count(o, " m \r\n"), 2u);
    // FreeType's own count of the pieces: 16 lines per quadratic piece, one per straight one.
    struct Pieces {
        size_t lines = 0, conics = 0;
    } pieces;
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, MatchFontFile("Arial", false, false).file.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Load_Char(face, 'O', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector*, void*) { return 0; };
    funcs.line_to = [](const FT_Vector*, void* u) { return ++static_cast<Pieces*>(u)->lines, 0; };
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* u) { return ++static_cast<Pieces*>(u)->conics, 0; };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 0; };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &pieces);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    EXPECT_GT(pieces.conics, 0u);
    // Each contour may add one closing line when its last piece does not end at its start.
    const size_t written = Count(o, " l \r\n");
    EXPECT_GE(written, 16 * pieces.conics + pieces.lines);
    EXPECT_LE(written, 16 * pieces.conics + pieces.lines + 2);
    const std::string blank = VectorTextLinePath(f.doc(), u" I", u"Arial", false, false);
    EXPECT_EQ(Count(blank, " m \r\n"), 1u);
    // The blank's advance (278 units) moves the I.
    std::istringstream a(i), b(blank);
    int ax = 0, bx = 0;
    a >> ax;
    b >> bx;
    EXPECT_EQ(bx - ax, 278);
}

TEST(VectorText, TwoLinesAtTwentyPoints) {
    EditFixture f({"0 0 m 1 1 l S"});
    VectorTextValues v;
    v.text = u"A\nB";
    v.size = 20;
    v.x = 50;
    v.y = 100;
    v.colour = 0x0000FF;  // red
    ASSERT_TRUE(AddVektorText(f.doc(), v));
    const std::string c = f.Content();
    EXPECT_NE(c.find("q\r\n1 0 0 rg\r\n1 0 0 RG\r\n0.02 0 0 0.02 50 100 cm\r\n"), std::string::npos) << c.substr(0, 200);
    EXPECT_NE(c.find("q\r\n1 0 0 rg\r\n1 0 0 RG\r\n0.02 0 0 0.02 50 80 cm\r\n"), std::string::npos);
    EXPECT_EQ(Count(c, "Q\r\n"), 2u);
}

// Dark pixels of page n of pdf at 300 dpi; -1 when it cannot be rendered.
int64_t InkPixels(const std::filesystem::path& pdf, int n) {
    const std::filesystem::path prefix = pdf.parent_path() / ("ink" + std::to_string(n));
    const std::string p = std::to_string(n);
    const std::string command = "pdftoppm -r 300 -gray -f " + p + " -l " + p + " -singlefile '" + pdf.string() + "' '" +
                                prefix.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    int64_t ink = 0;
    for (char c; in.get(c);) ink += static_cast<uint8_t>(c) < 128;
    return ink;
}

TEST(VectorText, InkMatchesTheSameTextAsEmbeddedFont) {
    // Page 1: the string as vector text; page 2: as text in the same face, embedded.
    EditFixture f({"0 0 m 0 0 l S", "0 0 m 0 0 l S"});
    DocumentState& doc = f.doc();
    const std::u16string text = u"Hamburgefonstiv 0@&";
    for (const std::u16string face : {u"Arial", u"DejaVu Sans"}) {
        SCOPED_TRACE(std::string(face.begin(), face.end()));
        VectorTextValues v;
        v.text = text;
        v.face = face;
        v.x = 10, v.y = 100, v.size = 16;
        f.ShowPage(1);
        ASSERT_TRUE(AddVektorText(doc, v));
        f.ShowPage(2);
        NewFontChoice c;
        c.face = face;
        c.embed = true;
        NewTextValues t;
        t.text = text;
        t.fontnr = AddNewFont(doc, c);
        t.size = 16;
        ASSERT_TRUE(AddNewText(doc, 10, 100, 0, t));
        const std::string name = face == u"Arial" ? "liberation.pdf" : "dejavu.pdf";
        f.SaveAndReopen(name);
        if (std::system("command -v pdftoppm >/dev/null") != 0) GTEST_SKIP() << "poppler missing";
        const int64_t vector = InkPixels(f.folder() / name, 1), embedded = InkPixels(f.folder() / name, 2);
        ASSERT_GT(embedded, 1000);
        RecordProperty(name + " ink vector/embedded", std::to_string(vector) + "/" + std::to_string(embedded));
        EXPECT_LE(std::abs(static_cast<double>(vector - embedded)), 0.03 * static_cast<double>(embedded))
            << vector << " vs " << embedded;
        // The next face on clean pages.
        for (const int n : {1, 2}) {
            StoreContent(doc.pages[static_cast<size_t>(n - 1)], std::vector<uint8_t>{'\n'});
        }
    }
}

}  // namespace
}  // namespace halvora
