// Files of the PDF canvas read by outside tools: qpdf finds them clean, pdftoppm paints the
// rectangles at their pixels, pdftotext finds the texts, pdffonts the fonts, and pdfimages gives
// back the one-bit picture exactly.
#include "corpus_files.h"
#include "png_image.h"
#include "subprocess.h"

#include "pdf/writer/pdf_canvas.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <chrono>

namespace halvora::integration {
namespace pdf_canvas_oracle_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Draws a two-page PDF through TPDFCanvas in a scratch folder, then has five command-line tools
// read it back and compares their reports with what was drawn. The bitmap filled at the start
// serves twice: it is drawn on the first page and is later the reference for the extracted
// picture. EndDoc has to succeed before a tool opens the file, and a missing tool skips the test.
TEST(CanvasOracles, ToolsReadTheCanvasFile) {
    for (const char* tool : {"qpdf", "pdftoppm", "pdftotext", "pdffonts", "pdfimages"}) {
        if (!ToolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path folder = ScratchFolder("canvas");
    ASSERT_FALSE(folder.empty());
    const fs::path file = folder / "canvas.pdf";
    dib bits;
    newdib(bits, 37, 11, 1);  // entry 0 black, 1 white
    // The formula gives 0 where x and y leave the same remainder by 5, as (1, 1) does with 10 % 5,
    // so black runs in diagonals and a mirrored or inverted picture is noticed. A row of 37 bits
    // also ends inside a byte.
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 37; ++x) setpixel(bits, x, y, (x * 7 + y * 3) % 5 == 0 ? 0 : 1);
    {
        TPDFCanvas c(7);
        c.PageWidth = 300;
        c.PageHeight = 200;
        ASSERT_TRUE(c.BeginDoc(file.string()));
        c.pen.style = PenStyle::Clear;
        c.brush.color = 0x0000FF;  // red
        c.FillRect(20, 30, 70, 60);
        c.brush.color = 0xFF0000;  // blue
        c.FillRect(100, 100, 150, 180);
        c.font.name = u"Liberation Sans";
        c.font.size = 12;
        c.TextOut(20, 80, u"Hello canvas");
        c.font.bold = true;
        c.TextOut(20, 120, u"Bold line");
        c.DrawDIB(200, 20, 38, 12, bits, 0, 0, 37, 11);
        c.NewPage();
        c.font.name = u"Liberation Serif";
        c.font.bold = false;
        c.TextOut(20, 20, u"Second page");
        ASSERT_TRUE(c.EndDoc());
    }
    EXPECT_TRUE(RunProcess({"qpdf", "--check", file.string()}, 60s).Exited(0));
    // Rectangles: inside red and blue, outside white (pixels at 72 dpi are points).
    ASSERT_TRUE(RunProcess({"pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", file.string(),
                            (folder / "page").string()},
                           60s).Exited(0));
    const std::optional<RgbImage> page = ReadPngRgb(folder / "page.png");
    ASSERT_TRUE(page.has_value());
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &page->rgb[(static_cast<size_t>(y) * page->width + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Rows count downwards, as on the canvas: row 45 lies within the red 30 to 60, which a page
    // flipped over its height of 200 would have at 140 to 170.
    EXPECT_EQ(pixel(45, 45), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(125, 140), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(90, 45), (std::array<int, 3>{255, 255, 255}));
    const std::string text = RunProcess({"pdftotext", file.string(), "-"}, 60s).out;
    for (const char* t : {"Hello canvas", "Bold line", "Second page"}) EXPECT_NE(text.find(t), std::string::npos) << t;
    const std::string fonts = RunProcess({"pdffonts", file.string()}, 60s).out;
    // The two trailing blanks match the padding of the name column in pdffonts, so the bold name
    // cannot pass for the plain one.
    for (const char* f : {"Liberation Sans  ", "Liberation Sans,Bold", "Liberation Serif"})
        EXPECT_NE(fonts.find(f), std::string::npos) << fonts;
    ASSERT_TRUE(RunProcess({"pdfimages", "-png", file.string(), (folder / "img").string()}, 60s).Exited(0));
    const std::optional<RgbImage> img = ReadPngRgb(folder / "img-000.png");
    ASSERT_TRUE(img.has_value());
    // The loop below indexes by 37 and 11, so another size has to end the test here.
    ASSERT_EQ(img->width, 37);
    ASSERT_EQ(img->height, 11);
    int64_t wrong = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 37; ++x) {
            const int expect = getpixel(bits, x, y) ? 255 : 0;
            // Mismatches are counted, giving one failure instead of up to 407.
            wrong += img->rgb[(static_cast<size_t>(y) * 37 + x) * 3] != expect;
        }
    EXPECT_EQ(wrong, 0);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace pdf_canvas_oracle_test
}  // namespace halvora::integration
