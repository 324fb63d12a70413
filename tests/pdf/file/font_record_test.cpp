// Font records: collecting page fonts, and the reading pass over font dictionaries, descendant
// CIDFonts and font descriptors.
#include "document_structure_fixture.h"

#include "pdf/content/font_record.h"
#include "pdf/content/zapf_dingbats_glyphs.h"
#include "model/page_record.h"

#include <string>
#include <vector>

namespace halvora::testing {
namespace {

class FontRecord : public DocumentStructure {
protected:
    // Collects the /Font dictionaries (objects) of consecutive pages, then runs the reading pass.
    void Collect(const ClassicPdf& pdf, const std::vector<int>& fontdicts) {
        Load(pdf);
        for (size_t i = 0; i < fontdicts.size(); ++i) {
            TPageRec page;
            page.fontpos = AfterHeader(fontdicts[i]);
            CollectPageFonts(doc, page, static_cast<int32_t>(i));
            insertpos.push_back(page.fontinsertpos);
        }
    }

    // One font dictionary (object 10) used by one page; returns its record after reading.
    const TPDFFont& ReadOne(const std::string& font, const std::vector<std::pair<int, std::string>>& others = {}) {
        ClassicPdf pdf;
        pdf.Obj(5, "<</F1 10 0 R>>");
        pdf.Obj(10, font);
        for (const auto& [num, body] : others) pdf.Obj(num, body);
        Collect(pdf, {5});
        ReadInFonts(doc);
        EXPECT_EQ(doc.fontrecords.fonts.count, 1u);
        return doc.fontrecords.fonts[0];
    }

    std::vector<std::string> Names(const TPDFFont& f) {
        std::vector<std::string> v;
        for (const std::u16string& n : f.resnames) v.push_back(U8(n));
        return v;
    }
    std::vector<int32_t> Pages(const TPDFFont& f) {
        return std::vector<int32_t>(f.respages.begin(), f.respages.end());
    }

