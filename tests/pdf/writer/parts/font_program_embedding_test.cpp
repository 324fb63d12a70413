// Font programs added to loaded fonts on save (PDF/A and "embed all fonts"): the program
// stream and the reference in the loaded descriptor, and the fonts left alone.
#include "parts_fixture.h"

#include "pdf/writer/font_program_embedding.h"

namespace halvora::testing {
namespace {

class FontProgramEmbedding : public SaveFixture {
protected:
    // A page using a TrueType font and a Type1 font, neither embedded.
    static std::string TwoFontFile() {
        return OnePageFile({}, {},
                           {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 32 /Widths [ 278 ] "
                            "/Encoding /WinAnsiEncoding /FontDescriptor 7 0 R >>",
                            "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [ -665 -325 2000 1006 ] "
                            "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >>",
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 32 "
                            "/Widths [ 250 ] /FontDescriptor 9 0 R >>",
                            "<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 /FontBBox [ 0 0 1 1 ] "
                            "/ItalicAngle 0 /Ascent 683 /Descent -217 /CapHeight 662 /StemV 84 >>"},
                           "/F1 5 0 R /TT 6 0 R /T1 8 0 R");
    }
};

TEST(TrueTypeData, OnlyPlainTrueTypeQualifies) {
    EXPECT_TRUE(IsTrueTypeProgram(std::string("\0\1\0\0", 4) + std::string(20, '\0')));
    EXPECT_TRUE(IsTrueTypeProgram("true" + std::string(20, '\0')));
    EXPECT_FALSE(IsTrueTypeProgram("OTTO" + std::string(20, '\0')));  // CFF outlines
    EXPECT_FALSE(IsTrueTypeProgram("ttcf" + std::string(20, '\0')));  // a collection
    EXPECT_FALSE(IsTrueTypeProgram(std::string("\0\1\0\0", 4)));
    TPDFFont f;
    f.fontname = u"Courier";
    EXPECT_EQ(SystemFontFamilyFor(f), u"Courier New");
    f.fontname = u"X";
    EXPECT_EQ(SystemFontFamilyFor(f), u"Arial");
}

TEST_F(FontProgramEmbedding, EmbedAllAddsProgramsToLoadedTrueTypeFontsOnly) {
    Open(doc, TwoFontFile());
    TPDFFont* tt = nullptr;
    TPDFFont* t1 = nullptr;
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.basefont == u"/Arial") tt = &f;
        if (f.basefont == u"/Times-Roman") t1 = &f;
    }
    ASSERT_NE(tt, nullptr);
    ASSERT_NE(t1, nullptr);
    ASSERT_FALSE(tt->hasfontfile);
    doc.saveinputs.embedallfonts = true;
    TryToLoadAllFonts(doc);
    if (tt->fontdata.empty()) GTEST_SKIP() << "no installed TrueType font stands for Arial";
    std::string program(tt->fontdata.begin(), tt->fontdata.end());
    t1->fontdata.assign(16, 1);  // a Type1 font is never given a program by this step
    const std::string saved = SaveAndReopen();
    ExpectQpdfClean(Path("saved.pdf"));
    EXPECT_NE(saved.find("/FontFile2 " + std::to_string(tt->programobj) + " 0 R /Type /FontDescriptor /FontName /Arial"),
              std::string::npos);
    EXPECT_NE(saved.find(std::to_string(tt->programobj) + " 0 obj\r<< /Length "), std::string::npos);
    EXPECT_NE(saved.find(" /Length1 " + std::to_string(program.size()) + " /Filter /FlateDecode\r>>\rstream\n"),
              std::string::npos);
    EXPECT_EQ(t1->programobj, 0);
    EXPECT_EQ(saved.find("/FontFile2", saved.find("/FontName /Times-Roman") - 60), std::string::npos);
    if (!ToolInstalled("pdffonts")) GTEST_SKIP() << "pdffonts is not installed";
    const ToolResult r = RunTool("pdffonts '" + Path("saved.pdf") + "'");
    EXPECT_EQ(PdffontsEmbedded(r.out, "Arial"), "yes") << r.out;
    EXPECT_EQ(PdffontsEmbedded(r.out, "Times-Roman"), "no") << r.out;
}

}  // namespace
}  // namespace halvora::testing
