// The PDF canvas: the operators its drawing calls write, the state it writes only when it
// changes, the stream buffer's blocks and the layout of the objects of the file.
#include "pdf/writer/pdf_canvas.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace halvora {
namespace {

namespace fs = std::filesystem;

class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/halvora-canvas-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string File() const { return (folder / "out.pdf").string(); }
    std::string Written() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder;
};

TEST_F(Canvas, EmptyDocumentLayout) {
    TPDFCanvas c(1);
    ASSERT_TRUE(c.BeginDoc(File()));
    ASSERT_TRUE(c.EndDoc());
    const std::string f = Written();
    // Free entry, procedure set, stream and length, page tree, page, catalog, outline root.
    EXPECT_NE(f.find("xref\n0 8\n0000000000 65535 f \n"), std::string::npos);
    EXPECT_NE(f.find("1 0 obj\n[/PDF /Text /ImageB /ImageC /ImageI]\nendobj\n"), std::string::npos);
    EXPECT_NE(f.find("4 0 obj\n<<\n/Type /Pages\n/Count 1\n/Kids [5 0 R]\n>>\nendobj\n"), std::string::npos);
    EXPECT_NE(f.find("/Resources <</XObject <<  >>\n/Font << >> /ProcSet 1 0 R\n>>\n/MediaBox [0 0 594 840]\n/Contents 2 0 R\n"),
              std::string::npos);
    EXPECT_NE(f.find("6 0 obj\n<<\n/Type /Catalog\n/Pages 4 0 R\n/Outlines 7 0 R\n>>"), std::string::npos);
    EXPECT_NE(f.find("/Root 6 0 R\n"), std::string::npos);
    EXPECT_EQ(f.substr(f.size() - 5), "%%EOF");
    EXPECT_TRUE(std::regex_search(f, std::regex("/ID \\[ <([0-9A-F]{34})><\\1> \\]")));
    // The same seed gives the same file.
    TPDFCanvas again(1);
    ASSERT_TRUE(again.BeginDoc((folder / "again.pdf").string()));
    ASSERT_TRUE(again.EndDoc());
    std::ifstream in(folder / "again.pdf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), f);
}

TEST_F(Canvas, DrawingOperators) {
    TPDFCanvas c(1);
    ASSERT_TRUE(c.BeginDoc(File()));
    std::string s;
    c.FillRect(10, 10, 20, 20);     // 10 821 9 9 re
    c.FillRect(10, 10, 10, 20);     // nothing
    c.pen.style = PenStyle::Clear;
    c.MoveTo(0, 0);
    c.LineTo(50, 50);               // nothing, but the pen moves
    c.pen.style = PenStyle::Dash;
    c.pen.width = 2;
    c.pen.color = 0x0000FF;
    c.LineTo(60, 50);               // from (50, 50)
    c.font.name = u"Liberation Sans";
    c.TextOut(5, 5, u"A(b)");
    c.TextOut(5, 25, u"same");      // one Tf for both
    c.font.bold = true;
    c.TextOut(5, 45, u"bold");      // a second font
    c.TextOutAt(12.5, 65, u"half");  // between whole points, to a hundredth
    c.TextOutAt(7.004, 85, u"near");
    c.FillBox(30.5, 10, 0.25, 20);  // a thin rule keeps its width: 30.5 811 0.25 20 re
    c.FillBox(30, 10, 0, 20);       // nothing
    const std::string page1(c.PageStream());
    EXPECT_NE(page1.find("\n30.5 811 0.25 20 re\nf\n"), std::string::npos) << page1;
    EXPECT_EQ(page1.find(" 0 20 re"), std::string::npos) << page1;
    EXPECT_TRUE(std::regex_search(page1, std::regex(R"re(\n12\.5 \d+ Td \(half\) Tj\n)re"))) << page1;
    EXPECT_TRUE(std::regex_search(page1, std::regex(R"re(\n7 \d+ Td \(near\) Tj\n)re"))) << page1;
    EXPECT_TRUE(std::regex_search(page1, std::regex(R"re(\n5 \d+ Td \(same\) Tj\n)re"))) << page1;
    EXPECT_EQ(page1.find("1 1 1 rg\n10 821 9 9 re\nf\n"), 0u) << page1;
    EXPECT_EQ(page1.find("0 0 m"), std::string::npos);
    EXPECT_NE(page1.find("[3] 0 d\n2 w\n1 0 0 RG\n50 790 m\n60 790 l\nS\n"), std::string::npos) << page1;
    EXPECT_NE(page1.find(" Td (A\\(b\\)) Tj\nET\n"), std::string::npos) << page1;
    EXPECT_EQ(page1.find("/F1 8 Tf"), page1.rfind("/F1 8 Tf"));
    EXPECT_NE(page1.find("/F2 8 Tf"), std::string::npos);
    c.NewPage();
    c.font.bold = false;
    c.TextOut(5, 5, u"again");      // Tf restated on the new page
    EXPECT_NE(std::string(c.PageStream()).find("/F1 8 Tf"), std::string::npos);
    dib d;
    newdib(d, 4, 4, 24);
    c.DrawDIB(10, 10, 40, 40, d, 0, 0, 4, 4);
    c.DrawDIB(50, 10, 40, 40, d, 0, 0, 4, 4);
    c.DrawDIBOfImageNr(90, 10, 40, 40, 0, 0, 0, 4, 4);
    EXPECT_NE(std::string(c.PageStream()).find("q\n39 0 0 39 10 792 cm\n/Im0 Do\nQ\nq\n39 0 0 39 50 792 cm\n/Im1 Do\nQ\nq\n39 0 0 39 90 792 cm\n/Im0 Do\nQ\n"),
              std::string::npos) << c.PageStream();
    dib sixteen;
    newdib(sixteen, 4, 4, 16);
    c.DrawDIB(10, 10, 40, 40, sixteen, 0, 0, 4, 4);  // not drawn
    ASSERT_TRUE(c.EndDoc());
    const std::string f = Written();
    // The page streams are compressed; their text is checked through the file's objects.
    EXPECT_NE(f.find("/Resources <</XObject << /Im0 "), std::string::npos);
    EXPECT_NE(f.find("/F1 "), std::string::npos);
    EXPECT_NE(f.find("/BaseFont /Liberation#20Sans,Bold"), std::string::npos);
    EXPECT_EQ(f.find("/Im2 "), std::string::npos);
    EXPECT_NE(f.find("/Im1 "), std::string::npos);
}

TEST_F(Canvas, StreamBufferGrowsInBlocks) {
    TPDFCanvas c(1);
    ASSERT_TRUE(c.BeginDoc(File()));
    c.write(std::string(150000, ' '));
    EXPECT_EQ(c.StreamCapacity(), 200000u);
    ASSERT_TRUE(c.EndDoc());
    // A folder that takes no file: BeginDoc fails and nothing is left.
    TPDFCanvas d(1);
    EXPECT_FALSE(d.BeginDoc((folder / "missing" / "x.pdf").string()));
}

}  // namespace
}  // namespace halvora
