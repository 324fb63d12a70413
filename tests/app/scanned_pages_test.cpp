// Pictures as pages: the fit on the page, the new page's place, picture names, clipboard bytes and
// the centring arithmetic.
#include "app/scanned_pages.h"
#include "document/cleanup.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "foundation/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace halvora {
namespace {

TEST(ScannedPages, FitInThePageBox) {
    const struct {
        const char* what;
        int32_t w, h;
        float l, b, r, t;
        PictureRect want;
    } cases[] = {
        {"square on A4: full width, top down to 247", 100, 100, 0, 0, 595, 842, {0, 247, 595, 842}},
        {"tall on A4: full height", 100, 200, 0, 0, 595, 842, {0, 0, 421, 842}},
        {"wide on A4", 200, 100, 0, 0, 595, 842, {0, 544.5f, 595, 842}},
        {"a box off the origin keeps its left", 100, 100, 10, 20, 200, 400, {10, 200, 210, 400}},
    };
    for (const auto& c : cases) {
        const PictureRect r = FitPictureInBox(c.w, c.h, c.l, c.b, c.r, c.t);
        EXPECT_FLOAT_EQ(r.left, c.want.left) << c.what;
        EXPECT_FLOAT_EQ(r.bottom, c.want.bottom) << c.what;
        EXPECT_FLOAT_EQ(r.right, c.want.right) << c.what;
        EXPECT_FLOAT_EQ(r.top, c.want.top) << c.what;
    }
}

std::string PagesPdf(int pages) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto obj = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(101 + i) + " 200] /Contents " +
            std::to_string(4 + 2 * i) + " 0 R >>");
        obj("<< /Length 16 >>\nstream\n0 0 10 10 re f\n\nendstream");
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char row[32];
    for (size_t o : offsets) {
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
        pdf += row;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

dib Picture(int32_t w, int32_t h) {
    dib d;
    newdib(d, w, h, 24);
    return d;
}

bool DrawsPicture(DocumentState& doc, int32_t page) {
    TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
    if (!LoadPageContent(doc, p)) return false;
    const std::string content(p.content.begin(), p.content.begin() + p.contentlen);
    return content.find(" Do") != std::string::npos;
}

TEST(ScannedPages, InsertedAtTheCurrentPage) {
    testing::ScratchFolder scratch;
    const std::string file = (scratch.path() / "five.pdf").string();
    std::ofstream(file, std::ios::binary) << PagesPdf(5);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, file));
    doc.view.pageed = 3;
    ASSERT_TRUE(UseScannedDib(doc, Picture(10, 10), false));
    ASSERT_EQ(doc.pages.count, 6u);
    EXPECT_EQ(doc.view.pageed, 3);
    // The new page has the box of the page that was current; that page and the ones after it
    // moved one place back.
    const float widths[] = {101, 102, 103, 103, 104, 105};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(doc.pages[static_cast<size_t>(i)].pagebox.x2, widths[i]) << i;
    EXPECT_TRUE(DrawsPicture(doc, 3));
    EXPECT_FALSE(DrawsPicture(doc, 4));
    // Appended: the last page.
    ASSERT_TRUE(UseScannedDib(doc, Picture(10, 10), true));
    ASSERT_EQ(doc.pages.count, 7u);
    EXPECT_EQ(doc.view.pageed, 7);
    EXPECT_TRUE(DrawsPicture(doc, 7));
    // A picture without pixels adds nothing.
    EXPECT_FALSE(UseScannedDib(doc, dib{}, true));
    EXPECT_EQ(doc.pages.count, 7u);
}

