// Colours in every colour-space form, the colour-space and pattern look-ups, and their error lines.
#include "interpreter_fixture.h"
#include "foundation/utf.h"
#include "pdf/content/colour_operators.h"
#include "pdf/resources/colour_space_record.h"

#include <string>
#include <vector>

namespace halvora {
namespace {

using testing::InterpreterTest;
using testing::StateRun;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }

uint32_t PlainCmyk(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    uint8_t r = 0, g = 0, b = 0;
    PlainCMYKToRGB(c, m, y, k, r, g, b);
    return Rgb(r, g, b);
}

uint32_t Lab(int32_t L, int32_t a, int32_t b) {
    uint8_t r = 0, g = 0, bl = 0;
    LabToRGB(L, a, b, r, g, bl);
    return Rgb(r, g, bl);
}

// A type 4 function whose program and output ranges the test chooses.
PFunc Calculator(std::string_view program, std::vector<float> range) {
    auto f = std::make_unique<TFunc>();
    f->FunctionType = 4;
    f->range = std::move(range);
    f->func.assign(program.begin(), program.end());
    f->rlen = static_cast<int32_t>(f->func.size());
    return f;
}

class ColourTest : public InterpreterTest {
protected:
    ColourTest() {
        const std::vector<float> unit4 = {0, 1, 0, 1, 0, 1, 0, 1};
        // The tint transforms give fixed outputs, except /Duo's, which keeps its first input.
        Add("/Spot", 1, kColourSpaceSeparation, 1, 0, false, Rgb(10, 20, 30),
            Calculator("{ pop 0.1 0.2 0.3 0.4 }", unit4));
        Add("/SpotLab", 1, kColourSpaceSeparation, 1, 0, true, 0,
            Calculator("{ pop 50 0 0 }", {0, 100, -128, 127, -128, 127}));
        Add("/Duo", 1, kColourSpaceDeviceN, 2, 0, false, 0, Calculator("{ exch pop }", {0, 1}));
        Add("/LabCS", 1, kColourSpaceLab, 0, 0, false, 0, nullptr);
        Add("/ICC", 1, kColourSpaceDevice, 0, 3, false, 0, nullptr);
        Add("/PatRGB", 1, kColourSpacePattern, 0, 3, false, 0, nullptr);
        Add("/PatCMYK", 0, kColourSpacePattern, 0, 4, false, 0, nullptr);
        Add("/OtherPage", 2, kColourSpaceSeparation, 1, 0, false, Rgb(1, 2, 3), nullptr);
        Add("/Wide", 1, kColourSpaceDeviceN, 6, 0, false, 0, Calculator("{ pop 1 }", {0, 1}));
        // Indexed RGB with hival 2: green, red, blue; /Short's lookup ends inside its entry 1.
        Add("/Pal", 1, kColourSpaceIndexed, 0, 3, false, 0, nullptr);
        doc.colour.colors[doc.colour.colors.count - 1].indexcount = 2;
        doc.colour.colors[doc.colour.colors.count - 1].rpal = {0, 128, 0, 255, 0, 0, 0, 0, 255};
        Add("/Short", 1, kColourSpaceIndexed, 0, 3, false, 0, nullptr);
        doc.colour.colors[doc.colour.colors.count - 1].indexcount = 2;
        doc.colour.colors[doc.colour.colors.count - 1].rpal = {0, 128, 0, 255, 0};
        // CalGray at gamma 1 and 5.
        Add("/Cal1", 1, kColourSpaceDevice, 0, 1, false, 0, nullptr);
        doc.colour.colors[doc.colour.colors.count - 1].calgamma = 1;
        Add("/Cal5", 1, kColourSpaceDevice, 0, 1, false, 0, nullptr);
        doc.colour.colors[doc.colour.colors.count - 1].calgamma = 5;
        for (const char* name : {"/P1", "/P2", "/P1"}) doc.patterns.Add()->name = Latin1ToUtf16(name);
    }

