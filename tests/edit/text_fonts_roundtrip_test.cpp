// A run's string changed in fonts of every kind and the file saved: the reader and the viewers
// outside see the new text in place of the old (a WinAnsi Type1 font moved by /Differences, a
// Type3 font, an Identity-H font of Japanese text).
#include "edit/text/new_font.h"
#include "edit/text/new_text.h"
#include "edit/text/text_operator_editing.h"
#include "edit/text/text_unicode.h"
#include "edit/pdf_builder.h"
#include "edit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;
using testing::ReadFile;
using testing::Shell;
namespace fs = std::filesystem;


const ttext& FirstRun(EditFixture& f) {
    for (const ttext* t : f.Drawables()) {
        if (t->objtyp == kObjText) return *t;
    }
    throw std::runtime_error("no run");
}

// Changes the first run's text to text; the start of the run stays where it was.
void Retext(EditFixture& f, const std::u16string& text) {
    const ttext& t = FirstRun(f);
    const TMatrixx before = t.textobj->matrix2;
    TextEditArgs a;
    a.gfrom = t.streampos;
    a.gtoo = t.streamend;
    a.fontnr = a.fontnr2 = t.fontnr;
    a.zusammen = true;
    TextDialogs d;
    d.changetext = [text](const std::u16string&) { return std::optional<std::u16string>(text); };
    ASSERT_TRUE(EditTextFromTo(f.doc(), a, d).written);
    const TMatrixx& after = FirstRun(f).textobj->matrix2;
    EXPECT_NEAR(after[4], before[4], 0.01);
    EXPECT_NEAR(after[5], before[5], 0.01);
}

// Saves, reopens and checks the text in our reader, qpdf and pdftotext.
void ExpectSavedText(EditFixture& f, const std::u16string& now, const std::string& nowutf8,
                     const std::string& oldutf8) {
    auto g = f.SaveAndReopen("out.pdf");
    EXPECT_EQ(MakeUpStr2tt2W(g->doc(), FirstRun(*g), false), now);
    const fs::path out = f.folder() / "out.pdf";
    if (!Shell("command -v qpdf") || !Shell("command -v pdftotext")) GTEST_SKIP() << "qpdf or poppler missing";
    EXPECT_TRUE(Shell("qpdf --check '" + out.string() + "'"));
    ASSERT_TRUE(Shell("pdftotext '" + out.string() + "' '" + (f.folder() / "t.txt").string() + "'"));
    const std::string text = ReadFile(f.folder() / "t.txt");
    EXPECT_NE(text.find(nowutf8), std::string::npos) << text;
    EXPECT_EQ(text.find(oldutf8), std::string::npos) << text;
}

TEST(TextFontsRoundTrip, SimpleFontsWithTheirOwnCodes) {
    struct Case {
        const char* name;
        std::string font;
        std::vector<std::string> extra;
        std::string operand;
        std::u16string now;
        std::string nowutf8, oldutf8;
    };
    const std::string proc = "600 0 0 0 500 700 d1 0 0 500 700 re f";
    const std::string glyph = "<< /Length " + std::to_string(proc.size()) + " >>\nstream\n" + proc + "\nendstream";
    const Case cases[] = {
        {"WinAnsi Type1 with /Differences",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding /BaseEncoding "
         "/WinAnsiEncoding /Differences [1 /H /i 200 /eacute] >> >>",
         {}, "(\\001\\002)", u"iHé", "iHé", "Hi"},
        {"Type3",
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs "
         "<< /a 8 0 R /b 9 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> /FirstChar 97 "
         "/LastChar 98 /Widths [600 600] >>",
         {glyph, glyph}, "(ab)", u"ba", "ba", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = EditFixture::FromPdf(
            testing::BuildPdf({"BT /F1 24 Tf 20 150 Td " + c.operand + " Tj ET"}, false, false, c.font, false, c.extra));
        Retext(*f, c.now);
        ExpectSavedText(*f, c.now, c.nowutf8, c.oldutf8);
    }
}

TEST(TextFontsRoundTrip, IdentityHJapanese) {
    // Japanese text in a two-byte Unicode font the program embeds, saved and opened again: the
    // font is then a loaded Identity-H font.
    EditFixture f({"0 0 m 1 1 l S"});
    NewFontChoice c;
    c.face = u"MS PGothic";
    c.lang = "ja";
    c.unicode = true;
    c.embed = true;
    NewTextValues v;
    v.text = u"日本";
    v.fontnr = AddNewFont(f.doc(), c);
    v.size = 20;
    ASSERT_TRUE(AddNewText(f.doc(), 20, 100, 0, v));
    auto g = f.SaveAndReopen("cjk.pdf");
    ASSERT_EQ(MakeUpStr2tt2W(g->doc(), FirstRun(*g), false), u"日本");
    Retext(*g, u"本日");
    ExpectSavedText(*g, u"本日", "本日", "日本");
}

}  // namespace
}  // namespace halvora
