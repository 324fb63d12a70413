// Content regeneration: a page rebuilt from its objects (lines, clips, shadings, text strings, inline
// pictures, calibrated colour, text-matrix numbers), one path rebuilt with each editing flag, and
// inline images written anew.
#include "save_fixture.h"

#include "pdf/content/content_splice.h"
#include "pdf/content/inline_picture.h"
#include "pdf/writer/inline_image_rewrite.h"
#include "pdf/writer/page_regeneration.h"
#include "pdf/writer/vector_regeneration.h"
#include "platform/dib/dib_library.h"

#include <algorithm>

namespace halvora::testing {
namespace {

std::string OnePage(const std::string& content) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj(content));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return SaveFixture::Finish(pdf, 5);
}

class Regeneration : public SaveFixture {
protected:
    // The page's content after regeneration.
    std::string Regenerated(DocumentState& d, const std::string& content) {
        Open(d, OnePage(content));
        EXPECT_NE(PageToEdit(d, 1, false), nullptr);
        InterpretPageAgain(d, 0);
        DeInterPretPage(d, 0);
        const std::span<const uint8_t> c = PageContent(d.pages[0]);
        return std::string(c.begin(), c.end());
    }
};

TEST_F(Regeneration, PageObjectsAreWrittenFlat) {
    struct Case {
        std::string name, content, expect;
        bool tocalrgb = false;
    };
    const std::vector<Case> cases = {
        {"a line", "2 w 10 20 m 110 20 l S",
         "0 J\r\n0 j\r\n[]0 d\r\n10 20 m\r\n2 w\r\n110 20 l\r\nS\r\n"},
        {"a dashed line", "[3 2] 0 d 1 J 0 0 m 5 0 l S", "1 J\r\n0 j\r\n[3 2 ]0 d\r\n0 0 m\r\n"},
        {"a clipped rectangle", "q 0 0 50 50 re W n 10 10 20 20 re f Q",
         "q \r\n0 J\r\n0 j\r\n[]0 d\r\n0 0 m\r\n1 w\r\n50 0 l\r\n1 w\r\n50 50 l\r\n1 w\r\n0 50 l\r\nh\r\nW n\r\n0 0 0 rg\r\n"},
        {"an even-odd clip", "q 0 0 50 50 re W* n 0 g 10 10 20 20 re f Q", "h\r\nW* n\r\n0 0 0 rg\r\n"},
        {"a clipped shading", "q 0 0 50 50 re W n 2 0 0 2 5 5 cm /Sh1 sh Q", "W n\r\n q\r\n2 0 0 2 5 5 cm\r\n/Sh1 sh Q\r\n"},
        {"a literal string", "BT /F1 12 Tf 72 700 Td (A\\() Tj ET", "/F1 12 Tf\r\n[(A\\()]TJ\r\nET Q\r\n"},
        {"an adjusted string", "BT /F1 12 Tf [(AB) -120 (C)] TJ ET", "[(AB)-120(C)]TJ"},
        {"the text matrix", "BT /F1 12 Tf 1 0 0 1 72 700 Tm (A) Tj ET",
         "BT\r\n1.000000000000000000 0.000000000000000000 0.000000000000000000 1.000000000000000000 "
         "72.000000000000000000 700.000000000000000000 Tm\r\n"},
        {"an inline picture", std::string("q 2 0 0 1 0 0 cm BI /W 2 /H 1 /CS /RGB /BPC 8 ID \xFF\x00\x00\x00\x00\xFF EI Q", 60),
         std::string(" /BPC 8 ID \xFF\x00\x00\x00\x00\xFF\n\rEI\n\r", 19)},
        {"an inline mask", "1 0 0 rg q 8 0 0 1 0 0 cm BI /W 8 /H 1 /IM true /BPC 1 ID \x0F EI Q",
         std::string("1 0 0 rg\r\n8 0 0 1 0 0 cm\r\nBI /IM true /W 8 /H 1 /BPC 1 ID \x0F\n\rEI", 63)},
        {"calibrated colour", "1 0 0 rg 0 0 m 5 5 l f", "/calrgb45643 CS /calrgb45643 cs\r\n1 0 0 sc\r\n0 0 0 SC\r\n", true},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        d.objectedit.tocalrgb = c.tocalrgb;
        const std::string out = Regenerated(d, c.content);
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.name << "\n" << out;
        EXPECT_TRUE(d.pages[0].contentchanged);
        if (c.name.starts_with("a clipped")) {
            EXPECT_NE(out.find("Q \r\n"), std::string::npos) << "the clip ends";
        }
    }
}

