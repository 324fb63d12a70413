// Patterns: the tiling pattern's dictionary and content, the shading pattern's shading, the
// merging of a pattern's resources and the passes that read patterns met inside patterns.
#include "graphics_fixture.h"

#include "pdf/resources/pattern_reader.h"

namespace halvora::testing {
namespace {

std::string Hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

std::string StreamObj(const std::string& dict, const std::string& data) {
    return "<<" + dict + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

class Pattern : public GraphicsResources {
protected:
    std::string Content(const TPatternRec& p) { return std::string(p.formpoi.begin(), p.formpoi.end()); }

    void ReadOne(const ClassicPdf& pdf, int num = 1) {
        Load(pdf);
        doc.pages.Add();
        RegisterPagePattern(doc, 0, W("/P0"), ObjectAt(num));
        ReadinPatterns(doc);
    }
};

TEST_F(Pattern, TilingPatternDictionaryAndContent) {
    ClassicPdf pdf;
    const std::string content = "0 0 5 5 re f\n";
    pdf.Obj(1, StreamObj("/PatternType 1 /PaintType 2 /TilingType 3 /XStep 10 /YStep 12.5"
                         " /BBox [0 0 5 5] /Matrix [2 0 0 2 10 20] /Filter /ASCIIHexDecode",
                         Hex(content)));
    ReadOne(pdf);
    ASSERT_EQ(doc.patterns.count, 1u);
    const TPatternRec& p = doc.patterns[0];
    EXPECT_TRUE(p.interpreted);
    EXPECT_EQ(p.name, W("/P0"));
    EXPECT_EQ(p.page, 0);
    EXPECT_EQ(p.patterntype, kTilingPattern);
    EXPECT_EQ(p.painttype, 2);
    EXPECT_EQ(p.tilingtype, 3);
    EXPECT_FLOAT_EQ(p.xstep, 10);
    EXPECT_FLOAT_EQ(p.ystep, 12.5f);
    EXPECT_EQ(p.bbox, (TBox{0, 0, 5, 5}));
    EXPECT_EQ(p.matrix, (TMatrixx{2, 0, 0, 2, 10, 20}));
    EXPECT_TRUE(p.filterssetted);
    EXPECT_TRUE(p.filters.empty());
    EXPECT_FALSE(p.hasshading);
    EXPECT_FALSE(p.fressetted);
    EXPECT_EQ(Content(p), content);
    EXPECT_EQ(p.formlen, static_cast<int32_t>(content.size()));
}

struct LooseCase {
    const char* dict;
    float xstep;
    TMatrixx matrix;
};

TEST_F(Pattern, LooseValues) {
    const LooseCase cases[] = {
        {"/XStep abc /Matrix [1 0 0 1 5 x]", 1.0f, kIdentityMatrix},
        {"/XStep 3 4 /Matrix [1 0 0 1 5]", 0.0f, kIdentityMatrix},
        {"/XStep -4 /Matrix [0 1 -1 0 0 0]", -4.0f, TMatrixx{0, 1, -1, 0, 0, 0}},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.dict);
        doc.patterns.Clear();
        ClassicPdf pdf;
        pdf.Obj(1, StreamObj(std::string("/PatternType 1 ") + c.dict, "n"));
        ReadOne(pdf);
        EXPECT_FLOAT_EQ(doc.patterns[0].xstep, c.xstep);
        EXPECT_EQ(doc.patterns[0].matrix, c.matrix);
    }
}

TEST_F(Pattern, FirstFilterKeyCountsAndReferencedLength) {
    ClassicPdf pdf;
    const std::string data = Hex("q Q");
    pdf.Obj(1, "<</PatternType 1 /Filter [/AHx] /Filter /FlateDecode /Length 2 0 R>>\nstream\n" + data +
                   "\nendstream");
    pdf.Obj(2, std::to_string(data.size()));
    ReadOne(pdf);
    EXPECT_EQ(doc.patterns[0].len, static_cast<int32_t>(data.size()));
    EXPECT_EQ(Content(doc.patterns[0]), "q Q");
}

TEST_F(Pattern, ReferencedFilterArray) {
    ClassicPdf pdf;
    pdf.Obj(1, StreamObj("/PatternType 1 /Filter 2 0 R", Hex("0 g")));
    pdf.Obj(2, "[/ASCIIHexDecode]");
    ReadOne(pdf);
    EXPECT_EQ(Content(doc.patterns[0]), "0 g");
}

TEST_F(Pattern, UnsupportedFilterLeavesNoContent) {
    ClassicPdf pdf;
    pdf.Obj(1, StreamObj("/PatternType 1 /Filter /DCTDecode", "abc"));
    ReadOne(pdf);
    EXPECT_TRUE(doc.patterns[0].formpoi.empty());
    EXPECT_EQ(doc.patterns[0].formlen, 0);
    EXPECT_TRUE(doc.patterns[0].interpreted);
    ASSERT_FALSE(hs.progress.statusLines().empty());
    EXPECT_EQ(ToUtf8(hs.progress.statusLines().back()), "This compression is not supported: /DCTDecode");
}

TEST_F(Pattern, LengthBeyondTheFileIsCut) {
    ClassicPdf pdf;
    pdf.Raw("1 0 obj\n<</PatternType 1 /Length 99999>>\nstream\n0 0 m");
    ReadOne(pdf);
    EXPECT_EQ(Content(doc.patterns[0]).substr(0, 5), "0 0 m");
    EXPECT_LT(doc.patterns[0].formlen, 100);
}

TEST_F(Pattern, ShadingPatternWithShadingInPlace) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</PatternType 2 /Matrix [1 0 0 1 3 4] /Shading <</ShadingType 3 /ColorSpace /DeviceGray"
               " /Coords [0 0 10 0 0 100] /Function <</FunctionType 2 /C0 [0] /C1 [1] /N 1>> >> >>");
    ReadOne(pdf);
    const TPatternRec& p = doc.patterns[0];
    EXPECT_EQ(p.patterntype, kShadingPattern);
    EXPECT_TRUE(p.hasshading);
    EXPECT_EQ(p.shading.pos, Where(pdf, "<</ShadingType 3"));
    EXPECT_TRUE(p.shading.interpreted);
    EXPECT_EQ(p.shading.shadingtype, 3);
    EXPECT_FLOAT_EQ(p.shading.coords[5], 100);
    EXPECT_NE(p.shading.func, nullptr);
    EXPECT_EQ(p.matrix, (TMatrixx{1, 0, 0, 1, 3, 4}));
    // The embedded shading is not a document shading.
    EXPECT_TRUE(doc.shadings.empty());
}

