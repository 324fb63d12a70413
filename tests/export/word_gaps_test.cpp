// Words parted by TJ numbers instead of space glyphs: the DXF TEXT entity, the SVG text element
// and the text export show them with their blanks; kerning inside a word adds none.
#include "export/svg_export.h"
#include "export/text_layout.h"
#include "dxf_test_support.h"
#include "foundation/scratch_folder.h"
#include "foundation/utf.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

class WordGapsTest : public DxfDocumentTest {
protected:
    // The values of the TEXT entities of the exported page, joined by "|".
    std::string DxfText(std::string_view content) {
        const std::vector<std::string> lines = EntityLines(DxfLines(Export(content)));
        std::string out;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "  1") out += (out.empty() ? "" : "|") + lines[i + 1];
        }
        return out;
    }

    // The text between the tags of the first SVG text element.
    std::string SvgText(std::string_view content) {
        SetContent(content);
        const std::filesystem::path file = folder / "out.svg";
        EXPECT_TRUE(SVGExportPage(doc, file.string(), true));
        const std::string svg = ReadWholeFile(file);
        const size_t open = svg.find("<text");
        const size_t start = svg.find('>', open);
        const size_t end = svg.find("</text>", start);
        if (open == std::string::npos || start == std::string::npos || end == std::string::npos) return "(no text)";
        return svg.substr(start + 1, end - start - 1);
    }

    std::string ExportedText(std::string_view content) {
        SetContent(content);
        TextLines lines;
        LayoutDocumentText(doc, TextLayoutOptions{}, lines);
        // The layout also turns spacing wider than its blank into blanks of their own; only whether
        // the words are parted counts here.
        std::string out;
        for (const std::u16string& l : lines) {
            for (const char c : ToUtf8(l)) {
                if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
            }
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
};

TEST_F(WordGapsTest, MovesBetweenWordsBecomeBlanksKerningDoesNot) {
    struct Case {
        const char* array;
        const char* expected;
        const char* dxf;  // the TEXT entities: words parted by a move are entities of their own
    };
    const Case cases[] = {
        {"[(Figure)-333(5:)-20(Diodes)]", "Figure 5:Diodes", "Figure|5:Diodes"},  // a word space, then a kern
        {"[(Exp)-28(erimen)-27(tation,)]", "Experimentation,", "Experimentation,"},  // TeX kerning inside a word
        {"[(word)-400( next)]", "word next", "word| next"},                          // a space glyph is there
        {"[(W)120(A)]", "WA", "WA"},                                                 // moving left parts nothing
        {"[-500(lead)(ing)-500]", "leading", "leading"},                             // numbers at either end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        const std::string content = std::string("BT /F1 10 Tf 72 700 Td ") + c.array + " TJ ET";
        EXPECT_EQ(DxfText(content), c.dxf);
        EXPECT_EQ(SvgText(content), c.expected);
        EXPECT_EQ(ExportedText(content), c.expected);
    }
}

TEST_F(WordGapsTest, EachDxfWordStandsWhereThePageHasIt) {
    // One TJ whose number parts two words writes the same entities as two shows one after the
    // other: the second word starts where the move leaves it, not where a CAD font's widths
    // would put it.
    const std::vector<std::string> one = EntityLines(DxfLines(Export("BT /F1 10 Tf 72 700 Td [(ab)-500(cd)] TJ ET")));
    const std::vector<std::string> two = EntityLines(DxfLines(Export("BT /F1 10 Tf 72 700 Td [(ab)-500] TJ (cd) Tj ET")));
    EXPECT_EQ(one, two);
    // A turned line keeps its words on its base line.
    const std::vector<std::string> turned =
        EntityLines(DxfLines(Export("BT /F1 10 Tf 0 1 -1 0 72 700 Tm [(ab)-500(cd)] TJ ET")));
    const std::vector<std::string> turnedtwo =
        EntityLines(DxfLines(Export("BT /F1 10 Tf 0 1 -1 0 72 700 Tm [(ab)-500] TJ (cd) Tj ET")));
    EXPECT_EQ(turned, turnedtwo);
}

}  // namespace
}  // namespace halvora::testing