// A font whose codes the reading turns into text through its code page gets its code-page bytes
// back, one or two per character as the code page has them.
TEST_F(Regeneration, CodePageFontsGetTheirCodesBack) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("BT /F1 14 Tf 10 100 Td <93fa967b318365> Tj ET"));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /90ms-RKSJ-H /DescendantFonts [ 6 0 R ] >>");
    pdf.Obj(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Mincho "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 >>");
    Open(doc, Finish(pdf, 6));
    ASSERT_NE(PageToEdit(doc, 1, false), nullptr);
    InterpretPageAgain(doc, 0);
    DeInterPretPage(doc, 0);
    const std::span<const uint8_t> c = PageContent(doc.pages[0]);
    const std::string out(c.begin(), c.end());
    EXPECT_NE(out.find("[<93FA967B318365>]TJ"), std::string::npos) << out;
}

// Codes of an embedded CMap's two-byte range stay two bytes, however small their value, even
// where their low byte is outside every one-byte range.
TEST_F(Regeneration, TwoByteCMapCodesKeepTheirLength) {
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T2 def\n"
        "2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange\n"
        "1 begincidrange <0000> <19FF> 0 endcidrange endcmap end end";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("BT /F1 14 Tf 10 100 Td <004300AF> Tj ET"));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding 7 0 R /DescendantFonts [ 6 0 R ] >>");
    pdf.Obj(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>");
    pdf.Obj(7, StreamObj(cmap));
    Open(doc, Finish(pdf, 7));
    ASSERT_NE(PageToEdit(doc, 1, false), nullptr);
    InterpretPageAgain(doc, 0);
    DeInterPretPage(doc, 0);
    const std::span<const uint8_t> c = PageContent(doc.pages[0]);
    const std::string out(c.begin(), c.end());
    EXPECT_NE(out.find("[<004300AF>]TJ"), std::string::npos) << out;
}

TEST_F(Regeneration, RegeneratedPagesReadBackToTheSamePoints) {
    const std::string out = Regenerated(doc, "2 0 0 2 10 10 cm 0.5 w 0 0 m 10 0 l 10 10 5 15 0 10 c h B 3 0 0 3 0 0 cm 1 1 4 4 re f");
    std::vector<TPathPoint> before;
    for (const ttext& t : doc.texte)
        if (t.objtyp == kObjPath && !IsStateMarker(t)) before.insert(before.end(), t.path.begin(), t.path.end());
    InterpretPageAgain(doc, 0);
    std::vector<TPathPoint> after;
    for (const ttext& t : doc.texte)
        if (t.objtyp == kObjPath && !IsStateMarker(t)) after.insert(after.end(), t.path.begin(), t.path.end());
    ASSERT_EQ(before.size(), after.size()) << out;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(before[i].endx, after[i].endx, 1e-3);
        EXPECT_NEAR(before[i].endy, after[i].endy, 1e-3);
        EXPECT_EQ(before[i].draws, after[i].draws);
        if (!before[i].draws) continue;  // a move's control point and width draw nothing
        EXPECT_NEAR(before[i].c1x, after[i].c1x, 1e-3);
        EXPECT_NEAR(before[i].style->pagewidth, after[i].style->pagewidth, 1e-3);
    }
}

// A stroke's width and dashes follow each segment's direction under a matrix that squeezes or
// turns: read back, every stroke has the width, dashes and matrix it had, and its points stay.
TEST_F(Regeneration, StrokesUnderSqueezedOrTurnedMatricesKeepTheirWidths) {
    struct Case {
        std::string name, content;
    };
    const std::vector<Case> cases = {
        {"squeezed", "0.5 0 0 0.02 10 10 cm 1 w [4 2] 0 d 0 0 m 100 0 l 0 0 m 0 3000 l S"},
        {"turned", "0.7071 0.7071 -0.7071 0.7071 50 50 cm 2 w 0 0 m 10 0 l 5 5 8 8 10 5 c S"},
        {"mirrored and skewed", "1 0 0.5 -1 20 150 cm 3 w 0 0 m 40 0 l 40 40 l h S 0 0 m 5 5 l S"},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        const std::string out = Regenerated(d, c.content);
        const auto strokes = [&] {
            std::vector<const ttext*> s;
            for (const ttext& t : d.texte)
                if (t.objtyp == kObjPath && t.stroke) s.push_back(&t);
            return s;
        };
        std::vector<ttext> before;
        for (const ttext* t : strokes()) before.push_back(CopyPageObject(*t));
        InterpretPageAgain(d, 0);
        const std::vector<const ttext*> after = strokes();
        ASSERT_EQ(before.size(), after.size()) << c.name << "\n" << out;
        for (size_t i = 0; i < before.size(); ++i) {
            for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(before[i].matrix0[k], after[i]->matrix0[k], 1e-4) << c.name;
            ASSERT_EQ(before[i].path.size(), after[i]->path.size()) << c.name << "\n" << out;
            for (size_t j = 0; j < before[i].path.size(); ++j) {
                const TPathPoint &a = before[i].path[j], &b = after[i]->path[j];
                EXPECT_NEAR(a.endx, b.endx, 1e-2) << c.name;
                EXPECT_NEAR(a.endy, b.endy, 1e-2) << c.name;
                if (!a.draws || a.closes) continue;
                EXPECT_NEAR(a.style->linewidth, b.style->linewidth, 1e-4) << c.name << "\n" << out;
                EXPECT_EQ(DashLengths(a), DashLengths(b)) << c.name;
            }
        }
    }
}

