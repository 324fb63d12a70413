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
    // The value of the first TEXT entity of the exported page.
    std::string DxfText(std::string_view content) {
        const std::vector<std::string> lines = EntityLines(DxfLines(Export(content)));
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "  1") return lines[i + 1];
        }
        return "(no TEXT entity)";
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
    };
    const Case cases[] = {
        {"[(Figure)-333(5:)-20(Diodes)]", "Figure 5:Diodes"},   // a word space, then a kern
        {"[(Exp)-28(erimen)-27(tation,)]", "Experimentation,"},  // TeX kerning inside a word
        {"[(word)-400( next)]", "word next"},                    // a space glyph already parts them
        {"[(W)120(A)]", "WA"},                                   // moving left parts nothing
        {"[-500(lead)(ing)-500]", "leading"},                    // numbers at either end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        const std::string content = std::string("BT /F1 10 Tf 72 700 Td ") + c.array + " TJ ET";
        EXPECT_EQ(DxfText(content), c.expected);
        EXPECT_EQ(SvgText(content), c.expected);
        EXPECT_EQ(ExportedText(content), c.expected);
    }
}

}  // namespace
}  // namespace halvora::testing
