// The RTF writer: escapes, colour table, the character groups, paragraph placement with indents
// and tab stops, base-line snapping, free-form shapes, and the document frame.
#include "export/rtf_document.h"
#include "export/rtf_output.h"
#include "export/rtf_shapes.h"
#include "export/rtf_text.h"

#include "foundation/ansi_code_page.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace halvora {
namespace {

// Everything appended, the lines joined without their ends.
struct Captured {
    std::u16string text;
    std::vector<std::u16string> lines;
    RtfLines out{[this](std::u16string_view line) {
        lines.emplace_back(line);
        text += line;
    }};
    std::u16string Finish() {
        out.WriteLine();
        return text;
    }
};

bool Has(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

size_t Count(const std::u16string& text, std::u16string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(RtfText, EscapesAndNumbers) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"A", u"A"},
        {u"{a}\\", u"\\{a\\}\\\\"},
        {u"\u20ac", u"\\u8364\u20ac"},
        {u"\u00e9", u"\\u233\u00e9"},
        // Above 32767 RTF reads the number as signed 16 bits.
        {u"\u8000", u"\\u-32768\u8000"},
        {u"\ufffd", u"\\u-3\ufffd"},
        // A character beyond U+FFFF: its two halves, each with a stand-in of its own.
        {u"\U0001F603", u"\\u-10179?\\u-8701?"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EscapeRTFText(in), out);
    EXPECT_EQ(RtfRound(2.5), u"2");
    EXPECT_EQ(RtfRound(-3.5), u"-4");
    EXPECT_EQ(RtfTrunc(-3.9), u"-3");
    EXPECT_EQ(RtfTrunc(1e20), u"2147483647");
    EXPECT_EQ(RtfRound(std::nan("")), u"0");
}

TEST(RtfText, ColourTableAndLineBuffer) {
    RtfColours colours;
    EXPECT_EQ(colours.Index(0xFFFFFF), 1);
    EXPECT_EQ(colours.Index(0x0000FF), 2);  // red
    EXPECT_EQ(colours.Index(0x0000FF), 2);
    EXPECT_EQ(colours.Table(), u"{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}");
    // A line is written once the buffer holds more than 80 characters; pieces are never split.
    Captured c;
    for (int i = 0; i < 81; ++i) c.out.Append(u"x");
    c.out.Append(u"yy");
    c.Finish();
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0].size(), 81u);
    EXPECT_EQ(c.lines[1], u"yy");
}

RtfRun MakeRun(double x, double lower, std::u16string text, double size = 12, double width = 50) {
    RtfRun r;
    r.xp = x;
    r.hoch = 0;  // no descent shift: the groups carry no "\up"
    r.yp = lower;
    r.lower = lower;
    r.left = x;
    r.right = x + width;
    r.fsize = size;
    r.fsizeTf = 0;  // no widths: natural character width
    r.text = std::move(text);
    r.wids.assign(r.text.size(), 0);
    r.adds.assign(r.text.size(), 0);
    return r;
}

std::u16string Flow(std::vector<RtfRun> runs, RtfColours& colours) {
    Captured c;
    RtfMeasures measures;
    SnapAndOrderRuns(runs);
    AppendTextFlow(c.out, colours, measures, runs, RtfPaper{0, 0, 612, 792});
    return c.Finish();
}

TEST(RtfText, OneCharacterGroup) {
    RtfColours colours;
    const std::u16string text = Flow({MakeRun(0, 700, u"A")}, colours);
    EXPECT_EQ(text, u"\\pard\\sa0\\sb1600\\sl-240 \\li0{\\b0\\i0\\cf0 \\fs24\\charscalex100 \\expnd0\\expndtw0 A}");
}

