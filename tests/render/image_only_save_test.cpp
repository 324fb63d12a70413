// The image-only save: pictures at resolution / 100 pixels per point, deleted pages and empty
// ranges, inversion, the PDF/A form, and a target that cannot be created or a cancelled run.
#include "render/image_only_save.h"

#include "edit/pdf_builder.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "render/page_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Page 1: 200 x 100 points, page 2: 100 x 200, page 3: 200 x 100 turned by a quarter. Each is
// white with a black square of 20 points at its top left.
std::string ThreePages() {
    const std::string content = "0 0 0 rg 0 80 20 20 re f";
    const std::string stream = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    return testing::PdfOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R /Resources << >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Contents 7 0 R /Resources << >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 6 0 R /Resources << >> >>",
        stream,
        "<< /Length 0 >>\nstream\n\nendstream",
    });
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sizes of the pictures in the file ("144x72"), in the order written.
std::vector<std::string> PictureSizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    const std::regex re("/Subtype /Image /Width (\\d+) /Height (\\d+)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), re); it != std::sregex_iterator(); ++it)
        sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
    return sizes;
}

size_t PageCount(const std::string& pdf) {
    size_t n = 0;
    for (size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1)) ++n;
    return n;
}

class ImageOnlySave : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path in = folder.path() / "in.pdf";
        std::ofstream(in, std::ios::binary) << ThreePages();
        ASSERT_TRUE(openthePDFnow(doc, in.string()));
        ASSERT_EQ(doc.pages.count, 3u);
    }
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    NullViewHost host;
    testing::ScratchFolder folder;
};

TEST_F(ImageOnlySave, ResolutionRangeAndDeletedPages) {
    EXPECT_DOUBLE_EQ(ImagePdfZoom(72, 96), 54);  // 0.72 pixels per point on a 96 dpi screen
    const ImagePdfPageSize size = ImagePdfCanvasSize(doc);
    EXPECT_EQ(size.width, 200);
    EXPECT_EQ(size.height, 200);
    const struct {
        int32_t resolution;
        bool all;
        double from, to;
        int deleted;  // 1-based, 0: none
        size_t pages;
        std::vector<std::string> pictures;
    } cases[] = {
        {72, true, 1, 1, 0, 3, {"144x72", "72x144", "72x144"}},
        {300, false, 2, 2, 0, 1, {"300x600"}},
        {72, true, 1, 1, 2, 2, {"144x72", "72x144"}},
        {72, false, 1.6, 3.4, 0, 2, {"72x144", "72x144"}},  // rounded to pages 2 and 3
        {72, false, 3, 2, 0, 1, {}},                         // no page: one page without pictures
    };
    for (const auto& c : cases) {
        for (TPageRec& p : doc.pages) p.deleted = false;
        if (c.deleted) doc.pages[static_cast<size_t>(c.deleted - 1)].deleted = true;
        ImagePdfSettings s;
        s.resolution = c.resolution;
        s.allPages = c.all;
        s.frompage = c.from;
        s.topage = c.to;
        const fs::path out = folder.path() / "out.pdf";
        ASSERT_EQ(SaveAsImagePdf(doc, host, out.string(), s, 96), ImagePdfResult::Written) << c.resolution;
        const std::string pdf = ReadAll(out);
        EXPECT_EQ(PageCount(pdf), c.pages) << c.resolution << " " << c.from << "-" << c.to;
        EXPECT_EQ(PictureSizes(pdf), c.pictures) << c.resolution << " " << c.from << "-" << c.to;
        EXPECT_NE(pdf.find("/MediaBox [0 0 199 199]"), std::string::npos);
        EXPECT_EQ(pdf.rfind("%PDF-1.3", 0), 0u);
    }
    EXPECT_EQ(doc.pages.count, 3u);
}

// The written page painted again: inverted, the black square is white and the paper black.
TEST_F(ImageOnlySave, InvertedPicturesAndThePdfaForm) {
    ImagePdfSettings s;
    s.resolution = 72;
    s.allPages = false;
    s.frompage = s.topage = 1;
    s.inverted = true;
    s.pdfa = true;
    const fs::path out = folder.path() / "inverted.pdf";
    ASSERT_EQ(SaveAsImagePdf(doc, host, out.string(), s, 72), ImagePdfResult::Written);
    const std::string pdf = ReadAll(out);
    EXPECT_EQ(pdf.rfind("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 0), 0u);
    EXPECT_NE(pdf.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos);
    EXPECT_NE(pdf.find("/OutputIntents ["), std::string::npos);
    EXPECT_NE(pdf.find("/S /GTS_PDFA1"), std::string::npos);
    EXPECT_EQ(pdf.find("/DeviceRGB"), std::string::npos);

    DocumentState back(hs.services());
    ASSERT_TRUE(openthePDFnow(back, out.string()));
    dib picture;
    ASSERT_TRUE(PaintPageToDib(back, host, 1, 100, 72, picture));
    ASSERT_GE(DibWidth(picture), 190);
    // (5, 5) from the top left is in the square.
    const auto grey = [&picture](int x, int y) {
        const uint32_t c = getpixel(picture, x, y);
        return ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
    };
    EXPECT_GT(grey(5, 5), 200u);
    EXPECT_LT(grey(150, 50), 55u);
}

TEST_F(ImageOnlySave, NothingWrittenWhenTheTargetCannotBeMadeOrTheRunIsCancelled) {
    ImagePdfSettings s;
    s.resolution = 72;
    const fs::path missing = folder.path() / "no such folder" / "out.pdf";
    EXPECT_EQ(SaveAsImagePdf(doc, host, missing.string(), s, 96), ImagePdfResult::NotCreated);
    EXPECT_FALSE(fs::exists(missing));

    const fs::path out = folder.path() / "kept.pdf";
    std::ofstream(out) << "old";
    hs.progress.requestCancel();
    EXPECT_EQ(SaveAsImagePdf(doc, host, out.string(), s, 96), ImagePdfResult::Cancelled);
    EXPECT_EQ(ReadAll(out), "old");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2u);  // in.pdf and kept.pdf: no temporary file left
}

}  // namespace
}  // namespace halvora