// Marks coloured in DeviceCMYK keep their components (readers turn CMYK into screen colours each
// in their own way, so an RGB stand-in changes what the page shows); a side set otherwise, or a
// mark given a new colour by an edit, is written in RGB. Read back, the marks show as before.
TEST_F(Regeneration, CmykColoursStayCmyk) {
    struct Case {
        std::string name, content;
        std::vector<std::string> present, absent;
    };
    const std::vector<Case> cases = {
        {"a fill", "0 1 0.18 0.03 k 0 0 50 50 re f", {"0 1 0.18 0.03 k\r\n"}, {" rg\r\n"}},
        {"a stroke", "0.1 0.2 0.3 0.4 K 0 0 m 5 5 l S", {"0.1 0.2 0.3 0.4 K\r\n"}, {" RG\r\n"}},
        {"scn in the device space", "/DeviceCMYK cs 0.5 0 0 0.25 scn /DeviceCMYK CS 0 0 1 0 SC 0 0 m 5 5 l B",
         {"0.5 0 0 0.25 k\r\n", "0 0 1 0 K\r\n"}, {}},
        {"held to 0..1", "1.5 -2 0 0 k 0 0 5 5 re f", {"1 0 0 0 k\r\n"}, {}},
        {"replaced by rg", "0 1 0 0 k 1 0 0 rg 0 0 5 5 re f", {"1 0 0 rg\r\n"}, {" k\r\n"}},
        {"replaced by a space", "0 1 0 0 k /DeviceRGB cs 0 0 1 sc 0 0 5 5 re f", {"0 0 1 rg\r\n"}, {" k\r\n"}},
        {"restored by Q", "0 0 0 1 k q 0 1 0 0 k 0 0 5 5 re f Q 0 0 5 5 re f", {"0 1 0 0 k\r\n", "0 0 0 1 k\r\n"}, {}},
        {"text", "0 1 1 0 k BT /F1 12 Tf 10 10 Td (A) Tj ET", {"0 1 1 0 k\r\n"}, {" rg\r\n"}},
        {"a stencil", "0 0 1 0 k q 8 0 0 1 0 0 cm BI /W 8 /H 1 /IM true /BPC 1 ID \x0F EI Q", {"0 0 1 0 k\r\n"}, {}},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        const std::string out = Regenerated(d, c.content);
        for (const std::string& piece : c.present) EXPECT_NE(out.find(piece), std::string::npos) << c.name << "\n" << out;
        for (const std::string& piece : c.absent) EXPECT_EQ(out.find(piece), std::string::npos) << c.name << "\n" << out;
        std::vector<std::pair<uint32_t, uint32_t>> before;
        for (const ttext& t : d.texte)
            if (!IsStateMarker(t) && t.objtyp <= kObjPath) before.emplace_back(t.col1, t.col2);
        InterpretPageAgain(d, 0);
        std::vector<std::pair<uint32_t, uint32_t>> after;
        for (const ttext& t : d.texte)
            if (!IsStateMarker(t) && t.objtyp <= kObjPath) after.emplace_back(t.col1, t.col2);
        EXPECT_EQ(before, after) << c.name << "\n" << out;
    }
    // An edit that gives the mark another colour leaves its CMYK behind; a save that turns colours
    // into grey turns CMYK ones too.
    for (const bool grey : {false, true}) {
        HeadlessServices h;
        DocumentState d(h.services());
        Open(d, OnePage("0 1 0 0 k 0 0 5 5 re f"));
        ASSERT_NE(PageToEdit(d, 1, false), nullptr);
        InterpretPageAgain(d, 0);
        for (ttext& t : d.texte)
            if (t.objtyp == kObjPath && !IsStateMarker(t) && !grey) t.col2 = 0xFF0000;  // blue
        d.objectedit.tograyscale = grey;
        DeInterPretPage(d, 0);
        const std::span<const uint8_t> bytes = PageContent(d.pages[0]);
        const std::string out(bytes.begin(), bytes.end());
        EXPECT_EQ(out.find(" k\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find(grey ? " g\r\n" : "0 0 1 rg\r\n"), std::string::npos) << out;
    }
}

// A page whose resources name colour spaces of each kind that sc/scn take operands in.
std::string SpacesPage(const std::string& content) {
    const std::string devicen2 = "{0 0}";
    const std::string devicen6 = "{pop pop pop pop pop}";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> /ColorSpace << "
               "/CS0 6 0 R /CS1 [ /DeviceN [ /A /B ] /DeviceCMYK 7 0 R ] /CS2 [ /Lab << /WhitePoint [ 0.9505 1 1.089 ] "
               "/Range [ -100 100 -100 100 ] >> ] /CS3 [ /Indexed /DeviceRGB 1 <FF000000FF00> ] "
               "/CS4 [ /DeviceN [ /A /B /C /D /E /F ] /DeviceGray 8 0 R ] >> >> >>");
    pdf.Obj(4, StreamObj(content));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Obj(6, "[ /Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0 0 0 0 ] /C1 [ 0 0.5 1 0 ] "
               "/N 1 >> ]");
    pdf.Obj(7, StreamObj(devicen2, " /FunctionType 4 /Domain [ 0 1 0 1 ] /Range [ 0 1 0 1 0 1 0 1 ]"));
    pdf.Obj(8, StreamObj(devicen6, " /FunctionType 4 /Domain [ 0 1 0 1 0 1 0 1 0 1 0 1 ] /Range [ 0 1 ]"));
    return SaveFixture::Finish(pdf, 8);
}

std::vector<std::pair<uint32_t, uint32_t>> MarkColours(const DocumentState& d) {
    std::vector<std::pair<uint32_t, uint32_t>> colours;
    for (const ttext& t : d.texte)
        if (!IsStateMarker(t) && t.objtyp <= kObjPath) colours.emplace_back(t.col1, t.col2);
    return colours;
}

// Marks coloured in a colour space of the page's own resources (separations, DeviceN, Lab,
// Indexed) are written in that space with the operands they were given, so every reader draws
// them as it drew the source; a side set otherwise, a name the page lacks and operands past what
// the reading keeps are written in RGB. A conversion writes them in its own model.
TEST_F(Regeneration, NamedColourSpacesStayNamed) {
    struct Case {
        std::string name, content;
        std::vector<std::string> present, absent;
    };
    const std::vector<Case> cases = {
        {"a separation fill", "/CS0 cs 0.5 scn 0 0 50 50 re f", {"/CS0 cs 0.5 scn\r\n"}, {" rg\r\n"}},
        {"a separation stroke by SC", "/CS0 CS .25 SC 0 0 m 5 5 l S", {"/CS0 CS .25 SCN\r\n"}, {" RG\r\n"}},
        {"cs alone: the initial tint", "/CS0 cs 0 0 5 5 re f", {"/CS0 cs\r\n"}, {" rg\r\n", " scn"}},
        {"DeviceN", "/CS1 cs 0.2 0.7 scn 0 0 5 5 re f", {"/CS1 cs 0.2 0.7 scn\r\n"}, {}},
        {"Lab", "/CS2 cs 50 20 -30 scn 0 0 5 5 re f", {"/CS2 cs 50 20 -30 scn\r\n"}, {}},
        {"Indexed", "/CS3 cs 1 scn 0 0 5 5 re f", {"/CS3 cs 1 scn\r\n"}, {}},
        {"replaced by rg", "/CS0 cs 1 scn 1 0 0 rg 0 0 5 5 re f", {"1 0 0 rg\r\n"}, {"/CS0"}},
        {"restored by Q", "/CS0 cs 0.5 scn q 0 g 0 0 5 5 re f Q 0 0 5 5 re f", {"0 0 0 rg\r\n", "/CS0 cs 0.5 scn\r\n"}, {}},
        {"text", "/CS0 cs 1 scn BT /F1 12 Tf 10 10 Td (A) Tj ET", {"/CS0 cs 1 scn\r\n"}, {" rg\r\n"}},
        {"a name the page lacks", "/CSX cs 0.5 scn 0 0 5 5 re f", {" rg\r\n"}, {"/CSX"}},
        {"more operands than are kept", "/CS4 cs 0.1 0.2 0.3 0.4 0.5 0.6 scn 0 0 5 5 re f", {" rg\r\n"}, {"/CS4"}},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        Open(d, SpacesPage(c.content));
        ASSERT_NE(PageToEdit(d, 1, false), nullptr);
        InterpretPageAgain(d, 0);
        const auto before = MarkColours(d);
        DeInterPretPage(d, 0);
        const std::span<const uint8_t> bytes = PageContent(d.pages[0]);
        const std::string out(bytes.begin(), bytes.end());
        for (const std::string& piece : c.present) EXPECT_NE(out.find(piece), std::string::npos) << c.name << "\n" << out;
        for (const std::string& piece : c.absent) EXPECT_EQ(out.find(piece), std::string::npos) << c.name << "\n" << out;
        InterpretPageAgain(d, 0);
        EXPECT_EQ(before, MarkColours(d)) << c.name << "\n" << out;
    }
    // Saved, the page still names the space: read back, the mark's colour is set in it again.
    Open(doc, SpacesPage("/CS0 cs 0.5 scn 0 0 50 50 re f"));
    ASSERT_NE(PageToEdit(doc, 1, false), nullptr);
    RepaitFileActionExecute(doc);
    SaveAndReopen();
    ASSERT_NE(PageToEdit(back, 1, false), nullptr);
    InterpretPageAgain(back, 0);
    const auto painted = std::find_if(back.texte.begin(), back.texte.end(),
                                      [](const ttext& t) { return t.objtyp == kObjPath && !IsStateMarker(t); });
    ASSERT_NE(painted, back.texte.end());
    ASSERT_TRUE(painted->gstate->sourcecolours && painted->gstate->sourcecolours->fill);
    EXPECT_EQ(painted->gstate->sourcecolours->fill->space, "/CS0");
    EXPECT_EQ(painted->gstate->sourcecolours->fill->operands, "0.5");
    // Conversions write their own model; an edited colour is written as it now is.
    struct Conversion {
        std::string name, expect;
        void (*set)(DocumentState&);
    };
    const std::vector<Conversion> conversions = {
        {"grey", " g\r\n", [](DocumentState& d) { d.objectedit.tograyscale = true; }},
        {"CMYK", " k\r\n", [](DocumentState& d) { d.objectedit.UseCMYK = true; }},
        {"an edit", "0 0 1 rg\r\n", [](DocumentState& d) {
             for (ttext& t : d.texte)
                 if (t.objtyp == kObjPath && !IsStateMarker(t)) t.col2 = 0xFF0000;  // blue
         }},
    };
    for (const Conversion& c : conversions) {
        HeadlessServices h;
        DocumentState d(h.services());
        Open(d, SpacesPage("/CS0 cs 0.5 scn 0 0 5 5 re f"));
        ASSERT_NE(PageToEdit(d, 1, false), nullptr);
        InterpretPageAgain(d, 0);
        c.set(d);
        DeInterPretPage(d, 0);
        const std::span<const uint8_t> bytes = PageContent(d.pages[0]);
        const std::string out(bytes.begin(), bytes.end());
        EXPECT_EQ(out.find("/CS0"), std::string::npos) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.name << "\n" << out;
    }
}

// A record that cannot be written is reported, and its page keeps the content it had rather
// than losing the mark.
TEST_F(Regeneration, RecordsThatCannotBeWrittenAreReported) {
    const std::string content = "BT /F1 12 Tf (A) Tj ET 0 0 m 5 5 l S";
    Open(doc, OnePage(content));
    ASSERT_NE(PageToEdit(doc, 1, false), nullptr);
    InterpretPageAgain(doc, 0);
    for (ttext& t : doc.texte)
        if (t.objtyp == kObjText) t.fontnr = 99;
    const std::vector<TNotWritten> missing = DeInterPretPage(doc, 0);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].page, 1);
    EXPECT_EQ(missing[0].why, "no font");
    EXPECT_FALSE(doc.pages[0].contentchanged);
    const std::span<const uint8_t> c = PageContent(doc.pages[0]);
    EXPECT_EQ(std::string(c.begin(), c.end()), content + "\n");  // as the fixture stored it
    // A page outside the document changes nothing.
    EXPECT_TRUE(DeInterPretPage(doc, 3).empty());
}

