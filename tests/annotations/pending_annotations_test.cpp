// Annotations of pages after the first, in a document without a form, are read when their page is
// first needed: the records, their appearances and the fonts these bring are then the ones the
// opening would have read, and nothing that saves, changes, undoes or removes a page's annotations
// misses a page that was never shown, nor its content.
#include "annotation_fixture.h"

#include "annotations/field_layout.h"
#include "document/crop_box.h"
#include "edit/undo_states.h"
#include "model/page_first_use.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace halvora::testing {
namespace {

constexpr const char* kPageTwoContent = "0 0 1 rg 10 10 100 100 re f";

// Three pages. Page 1 lists a square; page 2 a referenced /Annots array holding a free-text
// annotation whose appearance shows text in Helvetica and an inline note; page 3 a square with
// contents. With `form` the catalog has an (empty) form, which makes the opening read them all.
PdfObjects ThreePages(bool form) {
    PdfObjects o;
    o.Set(1, std::string("<< /Type /Catalog /Pages 2 0 R") + (form ? " /AcroForm << /Fields [] >>" : "") + " >>");
    o.Set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595 842] >>");
    o.Set(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R] >>");
    o.Set(4, "<< /Type /Page /Parent 2 0 R /CropBox [0 0 595 800] /Contents 40 0 R /Annots 20 0 R >>");
    o.Set(5, "<< /Type /Page /Parent 2 0 R /Annots [30 0 R] >>");
    o.Set(10, "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>");
    o.Set(20, "[21 0 R << /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (inline note) >>]");
    o.Set(21, "<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 140] /Contents (Hi) /AP << /N 22 0 R >> >>");
    const std::string text = "BT /F1 12 Tf 2 5 Td (Hi) Tj ET";
    o.Set(22, Stream("/Length " + std::to_string(text.size()) +
                         " /BBox [0 0 200 40] /Resources << /Font << /F1 23 0 R >> >>",
                     text));
    o.Set(23, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    o.Set(30, "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /Contents (third) >>");
    o.Set(40, Stream("/Length " + std::to_string(std::string(kPageTwoContent).size()), kPageTwoContent));
    return o;
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class PendingAnnotations : public AnnotationFile {
public:
    // The same file with a form: every page's annotations are read by the opening.
    void OpenEager() {
        const std::string path = Path("eager.pdf");
        std::ofstream(path, std::ios::binary) << ThreePages(true).Bytes();
        ASSERT_EQ(openfilenow(eager, path), kOpenRead);
    }
    std::string Path(const std::string& name) {
        const char* base = std::getenv("HALVORA_TEST_TMP");
        const std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
        return (root / ("pending-" + std::to_string(::getpid()) + "-" + name)).string();
    }
    void TearDown() override {
        for (const char* name : {"eager.pdf", "saved.pdf"}) std::filesystem::remove(Path(name));
        AnnotationFile::TearDown();
    }

    HeadlessServices eagerhs;
    DocumentState eager{eagerhs.services()};
};

// The records of a page as a reader sees them: kind, rectangle, text, appearances and the font
// the appearance names.
void ExpectSameRecords(const DocumentState& a, const DocumentState& b, uint32_t page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const TDynaArray<TComment>& x = a.pages[page].comments;
    const TDynaArray<TComment>& y = b.pages[page].comments;
    ASSERT_EQ(x.count, y.count);
    for (uint32_t k = 0; k < x.count; ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        EXPECT_EQ(x[k].kind, y[k].kind);
        EXPECT_EQ(x[k].comobj, y[k].comobj);
        EXPECT_FLOAT_EQ(x[k].x1, y[k].x1);
        EXPECT_FLOAT_EQ(x[k].y1, y[k].y1);
        EXPECT_FLOAT_EQ(x[k].x2, y[k].x2);
        EXPECT_FLOAT_EQ(x[k].y2, y[k].y2);
        EXPECT_EQ(x[k].text, y[k].text);
        ASSERT_EQ(x[k].apps.count, y[k].apps.count);
        for (uint32_t i = 0; i < x[k].apps.count; ++i) EXPECT_EQ(x[k].apps[i].objects.count, y[k].apps[i].objects.count);
        EXPECT_EQ(x[k].fontnrpreset, y[k].fontnrpreset);
        if (x[k].fontnrpreset && y[k].fontnrpreset) {
            const TPDFFont& fx = a.fontrecords.fonts[static_cast<uint32_t>(x[k].fontnrpre)];
            const TPDFFont& fy = b.fontrecords.fonts[static_cast<uint32_t>(y[k].fontnrpre)];
            EXPECT_EQ(fx.basefont, fy.basefont);
            EXPECT_EQ(fx.fontobj, fy.fontobj);
        }
    }
}

TEST_F(PendingAnnotations, APageReadsItsAnnotationsOnItsFirstUseAsTheOpeningWould) {
    Open(ThreePages(false));
    OpenEager();
    // The first page is shown at once; the others wait, and so do the fonts of their appearances.
    ExpectSameRecords(doc, eager, 0);
    EXPECT_TRUE(doc.pages[1].commentspending);
    EXPECT_EQ(Comments(1).count, 0u);
    for (const TPDFFont& f : doc.fontrecords.fonts) EXPECT_NE(f.fontobj, 23);

    // Page 3 before page 2: a page does not depend on the pages read before it.
    LoadPageContent(doc, doc.pages[2]);
    LoadPageContent(doc, doc.pages[1]);
    ExpectSameRecords(doc, eager, 2);
    ExpectSameRecords(doc, eager, 1);
    // The appearance's text found its font, read in full.
    const TComment& freetext = Com(0, 1);
    ASSERT_EQ(freetext.apps.count, 1u);
    bool text = false;
    for (const ttext& t : freetext.apps[0].objects) text = text || t.objtyp == kObjText;
    EXPECT_TRUE(text);
    ASSERT_TRUE(freetext.fontnrpreset);
    EXPECT_TRUE(doc.fontrecords.fonts[static_cast<uint32_t>(freetext.fontnrpre)].readdone);
    // A second use reads nothing again.
    EnsurePageAnnotations(doc, doc.pages[1]);
    EXPECT_EQ(Comments(1).count, 2u);
}

TEST_F(PendingAnnotations, ASaveKeepsTheAnnotationsOfPagesNeverShown) {
    if (ShellOutput("command -v mutool").empty()) GTEST_SKIP() << "mutool is not installed";
    Open(ThreePages(false));
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    std::ofstream(Path("saved.pdf"), std::ios::binary) << saved;
    // MuPDF's view of the saved file: each page lists its annotations with their subtypes.
    const char* const kExpected[] = {"/Square\n", "/FreeText\n/Text\n", "/Square\n"};
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(ShellOutput("mutool show " + Path("saved.pdf") + " 'pages/" + std::to_string(p) + "/Annots/*/Subtype'"),
                  kExpected[p - 1])
            << "page " << p;
    }
}

TEST_F(PendingAnnotations, ChangesToAPageNeverShownKeepItsAnnotations) {
    Open(ThreePages(false));
    OpenEager();
    // A crop box set on page 2 before it was shown: its annotations are read with the box they
    // were placed in, as the eager opening read them.
    const CropBoxValues margins{1, 1, 1, 1};
    ASSERT_TRUE(ApplyCropMargins(doc, 2, margins));
    ASSERT_TRUE(ApplyCropMargins(eager, 2, margins));
    LoadPageContent(doc, doc.pages[1]);
    ExpectSameRecords(doc, eager, 1);
    // Undo gives the page's state before the change back, with its annotations and its content.
    RckgngigmachenbiszumgespeichertenZustand1Click(doc);
    EXPECT_EQ(Comments(1).count, 2u);
    EXPECT_FLOAT_EQ(doc.pages[1].cropbox.y2, 800);
    const std::string content(doc.pages[1].content.begin(), doc.pages[1].content.end());
    EXPECT_EQ(content.rfind(kPageTwoContent, 0), 0u) << content;

    // Removing every annotation removes those of pages not shown yet, for good.
    ASSERT_TRUE(RemoveAllAnnotations(doc));
    for (uint32_t p = 0; p < 3; ++p) {
        LoadPageContent(doc, doc.pages[p]);
        EXPECT_EQ(Comments(p).count, 0u) << "page " << p + 1;
    }
}

}  // namespace
}  // namespace halvora::testing