TEST(ScannedPages, FirstPictureMakesAnUntitledDocument) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(UseScannedDib(doc, Picture(100, 100), false));
    ASSERT_EQ(doc.pages.count, 1u);
    EXPECT_TRUE(doc.opening.afilename.empty());
    EXPECT_EQ(doc.pages[0].pagebox.x2, 595);
    EXPECT_EQ(doc.pages[0].pagebox.y2, 842);
    // Two pictures named from no chosen file: "/Pic", then "/Pic" with a digit of the seeded source.
    ASSERT_TRUE(UseScannedDib(doc, Picture(10, 10), true));
    // (The first page went through the merge that added the second: its picture is a loaded one.)
    std::set<std::u16string> names;
    for (const TBild& b : doc.pictures.bilder) {
        if (b.toinclude) names.insert(b.toincludename);
        for (const TPicPage& p : b.picpages) names.insert(p.name);
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(*names.begin(), u"/Pic");
    EXPECT_EQ(names.rbegin()->substr(0, 4), u"/Pic");
    EXPECT_EQ(names.rbegin()->size(), 5u);
}

TEST(ScannedPages, ClipboardPictures) {
    dib indexed;
    newdib(indexed, 3, 2, 8);
    indexed.SetPaletteEntry(200, 1, 2, 3);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(SaveDibToMemory(indexed, static_cast<int32_t>(DibFileType::Bmp), bmp));
    const dib pasted = ClipboardPicture(bmp);
    ASSERT_NE(pasted.poi, nullptr);
    EXPECT_EQ(DibBitCount(pasted), 8);
    EXPECT_EQ(pasted.pmi->bmiColors[200].rgbBlue, 3);
    // Cut short, or no BMP at all: nothing.
    EXPECT_EQ(ClipboardPicture(std::span(bmp).first(bmp.size() / 2)).poi, nullptr);
    std::vector<uint8_t> png;
    ASSERT_TRUE(SaveDibToMemory(indexed, static_cast<int32_t>(DibFileType::Png), png));
    EXPECT_EQ(ClipboardPicture(png).poi, nullptr);
    EXPECT_EQ(ClipboardPicture({}).poi, nullptr);
}

TEST(ScannedPages, CentreOfTheDarkArea) {
    // A 100 x 100 white picture with a dark block in columns 10..29 and top rows 10..29 (memory
    // rows 70..89), shown at 0..100 x 0..100 on a 200 x 300 page.
    dib d = Picture(100, 100);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) setpixel(d, x, y, (x >= 10 && x < 30 && y >= 10 && y < 30) ? 0 : 0xFFFFFF);
    const auto move = CentreOfDarkArea(d, 128, false, false, 0, 100, 0, 100, 200, 300);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->right, 100 - 19);
    EXPECT_EQ(move->down, 150 - 21);
    const auto across = CentreOfDarkArea(d, 128, false, true, 0, 100, 0, 100, 200, 300);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->down, 0);
    // A thin vertical line counts only without ignoreThin.
    for (int32_t y = 0; y < 3; ++y) setpixel(d, 90, y, 0);
    EXPECT_EQ(CentreOfDarkArea(d, 128, false, false, 0, 100, 0, 100, 200, 300)->right, 100 - 50);
    EXPECT_EQ(CentreOfDarkArea(d, 128, true, false, 0, 100, 0, 100, 200, 300)->right, 100 - 19);
    EXPECT_FALSE(CentreOfDarkArea(Picture(5, 5), 0, false, false, 0, 5, 0, 5, 10, 10));
}