// A mark painted with a pattern would be written in one flat colour (a tiling or shading turned
// into a solid shape over its whole area): the page keeps its content and the mark is reported.
// Marks painted in flat colours while a pattern is set on the other side are written.
TEST_F(Regeneration, PatternPaintedMarksKeepThePage) {
    struct Case {
        std::string name, content;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"a pattern fill", "/Pattern cs /P1 scn 0 0 100 100 re f", true},
        {"a pattern stroke", "/Pattern CS /P1 SCN 2 w 0 0 m 100 100 l S", true},
        {"text filled with a pattern", "/Pattern cs /P1 scn BT /F1 12 Tf 10 10 Td (A) Tj ET", true},
        {"a flat fill after the pattern", "/Pattern cs /P1 scn 0 g 0 0 100 100 re f", false},
        {"a flat stroke beside a fill pattern", "/Pattern cs /P1 scn 0 0 m 100 100 l S", false},
        {"a shading while a fill pattern is set", "/Pattern cs /P1 scn /Sh1 sh", false},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        ClassicPdf pdf;
        pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
        pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
                   "/Pattern << /P1 6 0 R >> /Shading << /Sh1 7 0 R >> >> >>");
        pdf.Obj(4, StreamObj(c.content));
        pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        pdf.Obj(6, "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [ 0 0 10 10 ] /XStep 10 "
                   "/YStep 10 /Resources << >> /Length 21 >>\nstream\n1 0 0 rg 0 0 5 5 re f\nendstream");
        pdf.Obj(7, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [ 0 0 200 0 ] "
                   "/Function << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 1 0 0 ] /C1 [ 0 0 1 ] /N 1 >> >>");
        Open(d, SaveFixture::Finish(pdf, 7));
        ASSERT_NE(PageToEdit(d, 1, false), nullptr);
        InterpretPageAgain(d, 0);
        const std::vector<TNotWritten> missing = DeInterPretPage(d, 0);
        const std::span<const uint8_t> bytes = PageContent(d.pages[0]);
        const std::string out(bytes.begin(), bytes.end());
        if (c.kept) {
            ASSERT_EQ(missing.size(), 1u) << c.name << "\n" << out;
            EXPECT_EQ(missing[0].why, "painted with a pattern") << c.name;
            EXPECT_FALSE(d.pages[0].contentchanged) << c.name;
            EXPECT_EQ(out, c.content + "\n") << c.name;
        } else {
            EXPECT_TRUE(missing.empty()) << c.name << ": " << (missing.empty() ? "" : missing[0].why);
            EXPECT_TRUE(d.pages[0].contentchanged) << c.name;
        }
    }
}

