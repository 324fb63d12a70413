// Real files saved with the document-level writers at work (bookmarks, an attachment, fonts
// embedded for PDF/A): the result must open again and pass qpdf wherever the original did.
#include "parts_fixture.h"

#include "pdf/writer/font_program_embedding.h"
#include "test_paths.h"

namespace halvora::testing {
namespace {

// Takes each listed sample through one path: qpdf checks the original, the document is opened,
// added to, saved to memory and written out under a new name. Then qpdf checks that copy, and a
// second document state opens it to compare page counts. A bad original or failed open is recorded
// and the loop goes on; a failed save or reopening ends the test.
class CorpusSave : public SaveFixture {};

TEST_F(CorpusSave, SampledFilesStayValid) {
    const std::filesystem::path dir = std::filesystem::path(HALVORA_CORPUS_DIR) / "qpdf";
    std::error_code ec;
    // The error_code overload makes a missing folder a skip, not an exception.
    if (!std::filesystem::is_directory(dir, ec) || !ToolInstalled("qpdf")) GTEST_SKIP() << "no corpus or no qpdf";
    // Files qpdf finds clean: each must open, save and check clean again.
    const char* const names[] = {"examples_qtest_attach-file_output.pdf", "examples_qtest_bookmarks_1.pdf",
                                 "examples_qtest_bookmarks_5.pdf", "examples_qtest_mod-info_files_source1.pdf",
                                 "examples_qtest_mod-info_files_empty-info.pdf", "examples_qtest_double-page-size_out.pdf"};
    int checked = 0;
    for (const char* name : names) {
        const std::filesystem::path file = dir / name;
        const ToolResult original = RunTool("qpdf --check '" + file.string() + "'");
        if (original.exitcode != 0) {
            ADD_FAILURE() << name << ": qpdf no longer finds the original clean\n" << original.out;
            continue;
        }
        HeadlessServices h;
        DocumentState d{h.services()};
        if (openfilenow(d, file.string()) != kOpenRead || !d.catalog.pagessetted) {
            ADD_FAILURE() << name << " did not open";
            continue;
        }
        // The inner Add runs first and its result is the outer call's parent, so the second
        // bookmark nests under the first.
        d.outlines.bookmarks.Add(d.outlines.bookmarks.Add(nullptr, u"added \u00e9"), u"child");
        TNamedStream* s = d.nametrees.EmbeddedFiles.Add();
        s->name = u"note (1).txt";
        s->data = {'h', 'i'};
        // Set by hand to match the two bytes in data.
        s->datalen = 2;
        s->isnew = true;
        d.saveinputs.createpdfa = true;
        TryToLoadAllFonts(d);
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(d, saved)) << name;
        const std::string out = Path(std::string("saved-") + name);
        WriteFile(out, saved);
        const ToolResult r = RunTool("qpdf --check '" + out + "'");
        EXPECT_EQ(r.exitcode, 0) << name << "\n" << r.out;
        HeadlessServices h2;
        DocumentState again{h2.services()};
        ASSERT_EQ(openfilenow(again, out), kOpenRead) << name;
        EXPECT_EQ(again.pages.count, d.pages.count) << name;
        ++checked;
    }
    // Files left by a continue are not counted, so all six must reach the end.
    EXPECT_EQ(checked, static_cast<int>(std::size(names)));
}

}  // namespace
}  // namespace halvora::testing
