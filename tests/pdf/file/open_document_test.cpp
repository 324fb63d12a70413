// The opening sequence from a file on disk: the end marker and startxref found from the end of
// the file, the give-up cases, the rebuild when the catalog cannot be reached, and the document
// that an opening leaves.
#include "pdf/file/open_document.h"

#include "model/document_state.h"
#include "classic_pdf_builder.h"
#include "pdf/file/page_content.h"
#include "foundation/scratch_folder.h"
#include "platform/headless_services.h"
#include "platform/mapped_file.h"
#include "platform/mapped_file_testing.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
namespace {

using testing::AllRows;
using testing::ClassicPdf;
using testing::ScratchFolder;
using testing::WriteWholeFile;

std::string Stream(const std::string& data) {
    return "<</Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

// Catalog 1, page tree 2, pages 3.. with one content stream each; ends before the section.
ClassicPdf Pages(int pages, std::string_view header = "%PDF-1.4\n", const std::string& box = "[0 0 612 792]") {
    ClassicPdf pdf(header);
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    pdf.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
    pdf.Obj(2, "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox " + box + ">>");
    for (int i = 0; i < pages; ++i) {
        const int page = 3 + 2 * i;
        pdf.Obj(page, "<</Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R>>");
        pdf.Obj(page + 1, Stream("q " + std::to_string(i + 1) + " Q"));
    }
    return pdf;
}

// A whole file: the pages, one section listing every object, and the usual tail.
std::string Complete(int pages, std::string_view header = "%PDF-1.4\n", const std::string& trailer = "/Root 1 0 R") {
    ClassicPdf pdf = Pages(pages, header);
    const int64_t x = pdf.XRef(AllRows(2 + 2 * pages), "<</Size " + std::to_string(3 + 2 * pages) + " " + trailer + ">>");
    pdf.StartXRef(x);
    return pdf.text;
}

class OpenTest : public ::testing::Test {
protected:
    int32_t Open(const std::string& bytes) {
        const auto file = folder_.path() / "test.pdf";
        WriteWholeFile(file, bytes);
        return openfilenow(doc, file.string());
    }

    std::string Content(size_t page) {
        TPageRec& p = doc.pages[page];
        LoadPageContent(doc, p);
        return std::string(p.content.begin(), p.content.begin() + p.contentlen);
    }

    ScratchFolder folder_;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(OpenTest, AClassicFileIsReadWithEveryPageDecoded) {
    ASSERT_EQ(Open(Complete(2)), kOpenRead);
    ASSERT_EQ(doc.pages.count, 2u);
    EXPECT_EQ(Content(0), "q 1 Q\n");
    EXPECT_EQ(Content(1), "q 2 Q\n");
    EXPECT_EQ(doc.pages[1].mediabox.x2, 612);
    EXPECT_EQ(doc.opening.PDFVersionBox, 2);
    EXPECT_FALSE(doc.opening.inopenfile);
    EXPECT_FALSE(doc.opening.invalidfilefound);
    EXPECT_EQ(doc.opening.afilename, (folder_.path() / "test.pdf").string());
    EXPECT_FALSE(hs.messages.errorShown());
    EXPECT_EQ(doc.parse.dirs.count, 0u);
    EXPECT_EQ(doc.pagetree.nodes.count, 0u);
    EXPECT_FALSE(doc.xref.alreadyscanned);
}

// The opening leaves page content to its first use. A content stream that the table does not list
// still makes the opening rebuild the table by scanning, so that the readers after the page loop
// see the same table as when the content was decoded there.
TEST_F(OpenTest, PageContentIsDecodedOnFirstUseAndAStreamMissingFromTheTableRebuildsIt) {
    ASSERT_EQ(Open(Complete(3)), kOpenRead);
    for (const TPageRec& p : doc.pages) {
        EXPECT_TRUE(p.contentpending);
        EXPECT_FALSE(p.loaded);
        EXPECT_TRUE(p.content.empty());
    }
    EXPECT_EQ(Content(1), "q 2 Q\n");
    EXPECT_TRUE(doc.pages[1].loaded);
    EXPECT_FALSE(doc.pages[0].loaded);
    EXPECT_FALSE(doc.pages[2].loaded);
    EXPECT_FALSE(doc.xref.alreadyscanned);

    ClassicPdf pdf = Pages(3);
    std::vector<testing::XRefRow> rows = AllRows(8);
    rows[6] = {6, 'f', 0, 1};  // the content stream of page 2
    pdf.StartXRef(pdf.XRef(rows, "<</Size 9 /Root 1 0 R>>"));
    ASSERT_EQ(Open(pdf.text), kOpenRead);
    EXPECT_TRUE(doc.xref.alreadyscanned);
    EXPECT_EQ(Content(1), "q 2 Q\n");
}

// How the end of a file may look; every form but the last is found.
TEST_F(OpenTest, TheEndMarkerIsFoundFromTheEndOfTheFile) {
    const std::string file = Complete(1);
    const std::string body = file.substr(0, file.size() - std::string("%%EOF\n").size());
    struct Case {
        const char* name;
        std::string bytes;
        int32_t result;
    } cases[] = {
        {"spaces and line ends after it", file + "  \r\n\r\n   \n", kOpenRead},
        {"garbage after it", file + "PK\x03\x04 binary tail without a marker \x01\x02", kOpenRead},
        {"a signature after it", file + "\n%signature\n", kOpenRead},
        {"truncated to %%EO", body + "%%EO", kOpenRead},
        {"truncated to %%E", body + "%%E", kOpenRead},
        {"no marker", body, kOpenGaveUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.bytes), c.result);
        EXPECT_EQ(doc.pages.count, 1u);  // the rebuild reads a file it gave up on as well
    }
}

TEST_F(OpenTest, TheNewestSectionIsFoundWhenStartXRefIsMissingOrOff) {
    ClassicPdf pdf = Pages(1);
    const int64_t x = pdf.XRef(AllRows(4), "<</Size 5 /Root 1 0 R>>");
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"no startxref", "%%EOF\n"},
        {"not a number", "startxref\nabc\n%%EOF\n"},
        {"three bytes early", "startxref\n" + std::to_string(x - 3) + "\n%%EOF\n"},
        {"into the table", "startxref\n" + std::to_string(x + 30) + "\n%%EOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(pdf.text + c.tail), kOpenRead);
        EXPECT_EQ(doc.pages.count, 1u);
        EXPECT_FALSE(doc.xref.alreadyscanned);
    }
}

TEST_F(OpenTest, CrossReferenceStreamsAndEncryptionMakeTheReaderGiveUp) {
    ClassicPdf stream("%PDF-1.5\n");
    stream.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
    stream.Obj(2, "<</Type /Pages /Kids [] /Count 0>>");
    stream.Obj(3, "<</Type /XRef /Size 4 /W [1 2 1] /Root 1 0 R /Length 0>>\nstream\n\nendstream");
    stream.StartXRef(stream.at[3]);

    struct Case {
        const char* name;
        std::string bytes;
        bool tableRead;
    } cases[] = {
        // Its stream lists no object: only the pre-pass's scan finds them.
        {"cross-reference stream", stream.text, false},
        {"encrypted", Complete(1, "%PDF-1.4\n", "/Root 1 0 R /Encrypt 9 0 R"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.bytes), kOpenGaveUp);
        EXPECT_EQ(doc.xref.aobs() > 0, c.tableRead);
        EXPECT_EQ(doc.pages.count, 0u);
        EXPECT_FALSE(hs.messages.errorShown());
    }
}

TEST_F(OpenTest, TheHeaderSelectsTheVersionForSaving) {
    struct Case {
        const char* header;
        int32_t box;
    } cases[] = {
        {"%PDF-1.2\n", 0}, {"%PDF-1.4\n", 2}, {"%PDF-1.7\n", 5}, {"%PDF-1.0\n", 3}, {"%PDF-2.0\n", 3}, {"%PDF-\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        doc.opening.PDFVersionBox = 3;
        EXPECT_EQ(Open(Complete(1, c.header)), kOpenRead);
        EXPECT_EQ(doc.opening.PDFVersionBox, c.box);
    }
    EXPECT_EQ(PDFVersionText(5), "1.7");
    EXPECT_EQ(PDFVersionText(-1), "");
}

TEST_F(OpenTest, ACatalogTheTrailerDoesNotNameIsFoundByItsType) {
    ClassicPdf pdf = Pages(1);
    pdf.Obj(5, "<</Producer (x)>>");
    const int64_t x = pdf.XRef(AllRows(5), "<</Size 6 /Info 5 0 R>>");
    pdf.StartXRef(x);
    EXPECT_EQ(Open(pdf.text), kOpenRead);
    EXPECT_EQ(doc.xref.rootobj, 1);
    EXPECT_TRUE(doc.xref.rootsetted);
    EXPECT_EQ(doc.pages.count, 1u);
    EXPECT_FALSE(hs.messages.errorShown());
}

// The search for the catalog parses object after object; dictionaries that never end must not
// make each parse read the rest of the file.
TEST_F(OpenTest, TheCatalogSearchReadsEachObjectOnlyToTheNextHeader) {
    ClassicPdf pdf;
    for (int i = 1; i <= 20000; ++i) pdf.Obj(i, "<< /A [1 2 3");
    pdf.Obj(20001, "<</Type /Catalog /Pages 20002 0 R>>").Obj(20002, "<</Type /Pages /Count 0>>");
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}}, "<</Size 20003>>"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Open(pdf.text), kOpenRead);
    EXPECT_EQ(doc.xref.rootobj, 20001);
    EXPECT_TRUE(doc.catalog.pagessetted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(OpenTest, AnUnreadableDocumentIsReportedAsNotAValidFile) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"catalog missing", Complete(1, "%PDF-1.4\n", "/Root 9 0 R")},
        {"no objects at all", "%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n<</Size 1>>\nstartxref\n9\n%%EOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessServices local;
        DocumentState d(local.services());
        const auto file = folder_.path() / "bad.pdf";
        WriteWholeFile(file, c.bytes);
        EXPECT_EQ(openfilenow(d, file.string()), kOpenRead);
        EXPECT_EQ(d.pages.count, 0u);
        EXPECT_TRUE(d.opening.invalidfilefound);
        ASSERT_EQ(local.messages.shown().size(), 1u);
        EXPECT_EQ(local.messages.shown()[0].rfind(u"This is not a valid PDF file!", 0), 0u);
    }
}