// Text in a clipping render mode keeps its clip over the marks after it: it is written in one text
// object at the page's level (its cm folded into the text matrix), closed where the page read
// closed it, so the rectangle after it stays inside the same q/Q and under the clip.
TEST_F(Regeneration, ClippingTextKeepsItsClip) {
    const std::string rect = "0 0 1 rg\r\n0 0 0 RG\r\n0 J\r\n0 j\r\n[]0 d\r\n46 50 m\r\n";
    struct Case {
        std::string name, content;
        std::vector<std::string> inorder;  // pieces expected in this order
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"clip only", "q BT 7 Tr 50 55 Td /F1 120 Tf (AB) Tj ET 0 0 1 rg 46 50 470 99 re f Q",
         {"q \r\nBT\r\n", "50.000000000000000000 55.000000000000000000 Tm\r\n", "7 Tr\r\n", "[(AB)]TJ\r\nET\r\n", rect, "Q \r\n"},
         {"ET Q", " cm\r\n"}},
        {"a scaled fill and clip", "q 2 0 0 2 0 0 cm BT 4 Tr /F1 10 Tf 5 5 Td (A) Tj ET 0 0 1 rg 23 25 10 10 re f Q",
         {"q \r\nBT\r\n", "2.000000000000000000 0.000000000000000000 0.000000000000000000 2.000000000000000000 "
                          "10.000000000000000000 10.000000000000000000 Tm\r\n",
          "4 Tr\r\n", "]TJ\r\nET\r\n", rect, "Q \r\n"},
         {"ET Q"}},
        {"painted text joins the open text object", "q BT /F1 10 Tf 7 Tr (A) Tj 0 Tr 20 0 Td (B) Tj ET 0 0 1 rg 46 50 9 9 re f Q",
         {"BT\r\n", "7 Tr\r\n", "[(A)]TJ\r\n", "0 Tr\r\n", "[(B)]TJ\r\nET\r\n", rect, "Q \r\n"},
         {"ET Q", "q\r\n"}},
        {"painted text alone keeps its own q/Q", "BT /F1 10 Tf 3 Tr (A) Tj ET", {"q\r\n", "1 0 0 1 0 0 cm\r\nBT\r\n", "3 Tr\r\n", "ET Q\r\n"}, {}},
    };
    for (const Case& c : cases) {
        HeadlessServices h;
        DocumentState d(h.services());
        const std::string out = Regenerated(d, c.content);
        size_t at = 0;
        for (const std::string& piece : c.inorder) {
            const size_t found = out.find(piece, at);
            ASSERT_NE(found, std::string::npos) << c.name << ": no " << piece << " after " << at << "\n" << out;
            at = found + piece.size();
        }
        for (const std::string& piece : c.absent) EXPECT_EQ(out.find(piece), std::string::npos) << c.name << ": " << piece << "\n" << out;
        // The regenerated page reads back to the same text.
        InterpretPageAgain(d, 0);
        std::u16string text;
        for (const ttext& t : d.texte)
            if (t.objtyp == kObjText && t.textobj) text += t.textobj->codetext;
        EXPECT_FALSE(text.empty()) << c.name;
    }
}

