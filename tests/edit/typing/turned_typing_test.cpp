// Typing into turned text (a label at a quarter turn, upside down, slanted; a page whose text is
// set turned): the typed characters, the caret and the reflow go along the run's own direction.
// Judged by pdftotext -bbox of the saved file where readers lay such text out.
#include "edit/pdf_builder.h"
#include "edit/text/text_flow.h"
#include "edit/text/typing.h"
#include "model/document_state.h"
#include "typing_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>

namespace halvora {
namespace {

using testing::BuildPdf;
using testing::EditFixture;
using testing::RunIndex;

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* f = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        if (pclose(f) != 0) return {};
    }
    return out;
}

struct WordBox {
    std::string text;
    double xmin, ymin, xmax, ymax;  // pdftotext's: points from the top left of the page as shown
};

std::vector<WordBox> WordBoxes(const std::string& pdf) {
    const std::string bbox = CommandOutput("pdftotext -bbox '" + pdf + "' -");
    const std::regex word(R"re(xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)<)re");
    std::vector<WordBox> out;
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        out.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return out;
}

// A font whose codes 1 .. 7 show W o r d a b c (600, 500, 333, 500, 556, 556, 500 wide): it has no
// code for z or y, so typing them goes on in the installed font for new text.
std::string IdentityFontPdf(const std::string& content) {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
        "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange "
        "<0001> <0007> [<0057> <006F> <0072> <0064> <0061> <0062> <0063>] endbfrange endcmap end end";
    return BuildPdf({content}, false, false,
                    "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [9 0 R] "
                    "/ToUnicode 8 0 R >>",
                    false,
                    {"<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
                     "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
                     "/Ordering (Identity) /Supplement 0 >> /W [1 [600 500 333 500 556 556 500]] /DW 1000 >>"});
}

// "Wo" at 20 points from (x0, y0) along the angle, and "ab" a word space (6 points) after it.
// The caret after "Wo" types "zy", which the font lacks, with reflow on. Read back by pdftotext:
// "zy" follows "Wo" along the line (not upright, not across it), and "ab" moved on by the width
// "zy" took, keeping its word space.
TEST(TurnedTyping, CharactersTheFontLacksGoOnAlongTheTurnedLineAndTheRestMovesOn) {
    struct Case {
        int angle;
        double x0, y0;
    };
    for (const Case& tc : {Case{90, 100, 20}, Case{-90, 100, 180}, Case{180, 180, 100}, Case{0, 20, 100}}) {
        SCOPED_TRACE(tc.angle);
        const double r = tc.angle * std::numbers::pi / 180, cs = std::round(std::cos(r)), sn = std::round(std::sin(r));
        const auto tm = [&](double along) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%g %g %g %g %g %g Tm", cs, sn, -sn, cs, tc.x0 + along * cs, tc.y0 + along * sn);
            return std::string(buf);
        };
        const std::string content =
            "BT /F1 20 Tf " + tm(0) + " <00010002> Tj ET BT /F1 20 Tf " + tm(28) + " <00050006> Tj ET";
        auto f = EditFixture::FromPdf(IdentityFontPdf(content));
        DocumentState& doc = f->doc();
        f->ShowPage(1);
        const int32_t wo = RunIndex(doc, u"\x01\x02");
        ASSERT_GE(wo, 0);
        CaretModel c;
        c.cursorpage = 1;
        PlaceCaret(c, TellMeCursorObjNr(doc, c, wo), 1);
        c.reflow = true;
        FindMaxx(doc, c, false, wo, false, 0, 0);
        ASSERT_TRUE(StartTyping(doc, c));
        const CaretGeometry start = *CalcNewCursorPos(doc, c);
        for (const char16_t ch : std::u16string(u"zy")) {
            c.reflow = true;
            EXPECT_TRUE(TypeChar(doc, c, ch).changed);
        }
        // The caret went on along the line: forward along the direction, not across it.
        const CaretGeometry end = *CalcNewCursorPos(doc, c);
        const double forward = (end.x - start.x) * cs - (end.y - start.y) * sn;
        const double across = (end.x - start.x) * sn + (end.y - start.y) * cs;
        EXPECT_GT(forward, 10) << end.x << " " << end.y << " from " << start.x << " " << start.y;
        EXPECT_LT(std::abs(across), 3);

        auto saved = f->SaveAndReopen("turned.pdf");
        const std::vector<WordBox> words = WordBoxes((f->folder() / "turned.pdf").string());
        const auto find = [&](const std::string& part) -> const WordBox* {
            for (const WordBox& w : words) {
                if (w.text.find(part) != std::string::npos) return &w;
            }
            return nullptr;
        };
        const WordBox* typed = find("zy");
        const WordBox* ab = find("ab");
        ASSERT_TRUE(typed != nullptr && ab != nullptr) << words.size();
        const double h = 200;  // the builder's page height
        // Extents along the line, in page points from the run's origin.
        const auto along = [&](const WordBox& w, bool far) {
            const double xs[] = {w.xmin, w.xmax}, ys[] = {h - w.ymax, h - w.ymin};
            double best = far ? -1e9 : 1e9;
            for (const double x : xs) {
                for (const double y : ys) {
                    const double d = (x - tc.x0) * cs + (y - tc.y0) * sn;
                    best = far ? std::max(best, d) : std::min(best, d);
                }
            }
            return best;
        };
        const auto thickness = [&](const WordBox& w) {
            return std::abs(cs) > 0.5 ? w.ymax - w.ymin : w.xmax - w.xmin;
        };
        // "zy" ends beyond "Wo" (22 points) by at least its own width, and is a line of text of
        // about the font's height, not a column.
        const double typedend = along(*typed, true);
        EXPECT_GT(typedend, 22 + 15) << typed->text;
        EXPECT_LT(thickness(*typed), 30) << typed->text;
        // The word space between the end of "Wo" and "ab" is kept after "zy".
        EXPECT_NEAR(along(*ab, false) - typedend, 6, 2) << ab->text;
    }
}

}  // namespace
}  // namespace halvora