// A character beyond U+FFFF stays one group, and the file's bytes keep every brace: before, its
// halves went into two groups and the bytes of the first swallowed the brace that closed it, so
// that readers could not open the file.
TEST(RtfText, CharactersBeyondTheFirstPlaneStayWholeAndBracesBalance) {
    RtfColours colours;
    const std::u16string text = Flow({MakeRun(0, 700, u"a\U0001F603\U00020054b")}, colours);
    EXPECT_EQ(Count(text, u"{"), 4u);
    EXPECT_TRUE(Has(text, u"\\u-10179?\\u-8701?}")) << std::string(text.begin(), text.end());
    EXPECT_TRUE(Has(text, u"\\u-10176?\\u-9132?}"));
    const std::string bytes = UnicodeToAnsi(text);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '{'), std::count(bytes.begin(), bytes.end(), '}'));
    // A half without its partner takes nothing with it.
    EXPECT_EQ(UnicodeToAnsi(u"\xD83D}\xDE03{"), "?}?{");
    EXPECT_EQ(UnicodeToAnsi(u"\xD83D\xDE03}"), "?}");
}

TEST(RtfText, IndentTabStopsAndTabs) {
    RtfColours colours;
    const std::u16string text =
        Flow({MakeRun(300, 700, u"c"), MakeRun(100, 700, u"a"), MakeRun(200, 700, u"b")}, colours);
    EXPECT_TRUE(Has(text, u" \\li2000\\tx4000\\tx6000{")) << std::string(text.begin(), text.end());
    EXPECT_EQ(Count(text, u"\\tab"), 2u);
    EXPECT_EQ(Count(text, u"\\pard"), 1u);
    // A run that begins before the previous one's end gets no tab.
    const std::u16string close = Flow({MakeRun(100, 700, u"a", 12, 150), MakeRun(200, 700, u"b")}, colours);
    EXPECT_EQ(Count(close, u"\\tab"), 0u);
}

TEST(RtfText, BaseLineSnappingMovesARunOntoTheLineBelow) {
    // The second run stands 2 points above the first's base line, within the lower half of its
    // 10-point height: one paragraph, the raised run's characters carry "\up4" (2 points).
    RtfRun low = MakeRun(0, 700, u"x");
    low.hoch = 10;
    low.yp = 710;
    RtfRun raised = MakeRun(100, 702, u"2");
    raised.yp = 702;
    std::vector<RtfRun> runs{raised, low};
    SnapAndOrderRuns(runs);
    EXPECT_EQ(runs[0].lower, 700);
    EXPECT_EQ(runs[1].lower, 700);
    EXPECT_EQ(runs[1].raise, 2);
    RtfColours colours;
    Captured c;
    RtfMeasures measures;
    AppendTextFlow(c.out, colours, measures, runs, RtfPaper{0, 0, 612, 792});
    const std::u16string text = c.Finish();
    EXPECT_EQ(Count(text, u"\\pard"), 1u);
    EXPECT_EQ(Count(text, u"\\par"), 1u);
}

TPathPoint Segment(float x0, float y0, float x1, float y1, bool draws, bool closes = false) {
    TPathPoint p;
    p.c1x = x0, p.c1y = y0, p.endx = x1, p.endy = y1, p.c2x = x1, p.c2y = y1;
    p.draws = draws ? 1 : 0;
    p.closes = closes ? 1 : 0;
    p.style = TLineStyleRef(TLineStyle{.pagewidth = 0.5f, .dash = {}});
    return p;
}

TEST(RtfShapes, TriangleVerticesCodesAndLine) {
    ttext t;
    t.objtyp = kObjPath;
    t.stroke = true;
    t.col1 = 0x0000FF;
    t.path = {Segment(0, 0, 0, 0, false), Segment(0, 0, 100, 0, true), Segment(100, 0, 100, 50, true),
              Segment(100, 50, 0, 0, true, true)};
    Captured c;
    AppendPathShape(c.out, t, RtfPaper{0, 0, 612, 792});
    const std::u16string text = c.Finish();
    EXPECT_TRUE(Has(text, u"\\shpleft0\\shptop14840\\shpright2000\\shpbottom15840"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn lineWidth}{\\sv 6350}}{\\sp{\\sn lineColor}{\\sv 255}}"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn fFilled}{\\sv 0}}"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn pVerticies}{\\sv 8;4;(0,1000);(2000,1000);(2000,0);(0,1000)}}"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn psegmentinfo}{\\sv 2;5;16384;1;1;1;32768}}"));
    EXPECT_TRUE(text.ends_with(u"}}"));
}

