// The graphics resources of real page dictionaries: registered by the page resource pass, then
// read, as the opening does.
#include "pdf/file/page_reading_fixture.h"

#include "pdf/content/optional_content_visibility.h"
#include "foundation/utf.h"
#include "pdf/file/open_document.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/pattern_reader.h"
#include "pdf/resources/shading_reader.h"
#include "test_paths.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace halvora::testing {
namespace {

class PageGraphics : public PageReading {
protected:
    void ReadAll() {
        ReadInExtGState(doc);
        ReadInProperties(doc);
        ReadinPatterns(doc);
        ReadinShadings(doc);
    }
};

TEST_F(PageGraphics, TwoPagesSharingStatesAndProperties) {
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
    pdf.Obj(3, "<< /Type /Page /Resources << /ExtGState << /GS0 10 0 R /GS1 << /CA 0.2 >> >>"
               " /Properties << /MC0 20 0 R >> /Shading << /Sh0 30 0 R >> >> >>");
    pdf.Obj(4, "<< /Type /Page /Resources << /ExtGState << /Other 10 0 R >> /Properties << /MC9 20 0 R >>"
               " /Shading << /Sh0 30 0 R >> /Pattern << /P0 40 0 R >> >> >>");
    pdf.Obj(10, "<< /Type /ExtGState /ca 0.5 /BM /Screen >>");
    pdf.Obj(20, "<< /Type /OCMD /OCGs [21 0 R 22 0 R] /P /AnyOff >>");
    pdf.Obj(21, "<< /Type /OCG /Name (A) >>");
    pdf.Obj(22, "<< /Type /OCG /Name (B) >>");
    pdf.Obj(30, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0]"
                " /Function << /FunctionType 2 /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>");
    pdf.Obj(40, "<< /PatternType 2 /Shading 30 0 R >>");
    ReadPagesAndContent(pdf);
    ASSERT_EQ(doc.pages.count, 2u);
    ReadAll();

    // One state per object: GS0 and Other share a record; the direct GS1 has its own.
    ASSERT_EQ(doc.GStates.count, 2u);
    const TGStateRec& shared = doc.GStates[0];
    ASSERT_EQ(shared.pages.count, 2u);
    EXPECT_EQ(ToUtf8(shared.pages[0].name), "/GS0");
    EXPECT_EQ(shared.pages[1].page, 1);
    EXPECT_EQ(ToUtf8(shared.pages[1].name), "/Other");
    EXPECT_FLOAT_EQ(shared.alpha, 0.5f);
    EXPECT_EQ(shared.blendmode, 3);
    EXPECT_FLOAT_EQ(doc.GStates[1].salpha, 0.2f);

    ASSERT_EQ(doc.properties.count, 1u);
    const TProperty& prop = doc.properties[0];
    EXPECT_EQ(prop.obj, 20);
    EXPECT_EQ(prop.pages.count, 2u);
    EXPECT_EQ(prop.vistype, kVisAnyOff);
    ASSERT_EQ(prop.ocgs.count, 2u);
    // Groups the document's list does not know count as shown, so none is off.
    EXPECT_FALSE(GetVisibleFormProp(doc, &prop));

    // Shadings are never shared; the pattern holds its own copy of the shading.
    ASSERT_EQ(doc.shadings.count, 2u);
    EXPECT_EQ(doc.shadings[0].page, 0);
    EXPECT_EQ(doc.shadings[1].page, 1);
    for (const TShadingRec& sh : doc.shadings) {
        EXPECT_EQ(sh.shadingtype, 2);
        EXPECT_NE(sh.func, nullptr);
    }
    ASSERT_EQ(doc.patterns.count, 1u);
    EXPECT_EQ(doc.patterns[0].page, 1);
    EXPECT_EQ(doc.patterns[0].shading.shadingtype, 2);
    EXPECT_EQ(doc.patterns[0].shading.pos, doc.shadings[0].pos);
}