TEST_F(OpenTest, APageTreeRootWithoutKidsOpensWithNoPagesAndNoMessage) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Type /Catalog /Pages 2 0 R>>").Obj(2, "<</Type /Pages /Count 0>>");
    pdf.StartXRef(pdf.XRef(AllRows(2), "<</Size 3 /Root 1 0 R>>"));
    EXPECT_EQ(Open(pdf.text), kOpenRead);
    EXPECT_EQ(doc.pages.count, 0u);
    EXPECT_FALSE(hs.messages.errorShown());
    EXPECT_FALSE(doc.opening.invalidfilefound);
}

TEST_F(OpenTest, ACatalogNamingASinglePageReadsItsParent) {
    ClassicPdf pdf = Pages(2);
    pdf.text.replace(pdf.text.find("/Pages 2 0 R"), 12, "/Pages 3 0 R");
    pdf.StartXRef(pdf.XRef(AllRows(6), "<</Size 7 /Root 1 0 R>>"));
    EXPECT_EQ(Open(pdf.text), kOpenRead);
    EXPECT_EQ(doc.catalog.pagesobj, 2);
    EXPECT_EQ(doc.pages.count, 2u);
    const size_t parent = pdf.text.find("/Parent", static_cast<size_t>(pdf.at[3]));
    EXPECT_EQ(doc.catalog.pagemodeinsertpos, static_cast<int32_t>(parent));
    EXPECT_EQ(doc.catalog.outlinesinsertpos, static_cast<int32_t>(parent));
}

