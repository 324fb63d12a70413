// Type3 fonts: the glyph procedures read from /CharProcs, their widths and matrix, and their
// interpretation with the guard against glyphs that draw themselves.
#include "fonts_fixture.h"

#include "pdf/content/type3_glyph.h"

namespace halvora::testing {
namespace {

class Type3Glyphs : public FontsTest {
protected:
    TPDFFont& ReadType3(const std::string& charprocs, const std::vector<std::pair<int, std::string>>& others,
                        const std::string& more = "") {
        return ReadOne("<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
                       " /CharProcs " + charprocs + " /FirstChar 97 /Widths [500 600]" + more + ">>",
                       others);
    }

    static std::string Data(const TType3Glyph& g) { return std::string(g.data.begin(), g.data.end()); }
};

TEST_F(Type3Glyphs, OneRecordPerGlyphProcedureInDictionaryOrder) {
    TPDFFont& f = ReadType3("<</a 30 0 R /b 31 0 R /c 99 0 R /d 5>>",
                            {{30, StreamObject("0 0 10 10 re f")}, {31, StreamObject("", "")}});
    EXPECT_TRUE(f.type3);
    EXPECT_EQ(f.fontsubtype, 3);
    ASSERT_EQ(f.type3glyphs.count, 2u);  // a missing object and a value that is no reference give none
    EXPECT_EQ(ToUtf8(f.type3glyphs[0].name), "/a");
    EXPECT_EQ(ToUtf8(f.type3glyphs[1].name), "/b");
    EXPECT_EQ(Data(f.type3glyphs[0]), "0 0 10 10 re f");
    EXPECT_EQ(f.type3glyphs[0].datalen, 14);
    EXPECT_TRUE(f.type3glyphs[1].lengthknown);
    EXPECT_EQ(f.type3glyphs[1].length, 0);
    EXPECT_TRUE(f.type3glyphs[1].data.empty());  // /Length 0: no procedure
}

TEST_F(Type3Glyphs, CharProcsByReferenceAndFiltered) {
    TPDFFont& f = ReadType3("40 0 R", {{40, "<</x 30 0 R /y 31 0 R>>"},
                                       {30, "<</Length 11 /Filter /AHx>>\nstream\n3020302066>\nendstream"},
                                       {31, "<</Length 3 /Filter /JBIG2Decode>>\nstream\nabc\nendstream"}});
    ASSERT_EQ(f.type3glyphs.count, 2u);
    EXPECT_EQ(Data(f.type3glyphs[0]), "0 0 f");
    EXPECT_TRUE(f.type3glyphs[0].hasfilters);
    EXPECT_TRUE(f.type3glyphs[1].data.empty());
    const auto lines = StatusLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "This compression is not supported: /JBIG2Decode Can not read the font: 1"),
              lines.end());
}

TEST_F(Type3Glyphs, WidthsStayInGlyphSpaceWithTheMatrix) {
    TPDFFont& f = ReadType3("<</a 30 0 R>>", {{30, StreamObject("0 0 m")}});
    EXPECT_EQ(f.firstchar, 97);
    EXPECT_EQ(f.widths[0], 500.0f);
    EXPECT_EQ(f.widths[1], 600.0f);
    EXPECT_TRUE(f.hasfontmatrix);
    EXPECT_FLOAT_EQ(f.fontmatrix[0], 0.001f);
    EXPECT_EQ(f.bboxwidth, 1000.0f);
    // A Type3 font is not a base-14 font: no metric widths are added.
    EXPECT_FALSE(f.widthdefined[2]);
}

TEST_F(Type3Glyphs, OptionOffReadsNoGlyphs) {
    doc.fontrecords.ReadType3Check = false;
    TPDFFont& f = ReadType3("<</a 30 0 R>>", {{30, StreamObject("0 0 m")}});
    EXPECT_TRUE(f.hascharprocs);
    EXPECT_EQ(f.type3glyphs.count, 0u);
}

TEST_F(Type3Glyphs, GlyphOfACode) {
    TPDFFont& f = ReadType3("<</a 30 0 R>>", {{30, StreamObject("0 0 m")}});
    f.glyphnamedefined[97] = true;
    f.glyphnames.Set(97, "a");
    f.glyphnamedefined[98] = true;
    f.glyphnames.Set(98, "zz");
    EXPECT_EQ(FindType3Glyph(f, 97), &f.type3glyphs[0]);
    EXPECT_EQ(FindType3Glyph(f, 98), nullptr);  // a name without a procedure draws nothing
    EXPECT_EQ(FindType3Glyph(f, 99), nullptr);
}