TEST_F(Pattern, ShadingPatternWithReferencedShading) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</PatternType 2 /Shading 2 0 R>>");
    pdf.Obj(2, "<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Extend [false true]>>");
    ReadOne(pdf);
    const TPatternRec& p = doc.patterns[0];
    EXPECT_EQ(p.shading.pos, ObjectAt(2));
    EXPECT_EQ(p.shading.shadingtype, 2);
    EXPECT_TRUE(p.shading.extend[1]);
    EXPECT_FALSE(p.shading.extend[0]);
}

TEST_F(Pattern, ResourcesMergedAndNamesReplaced) {
    ClassicPdf pdf;
    const std::string content = "/GS1 gs /Sh1 sh\n";
    pdf.Obj(1, StreamObj("/PatternType 1 /Resources 2 0 R", content));
    pdf.Obj(2, "<</ExtGState <</GS1 3 0 R>> /Shading <</Sh1 4 0 R>> >>");
    pdf.Obj(3, "<</ca 0.5>>");
    pdf.Obj(4, "<</ShadingType 2 /Coords [0 0 1 1]>>");
    ReadOne(pdf);
    const TPatternRec& p = doc.patterns[0];
    EXPECT_TRUE(p.fressetted);
    EXPECT_EQ(p.frespos, ObjectAt(2));
    EXPECT_TRUE(p.extgsetted);
    EXPECT_TRUE(p.shadsetted);
    EXPECT_FALSE(p.fontsetted);
    // The names became the merged resources' new names, known on every page.
    ASSERT_EQ(doc.GStates.count, 1u);
    ASSERT_EQ(doc.shadings.count, 1u);
    const std::u16string gsname = doc.GStates[0].pages[0].name;
    const std::u16string shname = doc.shadings[0].name;
    EXPECT_TRUE(doc.GStates[0].allpages);
    EXPECT_EQ(doc.shadings[0].page, -1);
    EXPECT_EQ(Content(p), ToUtf8(gsname) + " gs " + ToUtf8(shname) + " sh\n");
}