TEST_F(OpenTest, AnUpdatedFileShowsTheNewestContent) {
    ClassicPdf pdf = Pages(1);
    const int64_t x1 = pdf.XRef(AllRows(4), "<</Size 5 /Root 1 0 R>>");
    pdf.StartXRef(x1);
    pdf.Obj(4, Stream("0 g"));
    pdf.StartXRef(pdf.XRef({{4}}, "<</Size 5 /Root 1 0 R /Prev " + std::to_string(x1) + ">>"));
    EXPECT_EQ(Open(pdf.text), kOpenRead);
    ASSERT_EQ(doc.pages.count, 1u);
    EXPECT_EQ(Content(0), "0 g\n");
}

TEST_F(OpenTest, AFileThatCannotBeOpenedLeavesAnEmptyDocument) {
    ASSERT_EQ(Open(Complete(2)), kOpenRead);
    ASSERT_EQ(doc.pages.count, 2u);
    EXPECT_EQ(openfilenow(doc, (folder_.path() / "missing.pdf").string()), kOpenGaveUp);
    EXPECT_EQ(doc.pages.count, 0u);
    EXPECT_EQ(doc.xref.aobs(), 0);
    EXPECT_FALSE(doc.xref.rootsetted);
    EXPECT_FALSE(doc.catalog.pagessetted);
    EXPECT_FALSE(doc.opening.inopenfile);
    EXPECT_FALSE(hs.messages.errorShown());
    // A folder opens as a file but cannot be read.
    EXPECT_EQ(openfilenow(doc, folder_.path().string()), kOpenGaveUp);
}

