// New shape annotations are saved with appearance streams: poppler draws the saved file's
// rectangles, ellipses, lines, strokes and polygons where the page view drew them, in their
// colours, and every one names its normal appearance.
#include "save_fixture.h"

#include "model/comment_record.h"

#include <cstdio>
#include <regex>

namespace halvora::testing {
namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A P6 picture as pdftoppm writes it: width, height and RGB samples.
struct Ppm {
    int width = 0, height = 0;
    std::string samples;
    uint32_t At(int x, int y) const {  // 0xRRGGBB
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        if (x < 0 || y < 0 || x >= width || y >= height || i + 2 >= samples.size()) return 0xFFFFFFFF;
        return static_cast<uint32_t>(static_cast<uint8_t>(samples[i])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(samples[i + 1])) << 8 | static_cast<uint8_t>(samples[i + 2]);
    }
};

Ppm ReadPpm(const std::string& bytes) {
    Ppm p;
    int maxval = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) != 3) return {};
    p.samples = bytes.substr(static_cast<size_t>(used) + 1);
    return p;
}

class ShapeAppearances : public SaveFixture {
protected:
    TComment& Add(int32_t kind, const char16_t* subtype, float x1, float y1, float x2, float y2) {
        TComment& c = *AddNewComment(doc.pages[0].comments);
        c.kind = kind;
        c.subtype = subtype;
        c.flags = 4;
        c.x1 = x1, c.y1 = y1, c.x2 = x2, c.y2 = y2;
        c.bspresent = true;
        c.lw = 4;
        c.color = 0x0000FF;  // red (0x00BBGGRR)
        c.caption = u" ";
        c.captionsetted = true;
        return c;
    }
};

TEST_F(ShapeAppearances, PopplerDrawsThemWhereTheViewDrewThem) {
    if (Shell("command -v pdftoppm && command -v qpdf").find("qpdf") == std::string::npos) GTEST_SKIP() << "poppler or qpdf absent";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 432 432 ] /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj(""));
    Open(doc, Finish(pdf, 4));
    // Inches from the page's top-left corner; the page is 6 inches square.
    TComment& square = Add(kAnnotSquare, u"/Square", 0.5f, 0.5f, 2.5f, 2.5f);
    square.icolor = 0x00FF00;  // green inside
    square.icolorpresent = true;
    Add(kAnnotCircle, u"/Circle", 3.5f, 0.5f, 5.5f, 2.5f);
    TComment& line = Add(kAnnotLine, u"/Line", 0.5f, 3.5f, 2.5f, 3.5f);  // level: no height
    line.lline = {0, 0, 2, 0};
    line.texts.Edit().le = u"/LE[/None/OpenArrow]";
    TComment& ink = Add(kAnnotInk, u"/Ink", 3.5f, 3.5f, 5.5f, 5.5f);
    for (const TInkPoint p : {TInkPoint{0, 0}, TInkPoint{2, 2}}) *EditLists(ink).ink.Add() = p;
    TComment& polygon = Add(kAnnotPolygon, u"/Polygon", 0.5f, 4, 2.5f, 5.5f);
    for (const TInkPoint p : {TInkPoint{0, 1.5f}, TInkPoint{1, 0}, TInkPoint{2, 1.5f}}) *EditLists(polygon).ink.Add() = p;
    polygon.icolor = 0xFF0000;  // blue inside
    polygon.icolorpresent = true;

    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    WriteFile(Path("saved.pdf"), saved);
    EXPECT_NE(Shell("qpdf --check " + Path("saved.pdf")).find("No syntax or stream encoding errors"), std::string::npos);
    // Every shape names one normal appearance; the records keep none of their own.
    const std::regex ap("/AP << /N \\d+ 0 R >>");
    EXPECT_EQ(std::distance(std::sregex_iterator(saved.begin(), saved.end(), ap), std::sregex_iterator()), 5);
    EXPECT_EQ(doc.pages[0].comments[0].apps.count, 0u);
    // The line's rectangle takes in its width and arrow head.
    EXPECT_NE(saved.find("/Rect [ 21 165 195 195 ]"), std::string::npos);

    Shell("pdftoppm -r 72 " + Path("saved.pdf") + " " + Path("page"));
    const Ppm page = ReadPpm(ReadFile(Path("page-1.ppm")));
    ASSERT_EQ(page.width, 432);
    const auto red = [&](int x, int y) { return page.At(x, y) == 0xFF0000; };
    // Page pixels: the square's border and green inside, its corner outside stays white.
    EXPECT_TRUE(red(38, 108));
    EXPECT_EQ(page.At(108, 108), 0x00FF00u);
    EXPECT_EQ(page.At(34, 34), 0xFFFFFFu);
    // The ellipse's top and left, not its box's corner.
    EXPECT_TRUE(red(324, 38));
    EXPECT_TRUE(red(254, 108));
    EXPECT_EQ(page.At(256, 40), 0xFFFFFFu);
    // The line, the ink stroke's middle and the polygon's inside.
    EXPECT_TRUE(red(108, 252));
    EXPECT_TRUE(red(324, 324));
    EXPECT_EQ(page.At(108, 360), 0x0000FFu);
}

}  // namespace
}  // namespace halvora::testing
