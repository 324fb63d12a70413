// Pages of a long document that share the first page's resources leave their uses of the
// resource records to their first use: a page then reads them, with the waiting pages before it,
// and the document holds what an opening that read every page holds.
#include "classic_pdf_builder.h"
#include "page_records_dump.h"

#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/open_document.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace halvora::testing {
namespace {

namespace fs = std::filesystem;

// Four pages with a content stream each, sharing resource dictionary 10 but for page `differing`
// (1-based, 0 for none), whose own dictionary 30 names the same records. The first page's
// annotation shows an appearance that uses the pages' font and graphics state, and the pages'
// form uses the font too: both make records of the same objects after the pages' own. `fonts`
// are the entries of the shared /Font dictionary, `extra` more entries of the dictionary.
std::string FourPages(int differing = 0, const std::string& fonts = "/F1 11 0 R", const std::string& extra = "") {
    ClassicPdf pdf;
    std::vector<XRefRow> rows{{0, 'f', 0, 65535}};
    const auto add = [&](int n, const std::string& body) {
        pdf.Obj(n, body);
        rows.push_back({n});
    };
    const auto stream = [](const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 200 200] >>");
    for (int p = 1; p <= 4; ++p) {
        const std::string res = p == differing ? "30 0 R" : "10 0 R";
        add(2 + p, "<< /Type /Page /Parent 2 0 R /Resources " + res + " /Contents " + std::to_string(20 + p) +
                       " 0 R" + (p == 1 ? " /Annots [40 0 R]" : "") + " >>");
    }
    const std::string resources =
        "<< /Font << " + fonts + " >> /XObject << /Im1 12 0 R /Fm1 14 0 R >> /ExtGState << /G1 13 0 R >>"
        " /ColorSpace << /CS1 [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >> " + extra + " >>";
    add(10, resources);
    add(11, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    add(12, stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   "\xff\x00\x00"));
    add(13, "<< /Type /ExtGState /ca 0.5 >>");
    add(14, stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Resources << /Font << /F2 11 0 R >> >>",
                   "BT /F2 8 Tf 0 0 Td (form) Tj ET"));
    add(16, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1]"
            " /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>");
    for (int p = 1; p <= 4; ++p) {
        const std::string content = "/G1 gs q 10 0 0 10 0 0 cm /Im1 Do Q /Fm1 Do BT /F1 12 Tf 10 10 Td (page) Tj ET";
        add(20 + p, stream("", content));
    }
    add(30, resources);
    add(40, "<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /AP << /N 41 0 R >> >>");
    add(41, stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]"
                   " /Resources << /Font << /F1 11 0 R >> /ExtGState << /G1 13 0 R >> >>",
                   "/G1 gs BT /F1 10 Tf 5 5 Td (note) Tj ET"));
    const int64_t x = pdf.XRef(rows, "<< /Size 42 /Root 1 0 R >>");
    pdf.StartXRef(x);
    return pdf.text;
}

class PageRecordFirstUse : public ::testing::Test {
protected:
    void TearDown() override { fs::remove(path_); }

    void Open(DocumentState& doc, const std::string& bytes) {
        std::ofstream(path_, std::ios::binary) << bytes;
        ASSERT_EQ(openfilenow(doc, path_), kOpenRead);
    }
    // The same file read by an opening that reads every page's record.
    void OpenEager(const std::string& bytes) {
        const RecordsReadAtOpening eager;
        Open(eagerdoc, bytes);
    }

    HeadlessServices hs, eagerhs;
    DocumentState doc{hs.services()};
    DocumentState eagerdoc{eagerhs.services()};

private:
    std::string path_ = (fs::temp_directory_path() / ("page-records-" + std::to_string(::getpid()) + ".pdf")).string();
};

const TPDFFont& Helvetica(const DocumentState& doc) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.fontobj == 11) return f;
    }
    static const TPDFFont kNone;
    ADD_FAILURE() << "no record of font 11";
    return kNone;
}

TEST_F(PageRecordFirstUse, PagesSharingTheFirstPagesResourcesReadTheirUsesOnFirstUse) {
    const std::string bytes = FourPages();
    Open(doc, bytes);
    OpenEager(bytes);
    // The opening reads the first page's uses only; the boxes of all pages are there.
    EXPECT_FALSE(doc.pages[0].recordpending);
    for (uint32_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(doc.pages[i].recordpending) << i;
        EXPECT_FALSE(doc.pages[i].fontsetted) << i;
        EXPECT_FLOAT_EQ(doc.pages[i].pagebox.x2, 200);
    }
    ASSERT_EQ(Helvetica(doc).respages.count, 1u);
    EXPECT_NE(PageRecordsText(doc), PageRecordsText(eagerdoc));

    // The third page reads its uses with the second's, in page order; the fourth still waits.
    ASSERT_TRUE(LoadPageContent(doc, doc.pages[2]));
    EXPECT_FALSE(doc.pages[1].recordpending);
    EXPECT_FALSE(doc.pages[2].recordpending);
    EXPECT_TRUE(doc.pages[3].recordpending);
    const TPDFFont& font = Helvetica(doc);
    ASSERT_EQ(font.respages.count, 3u);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(font.respages[k], static_cast<int32_t>(k));
    EXPECT_EQ(doc.pages[2].fontpos, doc.pages[0].fontpos);

    // Once every page is read, the records are those of the opening that read them all: the
    // records the annotation and the form made of the same font get no page uses, and the pages'
    // uses of the graphics state come before the annotation's.
    EnsureAllPageRecords(doc);
    EXPECT_EQ(PageRecordsText(doc), PageRecordsText(eagerdoc));
    // Reading again adds nothing.
    EnsurePageContent(doc, doc.pages[3]);
    EXPECT_EQ(PageRecordsText(doc), PageRecordsText(eagerdoc));
}

TEST_F(PageRecordFirstUse, PagesTheFirstPagesRecordsWouldNotServeAreReadAtOpening) {
    // A page with a resource dictionary of its own, however alike, or a first page whose records
    // the others would not just find (a shading and a pattern get a record per page, and so does
    // a font written in place or missing): every page is read at once, so that the records list
    // their pages in page order, and the pages their own records, as when every page is read.
    struct Case {
        const char* what;
        int differing;
        std::string fonts;
        std::string extra;
    };
    const std::vector<Case> cases = {
        {"own dictionary", 3, "/F1 11 0 R", ""},
        {"shading", 0, "/F1 11 0 R", "/Shading << /Sh1 16 0 R >>"},
        {"pattern", 0, "/F1 11 0 R", "/Pattern << /P1 << /PatternType 2 /Shading 16 0 R >> >>"},
        {"font in place", 0, "/F1 11 0 R /F3 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>", ""},
        {"missing font", 0, "/F1 11 0 R /F4 99 0 R", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = FourPages(c.differing, c.fonts, c.extra);
        HeadlessServices lazyhs, eagerhs2;
        DocumentState lazy{lazyhs.services()};
        DocumentState eager{eagerhs2.services()};
        Open(lazy, bytes);
        {
            const RecordsReadAtOpening readall;
            Open(eager, bytes);
        }
        for (const TPageRec& page : lazy.pages) EXPECT_FALSE(page.recordpending);
        EXPECT_EQ(PageRecordsText(lazy), PageRecordsText(eager));
    }
}

}  // namespace
}  // namespace halvora::testing