TEST_F(OpenTest, AnOpeningWhileOneRunsDoesNothing) {
    ASSERT_EQ(Open(Complete(2)), kOpenRead);
    doc.opening.inopenfile = true;
    EXPECT_EQ(openfilenow(doc, (folder_.path() / "missing.pdf").string()), kOpenRead);
    EXPECT_EQ(doc.pages.count, 2u);
    EXPECT_TRUE(doc.opening.inopenfile);
}

// Records every progress value.
class RecordingProgress final : public Progress {
public:
    void step(int percent) override { steps.push_back(percent); }
    void status(std::u16string_view) override {}
    bool cancelled() const override { return false; }
    std::vector<int> steps;
};

// Where the file cannot be mapped (here: every mapping the process may guard is taken) it is
// read in blocks.
TEST_F(OpenTest, ProgressMovesAfterEveryFileBlockButTheLast) {
    ClassicPdf pdf = Pages(1);
    pdf.Raw("%" + std::string(2 * kOpenReadBlock, 'x') + "\n");
    pdf.StartXRef(pdf.XRef(AllRows(4), "<</Size 5 /Root 1 0 R>>"));
    const auto file = folder_.path() / "big.pdf";
    WriteWholeFile(file, pdf.text);
    std::vector<MappedFile> taken;
    {
        const int fd = open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 10000; ++i) {
            MappedFile m = MappedFile::Map(fd, pdf.text.size());
            if (!m.mapped()) break;
            taken.push_back(std::move(m));
        }
        close(fd);
    }

    RecordingProgress progress;
    Services services = hs.services();
    DocumentState d(Services{services.messages, progress, services.prompter, services.log});
    EXPECT_EQ(openfilenow(d, file.string()), kOpenRead);
    EXPECT_EQ(d.pages.count, 1u);
    // Every block lands where it belongs in the buffer, and nothing beyond the file is held.
    const std::span<const uint8_t> held = d.fb.FileBytes();
    EXPECT_TRUE(std::string_view(reinterpret_cast<const char*>(held.data()), held.size()) == pdf.text);
    const int64_t size = static_cast<int64_t>(pdf.text.size());
    ASSERT_GE(progress.steps.size(), 2u);
    EXPECT_EQ(progress.steps[0], static_cast<int>(int64_t{kOpenReadBlock} * 100 / size));
    EXPECT_EQ(progress.steps[1], static_cast<int>(int64_t{2} * kOpenReadBlock * 100 / size));
    // The third block is the last: what follows comes from reading the pages.
    EXPECT_NE(progress.steps.size() > 2 ? progress.steps[2] : -1, 100);
}