TEST_F(Type3Glyphs, InterpretingAGlyphPlacesItsObjects) {
    TPDFFont& f = ReadType3("<</a 30 0 R /b 31 0 R>>", {{30, StreamObject("0 0 m 10 0 l S")}, {31, StreamObject("", "")}});
    TType3Glyph& g = f.type3glyphs[0];
    const TMatrixx placement{2, 0, 0, 2, 100, 50};
    ASSERT_TRUE(InterpretType3Glyph(doc, 0, g, placement, 0x0000FF, 0x00FF00));
    ASSERT_EQ(g.objects.count, 1u);
    const ttext& path = g.objects[0];
    EXPECT_EQ(path.objtyp, kObjPath);
    EXPECT_EQ(path.page, 0);
    EXPECT_EQ(path.col1, 0x0000FFu);
    ASSERT_EQ(path.path.size(), 2u);
    EXPECT_FLOAT_EQ(path.path[1].endx, 120.0f);
    EXPECT_FLOAT_EQ(path.path[1].endy, 50.0f);
    // Each run replaces the objects of the last one; the document's pages are untouched.
    ASSERT_TRUE(InterpretType3Glyph(doc, 0, g, placement, 0, 0));
    EXPECT_EQ(g.objects.count, 1u);
    EXPECT_EQ(doc.texte.count, 0u);
    EXPECT_FALSE(doc.interp.donotsaveundointerpret);
    // A glyph without a procedure draws nothing.
    EXPECT_FALSE(InterpretType3Glyph(doc, 0, f.type3glyphs[1], placement, 0, 0));
}

TEST_F(Type3Glyphs, GlyphThatDrawsItselfIsNotEnteredAgain) {
    TPDFFont& f = ReadType3("<</a 30 0 R /b 31 0 R>>", {{30, StreamObject("0 0 m 1 1 l S")}, {31, StreamObject("0 0 m 2 2 l S")}});
    TType3Glyph& a = f.type3glyphs[0];
    TType3Glyph& b = f.type3glyphs[1];
    {
        // While a is drawn (its objects showing its own font), a is refused and b may still run.
        Type3GlyphScope outer(doc, 0, a);
        ASSERT_TRUE(outer.entered());
        EXPECT_FALSE(InterpretType3Glyph(doc, 0, a, kIdentityMatrix, 0, 0));
        EXPECT_TRUE(InterpretType3Glyph(doc, 0, b, kIdentityMatrix, 0, 0));
        // The same name in another font is another glyph.
        Type3GlyphScope other(doc, 1, a);
        EXPECT_TRUE(other.entered());
    }
    EXPECT_TRUE(InterpretType3Glyph(doc, 0, a, kIdentityMatrix, 0, 0));
    EXPECT_TRUE(doc.fontrecords.type3guard.active.empty());
    EXPECT_EQ(doc.fontrecords.type3guard.depth, 0);
}

TEST_F(Type3Glyphs, NestingIsLimited) {
    TPDFFont& f = ReadType3("<</a 30 0 R>>", {{30, StreamObject("0 0 m 1 1 l S")}});
    std::vector<std::unique_ptr<TType3Glyph>> glyphs;
    std::vector<std::unique_ptr<Type3GlyphScope>> scopes;
    for (int32_t i = 0; i < kMaxType3Depth; ++i) {
        glyphs.push_back(std::make_unique<TType3Glyph>());
        glyphs.back()->name = u"/g" + Latin1ToUtf16(std::to_string(i));
        scopes.push_back(std::make_unique<Type3GlyphScope>(doc, 0, *glyphs.back()));
        EXPECT_TRUE(scopes.back()->entered()) << i;
    }
    EXPECT_FALSE(InterpretType3Glyph(doc, 0, f.type3glyphs[0], kIdentityMatrix, 0, 0));
    scopes.clear();
    EXPECT_TRUE(InterpretType3Glyph(doc, 0, f.type3glyphs[0], kIdentityMatrix, 0, 0));
}

}  // namespace
}  // namespace halvora::testing
