// Page dictionaries written in place in a /Kids array, beside referenced ones: the opening reads
// every page in tree order, with its own box and content, with a table and without one.
#include "prepass_test_support.h"

#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvora {
namespace {

using namespace prepass_test;

const std::string kContent = "0 0 m 50 50 l S";

std::vector<std::string> Bodies() {
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 3 /Kids [ << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R >> "
        "4 0 R << /Type /Pages /Parent 2 0 R /Kids [ << /Type /Page /MediaBox [0 0 300 300] >> ] >> ] >>",
        "<< /Length " + std::to_string(kContent.size()) + " >>\nstream\n" + kContent + "\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
}

std::string WithTable() {
    testing::ClassicPdf pdf;
    const std::vector<std::string> bodies = Bodies();
    std::vector<testing::XRefRow> rows = {{0, 'f', 0, 65535}};
    for (size_t i = 0; i < bodies.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        pdf.Obj(n, bodies[i]);
        rows.push_back({n});
    }
    pdf.StartXRef(pdf.XRef(rows, "<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>"));
    return pdf.text;
}

std::string WithoutTable() {
    std::string out = "%PDF-1.4\n";
    const std::vector<std::string> bodies = Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    return out + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

TEST(KidsInPlace, EveryPageOfTheTreeIsRead) {
    ScratchDir dir;
    const std::pair<const char*, std::string> files[] = {{"table.pdf", WithTable()}, {"scan.pdf", WithoutTable()}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        WriteBytes(path, Bytes(bytes));
        HeadlessServices hs;
        DocumentState doc(hs.services());
        ASSERT_TRUE(openthePDFnow(doc, path));
        EXPECT_EQ(doc.opening.afilename, path);
        EXPECT_FALSE(doc.flags.modifieddocument);
        ASSERT_EQ(doc.pages.count, 3u);
        const float widths[] = {100, 200, 300};
        for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(doc.pages[p].mediabox.x2, widths[p]) << p;
        ASSERT_TRUE(LoadPageContent(doc, doc.pages[0]));
        const TPageRec& page = doc.pages[0];
        EXPECT_EQ(std::string(page.content.begin(), page.content.begin() + page.contentlen).substr(0, kContent.size()),
                  kContent);
    }
}

}  // namespace
}  // namespace halvora