// The file is mapped, and another program cuts it short while the document is open: the mapping's
// lease holds that program back until the document has its own copy, so every page keeps its
// content. Where no copy could be kept (no lease), pages read before keep their content, pages
// read after find what is left, the document says its file changed, and nothing stops the
// process.
TEST_F(OpenTest, AFileCutShortWhileOpenLeavesTheDocumentReadable) {
    ClassicPdf pdf = Pages(3);
    pdf.Raw("%" + std::string(4 * 4096, 'x') + "\n");  // the table lies pages away from the cut
    pdf.StartXRef(pdf.XRef(AllRows(8), "<</Size 9 /Root 1 0 R>>"));
    const std::string whole = pdf.text;
    const auto file = folder_.path() / "test.pdf";
    const auto held = [this] {
        const std::span<const uint8_t> bytes = doc.fb.FileBytes();
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };

    ASSERT_EQ(Open(whole), kOpenRead);
    EXPECT_EQ(Content(0), "q 1 Q\n");
    ASSERT_EQ(truncate(file.c_str(), 20), 0);
    EXPECT_FALSE(doc.fb.FileChanged());
    EXPECT_EQ(Content(2), "q 3 Q\n");
    EXPECT_TRUE(held() == whole);

    {
        const WithoutLease withoutLease;
        ASSERT_EQ(Open(whole), kOpenRead);
    }
    EXPECT_FALSE(doc.fb.FileChanged());
    EXPECT_EQ(Content(0), "q 1 Q\n");
    ASSERT_EQ(truncate(file.c_str(), 20), 0);

    EXPECT_TRUE(doc.fb.FileChanged());
    EXPECT_EQ(Content(0), "q 1 Q\n");
    const std::string cut = held();
    ASSERT_EQ(cut.size(), whole.size());
    EXPECT_EQ(cut.substr(0, 20), whole.substr(0, 20));
    EXPECT_EQ(std::count(cut.begin() + 20, cut.end(), 0), static_cast<std::ptrdiff_t>(whole.size() - 20));
    EXPECT_NE(Content(2), "q 3 Q\n");

    // The same file opened afresh is what is on disk now.
    openfilenow(doc, file.string());
    EXPECT_EQ(doc.fb.FileBytes().size(), 20u);
    EXPECT_FALSE(doc.fb.FileChanged());
}

TEST(OpenView, PageModeNamesSelectTheModeBoxItem) {
    struct Case {
        const char* mode;
        int32_t index;
    } cases[] = {{"/UseNone", 0},  {"/UseOutlines", 1}, {"/UseThumbs", 2}, {"/FullScreen", 3},
                 {"/UseOC", 4},    {"/UseAttachments", 5}, {"/UseFoo", 6}, {"", 6}};
    for (const Case& c : cases) EXPECT_EQ(PageModeIndex(c.mode), c.index) << c.mode;
}

TEST_F(OpenTest, ALargeFirstPageZoomsToTheWidth) {
    struct Case {
        const char* box;
        bool zoom;
    } cases[] = {{"[0 0 2000 1000]", true}, {"[0 0 1000 1600]", true}, {"[0 0 1500 1500]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ClassicPdf pdf = Pages(1, "%PDF-1.4\n", c.box);
        pdf.StartXRef(pdf.XRef(AllRows(4), "<</Size 5 /Root 1 0 R>>"));
        ASSERT_EQ(Open(pdf.text), kOpenRead);
        EXPECT_EQ(ZoomToWidthAfterOpening(doc), c.zoom);
    }
}

}  // namespace
}  // namespace halvora