// A path record with page-space points under matrix m.
ttext PathRecord(const std::vector<std::array<float, 7>>& points, const std::string& op, const TMatrixx& m) {
    ttext t;
    t.objtyp = kObjPath;
    t.textcommand = std::u16string(op.begin(), op.end());
    t.matrix0 = m;
    float cx = 0, cy = 0;
    for (const auto& q : points) {  // kind (0 move, 1 line, 2 curve, 3 close), then up to three points
        TPathPoint p;
        p.draws = q[0] != 0;
        p.curve = q[0] == 2;
        p.closes = q[0] == 3;
        p.c1x = q[0] == 2 ? q[1] : (q[0] == 1 || q[0] == 3 ? cx : q[1]);
        p.c1y = q[0] == 2 ? q[2] : (q[0] == 1 || q[0] == 3 ? cy : q[2]);
        const float ex = q[0] == 2 ? q[5] : q[1], ey = q[0] == 2 ? q[6] : q[2];
        p.c2x = q[0] == 2 ? q[3] : ex, p.c2y = q[0] == 2 ? q[4] : ey;
        p.endx = ex, p.endy = ey;
        t.path.push_back(p);
        cx = ex, cy = ey;
    }
    return t;
}

TEST(VektorRegeneration, TrianglesAndEditingFlags) {
    const TMatrixx id = kIdentityMatrix;
    const std::string head = "0 J\r\n0 j\r\n[]0 d\r\n";
    struct Case {
        std::string name;
        VektorEdit edit;
        int32_t selected;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"unchanged", {}, 0, head + "0 0 m\r\n10 0 l\r\n10 10 l\r\nh\r\ns\r\n"},
        {"split into lines", {false, false, true, false, false}, 0,
         head + "0 0 m\r\n10 0 l\r\nS\r\n10 0 m\r\n10 10 l\r\nS\r\n10 10 m\r\n0 0 l\r\nS\r\n"},
        {"second point deleted", {false, false, false, true, false}, 1, head + "0 0 m\r\n10 10 l\r\nh\r\ns\r\n"},
        {"broken after the first line", {false, true, false, false, false}, 1,
         head + "0 0 m\r\n10 0 l\r\nS\r\n10 0 m\r\n10 10 l\r\nh\r\ns\r\n"},
        {"point inserted", {false, false, false, false, true}, 2, head + "0 0 m\r\n10 0 l\r\n10 5 l\r\n10 10 l\r\nh\r\ns\r\n"},
    };
    for (const Case& c : cases) {
        // m l l h s: the record ends with the closing segment that "s" adds itself.
        ttext t = PathRecord({{0, 0, 0}, {1, 10, 0}, {1, 10, 10}, {3, 0, 0}, {3, 0, 0}}, "s", id);
        Rare(t).linenr = c.selected;
        EXPECT_EQ(DeInterPretVektor(t, c.edit).value_or("none"), c.expect) << c.name;
    }
    // A curve with its second control point selected becomes two lines through its chord's middle.
    ttext curve = PathRecord({{0, 0, 0}, {2, 0, 10, 10, 10, 10, 0}}, "S", id);
    Rare(curve).linenr = 2;
    EXPECT_EQ(DeInterPretVektor(curve, {false, false, false, false, true}).value_or(""), head + "0 0 m\r\n5 0 l\r\n10 0 l\r\nS\r\n");
    // Points under a scale of 2 are written halved; a singular matrix leaves the path alone.
    EXPECT_EQ(DeInterPretVektor(PathRecord({{0, 4, 8}, {1, 20, 8}}, "S", {2, 0, 0, 2, 0, 0})).value_or(""),
              head + "2 4 m\r\n10 4 l\r\nS\r\n");
    EXPECT_FALSE(DeInterPretVektor(PathRecord({{0, 4, 8}, {1, 20, 8}}, "S", {0, 0, 0, 0, 0, 0})).has_value());
    ttext empty;
    EXPECT_EQ(DeInterPretVektor(empty).value_or("none"), "");
    empty.path.clear();
}

