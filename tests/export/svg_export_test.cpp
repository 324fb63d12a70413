// The SVG export: path and text elements, escapes, file names and the files of a document.
#include "export/page_interpretation.h"
#include "export/svg_export.h"
#include "export/svg_fill_painter.h"
#include "export/svg_paint_fixture.h"
#include "export/svg_page_writer.h"
#include "export/svg_text.h"
#include "export/text_direction.h"
#include "dxf_test_support.h"
#include "foundation/scratch_folder.h"
#include "foundation/utf.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_with_prepass.h"

#include <algorithm>
#include <cmath>
#include <fstream>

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

// A fill painter that gives a shading's value s the grey |2s - 1| (falling, then rising again) and
// paints any area as the same three bytes, keeping what it was asked to paint.
class RecordingFills final : public SvgFillPainter {
public:
    struct Asked {
        bool shading = false, fill = false, stroke = false;
        SvgPictureArea area;
    };
    std::vector<uint32_t> ColoursOfShading(DocumentState&, const TShadingRec&, std::span<const float> s) override {
        std::vector<uint32_t> out;
        for (const float v : s) {
            const auto g = static_cast<uint32_t>(std::lround(255 * std::fabs(2 * std::clamp(v, 0.0f, 1.0f) - 1)));
            out.push_back(g | g << 8 | g << 16);
        }
        return out;
    }
    std::string PaintedArea(DocumentState&, const ttext& t, const SvgPictureArea& area) override {
        asked.push_back({t.issh, t.fill != 0, t.stroke, area});
        return "png";
    }
    std::vector<Asked> asked;
};

class SvgPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        file = std::filesystem::temp_directory_path() / ("halvora-svg-paint-" + std::to_string(::getpid()) + ".pdf");
        std::ofstream(file, std::ios::binary) << SvgPaintFixture();
    }
    static void TearDownTestSuite() { std::filesystem::remove(file); }

    // The element lines of the page painted as `name` in the fixture.
    std::vector<std::string> Elements(std::string_view name) { return ElementsIn(file, SvgPaintPages(), name); }

    // The element lines of the page `name` of pages, whose file is pdf.
    std::vector<std::string> ElementsIn(const std::filesystem::path& pdf, const std::vector<PaintPage>& pages,
                                        std::string_view name) {
        const auto at = std::find_if(pages.begin(), pages.end(), [&](const PaintPage& p) { return p.name == name; });
        EXPECT_NE(at, pages.end()) << name;
        if (!openthePDFnow(doc, pdf.string())) ADD_FAILURE() << "the fixture does not open";
        doc.view.pageed = static_cast<int32_t>(at - pages.begin()) + 1;
        const std::filesystem::path out = pdf.string() + ".svg";
        EXPECT_TRUE(SVGExportPage(doc, out.string(), true, &fills));
        std::vector<std::string> lines = DxfLines(ReadWholeFile(out));
        std::filesystem::remove(out);
        if (lines.size() < 4) return {};
        return {lines.begin() + 3, lines.end() - 1};
    }

    static inline std::filesystem::path file;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    RecordingFills fills;
};