TEST(ScannedPages, PastedPictureSquareAndPlace) {
    const struct {
        double zoom, dpi;
        int32_t height;
        PictureRect want;
    } cases[] = {
        {100, 72, 400, {10, 189, 442, 621}},
        {200, 96, 400, {3.75f, 70.875f, 435.75f, 502.875f}},
        {100, 72, 10, {10, -6, 442, 426}},  // a low view: the corners are put in order
    };
    for (const auto& c : cases) {
        const PictureRect r = PastedPictureSquare(c.zoom, c.dpi, c.height);
        EXPECT_FLOAT_EQ(r.left, c.want.left) << c.zoom << " " << c.height;
        EXPECT_FLOAT_EQ(r.bottom, c.want.bottom) << c.zoom << " " << c.height;
        EXPECT_FLOAT_EQ(r.right, c.want.right) << c.zoom << " " << c.height;
        EXPECT_FLOAT_EQ(r.top, c.want.top) << c.zoom << " " << c.height;
    }

    testing::ScratchFolder scratch;
    const std::string file = (scratch.path() / "five.pdf").string();
    std::ofstream(file, std::ios::binary) << PagesPdf(5);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, file));
    doc.view.pageed = 3;
    dib wide;
    newdib(wide, 200, 100, 32);
    ASSERT_TRUE(InsertDibIntoPDF(doc, wide, 100, 72, 400));
    EXPECT_EQ(doc.pages.count, 5u);
    for (int32_t p = 1; p <= 5; ++p) EXPECT_EQ(DrawsPicture(doc, p), p == 3) << p;
    // Half as high as wide inside the six-inch square; stored as a 24-bit picture.
    TPageRec& page = doc.pages[2];
    const std::string content(page.content.begin(), page.content.begin() + page.contentlen);
    EXPECT_NE(content.find("432"), std::string::npos) << content;
    EXPECT_NE(content.find("216"), std::string::npos) << content;
    bool found = false;
    for (const TBild& b : doc.pictures.bilder) {
        if (!b.toinclude) continue;
        found = true;
        EXPECT_EQ(DibBitCount(b.di), 24);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(InsertDibIntoPDF(doc, dib{}, 100, 72, 400));

    // Without a document: one empty A4 page holds it.
    DocumentState empty(hs.services());
    ASSERT_TRUE(InsertDibIntoPDF(empty, Picture(10, 10), 100, 72, 400));
    ASSERT_EQ(empty.pages.count, 1u);
    EXPECT_EQ(empty.pages[0].pagebox.y2, 842);
}

// A 200 x 300 page showing a 10 x 10 grey picture at 0, 200 .. 100, 300, dark in its top left
// 2 x 2 pixels; one view pixel per point.
std::string ScanPdf(bool dark = true) {
    std::string pixels(100, '\xFF');
    for (int y = 0; y < (dark ? 2 : 0); ++y)
        for (int x = 0; x < 2; ++x) pixels[static_cast<size_t>(y * 10 + x)] = '\0';
    const std::string content = "q 100 0 0 100 0 200 cm /Im1 Do Q";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 100 >>\nstream\n" +
            pixels + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char row[32];
        std::snprintf(row, sizeof row, "%010zu 00000 n \n", o);
        pdf += row;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

TEST(ScannedPages, CentringMovesTheFirstPicture) {
    testing::ScratchFolder scratch;
    const std::string file = (scratch.path() / "scan.pdf").string();
    std::ofstream(file, std::ios::binary) << ScanPdf();
    // The dark area's centre (5, 15) from the top left goes to the page's centre (100, 150).
    const struct {
        bool noVertical;
        float e, f;
    } cases[] = {{false, 95, 65}, {true, 95, 200}};
    for (const auto& c : cases) {
        HeadlessServices hs;
        DocumentState doc(hs.services());
        ASSERT_TRUE(openthePDFnow(doc, file));
        doc.view.zoomed = 100;
        doc.interp.screendpi = 72;
        CentreOptions options;
        options.noVertical = c.noVertical;
        ASSERT_EQ(CenterScannedBtnExecute(doc, options), 1);
        EXPECT_TRUE(doc.flags.modifieddocument);
        ASSERT_TRUE(InterpretForSelection(doc, 1));
        const ttext* picture = nullptr;
        for (const ttext& t : doc.texte)
            if (t.page == 1 && t.objtyp == kObjPicture) picture = &t;
        ASSERT_NE(picture, nullptr);
        EXPECT_NEAR(picture->matrix0[4], c.e, 1) << c.noVertical;
        EXPECT_NEAR(picture->matrix0[5], c.f, 1) << c.noVertical;
        EXPECT_NEAR(picture->matrix0[0], 100, 0.5) << c.noVertical;
    }
    // A white picture has no dark area: nothing moves.
    const std::string white = (scratch.path() / "white.pdf").string();
    std::ofstream(white, std::ios::binary) << ScanPdf(false);
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, white));
    CentreOptions options;
    EXPECT_EQ(CenterScannedBtnExecute(doc, options), 0);
    EXPECT_FALSE(doc.flags.modifieddocument);
}

}  // namespace
}  // namespace halvora