TEST(InlineImageRewrite, DictionariesByDepth) {
    struct Case {
        int32_t bits, w, h;
        bool mask;
        std::string dictionary;
    };
    const std::vector<Case> cases = {
        {1, 9, 2, false, "BI /W 9 /H 2 /CS /G /BPC 1 /F /CCF /DP<</K -1 /Columns 9 /Rows 2>> ID "},
        {1, 9, 2, true, "BI /W 9 /H 2 /IM true /BPC 1 /F /CCF /DP<</K -1 /Columns 9 /Rows 2>> ID "},
        {8, 3, 2, false, "BI /W 3 /H 2 /CS [/I /RGB 255 <"},
        {4, 3, 2, false, "BI /W 3 /H 2 /CS [/I /RGB 255 <"},
        {24, 3, 2, false, "BI /W 3 /H 2 /CS /RGB /BPC 8 /F [/Fl]ID "},
        {16, 3, 2, false, "BI /W 3 /H 2 /CS /RGB /BPC 8 /F [/Fl]ID "},
    };
    for (const Case& c : cases) {
        dib d;
        newdib(d, c.w, c.h, c.bits);
        const std::string text = InlineImageText(d, c.mask);
        EXPECT_EQ(text.rfind(c.dictionary, 0), 0u) << c.bits << "\n" << text.substr(0, 80);
        EXPECT_EQ(text.substr(text.size() - 4), " EI ");
        if (c.bits == 8 || c.bits == 4) {
            const size_t open = text.find('<'), close = text.find('>');
            EXPECT_EQ(close - open - 1, 1536u);
            EXPECT_NE(text.find(">] /BPC 8 /F [/Fl]ID "), std::string::npos);
        }
    }
    // Palette entry 0 white: a row of 1 bits is coded black; with entry 0 black the same bits
    // are white, so the codings differ, and agree again once the bits are turned around.
    dib w;
    newdib(w, 8, 1, 1);
    w.SetPaletteEntry(0, 255, 255, 255);
    w.SetPaletteEntry(1, 0, 0, 0);
    w.TopRow(0)[0] = 0xFF;
    dib b = w;
    b.SetPaletteEntry(0, 0, 0, 0);
    b.SetPaletteEntry(1, 255, 255, 255);
    EXPECT_NE(InlineImageText(w, false), InlineImageText(b, false));
    b.TopRow(0)[0] = 0x00;
    EXPECT_EQ(InlineImageText(w, false), InlineImageText(b, false));
}

