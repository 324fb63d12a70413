// Real files of other programs: their embedded font programs of every kind open as faces, and the
// glyph procedures of Type3 fonts that draw each other are read and interpreted.
#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/content/font_record.h"
#include "pdf/content/type3_glyph.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Opens a corpus file into a new document; none when it is absent or does not open.
std::unique_ptr<DocumentState> Open(HeadlessServices& hs, const std::string& name) {
    const fs::path file = fs::path(HALVORA_CORPUS_DIR) / name;
    if (!fs::exists(file)) return nullptr;
    auto doc = std::make_unique<DocumentState>(hs.services());
    if (!openthePDFnow(*doc, file.string())) return nullptr;
    return doc;
}

struct EmbeddedCase {
    const char* file;
    int32_t fontfilekind;  // 1 /FontFile, 2 /FontFile2, 3 /FontFile3
    int fonts;             // embedded programs in the file (pdffonts)
};

TEST(FontCorpus, EmbeddedProgramsOpenAsFaces) {
    const EmbeddedCase cases[] = {
        {"pdfjs/pattern_text_embedded_font.pdf", 3, 1},  // Type 1C
        {"pdfjs/issue1171.pdf", 2, 1},               // TrueType
        {"pdfjs/issue_cff_unsigned_bbox.pdf", 3, 1}, // CID Type 0C
        {"pdfjs/issue5202.pdf", 2, 1},               // CID TrueType
        {"pdfjs/bug1539074.1.pdf", 1, 2},            // Type 1
    };
    if (!fs::is_directory(HALVORA_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    int opened = 0;
    for (const EmbeddedCase& c : cases) {
        SCOPED_TRACE(c.file);
        HeadlessServices hs;
        auto doc = Open(hs, c.file);
        if (!doc) {
            ADD_FAILURE() << c.file << " did not open";
            continue;
        }
        ++opened;
        int embedded = 0;
        for (const TPDFFont& f : doc->fontrecords.fonts) {
            if (!f.hasfontfile) continue;
            ++embedded;
            EXPECT_EQ(f.fontfilekind, c.fontfilekind);
            EXPECT_GT(f.fontdatalen, 0);
            EXPECT_EQ(f.fontdatalen, static_cast<int32_t>(f.fontdata.size()));
            ASSERT_TRUE(f.faceloaded) << ToUtf8(f.basefont);
            FT_Face face = f.ftface;
            EXPECT_GT(face->num_glyphs, 1);
        }
        EXPECT_EQ(embedded, c.fonts);
    }
    EXPECT_EQ(opened, static_cast<int>(std::size(cases)));
}

TEST(FontCorpus, Type3GlyphsThatShowType3Text) {
    HeadlessServices hs;
    if (!fs::is_directory(HALVORA_CORPUS_DIR)) GTEST_SKIP() << "no corpus";
    auto doc = Open(hs, "pdfjs/ContentStreamCycleType3insideType3.pdf");
    ASSERT_TRUE(doc) << "the file did not open";
    FontState& fs = doc->fontrecords;
    int type3 = 0;
    for (uint32_t n = 0; n < fs.fonts.count; ++n) {
        TPDFFont& f = fs.fonts[n];
        if (!f.type3) continue;
        ++type3;
        ASSERT_GE(f.type3glyphs.count, 1u);
        for (TType3Glyph& g : f.type3glyphs) {
            SCOPED_TRACE(ToUtf8(g.name));
            ASSERT_GT(g.datalen, 0);
            EXPECT_TRUE(InterpretType3Glyph(*doc, static_cast<int32_t>(n), g, TMatrixx{0.2f, 0, 0, 0.2f, 100, 500}, 0, 0));
            EXPECT_GT(g.objects.count, 0u);
        }
    }
    EXPECT_GE(type3, 1);
    EXPECT_TRUE(fs.type3guard.active.empty());
    // The page's own text uses glyphs /rect and /triangle through codes 97 and 98.
    for (TPDFFont& f : fs.fonts) {
        if (f.type3 && f.type3glyphs.count == 2) {
            EXPECT_NE(FindType3Glyph(f, 97), nullptr);
            EXPECT_NE(FindType3Glyph(f, 98), nullptr);
        }
    }
}

}  // namespace
}  // namespace halvora