TEST(RtfShapes, CurvesAndSubpaths) {
    ttext t;
    t.objtyp = kObjPath;
    t.fill = 1;
    t.col2 = 0x00FF00;
    TPathPoint curve = Segment(0, 0, 30, 0, true);
    curve.c1y = 10;  // a real curve
    TPathPoint flat = Segment(30, 0, 60, 0, true);  // control points on the ends: a line
    t.path = {Segment(0, 0, 0, 0, false), curve, flat, Segment(0, 0, 0, 0, true, true),
              Segment(0, 0, 0, 100, false), Segment(0, 100, 10, 100, true), Segment(0, 0, 0, 0, true, true)};
    Captured c;
    AppendPathShape(c.out, t, RtfPaper{0, 0, 612, 792});
    const std::u16string text = c.Finish();
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn psegmentinfo}{\\sv 2;8;16384;8193;1;1;16384;1;1;32768}}"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn fillcolor}{\\sv 65280}}{\\sp{\\sn fFilled}{\\sv 1}}"));
    EXPECT_TRUE(Has(text, u"{\\sp{\\sn fLine}{\\sv 0}}"));
    // A path without points writes no shape.
    ttext empty;
    empty.objtyp = kObjPath;
    Captured none;
    AppendPathShape(none.out, empty, RtfPaper{});
    EXPECT_EQ(none.Finish(), u"");
}

class RtfDocumentTest : public ::testing::Test {
protected:
    RtfDocumentTest() {
        folder = std::filesystem::temp_directory_path() / ("halvora-rtf-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~RtfDocumentTest() override { std::filesystem::remove_all(folder); }

    void AddPage(std::string_view content) {
        TPageRec& p = *doc.pages.Add();
        p.content.assign(content.begin(), content.end());
        p.contentlen = static_cast<int32_t>(p.content.size());
        p.loaded = true;
        p.pagebox = {0, 0, 612, 792};
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
    std::filesystem::path folder;
};

const char* const kHead = "{\\rtf1\\ansi{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\n"
                          "\\margl000\\margr000\\margt000\\margb000\\viewkind1";

TEST_F(RtfDocumentTest, FrameOfPagesAndEmptyRange) {
    AddPage("");
    AddPage("");
    const auto file = folder / "a.rtf";
    ASSERT_TRUE(ExportRtfFile(doc, file.string(), std::nullopt));
    EXPECT_EQ(testing::ReadWholeFile(file), std::string(kHead) + "\\paperw12240\\paperh15840{\\par}\n{\\page\\paperw12240\\paperh15840\\par}\n}\n");
    ASSERT_TRUE(ExportRtfFile(doc, file.string(), std::pair{2, 1}));
    EXPECT_EQ(testing::ReadWholeFile(file), std::string(kHead) + "}\n");
    EXPECT_FALSE(ExportRtfFile(doc, file.string(), std::pair{1, 3}));
}

TEST_F(RtfDocumentTest, ColourTableHoldsTheColoursOfEveryWrittenPage) {
    AddPage("");
    AddPage("0 0 1 RG 1 0 0 rg 10 10 m 100 10 l 100 100 l f");
    const auto file = folder / "c.rtf";
    ASSERT_TRUE(ExportRtfFile(doc, file.string(), std::nullopt));
    const std::string text = testing::ReadWholeFile(file);
    // The second page's fill (red) and stroke (blue) colours are in the table written first; the
    // fill closes the path.
    EXPECT_TRUE(text.starts_with("{\\rtf1\\ansi{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"
                                 "\\red0\\green0\\blue255;\\red255\\green0\\blue0;}"))
        << text.substr(0, 200);
    std::string joined = text;
    std::erase(joined, '\n');
    EXPECT_NE(joined.find("psegmentinfo}{\\sv 2;5;16384;1;1;1;32768}"), std::string::npos);
}

TEST_F(RtfDocumentTest, UnwritableFileGivesMessage5AndNoFile) {
    AddPage("");
    const auto file = folder / "missing" / "a.rtf";
    EXPECT_FALSE(ExportRtfFile(doc, file.string(), std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_EQ(hs.messages.shown().size(), 1u);
}

}  // namespace
}  // namespace halvora
