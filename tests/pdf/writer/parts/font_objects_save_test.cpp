// Font objects of the save: the width table of Identity-H fonts, the object counts that tie the
// two passes together, and saved files with a standard font, an embedded TrueType font and an
// Identity-H font checked by qpdf and pdffonts.
#include "parts_fixture.h"

#include "pdf/writer/font_objects_writer.h"
#include "pdf/writer/font_program_embedding.h"
#include "platform/font_match.h"

namespace halvora::testing {
namespace {

std::unique_ptr<TCIDWidths> Widths(int16_t all) {
    auto w = std::make_unique<TCIDWidths>();
    w->widths.fill(all);
    return w;
}

TEST(CIDWidths, DefaultIsTheMostFrequentWidth) {
    auto w = Widths(556);
    EXPECT_EQ(CIDDefaultWidth(*w), 556);
    EXPECT_EQ(CIDWidthArray(*w, 556), "");
    w->widths[65] = 500, w->widths[66] = 600, w->widths[67] = 700;
    EXPECT_EQ(CIDWidthArray(*w, 556), "/W[65 [500 600 700]]");
    w->widths[70] = 300;
    EXPECT_EQ(CIDWidthArray(*w, 556), "/W[65 [500 600 700] 70 [300]]");
    w->widths[65535] = -5;
    EXPECT_EQ(CIDWidthArray(*w, 556), "/W[65 [500 600 700] 70 [300] 65535 [-5]]");
    // A tie goes to the smaller width; widths outside 0..10000 are not counted.
    auto tie = Widths(20000);
    for (int i = 0; i < 100; ++i) tie->widths[static_cast<size_t>(i)] = 700, tie->widths[static_cast<size_t>(100 + i)] = 300;
    EXPECT_EQ(CIDDefaultWidth(*tie), 300);
    EXPECT_EQ(CIDDefaultWidth(*Widths(-1)), 1000);
    EXPECT_EQ(CIDDefaultWidth(*Widths(10001)), 1000);
}

class FontObjects : public SaveFixture {
protected:
    TPDFFont& NewFont(const std::u16string& resname, const std::u16string& basefont) {
        TPDFFont* f = doc.fontrecords.fonts.Add();
        f->newfont = true;
        f->tosave = true;
        f->resname = resname;
        f->basefont = basefont;
        f->fontsubtype = 2;
        f->fontdicttail = u"/FirstChar 32 /LastChar 33 /Widths [278 278] /FontDescriptor <</Type/FontDescriptor "
                          u"/FontName " + basefont + u" /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
                          u"/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80>> ";
        return *f;
    }
    // An installed plain TrueType font, or empty when the machine has none.
    static std::vector<uint8_t> TrueTypeProgram() {
        for (const char* family : {"Liberation Sans", "DejaVu Sans", "Arial"}) {
            const MatchedFont m = MatchFontFile(family, false, false);
            if (m.file.empty() || m.index != 0) continue;
            const std::string bytes = ReadFile(m.file);
            if (IsTrueTypeProgram(bytes)) return {bytes.begin(), bytes.end()};
        }
        return {};
    }
};

TEST_F(FontObjects, ObjectCountsFollowTheEmbeddingRule) {
    TPDFFont& f = NewFont(u"/A", u"/A");
    struct Case {
        int32_t codepage;
        bool identity, cidtogid, embed, program;
        int32_t subtype;
        bool pdfa;
        int32_t count;
    };
    for (const Case& c : {Case{0, false, false, false, true, 2, false, 1}, Case{0, false, false, true, true, 2, false, 2},
                          Case{0, false, false, true, false, 2, false, 1},  // empty program: never embedded
                          Case{0, false, false, false, true, 2, true, 2}, Case{0, false, false, false, true, 1, true, 1},
                          Case{0, false, false, true, true, 1, false, 2}, Case{1251, false, false, false, true, 2, false, 2},
                          Case{1251, false, false, true, true, 2, false, 3}, Case{932, true, true, true, true, 2, false, 3},
                          Case{0, true, false, false, true, 2, false, 3}, Case{0, true, true, true, true, 2, false, 5}}) {
        f.fontcodepage = c.codepage;
        f.isidentityh = c.identity;
        f.hascidtogid = c.cidtogid;
        f.cidtogiddata.assign(c.cidtogid ? 131072 : 0, 0);
        f.embedfont = c.embed;
        f.fontdata.assign(c.program ? 16 : 0, 1);
        f.fontsubtype = c.subtype;
        doc.saveinputs.createpdfa = c.pdfa;
        EXPECT_EQ(FontObjectCount(doc, f), c.count) << c.codepage << " " << c.identity << " " << c.embed << " " << c.subtype;
    }
}

TEST_F(FontObjects, SavedFontsPassTheCheckersAndAreListed) {
    Open(doc, OnePageFile());
    const std::vector<uint8_t> program = TrueTypeProgram();
    NewFont(u"/NF1", u"/Helvetica").fontsubtype = 1;  // a standard font, not embedded
    TPDFFont* tt = nullptr;
    TPDFFont* cid = nullptr;
    if (!program.empty()) {
        tt = &NewFont(u"/NF2", u"/LiberationSans");
        tt->fontdata = program;
        tt->embedfont = true;
        cid = &NewFont(u"/NF3", u"/LiberationSansCID");
        cid->fontdicttail = u"/FontDescriptor <</Type/FontDescriptor /FontName /LiberationSansCID /Flags 32 "
                            u"/FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 "
                            u"/StemV 80>> ";
        cid->isidentityh = true;
        cid->fontdata = program;
        cid->embedfont = true;
        cid->hascidwidths = true;
        cid->cidwidths = Widths(556);
        cid->cidwidths->widths[65] = 500, cid->cidwidths->widths[66] = 600, cid->cidwidths->widths[67] = 700;
        cid->hascidtogid = true;
        cid->cidtogiddata.assign(131072, 0);
        for (size_t code = 0; code < 65536; ++code) cid->cidtogiddata[2 * code + 1] = static_cast<uint8_t>(code % 200);
    }
    const std::string saved = SaveAndReopen();
    ExpectQpdfClean(Path("saved.pdf"));
    // Only a form names the two form fonts: a file without one does not carry them.
    EXPECT_EQ(saved.find("/Name /Helv\r"), std::string::npos);
    EXPECT_EQ(saved.find("/Name /ZaDb\r"), std::string::npos);
    TPDFFont* std14p = nullptr;
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.resname == u"/NF1") std14p = &f;
        if (f.resname == u"/NF2") tt = &f;
        if (f.resname == u"/NF3") cid = &f;
    }
    ASSERT_NE(std14p, nullptr);
    const TPDFFont& std14 = *std14p;
    EXPECT_NE(saved.find(std::to_string(std14.fontobj) + " 0 obj\r<<\r/Type /Font\r/Subtype /TrueType\r/Name /NF1\r"
                         "/Encoding /WinAnsiEncoding\r/BaseFont /Helvetica\r/FirstChar 32"),
              std::string::npos);
    if (tt != nullptr) {
        const int32_t n = tt->fontobj;
        EXPECT_NE(saved.find("/StemV 80 /FontFile2 " + std::to_string(n + 1) + " 0 R >> \r>>\rendobj\r" +
                             std::to_string(n + 1) + " 0 obj\r<< /Length "),
                  std::string::npos);
        EXPECT_NE(saved.find(" /Length1 " + std::to_string(program.size()) + " /Filter /FlateDecode\r"), std::string::npos);
        const int32_t c = cid->fontobj + 2;
        EXPECT_NE(saved.find("/Encoding /Identity-H\r/ToUnicode " + std::to_string(cid->fontobj + 1) + " 0 R\r"),
                  std::string::npos);
        EXPECT_NE(saved.find("/StemV 80 /FontFile2 " + std::to_string(c + 2) + " 0 R >> \r/CIDSystemInfo\r"),
                  std::string::npos);
        EXPECT_NE(saved.find("/DW 556\r/W[65 [500 600 700]]\r/CIDToGIDMap " + std::to_string(c + 1) + " 0 R\r>>"),
                  std::string::npos);
    }
    if (!ToolInstalled("pdffonts")) GTEST_SKIP() << "pdffonts is not installed";
    const ToolResult r = RunTool("pdffonts '" + Path("saved.pdf") + "'");
    ASSERT_EQ(r.exitcode, 0) << r.out;
    EXPECT_EQ(PdffontsRow(r.out, "Helvetica"),
              (std::vector<std::string>{"Helvetica", "TrueType", "WinAnsi", "no", "no", "no",
                                        std::to_string(std14.fontobj), "0"}))
        << r.out;
    if (tt != nullptr) {
        EXPECT_EQ(PdffontsEmbedded(r.out, "LiberationSans"), "yes") << r.out;
        const std::vector<std::string> row = PdffontsRow(r.out, "LiberationSansCID");
        EXPECT_EQ(row, (std::vector<std::string>{"LiberationSansCID", "CID", "TrueType", "Identity-H", "yes", "no", "yes",
                                                 std::to_string(cid->fontobj), "0"}))
            << r.out;
    }
}

