// The SVG export: path and text elements, escapes, file names and the files of a document.
#include "export/page_interpretation.h"
#include "export/svg_export.h"
#include "export/svg_page_writer.h"
#include "export/svg_text.h"
#include "export/text_direction.h"
#include "dxf_test_support.h"
#include "foundation/scratch_folder.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"

namespace halvora::testing {
namespace {

class SvgExportTest : public DxfDocumentTest {
protected:
    // Exports page 1 and returns the element lines between the svg element and "</svg>".
    std::vector<std::string> Elements(std::string_view content, bool converttext = true) {
        SetContent(content);
        const std::filesystem::path file = folder / "out.svg";
        EXPECT_TRUE(SVGExportPage(doc, file.string(), converttext));
        std::vector<std::string> lines = DxfLines(ReadWholeFile(file));
        EXPECT_GE(lines.size(), 4u);
        if (lines.size() < 4) return {};
        EXPECT_EQ(lines.back(), "</svg>");
        return {lines.begin() + 3, lines.end() - 1};
    }
};

TEST_F(SvgExportTest, PathElementsCarryStrokeFillCapsJoinsAndDashes) {
    struct Case {
        const char* content;
        const char* element;
    };
    const Case cases[] = {
        // A black stroked line of width 1 on a page 842 points high.
        {"10 20 m 30 40 l S",
         R"x(<path d="M 10 822 L 30 802 " stroke-linecap="butt" stroke-linejoin="miter" stroke="rgb(0,0,0)" )x"
         R"x(stroke-width="1" fill-opacity="0" />)x"},
        // A filled rectangle: one move, three lines, a close; no stroke attributes.
        {"10 10 100 50 re f",
         R"x(<path d="M 10 832 L 110 832 L 110 782 L 10 782 Z " fill-rule="nonzero" fill="rgb(0,0,0)" )x"
         R"x(fill-opacity="1" />)x"},
        // Dashes come before the cap; the array ends with a blank.
        {"[3 2] 0 d 0 0 m 10 0 l S",
         R"x(<path d="M 0 842 L 10 842 " stroke-dashoffset="0" stroke-dasharray="3 2 " stroke-linecap="butt" )x"
         R"x(stroke-linejoin="miter" stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="0" />)x"},
        // Filled and stroked, even-odd, colours, round cap and bevel join, width 2.5.
        {"1 0 0 RG 0 0 1 rg 2.5 w 1 J 2 j 0 0 m 10 0 l 10 10 l h B*",
         R"x(<path d="M 0 842 L 10 842 L 10 832 Z " stroke-linecap="round" stroke-linejoin="bevel" )x"
         R"x(fill-rule="evenodd" stroke="rgb(255,0,0)" stroke-width="2.5" fill="rgb(0,0,255)" fill-opacity="1" />)x"},
        // A curve: both control points and the end point, each y turned.
        {"0 0 m 1 2 3 4 5 6 c S",
         R"x(<path d="M 0 842 C 1 840 3 838 5 836 " stroke-linecap="butt" stroke-linejoin="miter" )x"
         R"x(stroke="rgb(0,0,0)" stroke-width="1" fill-opacity="0" />)x"},
        // Painted without any path: an empty path text and the width 1.
        {"5 w S", R"x(<path d="" stroke-linecap="butt" stroke-linejoin="miter" stroke="rgb(0,0,0)" )x"
                  R"x(stroke-width="1" fill-opacity="0" />)x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::vector<std::string> elements = Elements(c.content);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0], c.element);
    }
}

TEST_F(SvgExportTest, ClipsStateMarkersAndUnpaintedPathsWriteNothing) {
    EXPECT_TRUE(Elements("q 0 0 10 10 re W n Q 0 0 m 5 5 l n").empty());
}

TEST_F(SvgExportTest, HeaderHoldsTheMediaBoxAndItsOffsetStays) {
    doc.pages[0].mediabox = {100, 200, 500.75f, 700.5f};
    SetContent("150 250 m 160 260 l S");
    const std::filesystem::path file = folder / "box.svg";
    ASSERT_TRUE(SVGExportPage(doc, file.string(), true));
    const std::vector<std::string> lines = DxfLines(ReadWholeFile(file));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"x(<?xml version="1.0" encoding="UTF-8"?>)x");
    EXPECT_EQ(lines[1], "<!DOCTYPE svg>");
    EXPECT_EQ(lines[2], R"x(<svg width="500" height="700" xmlns="http://www.w3.org/2000/svg" )x"
                        R"x(xmlns:xlink="http://www.w3.org/1999/xlink">)x");
    EXPECT_TRUE(lines[3].starts_with(R"x(<path d="M 150 450.5 L 160 440.5 ")x")) << lines[3];
}

TEST_F(SvgExportTest, TextRunsFollowTheTextOption) {
    const char* content = "BT /F1 12 Tf 10 20 Td (a<b&c) Tj ET";
    const std::vector<std::string> with = Elements(content, true);
    ASSERT_EQ(with.size(), 1u);
    EXPECT_TRUE(with[0].starts_with("<text x=\"10\" y=\"")) << with[0];
    EXPECT_NE(with[0].find(R"x(font-family="Verdana" font-size="12">a&#x003C;b&#x0026;c</text>)x"), std::string::npos)
        << with[0];
    EXPECT_TRUE(Elements(content, false).empty());
}

// The value of an attribute of one element line; empty when the element has none.
std::string AttributeValue(const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 3;
    return element.substr(start, element.find('"', start) - start);
}

TEST_F(SvgExportTest, TurnedTextTurnsAboutTheStartOfItsBaseLine) {
    struct Case {
        const char* content;
        const char* turn;  // nullptr: no transform
        double size;
    };
    const Case cases[] = {
        // Turned by the text matrix a quarter left, a half and a quarter right; the page's y axis
        // points up, the SVG's down, so a turn to the left is a negative rotation.
        {"BT /F1 12 Tf 0 1 -1 0 100 200 Tm (Up) Tj ET", "-90", 12},
        {"BT /F1 12 Tf -1 0 0 -1 100 200 Tm (Down) Tj ET", "180", 12},
        {"BT /F1 12 Tf 0 -1 1 0 100 200 Tm (Right) Tj ET", "90", 12},
        // Turned by the CTM, of a form for instance, at an angle that is no right one: the size is
        // the glyphs' own, not their extent along the page's axes.
        {"q 0.6 0.8 -0.8 0.6 0 0 cm BT /F1 10 Tf 100 0 Td (Slant) Tj ET Q", "-53.1301", 10},
        // Upright text, and a mirrored page whose text matrix sets it upright again, are not turned.
        {"BT /F1 12 Tf 100 200 Td (Flat) Tj ET", nullptr, 12},
        {"q 1 0 0 -1 0 842 cm BT /F1 12 Tf 1 0 0 -1 100 642 Tm (Flat) Tj ET Q", nullptr, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::vector<std::string> elements = Elements(c.content);
        ASSERT_EQ(elements.size(), 1u);
        const std::string& e = elements[0];
        // The turn is about the element's own x and y: the start of the base line.
        const std::string pivot = AttributeValue(e, "x") + " " + AttributeValue(e, "y");
        EXPECT_EQ(AttributeValue(e, "transform"), c.turn ? "rotate(" + std::string(c.turn) + " " + pivot + ")" : "")
            << e;
        EXPECT_NEAR(std::stod(AttributeValue(e, "font-size")), c.size, 1e-4) << e;
        if (c.content[0] == 'B') {
            EXPECT_EQ(AttributeValue(e, "x"), "100") << e;
            EXPECT_EQ(AttributeValue(e, "y"), "642") << e;
        }
    }
}

TEST(SvgText, RightToLeftLettersAreWrittenInTheOrderTheyAreRead) {
    struct Case {
        std::u16string drawn, read;
    };
    const Case cases[] = {
        {u"\u05DD\u05D5\u05DC\u05E9", u"\u05E9\u05DC\u05D5\u05DD"},  // a Hebrew word
        // Numbers keep their order, with the separators inside them; blanks after the last
        // right-to-left letter stay at the end.
        {u"\u05DD\u05D5\u05D9 2024 \u05D4 12.5 \u05D1 ", u"\u05D1 12.5 \u05D4 2024 \u05D9\u05D5\u05DD "},
        {u"\u0661\u0662 \u0628", u"\u0628 \u0661\u0662"},  // Arabic-Indic digits
        // A Latin word parts two stretches; each is turned on its own.
        {u"\u05D1\u05D0 Hello \u05D3\u05D2", u"\u05D0\u05D1 Hello \u05D2\u05D3"},
        // Brackets inside a stretch are turned round; those outside it stay.
        {u"(\u05D0 (\u05D1) \u05D2)", u"(\u05D2 (\u05D1) \u05D0)"},
        // A point drawn before its letter reads after it.
        {u"\u05D0\u05BC\u05D1", u"\u05D1\u05BC\u05D0"},
        // Text without right-to-left letters is left alone.
        {u"abc (12) d", u"abc (12) d"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextInReadingOrder(c.drawn), c.read) << ToUtf8(c.drawn);

    ttext t;
    t.objtyp = kObjText;
    EXPECT_NE(SvgTextElement(t, 10, u"F", u"\u05D1\u05D0").find(">&#x05D0;&#x05D1;</text>"), std::string::npos);
}

TEST(SvgText, EscapesKeepTheFileWellFormed) {
    struct Case {
        std::u16string in;
        const char* text;
        const char* attribute;
    };
    const Case cases[] = {
        {u"plain 0-9;=?~", "plain 0-9;=?~", "plain 0-9;=?~"},
        {u"<&>", "&#x003C;&#x0026;&#x003E;", "&#x003C;&#x0026;&#x003E;"},
        {u"\"q\"", "\"q\"", "&#x0022;q&#x0022;"},
        {u"\u00e9\u4e2d", "&#x00E9;&#x4E2D;", "&#x00E9;&#x4E2D;"},
        // A pair is one character; a unit without its partner and controls are left out.
        {u"\U0001F600", "&#x1F600;", "&#x1F600;"},
        {std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}, "ab", "ab"},
        {std::u16string{u'x', char16_t(1), u'\t', char16_t(0), char16_t(0xFFFF)}, "x&#x0009;", "x&#x0009;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeSVGText(c.in), c.text);
        EXPECT_EQ(EscapeSVGAttribute(c.in), c.attribute);
    }
    EXPECT_EQ(SvgRgb(0x00336699), "rgb(153,102,51)");
}

TEST(SvgText, FontNamesAreEscapedInTheirAttribute) {
    ttext t;
    t.objtyp = kObjText;
    t.xp = 1;
    t.yp = 2;
    t.fsize = 3;
    EXPECT_EQ(SvgTextElement(t, 10, u"A\"B&C<D", u"x"),
              R"x(<text x="1" y="11" fill="rgb(0,0,0)" font-family="A&#x0022;B&#x0026;C&#x003C;D" font-size="3">x</text>)x");
}

TEST(PageFileNames, NumberGoesBeforeTheFileNamesExtension) {
    struct Case {
        const char* name;
        int32_t page;
        const char* out;
    };
    const Case cases[] = {
        {"a.svg", 1, "a0001.svg"},       {"a", 1, "a0001"},
        {"plan.svg", 12345, "plan12345.svg"}, {"/x.y/plan", 3, "/x.y/plan0003"},
        {"/x.y/scan.tar.png", 42, "/x.y/scan.tar0042.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberedFileName(c.name, c.page), c.out);
}

TEST_F(SvgExportTest, EveryPageGetsAFileAndAFailedFileIsReported) {
    doc.pages.Add();
    SetContent("0 0 m 1 1 l S", 1);
    SetContent("0 0 10 10 re f", 2);
    const SvgExportResult all = ExportAsSVGFile(doc, (folder / "plan.svg").string(), true);
    EXPECT_EQ(all.files, (std::vector<std::string>{(folder / "plan0001.svg").string(),
                                                   (folder / "plan0002.svg").string()}));
    EXPECT_EQ(all.failed, 0);
    EXPECT_NE(ReadWholeFile(folder / "plan0002.svg").find("fill-rule"), std::string::npos);

    // A folder that cannot take the files: message 5 for each page, and the export goes on.
    const std::filesystem::path missing = folder / "missing";
    const size_t before = hs.messages.shown().size();
    const SvgExportResult none = ExportAsSVGFile(doc, (missing / "plan.svg").string(), true);
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.failed, 2);
    ASSERT_EQ(hs.messages.shown().size(), before + 2);
    EXPECT_EQ(ToUtf8(hs.messages.shown().back()),
              "Error: can not create the following file: " + (missing / "plan0002.svg").string());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Writing pages is no edit: it records no undo state, so nothing is held per written page and no
// Undo step appears. A page the view has not shown yet keeps its first state for the view.
TEST_F(SvgExportTest, ExportingRecordsNoUndoStateAndLeavesTheFirstOneToTheView) {
    doc.pages.Add();
    SetContent("0 0 m 1 1 l S", 1);
    SetContent("0 0 10 10 re f", 2);
    ASSERT_EQ(ExportAsSVGFile(doc, (folder / "plan.svg").string(), true).files.size(), 2u);
    for (const TPageRec& p : doc.pages) {
        EXPECT_EQ(p.undocount, 0);
        EXPECT_FALSE(p.interpreted);
    }

    // The view's interpretation records the first state; exporting the page again adds no step.
    TPageRec& second = doc.pages[1];
    InterPretPage(doc, second.content, second.contentlen, 2, false, false, nullptr, doc.texte, doc.Ltexte, false,
                  false, 0, 0);
    EXPECT_EQ(doc.pages[1].undocount, 1);
    deinterpretall(doc);
    doc.view.pageed = 2;
    ASSERT_TRUE(SVGExportPage(doc, (folder / "again.svg").string(), true));
    EXPECT_EQ(doc.pages[1].undocount, 1);
    EXPECT_TRUE(doc.pages[1].interpreted);
    EXPECT_TRUE(doc.undo.undopages.empty());
    EXPECT_FALSE(doc.undo.EditUndogobacktothesavedstate1);
    EXPECT_NE(ReadWholeFile(folder / "again.svg").find("fill-rule"), std::string::npos);
}

TEST_F(SvgExportTest, EscapeStopsBeforeTheNextPage) {
    doc.pages.Add();
    hs.progress.requestCancel();
    const SvgExportResult r = ExportAsSVGFile(doc, (folder / "c.svg").string(), true);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.files.empty());
}

}  // namespace
}  // namespace halvora::testing