// Real files: every reader runs to its end over what the pass registered, and what it reads
// stays within the values a reader can produce.
TEST(GraphicsCorpus, ReadersRunOverCorpusFiles) {
    namespace fs = std::filesystem;
    const fs::path corpus = fs::path(HALVORA_CORPUS_DIR) / "pdfjs";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const char* files[] = {"visibility_expressions.pdf", "issue17069.pdf",           "blendmode.pdf",
                           "smask_alpha_bc.pdf",         "knockout_smask.pdf",       "nonisolated_blend_smask.pdf",
                           "tiling_patterns_variations.pdf", "tiling-pattern-large-steps.pdf",
                           "ShowText-ShadingPattern.pdf", "function_based_shading_cmyk.pdf", "mesh_shading_empty.pdf",
                           "pattern_text_embedded_font.pdf"};
    int opened = 0;
    for (const char* name : files) {
        const fs::path file = corpus / name;
        SCOPED_TRACE(name);
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        // The program's opening: encrypted files and object streams go through the pre-pass.
        if (!openthePDFnow(doc, file.string())) {
            ADD_FAILURE() << name << " did not open";
            continue;
        }
        ++opened;
        ReadInExtGState(doc);
        ReadInProperties(doc);
        ReadinPatterns(doc);
        ReadinShadings(doc);
        for (const TGStateRec& g : doc.GStates) {
            EXPECT_TRUE(g.interpreted);
            EXPECT_GE(g.blendmode, 0);
            EXPECT_LE(g.blendmode, 16);
            EXPECT_LE(g.smask.bccount, 4);
            EXPECT_LE(g.smask.smask, static_cast<int32_t>(doc.pictures.bilder.count));
        }
        for (const TPatternRec& p : doc.patterns) EXPECT_TRUE(p.interpreted);
        for (const TShadingRec& sh : doc.shadings) EXPECT_TRUE(sh.interpreted);
        for (const TProperty& p : doc.properties) {
            EXPECT_TRUE(p.interpreted);
            EXPECT_GE(p.vistype, 0);
            EXPECT_LE(p.vistype, 3);
        }
    }
    EXPECT_EQ(opened, static_cast<int>(std::size(files)));
}

class GraphicsCorpusFile : public ::testing::Test {
protected:
    // Opens a file of the corpus and reads its graphics resources; false when it is absent.
    bool Open(const char* name) {
        const std::filesystem::path file = std::filesystem::path(HALVORA_CORPUS_DIR) / "pdfjs" / name;
        if (!std::filesystem::is_directory(HALVORA_CORPUS_DIR)) return false;
        EXPECT_EQ(openfilenow(doc, file.string()), kOpenRead);
        ReadInExtGState(doc);
        ReadInProperties(doc);
        ReadinPatterns(doc);
        ReadinShadings(doc);
        return true;
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

// One state with the soft mask << /Type /Mask /S /Alpha /G 5 0 R /BC [1] >>.
TEST_F(GraphicsCorpusFile, SoftMaskWithBackdrop) {
    if (!Open("smask_alpha_bc.pdf")) GTEST_SKIP() << "no corpus";
    ASSERT_EQ(doc.GStates.count, 1u);
    const TGStateRec& g = doc.GStates[0];
    EXPECT_TRUE(g.smasksetted);
    EXPECT_EQ(g.smask.s, 0);
    EXPECT_EQ(g.smask.bccount, 1);
    EXPECT_FLOAT_EQ(g.smask.bc[0], 1);
    EXPECT_TRUE(g.smask.gsetted);
    EXPECT_EQ(g.smask.gobj, 5);
    ASSERT_GT(g.smask.smask, 0);
    EXPECT_TRUE(doc.pictures.bilder[static_cast<size_t>(g.smask.smask - 1)].bildisasmask);
}

// Sixteen states, one per blend mode name, the four non-separable modes too.
TEST_F(GraphicsCorpusFile, EveryBlendModeName) {
    if (!Open("blendmode.pdf")) GTEST_SKIP() << "no corpus";
    std::vector<int32_t> modes;
    for (const TGStateRec& g : doc.GStates) modes.push_back(g.blendmode);
    std::sort(modes.begin(), modes.end());
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

}  // namespace
}  // namespace halvora::testing