    std::vector<int32_t> insertpos;
};

TEST_F(FontRecord, OneRecordPerFontObjectAndOnePerInlineDictionary) {
    ClassicPdf pdf;
    pdf.Obj(5, "<</F1 10 0 R /F2 <</Type /Font /Subtype /Type1 /BaseFont /Courier>> /F9 99 0 R>>");
    pdf.Obj(6, "<</G1 10 0 R /F2 <</Type /Font /Subtype /Type1 /BaseFont /Courier>> /G2 10 0 R>>");
    pdf.Obj(7, "<<>>");
    pdf.Obj(10, "<</Type /Font /Subtype /TrueType /BaseFont /Arial>>");
    Collect(pdf, {5, 6, 7});
    const auto& fonts = doc.fontrecords.fonts;
    ASSERT_EQ(fonts.count, 4u);
    EXPECT_EQ(U8(fonts[0].resname), "/F1");
    EXPECT_EQ(Names(fonts[0]), (std::vector<std::string>{"/F1", "/G1", "/G2"}));
    EXPECT_EQ(Pages(fonts[0]), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(fonts[0].fontobj, 10);
    EXPECT_EQ(fonts[0].dictpos, AfterHeader(10));
    // Inline dictionaries are never shared; their dictionary starts after the key.
    EXPECT_EQ(fonts[1].fontobj, 0);
    EXPECT_EQ(fonts[1].dictpos, Where(pdf, "<</Type /Font /Subtype /Type1"));
    EXPECT_EQ(Pages(fonts[3]), (std::vector<int32_t>{1}));
    // A font object that does not exist gives a record without a dictionary.
    EXPECT_EQ(U8(fonts[2].resname), "/F9");
    EXPECT_EQ(fonts[2].dictpos, 0);
    for (const TPDFFont& f : fonts) {
        EXPECT_EQ(f.baseencoding, 3);
        EXPECT_EQ(f.bboxwidth, 1.0f);
        EXPECT_EQ(f.bboxheight, 1.0f);
        EXPECT_FALSE(f.newfont);
        EXPECT_FALSE(f.readdone);
    }
    // Insert positions: before the closing ">>" of a filled dictionary, inside "<<>>" when empty.
    EXPECT_EQ(insertpos[0], Where(pdf, ">>", Where(pdf, "/F9")));
    EXPECT_EQ(insertpos[2], AfterHeader(7) + 2);

    ReadInFonts(doc);
    EXPECT_EQ(U8(fonts[0].fontname), "Arial");
    EXPECT_TRUE(fonts[0].truetype);
    EXPECT_EQ(U8(fonts[1].basefont), "/Courier");
    EXPECT_TRUE(fonts[2].basefont.empty());
    EXPECT_EQ(fonts[2].baseencoding, 3);
    for (const TPDFFont& f : fonts) EXPECT_TRUE(f.readdone);
}

// A font that page after page names alike holds the name's text once (a long document's fonts
// otherwise keep a copy a page); each name keeps its own.
TEST_F(FontRecord, UsesOfOneNameShareItsText) {
    ClassicPdf pdf;
    pdf.Obj(5, "<</F1 10 0 R>>");
    pdf.Obj(6, "<</F1 10 0 R /G1 10 0 R>>");
    pdf.Obj(10, "<</Type /Font /Subtype /Type1 /BaseFont /Courier>>");
    Collect(pdf, {5, 5, 6, 5});
    ASSERT_EQ(doc.fontrecords.fonts.count, 1u);
    const TPDFFont& f = doc.fontrecords.fonts[0];
    ASSERT_EQ(Names(f), (std::vector<std::string>{"/F1", "/F1", "/F1", "/G1", "/F1"}));
    EXPECT_EQ(Pages(f), (std::vector<int32_t>{0, 1, 2, 2, 3}));
    EXPECT_EQ(&f.resnames[0].str(), &f.resnames[1].str());
    EXPECT_EQ(&f.resnames[1].str(), &f.resnames[2].str());
    EXPECT_NE(&f.resnames[2].str(), &f.resnames[3].str());
}

TEST_F(FontRecord, ReferenceToObjectZeroDoesNotJoinInlineFonts) {
    ClassicPdf pdf;
    pdf.Obj(5, "<</F1 <</Subtype /Type1>> /F2 0 0 R>>");
    Collect(pdf, {5});
    EXPECT_EQ(doc.fontrecords.fonts.count, 2u);
}

TEST_F(FontRecord, ASecondPassReadsOnlyNewRecords) {
    ClassicPdf pdf;
    pdf.Obj(5, "<</F1 10 0 R>>");
    pdf.Obj(6, "<</F2 11 0 R>>");
    pdf.Obj(10, "<</Subtype /Type1 /BaseFont /Helvetica>>");
    pdf.Obj(11, "<</Subtype /Type1 /BaseFont /Times-Bold>>");
    Collect(pdf, {5});
    ReadInFonts(doc);
    doc.fontrecords.fonts[0].fontname = u"changed";
    TPageRec page;
    page.fontpos = AfterHeader(6);
    CollectPageFonts(doc, page, 1);
    ReadInFonts(doc);
    EXPECT_EQ(U8(doc.fontrecords.fonts[0].fontname), "changed");
    EXPECT_EQ(U8(doc.fontrecords.fonts[1].fontname), "Times");
    EXPECT_TRUE(doc.fontrecords.fonts[1].bold);
    EXPECT_EQ(U8(hs.progress.statusLines()[0]), "Number of fonts: 1");
}

struct BaseFontCase {
    const char* basefont;
    const char* fontname;
    bool subset, bold, italic;
    int32_t baseencoding;  // with /Subtype /Type1 before /BaseFont
    bool zapf;
};

class FontRecordBaseFont : public FontRecord, public ::testing::WithParamInterface<BaseFontCase> {};

TEST_P(FontRecordBaseFont, FamilyStyleAndEncoding) {
    const BaseFontCase& k = GetParam();
    const TPDFFont& f = ReadOne(std::string("<</Subtype /Type1 /BaseFont ") + k.basefont + ">>");
    EXPECT_EQ(U8(f.basefont), k.basefont);
    EXPECT_EQ(U8(f.fontname), k.fontname);
    EXPECT_EQ(f.subset, k.subset);
    EXPECT_EQ(f.bold, k.bold);
    EXPECT_EQ(f.italic, k.italic);
    EXPECT_EQ(f.baseencoding, k.baseencoding);
    EXPECT_EQ(f.encodingknown, k.baseencoding == 0);
    EXPECT_EQ(f.glyphnamedefined[041], k.zapf);
    if (k.zapf) {
        EXPECT_EQ(f.glyphnames[041], "a1");
        EXPECT_EQ(f.glyphnames[0376], "a191");
        EXPECT_FALSE(f.glyphnamedefined[0200]);  // a89 has no place in the built-in encoding
        EXPECT_FALSE(f.glyphnamedefined[0360]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FontRecord, FontRecordBaseFont,
    ::testing::Values(BaseFontCase{"/ABCDEF+Arial,BoldItalic", "Arial", true, true, true, 1, false},
                      BaseFontCase{"/Times-Roman", "Times", false, false, false, 0, false},
                      BaseFontCase{"/Helvetica-BoldOblique", "Helvetica", false, true, true, 0, false},
                      // A foundry's suffix after the style ("MT") keeps it bold, as readers draw it.
                      BaseFontCase{"/XY+Arial-BoldMT", "Arial", false, true, false, 1, false},
                      BaseFontCase{"/Arial,Bold", "Arial", false, true, false, 1, false},
                      BaseFontCase{"/Arial-Italic", "Arial", false, false, true, 1, false},
                      BaseFontCase{"/Arial#20Narrow", "Arial Narrow", false, false, false, 1, false},
                      BaseFontCase{"/Symbol", "Symbol", false, false, false, 1, false},
                      BaseFontCase{"/ZapfDingbats", "ZapfDingbats", false, false, false, 1, true},
                      BaseFontCase{"/ABCDEF+ZapfDingbats", "ZapfDingbats", true, false, false, 1, true},
                      BaseFontCase{"/ZapfDingbats-Bold", "ZapfDingbats", false, true, false, 1, false}));

TEST(FontRecordTables, ZapfDingbatsTableHoldsTheEncodedGlyphsInCodeOrder) {
    int previous = 0;
    for (const TZapfDingbatsGlyph& g : ZapfDingbatsGlyphTable) {
        const int code = std::stoi(g.octalcode, nullptr, 8);
        EXPECT_GT(code, previous);
        EXPECT_TRUE((code >= 32 && code <= 126) || (code >= 161 && code <= 254)) << code;
        previous = code;
    }
    EXPECT_STREQ(ZapfDingbatsGlyphTable[0].glyphname, "space");
    EXPECT_EQ(ZapfDingbatsGlyphTable[1].unicode, u'\u2701');
}

TEST_F(FontRecord, BaseFontBeforeSubtypeDecidesTheEncodingFirst) {
    EXPECT_EQ(ReadOne("<</BaseFont /Courier /Subtype /Type1>>").baseencoding, 0);
}

struct SubtypeCase {
    const char* subtype;
    int32_t fontsubtype;
    bool type3, truetype;
    int32_t baseencoding;
};

class FontRecordSubtype : public FontRecord, public ::testing::WithParamInterface<SubtypeCase> {};

TEST_P(FontRecordSubtype, Kinds) {
    const SubtypeCase& k = GetParam();
    const TPDFFont& f = ReadOne(std::string("<</Type /Font /Subtype ") + k.subtype + ">>");
    EXPECT_EQ(f.fontsubtype, k.fontsubtype);
    EXPECT_EQ(f.type3, k.type3);
    EXPECT_EQ(f.truetype, k.truetype);
    EXPECT_EQ(f.baseencoding, k.baseencoding);
}

INSTANTIATE_TEST_SUITE_P(FontRecord, FontRecordSubtype,
                         ::testing::Values(SubtypeCase{"/Type1", 1, false, false, 1},
                                           SubtypeCase{"/Type1C", 1, false, false, 1},
                                           SubtypeCase{"/MMType1", 1, false, false, 1},
                                           SubtypeCase{"/TrueType", 2, false, true, 3},
                                           SubtypeCase{"/Type3", 3, true, false, 3},
                                           SubtypeCase{"/Type0", 4, false, false, 3},
                                           SubtypeCase{"/CIDFontType2", 0, false, false, 3}));

TEST_F(FontRecord, Type3FontMatrixBoxAndGlyphProcedures) {
    const TPDFFont& f = ReadOne(
        "<</Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [10 -20 -90 780] "
        "/CharProcs 11 0 R /FirstChar 65 /ToUnicode 12 0 R>>",
        {{11, "<</a 13 0 R>>"}, {12, "<<>>"}});
    EXPECT_TRUE(f.hasfontmatrix);
    EXPECT_FLOAT_EQ(f.fontmatrix[0], 0.001f);
    EXPECT_FLOAT_EQ(f.fontmatrix[3], 0.001f);
    EXPECT_FLOAT_EQ(f.bboxwidth, -100.0f);
    EXPECT_FLOAT_EQ(f.bboxheight, 800.0f);
    EXPECT_TRUE(f.hascharprocs);
    EXPECT_EQ(f.charprocspos, AfterHeader(11));
    EXPECT_EQ(f.firstchar, 65);
    EXPECT_TRUE(f.hastounicode);
    EXPECT_EQ(f.tounicodeobj, 12);
}

TEST_F(FontRecord, IncompleteMatrixAndBoxChangeNothing) {
    const TPDFFont& f = ReadOne("<</Subtype /Type3 /FontMatrix [1 0 0 1 0] /FontBBox [0 0 x 10] /FirstChar y>>");
    EXPECT_FALSE(f.hasfontmatrix);
    EXPECT_EQ(f.bboxwidth, 1.0f);
    EXPECT_EQ(f.bboxheight, 1.0f);
    EXPECT_EQ(f.firstchar, 0);
}

TEST_F(FontRecord, FontDescriptorWithEmbeddedProgram) {
    const TPDFFont& f =
        ReadOne("<</Subtype /TrueType /BaseFont /ABCDEF+Deja /FirstChar 32 /FontDescriptor 11 0 R>>",
                {{11, "<</Type /FontDescriptor /Flags 32 /MissingWidth 250 /FontFile2 12 0 R /CIDSet 13 0 R "
                      "/CharSet (/a/b\\/c)>>"}});
    EXPECT_TRUE(f.hasdescriptor);
    EXPECT_TRUE(f.descisref);
    EXPECT_EQ(f.descobj, 11);
    EXPECT_EQ(f.descpos, AfterHeader(11));
    EXPECT_EQ(f.descinsertpos, AfterHeader(11) + 2);  // the first key: right after "<<"
    EXPECT_EQ(f.fontflags, 32);
    EXPECT_TRUE(f.hasmissingwidth);
    EXPECT_FLOAT_EQ(f.missingwidth, 250.0f);
    EXPECT_FLOAT_EQ(f.descent, -100.0f);
    EXPECT_TRUE(f.embedded);
    EXPECT_TRUE(f.hasfontfile);
    EXPECT_EQ(f.fontfilekind, 2);
    EXPECT_EQ(f.fontfileobj, 12);
    EXPECT_TRUE(f.hasfontfilekeypos);
    EXPECT_EQ(f.fontfilekeylen, static_cast<int32_t>(std::string("/FontFile2 12 0 R ").size()));
    EXPECT_TRUE(f.hascidset);
    EXPECT_EQ(f.cidsetobj, 13);
    EXPECT_TRUE(f.hascharset);
    EXPECT_EQ(U8(f.charsetstr), "(/a/b/c)");
    EXPECT_EQ(f.charsetcodes[0], 32);
    EXPECT_EQ(f.charsetcodes[255], 32 + 255);
    EXPECT_EQ(U8(hs.progress.statusLines().at(1)), "Loading font descriptions...");
}

TEST_F(FontRecord, InlineDescriptorWithDescent) {
    const TPDFFont& f = ReadOne("<</Subtype /Type1 /FontDescriptor <</Descent -212 /FontFile3 12 0 R>>>>");
    EXPECT_TRUE(f.hasdescriptor);
    EXPECT_FALSE(f.descisref);
    EXPECT_FLOAT_EQ(f.descent, -212.0f);
    EXPECT_EQ(f.fontfilekind, 3);
    EXPECT_FALSE(f.hasmissingwidth);
}

TEST_F(FontRecord, DescriptorThatDoesNotExistIsNotRead) {
    const TPDFFont& f = ReadOne("<</Subtype /Type1 /FontDescriptor 77 0 R>>");
    EXPECT_FALSE(f.hasdescriptor);
    EXPECT_FLOAT_EQ(f.descent, 0.0f);
}

struct DescendantCase {
    const char* descendants;
    bool cidfont;
    int32_t defaultwidth;  // -1: no width table
    int32_t cidcodeoffset;
    bool identity;
};

class FontRecordDescendant : public FontRecord, public ::testing::WithParamInterface<DescendantCase> {};

TEST_P(FontRecordDescendant, Type0DescendantFonts) {
    const DescendantCase& k = GetParam();
    const TPDFFont& f = ReadOne(
        std::string("<</Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /90ms-RKSJ-H /DescendantFonts ") +
            k.descendants + ">>",
        {{11, "<</Type /Font /Subtype /CIDFontType2 /DW 500 /CIDSystemInfo 13 0 R /FontDescriptor 14 0 R>>"},
         {12, "[11 0 R]"},
         {13, "<</Registry (Adobe) /Ordering (Japan2) /Supplement 0>>"},
         {14, "<</Flags 4>>"},
         {15, "<</CIDSystemInfo <</Ordering (Identity)>> /CIDToGIDMap /Identity /DW 1000.0>>"},
         {16, "<</CIDSystemInfo <</Ordering (Japan1)>> /CIDToGIDMap 17 0 R>>"},
         {17, StreamObject("AB")}});
    EXPECT_EQ(f.cidfont, k.cidfont);
    EXPECT_EQ(f.hascidwidths, k.defaultwidth >= 0);
    if (f.hascidwidths) {
        ASSERT_TRUE(f.cidwidths);
        EXPECT_EQ(f.cidwidths->defaultwidth, k.defaultwidth);
    }
    EXPECT_EQ(f.cidcodeoffset, k.cidcodeoffset);
    EXPECT_EQ(f.identity, k.identity);
}

INSTANTIATE_TEST_SUITE_P(
    FontRecord, FontRecordDescendant,
    ::testing::Values(DescendantCase{"[11 0 R]", true, 500, 32, false},
                      DescendantCase{"12 0 R", true, 500, 32, false},
                      DescendantCase{"[<</Subtype /CIDFontType0 /DW 700 /CIDSystemInfo <</Ordering (GB1)>>>>]", true,
                                     700, 32, false},
                      DescendantCase{"[15 0 R]", true, 1000, 0, true},
                      DescendantCase{"[16 0 R]", true, 1000, 0, false},
                      // A descendant that does not exist is skipped and gets no width table.
                      DescendantCase{"[99 0 R]", true, -1, 0, false},
                      DescendantCase{"[x 0 R]", false, -1, 0, false}));

TEST_F(FontRecord, DescendantFontDescriptorAndGlyphMap) {
    const TPDFFont& f = ReadOne("<</Subtype /Type0 /DescendantFonts [11 0 R]>>",
                                {{11, "<</FontDescriptor 14 0 R /CIDToGIDMap 17 0 R>>"},
                                 {14, "<</Flags 4 /FontFile2 18 0 R>>"},
                                 {17, StreamObject("AB")}});
    EXPECT_EQ(f.descendantobj, 11);
    EXPECT_TRUE(f.hasdescriptor);
    EXPECT_EQ(f.fontflags, 4);
    EXPECT_EQ(f.fontfilekind, 2);
    EXPECT_TRUE(f.hascidtogid);
    EXPECT_EQ(f.cidtogidpos, AfterHeader(17));
}

struct EscapeCase {
    const char* name;
    std::optional<std::string> decoded;
};

class FontRecordNameEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(FontRecordNameEscapes, Decoding) { EXPECT_EQ(DecodeNameHexEscapes(GetParam().name), GetParam().decoded); }

INSTANTIATE_TEST_SUITE_P(FontRecord, FontRecordNameEscapes,
                         ::testing::Values(EscapeCase{"A#20B", "A B"}, EscapeCase{"A#2", "A"}, EscapeCase{"A#", "A"},
                                           EscapeCase{"#41#62c", "Abc"}, EscapeCase{"A#4G", std::nullopt},
                                           EscapeCase{"plain", "plain"}));

TEST_F(FontRecord, ClearReleasesEveryRecord) {
    ReadOne("<</Subtype /Type0 /DescendantFonts [11 0 R]>>", {{11, "<<>>"}});
    doc.fontrecords.Clear();
    EXPECT_TRUE(doc.fontrecords.fonts.empty());
    EXPECT_EQ(doc.fontrecords.afont, nullptr);
}

}  // namespace
}  // namespace halvora::testing