    // page is 1-based; 0 makes a space renamed from a form's resources (every page).
    void Add(const char* name, int32_t page, int32_t kind, int32_t n, int32_t ikind, bool islabinsep,
             uint32_t sepcol, PFunc func) {
        TTColor* c = doc.colour.colors.Add();
        TPicPage* entry = c->pages.Add();
        entry->page = page == 0 ? 0 : page - 1;
        entry->name = Latin1ToUtf16(name);
        c->isrenamedfromXObject = page == 0;
        c->kind = kind;
        c->n = n;
        c->ikind = ikind;
        c->islabinsep = islabinsep;
        c->sepcol = sepcol;
        c->func = std::move(func);
    }
};

TEST_F(ColourTest, DeviceColoursAreConvertedAtOnce) {
    struct Case {
        const char* content;
        uint32_t fill, stroke;
        const char* fillcs;
        const char* strokecs;
    };
    const Case cases[] = {
        {"0.5 g", 0x808080, 0, "/DeviceGray", "/DeviceGray"},
        {"0.5 G", 0, 0x808080, "/DeviceGray", "/DeviceGray"},
        {"1 0 0 rg", 255, 0, "/DeviceRGB", "/DeviceGray"},
        {"0 0.2 1 RG", 0, Rgb(0, 51, 255), "/DeviceGray", "/DeviceRGB"},
        // Components outside 0..1 are held to the nearest end.
        {"1.2 g", Rgb(255, 255, 255), 0, "/DeviceGray", "/DeviceGray"},
        {"-0.2 g", 0, 0, "/DeviceGray", "/DeviceGray"},
        {"120 60 -40 rg", Rgb(255, 255, 0), 0, "/DeviceRGB", "/DeviceGray"},
        {"0 0 0 1 K", 0, 0, "/DeviceGray", "/DeviceCMYK"},
        {"1 0 0 0 k", Rgb(0, 255, 255), 0, "/DeviceCMYK", "/DeviceGray"},
        {"0.4 0 0 0.6 k", PlainCmyk(102, 0, 0, 153), 0, "/DeviceCMYK", "/DeviceGray"},
        {"0 0.5 0 0 K", 0, PlainCmyk(0, 128, 0, 0), "/DeviceGray", "/DeviceCMYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        StateRun run(doc, c.content);
        const TInterpState& st = run.state();
        EXPECT_EQ(st.fillcolor, c.fill);
        EXPECT_EQ(st.strokecolor, c.stroke);
        EXPECT_EQ(st.fillcsname, c.fillcs);
        EXPECT_EQ(st.strokecsname, c.strokecs);
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(ColourTest, PathsCarryFillAsCol2AndStrokeAsCol1) {
    Run("1 0 0 rg 0 0 1 RG 0 0 m S");
    EXPECT_EQ(OnlyPath().col2, 255u);
    EXPECT_EQ(OnlyPath().col1, Rgb(0, 0, 255));
}

TEST_F(ColourTest, ABadOperandChangesNothingAndIsListed) {
    struct Case {
        const char* content;
        const char* line;
    };
    const Case cases[] = {
        {"abc g", "Exception StrToFloat error Str to Convert: abc;8 0 abc"},
        {"1 x 0 rg", "Exception StrToFloat error Str to Convert: x;34 0 1 x 0"},
        {"1 0 0 z k", "Exception StrToFloat error Str to Convert: z;12 0 1 0 0 z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const size_t before = Log().size();
        StateRun run(doc, std::string("0.5 g 0.5 G /Spot cs ") + c.content);
        EXPECT_EQ(run.state().fillcolor, Rgb(10, 20, 30));
        EXPECT_EQ(run.state().fillcsname, "/Spot");
        ASSERT_EQ(Log().size(), before + 1);
        EXPECT_EQ(Log().back(), c.line);
    }
}

TEST_F(ColourTest, ColourSpacesAreFoundByPageAndName) {
    StateRun spot(doc, "0.5 g /Spot cs");
    EXPECT_EQ(spot.state().fillcolor, Rgb(10, 20, 30));
    EXPECT_EQ(spot.state().fillcsindex, 0);

    // A space of another page is not found; the colour stays.
    StateRun other(doc, "0.5 G /OtherPage CS");
    EXPECT_EQ(other.state().strokecolor, 0x808080u);
    EXPECT_EQ(other.state().strokecsindex, -1);
    EXPECT_EQ(other.state().strokecsname, "/OtherPage");

    // Device names match no record; a Lab or ICC space sets black.
    StateRun device(doc, "0.5 g /DeviceRGB cs");
    EXPECT_EQ(device.state().fillcolor, 0x808080u);
    StateRun lab(doc, "0.5 g /LabCS cs");
    EXPECT_EQ(lab.state().fillcolor, 0u);
    EXPECT_EQ(lab.state().fillcsindex, 3);
}

TEST_F(ColourTest, ComponentsInTheSelectedSpace) {
    struct Case {
        const char* content;
        uint32_t fill;
        size_t lines;  // error lines written by a well-formed operator: part of the normal output
    };
    const Case cases[] = {
        {"/DeviceGray cs 0.5 sc", 0x808080, 1},
        {"/DeviceRGB cs 1 0 0 sc", 255, 1},
        {"/ICC cs 1 0 0 sc", 255, 1},
        {"/DeviceCMYK cs 0 0 0 1 sc", 0, 0},
        {"/DeviceCMYK cs 1 0 0 0 scn", Rgb(0, 255, 255), 0},
        {"/LabCS cs 50 0 0 sc", Lab(50, 0, 0), 1},
        {"/Spot cs 1 sc", PlainCmyk(26, 51, 77, 102), 0},
        {"/SpotLab cs 0.5 sc", Lab(50, 0, 0), 0},
        {"/Duo cs 0.25 0.75 scn", 0xBFBFBF, 0},  // the first operand is the first input
        {"/Wide cs 1 sc", 0, 0},
        {"/Spot cs x sc", Rgb(10, 20, 30), 1},
        // An index picks its lookup entry, rounded half up and held to 0 .. hival.
        {"/Pal cs 1 sc", Rgb(255, 0, 0), 0},
        {"/Pal cs -17 sc", Rgb(0, 128, 0), 0},
        {"/Pal cs 1.5 sc", Rgb(0, 0, 255), 0},
        {"/Pal cs 17 sc", Rgb(0, 0, 255), 0},
        {"/Short cs 1 sc", 0, 0},  // a lookup too short for the index keeps the colour
        // CalGray is a luminance (A to the power of the gamma) shown in sRGB, held to 0 .. 1.
        {"/Cal1 cs 0.5 sc", 0xBCBCBC, 1},
        {"/Cal1 cs 1.5 sc", 0xFFFFFF, 1},
        {"/Cal1 cs 0 sc", 0, 1},
        {"/Cal5 cs 0.9 sc", 0xCACACA, 1},
        {"/Cal5 cs 0.75 scn", 0x868686, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const size_t before = Log().size();
        StateRun run(doc, c.content);
        EXPECT_EQ(run.state().fillcolor, c.fill);
        EXPECT_EQ(Log().size() - before, c.lines);
    }
    // The first failing step of a one-operand sc lists o1 to o4.
    StateRun gray(doc, "0 g /DeviceGray cs 0.5 sc");
    EXPECT_EQ(Log().back(), "Exception StrToFloat error Str to Convert: /DeviceGray;85 0 0.5 cs /DeviceGray g");
}

// sc and scn try one, three and four components in turn; the line of the first operand that is
// no number names its text and the site of its step, space and side.
TEST_F(ColourTest, EachComponentTryListsItsOwnSiteAndText) {
    struct Case {
        const char* content;
        uint32_t fill;
        const char* line;
    };
    const Case cases[] = {
        {"/ICC cs 0.5 sc", 0x808080, "Exception StrToFloat error Str to Convert: /ICC;82 0 0.5 cs /ICC g"},
        {"/LabCS cs 50 sc", 0xFFFFFF, "Exception StrToFloat error Str to Convert: /LabCS;79 0 50 cs /LabCS g"},
        {"/DeviceRGB cs 1 x 0 sc", 0, "Exception StrToFloat error Str to Convert: x;86 0 0 x 1 cs"},
        {"/DeviceRGB cs 1 0 --x sc", 0x808080, "Exception StrToFloat error Str to Convert: -x;78 0 --x 0 1 cs"},
        {"/DeviceRGB cs 0 0 --1 sc", 0, "Exception StrToFloat error Str to Convert: cs;97 0 --1 0 0 cs"},
        {"/DeviceRGB cs abc sc", 0x808080, "Exception StrToFloat error Str to Convert: abc;78 0 abc cs /DeviceRGB g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const size_t before = Log().size();
        StateRun run(doc, std::string("0.5 g ") + c.content);
        EXPECT_EQ(run.state().fillcolor, c.fill);
        ASSERT_EQ(Log().size(), before + 1);
        EXPECT_EQ(Log().back(), c.line);
    }
    // The stroke side's sites; the three components read stay when the fourth is no number.
    StateRun lab(doc, "0.5 g /LabCS CS 50 SC");
    EXPECT_EQ(Log().back(), "Exception StrToFloat error Str to Convert: /LabCS;88 0 50 CS /LabCS g");
    StateRun rgb(doc, "0.5 g /DeviceRGB CS 0 0 1 SC");
    EXPECT_EQ(rgb.state().strokecolor, Rgb(0, 0, 255));
    EXPECT_EQ(Log().back(), "Exception StrToFloat error Str to Convert: CS;97 0 1 0 0 CS");
}

TEST_F(ColourTest, StrokeSideUsesItsOwnSpaceAndSites) {
    StateRun run(doc, "/DeviceRGB CS /Spot cs 0 1 0 SC");
    EXPECT_EQ(run.state().strokecolor, Rgb(0, 255, 0));
    EXPECT_EQ(run.state().fillcolor, Rgb(10, 20, 30));
    EXPECT_EQ(Log().back(), "Exception StrToFloat error Str to Convert: cs;97 0 0 1 0 cs");
}

TEST_F(ColourTest, PatternsAreSelectedByName) {
    StateRun plain(doc, "/Pattern cs /P2 scn");
    EXPECT_EQ(plain.state().pat0, 2);
    EXPECT_TRUE(plain.state().fillispattern);
    EXPECT_EQ(plain.state().pat0comp, 0);

    // The last record with the name wins; an unknown name keeps the number and is listed.
    StateRun last(doc, "/Pattern CS /P1 SCN /P9 SCN");
    EXPECT_EQ(last.state().pat1, 3);
    EXPECT_EQ(Log().back(), "Invalid name for Pattern: /P9");

    StateRun rgb(doc, "/PatRGB cs 1 0 0 /P2 scn");
    EXPECT_EQ(rgb.state().pat0, 2);
    EXPECT_EQ(rgb.state().pat0comp, 3);
    EXPECT_EQ(rgb.state().pat0col, 255u);

    StateRun cmyk(doc, "/PatCMYK CS 0 1 0 0 /P1 SCN");
    EXPECT_EQ(cmyk.state().pat1comp, 4);
    EXPECT_EQ(cmyk.state().pat1col, Rgb(255, 0, 255));

    // A device colour operator leaves the pattern space.
    StateRun device(doc, "/Pattern cs /P2 scn 0 g");
    EXPECT_EQ(device.state().pat0, 0);
    EXPECT_FALSE(device.state().fillispattern);
}

// Pages name their patterns on their own: a name selects the record of the run's page (or of
// every page) before another page's record of that name, whatever their order.
TEST_F(ColourTest, PatternNamesAreThoseOfTheRunsPage) {
    doc.patterns.Clear();
    struct Named {
        const char* name;
        int32_t page;  // 0-based; -1 every page
    };
    // Records 1 to 6.
    for (const Named& n : {Named{"/P0", 1}, {"/P0", 0}, {"/P0", 2}, {"/Q", -1}, {"/Q", 1}, {"/Far", 3}}) {
        TPatternRec* p = doc.patterns.Add();
        p->name = Latin1ToUtf16(n.name);
        p->page = n.page;
    }
    struct Case {
        const char* name;
        int32_t page;  // 1-based
        int32_t selected;
    };
    const Case cases[] = {
        {"/P0", 1, 2}, {"/P0", 2, 1}, {"/P0", 3, 3},
        // A page without a record of the name takes the last of any page, as before.
        {"/P0", 5, 3},
        // A record for every page counts as the page's own; the last of them wins.
        {"/Q", 1, 4}, {"/Q", 2, 5},
        {"/Far", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on page " + std::to_string(c.page));
        StateRun run(doc, std::string("/Pattern cs ") + c.name + " scn", c.page);
        EXPECT_EQ(run.state().pat0, c.selected);
    }
}

TEST_F(ColourTest, PatternValuesReachTheRecords) {
    Run("/PatRGB cs 0 1 0 /P2 scn /PatCMYK CS 0 0 0 0 /P1 SCN 0 0 1 1 re B");
    const ttext& t = OnlyPath();
    EXPECT_EQ(t.gstate->pat0, 2);
    EXPECT_EQ(t.gstate->pat0comp, 3);
    EXPECT_EQ(t.gstate->pat0col, Rgb(0, 255, 0));
    EXPECT_EQ(t.gstate->pat1, 3);
    EXPECT_EQ(t.gstate->pat1comp, 4);
    EXPECT_EQ(t.gstate->pat1col, Rgb(255, 255, 255));
}

TEST_F(ColourTest, QRestoresColoursButNotTheSpaceNames) {
    StateRun run(doc, "q 1 0 0 rg /Pattern CS /P2 SCN Q");
    const TInterpState& st = run.state();
    EXPECT_EQ(st.fillcolor, 0u);
    EXPECT_EQ(st.fillcsname, "/DeviceRGB");
    EXPECT_EQ(st.strokecsname, "/Pattern");
    EXPECT_FALSE(st.strokeispattern);
    EXPECT_EQ(st.pat1, 0);
}

TEST_F(ColourTest, Type3RunsStartWithTheCallersColours) {
    TPageRec& p = doc.pages[0];
    const std::string content = "0 0 m 1 1 l B";
    p.content.assign(content.begin(), content.end());
    p.contentlen = static_cast<int32_t>(content.size());
    const TMatrixx init{0.5f, 0, 0, 0.5f, 3, 4};
    InterPretPage(doc, p.content, p.contentlen, 1, false, true, &init, doc.texte, doc.Ltexte, false, true, 0x112233,
                  0x445566);
    const ttext& t = OnlyPath();
    EXPECT_EQ(t.col1, 0x112233u);
    EXPECT_EQ(t.col2, 0x445566u);
    EXPECT_EQ(t.matrix0, init);
}

TEST(PlainConverters, CmykAndLab) {
    struct Case {
        uint8_t c, m, y, k;
        uint32_t rgb;
    };
    for (const Case c : {Case{0, 0, 0, 0, Rgb(255, 255, 255)}, {255, 0, 0, 0, Rgb(0, 255, 255)},
                         {100, 0, 0, 155, Rgb(0, 100, 100)}, {0, 0, 0, 255, 0}, {200, 200, 200, 200, 0}}) {
        EXPECT_EQ(PlainCmyk(c.c, c.m, c.y, c.k), c.rgb);
    }
    EXPECT_EQ(Lab(100, 0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(Lab(0, 0, 0), 0u);
    const uint32_t red = Lab(50, 80, 60);
    EXPECT_GT(red & 0xFF, 150u);
    EXPECT_LT((red >> 8) & 0xFF, 60u);
}

}  // namespace
}  // namespace halvora