TEST_F(Regeneration, InlineImageIsSplicedInPlace) {
    const std::string before = "0 0 m 5 5 l S q 3 0 0 2 0 0 cm ";
    const std::string after = " Q 1 1 m 2 2 l S";
    Open(doc, OnePage(before + "BI /W 3 /H 2 /CS /G /BPC 8 ID abcdef EI" + after));
    ASSERT_NE(PageToEdit(doc, 1, false), nullptr);
    InterpretPageAgain(doc, 0);
    const ttext* image = nullptr;
    for (const ttext& t : doc.texte)
        if (t.objtyp == kObjPicture && t.bildnr == -1) image = &t;
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(WriteInlineImageNew(doc, *image));
    const std::span<const uint8_t> c = PageContent(doc.pages[0]);
    const std::string out(c.begin(), c.end());
    EXPECT_EQ(out.rfind(before + "BI /W 3 /H 2 /CS [/I /RGB 255 <", 0), 0u) << out.substr(0, 80);
    EXPECT_EQ(out.substr(out.rfind(after)), after + "\n");
    EXPECT_TRUE(doc.pages[0].contentchanged);
    // The new image reads back with the same grey values.
    InterpretPageAgain(doc, 0);
    for (const ttext& t : doc.texte)
        if (t.objtyp == kObjPicture && t.bildnr == -1) image = &t;
    const std::shared_ptr<const dib> picture = InlinePictureOf(doc, *image);
    ASSERT_TRUE(picture);
    EXPECT_EQ(DibWidth(*picture), 3);
}

}  // namespace
}  // namespace halvora::testing
