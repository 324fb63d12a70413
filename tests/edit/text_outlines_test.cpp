// Text turned into filled glyph outlines: only runs whose font gives outlines, the rest of the
// text object in place, one undo state, and from outside: no text left, the same look.
#include "pdf/content/content_splice.h"
#include "edit/text/new_font.h"
#include "edit/text/new_text.h"
#include "edit/text/text_to_outlines.h"
#include "edit_fixture.h"
#include "edit/undo_states.h"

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


// The text runs of page 1 with their text and start point.
struct TextRun {
    size_t index;
    std::u16string text;
    double x, y;
};
std::vector<TextRun> Runs(EditFixture& f) {
    std::vector<TextRun> out;
    for (size_t i = 0; i < f.doc().texte.count; ++i) {
        const ttext& t = f.doc().texte[i];
        if (t.page != 1 || t.objtyp != kObjText || !t.textobj || t.textobj->disptext.empty()) continue;
        const TMatrixx& m = t.textobj->matrix2;
        out.push_back({i, t.textobj->disptext, t.textobj->xoffset * m[0] + m[4], t.textobj->xoffset * m[1] + m[5]});
    }
    return out;
}

// A page with "Hamburg" in red in an embedded TrueType font, followed in the same text object by
// "Next", a yellow box over the start of the text, and "Keep" in the unembedded Helvetica of
// the fixture; saved and opened again so that
// the embedded program is the font's face.
std::unique_ptr<EditFixture> EmbeddedTextPage(EditFixture& f) {
    DocumentState& doc = f.doc();
    NewFontChoice c;
    c.embed = true;
    NewTextValues v;
    v.text = u"Hamburg";
    v.fontnr = AddNewFont(doc, c);
    v.size = 24;
    v.fillcolour = 0x0000FF;
    if (!AddNewText(doc, 20, 100, 0, v)) throw std::runtime_error("no text added");
    std::string content = f.Content();
    const size_t at = content.find("(Hamburg)] TJ");
    if (at == std::string::npos) throw std::runtime_error(content);
    content.insert(at + 13, " (Next) Tj");
    // A yellow box drawn over the start of the text.
    content += "\n1 1 0 rg 15 90 40 40 re f\n";
    StoreContent(doc.pages[0], {content.begin(), content.end()});
    return f.SaveAndReopen("text.pdf");
}

TEST(TextOutlines, OneRunBecomesOutlinesAndItsNeighboursStay) {
    EditFixture f({"BT /F1 12 Tf 20 40 Td (Keep) Tj ET"});
    auto g = EmbeddedTextPage(f);
    DocumentState& doc = g->doc();
    const std::vector<TextRun> before = Runs(*g);
    ASSERT_EQ(before.size(), 3u);
    const std::string original = g->Content();
    const size_t states = doc.undo.undopages.size();

    OutlineConversion result;
    ASSERT_TRUE(TextToVectorDo(doc, before[1].index, result));  // "Hamburg"
    EXPECT_EQ(result.converted, 1);
    EXPECT_EQ(doc.undo.undopages.size(), states + 1);
    const std::string c = g->Content();
    // The outlines in the run's colour right after its text object, so that what the page draws
    // later still covers them.
    const size_t outlines = c.find("ET\r\nq\r\n1 0 0 rg\r\n");
    ASSERT_NE(outlines, std::string::npos) << c;
    const size_t fill = c.find("h f\r\nQ\r\n", outlines);
    ASSERT_NE(fill, std::string::npos) << c;
    EXPECT_NE(c.find(" c\r\n", outlines), std::string::npos);
    EXPECT_LT(c.find("(Keep)"), outlines);
    const std::vector<TextRun> after = Runs(*g);
    ASSERT_EQ(after.size(), 2u);
    for (size_t k : {0u, 1u}) {
        const TextRun& old = before[k == 0 ? 0 : 2];
        EXPECT_EQ(after[k].text, old.text);
        EXPECT_NEAR(after[k].x, old.x, 0.01) << k;
        EXPECT_NEAR(after[k].y, old.y, 0.01) << k;
    }

    // A run whose font has no program here stays text and is named.
    OutlineConversion kept;
    EXPECT_FALSE(TextToVectorDo(doc, after[0].index, kept));
    ASSERT_EQ(kept.kept.size(), 1u);
    EXPECT_EQ(kept.kept[0].text, u"Keep");

    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_EQ(g->Content(), original);
}

TEST(TextOutlines, AllTextOfTheDocumentLooksTheSameWithoutText) {
    EditFixture f({"BT /F1 12 Tf 20 40 Td (Keep) Tj ET"});
    auto g = EmbeddedTextPage(f);
    OutlineConversion result;
    ASSERT_TRUE(ConvertAllTextToVectorBtnExecute(g->doc(), result));
    EXPECT_EQ(result.converted, 2);
    EXPECT_EQ(result.kept.size(), 1u);
    auto h = g->SaveAndReopen("outlines.pdf");
    ASSERT_EQ(Runs(*h).size(), 1u);

    const fs::path in = f.folder() / "text.pdf", out = g->folder() / "outlines.pdf";
    if (!Shell("command -v pdftotext") || !Shell("command -v pdftoppm") || !Shell("command -v qpdf"))
        GTEST_SKIP() << "qpdf or poppler missing";
    EXPECT_TRUE(Shell("qpdf --check '" + out.string() + "'"));
    ASSERT_TRUE(Shell("pdftotext '" + out.string() + "' '" + (g->folder() / "t.txt").string() + "'"));
    const std::string text = ReadFile(g->folder() / "t.txt");
    EXPECT_EQ(text.find("Hamburg"), std::string::npos) << text;
    EXPECT_EQ(text.find("Next"), std::string::npos) << text;
    EXPECT_NE(text.find("Keep"), std::string::npos) << text;
    // Rendered at 150 dpi the page looks the same.
    const auto grey = [&](const fs::path& pdf, const std::string& name) {
        const fs::path prefix = g->folder() / name;
        if (!Shell("pdftoppm -r 150 -gray -singlefile '" + pdf.string() + "' '" + prefix.string() + "'")) return std::string();
        return ReadFile(prefix.string() + ".pgm");
    };
    const std::string a = grey(in, "a"), b = grey(out, "b");
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    double sum = 0;
    int64_t ink = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
        ink += static_cast<uint8_t>(a[i]) < 128;
    }
    EXPECT_GT(ink, 500);  // the text is there to compare
    EXPECT_LE(sum / static_cast<double>(a.size()), 4.0);
    // The box still covers the text under it (x 15..55, y 90..130 points; rows from the top).
    const auto dark = [](const std::string& pgm) {
        std::istringstream pic(pgm);
        std::string magic;
        int w = 0, rows = 0, maxval = 0;
        pic >> magic >> w >> rows >> maxval;
        pic.get();
        const std::string px((std::istreambuf_iterator<char>(pic)), std::istreambuf_iterator<char>());
        int n = 0;
        for (int y = (200 - 128) * 150 / 72; y < (200 - 92) * 150 / 72; ++y) {
            for (int x = 17 * 150 / 72; x < 53 * 150 / 72; ++x) n += static_cast<uint8_t>(px.at(static_cast<size_t>(y * w + x))) < 128;
        }
        return n;
    };
    EXPECT_EQ(dark(a), 0);
    EXPECT_EQ(dark(b), 0);
}

}  // namespace
}  // namespace halvora