TEST_F(FontObjects, JapaneseAndCyrillicFontsTakeExactlyTheirReservedObjects) {
    Open(doc, OnePageFile());
    TPDFFont& jp = NewFont(u"/J1", u"/MS-Gothic");
    jp.fontcodepage = 932;
    jp.isidentityh = true;  // code page 932 wins
    jp.embedfont = true;
    jp.fontdata.assign(40, 7);  // never embedded for 932
    TPDFFont& cy = NewFont(u"/C1", u"/ArialCyr");
    cy.fontcodepage = 1251;
    cy.embedfont = true;
    cy.fontdata.assign(40, 9);
    const std::string saved = SaveAndReopen();
    ExpectQpdfClean(Path("saved.pdf"));
    const int32_t j = doc.fontrecords.fonts[1].fontobj;
    const int32_t c = doc.fontrecords.fonts[2].fontobj;
    EXPECT_EQ(c, j + 3);
    const std::string jn = std::to_string(j);
    EXPECT_NE(saved.find(jn + " 0 obj\r<<\r/Type /Font\r/Subtype /Type0\r/Name /J1\r/Encoding /90msp-RKSJ-H\r"
                         "/BaseFont /MS-Gothic\r/DescendantFonts [ " + std::to_string(j + 1) + " 0 R ]\r>>\rendobj\r"),
              std::string::npos);
    EXPECT_NE(saved.find("/WinCharSet 128/FontDescriptor " + std::to_string(j + 2) + " 0 R\r"), std::string::npos);
    EXPECT_NE(saved.find(std::to_string(j + 2) + " 0 obj\r<<\r/Type /FontDescriptor\r/FontName /MS-Gothic\r/Flags 16422\r"),
              std::string::npos);
    const std::string cn = std::to_string(c);
    EXPECT_NE(saved.find(cn + " 0 obj\r<<\r/Type /Font\r/Subtype /TrueType\r/Name /C1\r/Encoding " +
                         std::to_string(c + 1) + " 0 R\r/BaseFont /ArialCyr\r"),
              std::string::npos);
    EXPECT_NE(saved.find("/StemV 80 /FontFile2 " + std::to_string(c + 2) + " 0 R >> \r>>\rendobj\r" +
                         std::to_string(c + 1) + " 0 obj\r<<\r/Type /Encoding\r/Differences [ 0/grave"),
              std::string::npos);
    EXPECT_NE(saved.find(std::to_string(c + 2) + " 0 obj\r<< /Length "), std::string::npos);
    // One program only: the Cyrillic font's.
    ASSERT_NE(saved.find("/Length1 40"), std::string::npos);
    EXPECT_EQ(saved.find("/Length1 40", saved.find("/Length1 40") + 1), std::string::npos);
}

}  // namespace
}  // namespace halvora::testing