// Shadings and patterns become SVG paint: axial and radial shadings gradients (with the painter's
// colours at their parameter, their matrix, their extension), other shadings and tiling patterns
// pictures of the area they cover; each cut to its shape and to the clips in force.
TEST_F(SvgPaintTest, ShadingsAndPatternsBecomeGradientsOrPictures) {
    struct Picture {
        bool shading, fill, stroke;
        double x, y;
        int32_t width, height;
    };
    struct Case {
        const char* page;
        std::vector<std::string> elements;
        std::vector<Picture> pictures;
    };
    // The painter's grey falls from white to black and rises again: three stops.
    const std::string v = R"x(<stop offset="0" stop-color="rgb(255,255,255)" /><stop offset="0.5" stop-color="rgb(0,0,0)" />)x"
                          R"x(<stop offset="1" stop-color="rgb(255,255,255)" />)x";
    const std::string flip = R"x( gradientTransform="matrix(1 0 0 -1 0 100)">)x";
    const std::string image = R"x( preserveAspectRatio="none" xlink:href="data:image/png;base64,cG5n" />)x";
    const Case cases[] = {
        {"axial",
         {R"x(<linearGradient id="paint1" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="320" y2="0" )x"
          R"x(gradientTransform="matrix(0.5 0 0 -1 20 100)">)x" + v + "</linearGradient>",
          R"x(<path d="M 20 80 L 180 80 L 180 20 L 20 20 Z " fill-rule="nonzero" fill="url(#paint1)" fill-opacity="1" />)x"},
         {}},
        // Not extended: clear beyond both ends of the axis.
        {"axial-clipped",
         {R"x(<linearGradient id="paint1" gradientUnits="userSpaceOnUse" x1="50" y1="0" x2="150" y2="0")x" + flip +
              R"x(<stop offset="0" stop-color="rgb(255,255,255)" stop-opacity="0" />)x" + v +
              R"x(<stop offset="1" stop-color="rgb(255,255,255)" stop-opacity="0" /></linearGradient>)x",
          R"x(<clipPath id="clip2"><path d="M 10 90 L 190 90 L 190 10 L 10 10 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<g clip-path="url(#clip2)">)x", R"x(<rect x="10" y="10" width="180" height="80" fill="url(#paint1)" />)x",
          "</g>"},
         {}},
        {"clip-restored",
         {R"x(<linearGradient id="paint1" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="200" y2="0")x" + flip + v +
              "</linearGradient>",
          R"x(<clipPath id="clip2"><path d="M 100 100 L 200 100 L 200 0 L 100 0 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<g clip-path="url(#clip2)">)x", R"x(<rect x="100" y="0" width="100" height="100" fill="url(#paint1)" />)x",
          "</g>"},
         {}},
        // Circles about one centre: the stops run from the inner circle's share of the outer one.
        {"radial",
         {R"x(<radialGradient id="paint1" gradientUnits="userSpaceOnUse" cx="100" cy="50" r="45" fx="100" fy="50")x" + flip +
              R"x(<stop offset="0.222222" stop-color="rgb(255,255,255)" /><stop offset="0.611111" stop-color="rgb(0,0,0)" />)x"
              R"x(<stop offset="1" stop-color="rgb(255,255,255)" /></radialGradient>)x",
          R"x(<path d="M 30 95 L 170 95 L 170 5 L 30 5 Z " fill-rule="nonzero" fill="url(#paint1)" fill-opacity="1" />)x"},
         {}},
        // Circles growing from a point inside the last one: its focus.
        {"radial-focus",
         {R"x(<radialGradient id="paint1" gradientUnits="userSpaceOnUse" cx="100" cy="50" r="45" fx="80" fy="50")x" + flip +
              v + R"x(<stop offset="1" stop-color="rgb(255,255,255)" stop-opacity="0" /></radialGradient>)x",
          R"x(<rect x="0" y="0" width="200" height="100" fill="url(#paint1)" />)x"},
         {}},
        {"radial-cone",
         {R"x(<clipPath id="clip1"><path d="M 0 100 L 200 100 L 200 0 L 0 0 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<g clip-path="url(#clip1)">)x", R"x(<image x="0" y="0" width="200" height="100")x" + image, "</g>"},
         {{true, true, false, 0, 0, 400, 200}}},
        // The picture covers the clip, at two pixels a point.
        {"function",
         {R"x(<clipPath id="clip1"><path d="M 20 90 L 180 90 L 180 10 L 20 10 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<g clip-path="url(#clip1)">)x", R"x(<image x="20" y="10" width="160" height="80")x" + image, "</g>"},
         {{true, true, false, 20, 10, 320, 160}}},
        {"mesh", {R"x(<image x="0" y="0" width="200" height="100")x" + image}, {{true, true, false, 0, 0, 400, 200}}},
        // The pattern over the shape's box grown by half a point, cut to the shape.
        {"tiling",
         {R"x(<clipPath id="clip1"><path d="M 20 90 L 180 90 L 100 10 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<image x="19.5" y="9.5" width="161" height="81" preserveAspectRatio="none" clip-path="url(#clip1)" )x"
          R"x(xlink:href="data:image/png;base64,cG5n" />)x"},
         {{false, true, false, 19.5, 9.5, 322, 162}}},
        {"stroke",
         {R"x(<linearGradient id="paint1" gradientUnits="userSpaceOnUse" x1="20" y1="0" x2="180" y2="0")x" + flip + v +
              "</linearGradient>",
          R"x(<path d="M 20 50 L 180 50 " stroke-linecap="butt" stroke-linejoin="miter" stroke="url(#paint1)" )x"
          R"x(stroke-width="12" fill-opacity="0" />)x"},
         {}},
    };
    // The fixture's pages of text are judged by readers' pictures; the forms of their elements are
    // TextFilledWithAPatternIsPaintedThroughItsElements's.
    const std::vector<PaintPage> pages = SvgPaintPages();
    ASSERT_EQ(std::size(cases), std::count_if(pages.begin(), pages.end(), [](const PaintPage& p) {
                  return !std::string_view(p.name).starts_with("text-");
              }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fills.asked.clear();
        EXPECT_EQ(Elements(c.page), c.elements);
        ASSERT_EQ(fills.asked.size(), c.pictures.size());
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const Picture& want = c.pictures[i];
            const RecordingFills::Asked& got = fills.asked[i];
            EXPECT_EQ(got.shading, want.shading);
            EXPECT_EQ(got.fill, want.fill);
            EXPECT_EQ(got.stroke, want.stroke);
            EXPECT_DOUBLE_EQ(got.area.x, want.x);
            EXPECT_DOUBLE_EQ(got.area.y, want.y);
            EXPECT_EQ(got.area.width, want.width);
            EXPECT_EQ(got.area.height, want.height);
            EXPECT_DOUBLE_EQ(got.area.scale, 2);
        }
    }
}

// Text whose glyphs are filled with a pattern: an axial shading is its element's fill (turned
// text turns the gradient back first, so that it runs across the page); a tiling pattern is a
// picture over the glyphs' box cut to the glyphs by a clip path that uses the text element, which
// itself stays, clear, above it, and shows of it one after another share the picture while they
// lie close under one graphics state, as they share that of a shading painted as a picture. Render
// modes that do not fill leave the text as it was.
TEST_F(SvgPaintTest, TextFilledWithAPatternIsPaintedThroughItsElements) {
    const std::string axial =
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>";
    const std::string tiling = StreamObject(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
        "1 0 0 rg 0 0 5 5 re f");
    const std::string resources = std::string("/Pattern << X N >> ") + kSvgPaintHelvetica;
    const std::vector<PaintPage> pages = {
        {"run", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (Ab) Tj ET", resources, axial},
        {"turned", "/Pattern cs /X scn BT /F1 20 Tf 0 1 -1 0 110 8 Tm (Up) Tj ET", resources, axial},
        {"fill-stroke", "/Pattern cs /X scn 2 Tr BT /F1 20 Tf 10 30 Td (Ab) Tj ET", resources, axial},
        {"clipped", "q 0 0 50 100 re W n /Pattern cs /X scn BT /F1 20 Tf 10 30 Td (Ab) Tj ET Q", resources, axial},
        {"tiling", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (Ab) Tj ET", resources, tiling},
        {"stroke-only", "0 0 1 rg /Pattern cs /X scn 1 Tr BT /F1 20 Tf 10 30 Td (Ab) Tj ET", resources, axial},
        {"clip-only", "/Pattern cs /X scn 7 Tr BT /F1 20 Tf 10 30 Td (Ab) Tj ET", resources, tiling},
        // A word shown a glyph at a time, in one text object or in one each.
        {"glyphs", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj (b) Tj ET", resources, tiling},
        {"glyph-objects", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj ET BT /F1 20 Tf 23.34 30 Td (b) Tj ET",
         resources, tiling},
        // Glyphs far apart, or the second at half opacity, each have their own picture.
        {"glyphs-apart", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj 150 0 Td (b) Tj ET", resources, tiling},
        {"glyphs-restated", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj /G gs (b) Tj ET",
         resources + " /ExtGState << /G << /ca 0.5 >> >>", tiling},
        // Shadings painted as pictures share them as tiling patterns do: a mesh, an axial shading
        // with a background.
        {"mesh-glyphs", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj (b) Tj ET", resources,
         "<< /PatternType 2 /Shading @ >>",
         StreamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                      "/Decode [0 255 0 255 0 1 0 1 0 1]",
                      std::string("\x00\x00\x00\xff\x00\x00\x00\xc8\x00\x00\xff\x00\x00\x00\x64\x00\x00\xff", 18))},
        {"background-glyphs", "/Pattern cs /X scn BT /F1 20 Tf 10 30 Td (A) Tj (b) Tj ET", resources,
         "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Background [1 1 0] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"},
    };
    const std::filesystem::path pdf = file.string() + "-text.pdf";
    std::ofstream(pdf, std::ios::binary) << SvgPaintFixture(pages);

    // The painter's grey falls from white to black and rises again: three stops.
    const std::string stops = R"x(<stop offset="0" stop-color="rgb(255,255,255)" /><stop offset="0.5" stop-color="rgb(0,0,0)" />)x"
                              R"x(<stop offset="1" stop-color="rgb(255,255,255)" />)x";
    const auto gradient = [&](const std::string& transform) {
        return R"x(<linearGradient id="paint1" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="200" y2="0" )x"
               R"x(gradientTransform=")x" + transform + R"x(">)x" + stops + "</linearGradient>";
    };
    const std::string flip = "matrix(1 0 0 -1 0 100)";
    const std::string run = R"x(x="10" y="70")x";
    const std::string font = R"x(font-family="Helvetica" font-size="20">Ab</text>)x";
    // A word shown a glyph at a time: one picture over the box of "Ab", cut to both glyphs.
    const auto image = [](const std::string& x, const std::string& width, const std::string& clip) {
        return R"x(<image x=")x" + x + R"x(" y="40" width=")x" + width +
               R"x(" height="46" preserveAspectRatio="none" clip-path="url(#)x" + clip +
               R"x()" xlink:href="data:image/png;base64,cG5n" />)x";
    };
    const auto text = [](const std::string& id, const std::string& x, const std::string& glyph) {
        return R"x(<text id=")x" + id + R"x(" x=")x" + x +
               R"x(" y="70" fill="rgb(0,0,0)" fill-opacity="0" font-family="Helvetica" font-size="20">)x" + glyph +
               "</text>";
    };
    const std::string glyphA = text("text1", "10", "A");
    const std::vector<std::string> glyphs = {
        R"x(<clipPath id="clip3"><use xlink:href="#text1" /><use xlink:href="#text2" /></clipPath>)x",
        image("0", "44.5", "clip3"), glyphA, text("text2", "23.3400001525879", "b")};
    struct Case {
        const char* page;
        std::vector<std::string> elements;
        size_t pictures;
    };
    const Case cases[] = {
        {"run", {gradient(flip), "<text " + run + R"x( fill="url(#paint1)" )x" + font}, 0},
        {"turned",
         {gradient("rotate(90 110 92) " + flip),
          R"x(<text x="110" y="92" fill="url(#paint1)" font-family="Helvetica" font-size="20" transform="rotate(-90 110 92)">Up</text>)x"},
         0},
        {"fill-stroke", {gradient(flip), "<text " + run + R"x( fill="url(#paint1)" )x" + font}, 0},
        {"clipped",
         {gradient(flip),
          R"x(<clipPath id="clip2"><path d="M 0 100 L 50 100 L 50 0 L 0 0 Z " clip-rule="nonzero" /></clipPath>)x",
          R"x(<g clip-path="url(#clip2)">)x", "<text " + run + R"x( fill="url(#paint1)" )x" + font, "</g>"},
         0},
        {"tiling",
         {R"x(<clipPath id="clip2"><use xlink:href="#text1" /></clipPath>)x",
          R"x(<image x="0" y="40" width="44.5" height="46" preserveAspectRatio="none" clip-path="url(#clip2)" )x"
          R"x(xlink:href="data:image/png;base64,cG5n" />)x",
          R"x(<text id="text1" )x" + run + R"x( fill="rgb(0,0,0)" fill-opacity="0" )x" + font},
         1},
        {"stroke-only", {"<text " + run + R"x( fill="rgb(0,0,255)" )x" + font}, 0},
        {"clip-only", {"<text " + run + R"x( fill="rgb(0,0,0)" )x" + font}, 0},
        {"glyphs", glyphs, 1},
        {"glyph-objects", glyphs, 1},
        {"mesh-glyphs", glyphs, 1},
        {"background-glyphs", glyphs, 1},
        {"glyphs-apart",
         {R"x(<clipPath id="clip2"><use xlink:href="#text1" /></clipPath>)x", image("0", "33.5", "clip2"), glyphA,
          R"x(<clipPath id="clip4"><use xlink:href="#text3" /></clipPath>)x", image("150", "31.5", "clip4"),
          text("text3", "160", "b")},
         2},
        {"glyphs-restated",
         {R"x(<clipPath id="clip2"><use xlink:href="#text1" /></clipPath>)x", image("0", "33.5", "clip2"), glyphA,
          R"x(<clipPath id="clip4"><use xlink:href="#text3" /></clipPath>)x", image("13.3400001525879", "31.5", "clip4"),
          text("text3", "23.3400001525879", "b")},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fills.asked.clear();
        EXPECT_EQ(ElementsIn(pdf, pages, c.page), c.elements);
        ASSERT_EQ(fills.asked.size(), c.pictures);
        if (c.pictures != 1) continue;
        // A filled box, not the text: the clip path gives the glyphs. The box is the advance of "Ab"
        // (24.46, in one show or in two) from 6 below the base line to 20 above, grown by 10 and
        // cut to the page.
        const RecordingFills::Asked& got = fills.asked[0];
        EXPECT_TRUE(got.fill);
        EXPECT_FALSE(got.shading || got.stroke);
        EXPECT_DOUBLE_EQ(got.area.x, 0);
        EXPECT_DOUBLE_EQ(got.area.y, 14);
        EXPECT_EQ(got.area.width, 89);
        EXPECT_EQ(got.area.height, 92);
    }
    std::filesystem::remove(pdf);
}

}  // namespace
}  // namespace halvora::testing