TEST_F(Pattern, PatternInsidePatternIsReadInTheNextPass) {
    ClassicPdf pdf;
    pdf.Obj(1, StreamObj("/PatternType 1 /Resources <</Pattern <</Inner 2 0 R>> >>", "/Pattern cs /Inner scn\n"));
    pdf.Obj(2, StreamObj("/PatternType 1 /XStep 7", "0 0 1 1 re f\n"));
    ReadOne(pdf);
    ASSERT_EQ(doc.patterns.count, 2u);
    const TPatternRec& inner = doc.patterns[1];
    EXPECT_EQ(inner.page, -1);
    EXPECT_TRUE(inner.interpreted);
    EXPECT_FLOAT_EQ(inner.xstep, 7);
    EXPECT_EQ(Content(doc.patterns[0]), "/Pattern cs " + ToUtf8(inner.name) + " scn\n");
}

// A pattern that names itself, or two that name each other, end after one merged copy each.
TEST_F(Pattern, PatternsThatNameThemselvesEnd) {
    {
        ClassicPdf pdf;
        pdf.Obj(1, StreamObj("/PatternType 1 /Resources <</Pattern <</Me 1 0 R>> >>", "/Me scn\n"));
        ReadOne(pdf);
        EXPECT_EQ(doc.patterns.count, 2u);
        for (const TPatternRec& p : doc.patterns) EXPECT_TRUE(p.interpreted);
    }
    doc.patterns.Clear();
    doc.merging.Clear();
    {
        ClassicPdf pdf;
        pdf.Obj(1, StreamObj("/PatternType 1 /Resources <</Pattern <</B 2 0 R>> >>", "/B scn\n"));
        pdf.Obj(2, StreamObj("/PatternType 1 /Resources <</Pattern <</A 1 0 R>> >>", "/A scn\n"));
        ReadOne(pdf);
        EXPECT_LE(doc.patterns.count, 3u);
        for (const TPatternRec& p : doc.patterns) EXPECT_TRUE(p.interpreted);
    }
}

// Each pass merges one level of nesting; a chain deeper than the pass limit stops there.
TEST_F(Pattern, NestingDeeperThanThePassLimitStops) {
    ClassicPdf pdf;
    const int depth = kMaxPatternPasses + 8;
    for (int i = 1; i <= depth; ++i) {
        const std::string next = std::to_string(i + 1);
        const std::string res = i < depth ? " /Resources <</Pattern <</N " + next + " 0 R>> >>" : "";
        pdf.Obj(i, StreamObj("/PatternType 1" + res, "/N scn\n"));
    }
    ReadOne(pdf);
    EXPECT_EQ(doc.patterns.count, static_cast<uint32_t>(kMaxPatternPasses) + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxPatternPasses); ++i) EXPECT_TRUE(doc.patterns[i].interpreted);
    // The last one merged waits for a later call, which goes one level further.
    EXPECT_FALSE(doc.patterns[doc.patterns.count - 1].interpreted);
}

TEST_F(Pattern, EveryPatternHasItsOwnRecord) {
    ClassicPdf pdf;
    pdf.Obj(1, StreamObj("/PatternType 1", "n"));
    Load(pdf);
    doc.pages.Add();
    doc.pages.Add();
    RegisterPagePattern(doc, 0, W("/P0"), ObjectAt(1));
    RegisterPagePattern(doc, 1, W("/P0"), ObjectAt(1));
    AppendMergedPattern(doc, W("/zzzzz4"), ObjectAt(1));
    ASSERT_EQ(doc.patterns.count, 3u);
    EXPECT_EQ(doc.patterns[1].page, 1);
    EXPECT_EQ(doc.patterns[2].page, -1);
    EXPECT_EQ(doc.patterns[2].matrix, kIdentityMatrix);
    EXPECT_TRUE(PatternNamed(doc.patterns[2], "/zzzzz4"));
    EXPECT_FALSE(PatternNamed(doc.patterns[2], "/zzzzz"));
    ReadinPatterns(doc);
    for (const TPatternRec& p : doc.patterns) EXPECT_TRUE(p.interpreted);
}

}  // namespace
}  // namespace halvora::testing
