// Page pictures and the flip-page site, with a stand-in page painter that paints each page in
// a colour of its own.
#include "export/flip_pages.h"
#include "export/page_pictures.h"
#include "dxf_test_support.h"
#include "foundation/atomic_file.h"
#include "foundation/utf.h"

#include <cstring>

namespace halvora::testing {
namespace {

// Shared setup for the export tests: Pages sizes the document, Painter stands in for the renderer
// and logs its calls, and Names reduces results to what can be compared across scratch folders.
class PagePicturesTest : public DxfDocumentTest {
protected:
    // Only adds pages, so a smaller n leaves the document as it is; a negative n would become a
    // huge unsigned target.
    void Pages(int n) {
        while (doc.pages.count < static_cast<uint32_t>(n)) doc.pages.Add();
    }
    // A w x h picture in a grey level of 40 x the page number.
    PageRenderer Painter(int32_t w = 120, int32_t h = 100) {
        // The lambda keeps a pointer to the fixture, so it must not outlive the test. The call is
        // logged before painting, so calls shows the order in which pages were requested.
        return [this, w, h](int32_t page, double zoom, dib& picture) {
            calls.emplace_back(page, zoom);
            newdib(picture, w, h, 24);
            // Page 4 gives 160, or 0xA0. The level fits a byte up to page 6 (240); page 7 would
            // wrap to 24.
            const auto level = static_cast<uint8_t>(40 * page);
            std::memset(picture.poi, level, static_cast<size_t>(DibByteWidth(picture)) * h);
            return true;
        };
    }
    // Keeps the order of the files, so comparisons with it also check the order in which the
    // export lists them.
    std::vector<std::string> Names(const std::vector<std::string>& files) {
        std::vector<std::string> names;
        for (const std::string& f : files) names.push_back(std::filesystem::path(f).filename().string());
        return names;
    }

    std::vector<std::pair<int32_t, double>> calls;
    DibSettings settings;
};

TEST(PictureNames, TheFilterTypeGivesTheMissingExtension) {
    const char* extensions[] = {".bmp", ".dib", ".gif", ".iff", ".jif", ".jpg", ".lbm",
                                ".pcx", ".rle", ".tga", ".tif", ".jp2", ".png"};
    // Filter types count from 1, hence i - 1. The dot in the folder "/a.b" must not pass for an
    // extension of "scan".
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(PictureFileName("/a.b/scan", i), std::string("/a.b/scan") + extensions[i - 1]);
    // An extension already present wins over the filter type: type 6 alone would add ".jpg".
    EXPECT_EQ(PictureFileName("scan.tif", 6), "scan.tif");
    EXPECT_EQ(PictureExtension(14), "");
    // 150 DPI in the dialog is 1.5 pixels per point: 112.5 % of a 96 DPI screen.
    EXPECT_DOUBLE_EQ(PictureZoom(150, 96), 112.5);
}

TEST_F(PagePicturesTest, ARangeOfPagesGivesNumberedFilesOfTheChosenType) {
    Pages(6);
    PagePictureOptions options;
    options.allpages = false;
    options.frompage = 3;
    options.topage = 4.6;  // rounded to 5
    options.compression = 15;
    const PagePicturesResult r =
        ExportPagePictures(doc, (folder / "scan").string(), 13, options, 96, Painter(), settings);
    EXPECT_EQ(Names(r.files), (std::vector<std::string>{"scan0003.png", "scan0004.png", "scan0005.png"}));
    // The resolution is left at its default, which yields the same zoom as 150 DPI: 150 / 96 * 72
    // = 112.5.
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, double>>{{3, 112.5}, {4, 112.5}, {5, 112.5}}));
    // Compression is the complement of quality, 100 - 15 = 85, and reaches the caller's settings
    // even though this export writes PNG.
    EXPECT_EQ(settings.jpeg_quality, 85);
    dib back;
    // The second file is page 4, so its grey must be 4 * 40 = 0xA0 in each channel.
    OpenDib(back, r.files[1], kOpenByContent);
    ASSERT_NE(back.poi, nullptr);
    EXPECT_EQ(getpixel(back, 5, 5), 0xA0A0A0u);
    EXPECT_EQ(doc.view.pageed, 5);
}

TEST_F(PagePicturesTest, UnwritablePicturesAreReportedAndEscapeStops) {
    Pages(2);
    const std::filesystem::path bad = folder / "missing" / "p.bmp";
    // The target folder is never created, so both pages fail. The first failure does not end the
    // run, which is why the last message names p0002.bmp.
    const PagePicturesResult r = ExportPagePictures(doc, bad.string(), 1, {}, 96, Painter(), settings);
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(ToUtf8(hs.messages.shown().back()),
              "Error: can not create the following file: " + (folder / "missing" / "p0002.bmp").string());
    // The cancel is pending before the export starts, so it must stop before the first file is
    // written.
    hs.progress.requestCancel();
    const PagePicturesResult c = ExportPagePictures(doc, (folder / "p").string(), 1, {}, 96, Painter(), settings);
    EXPECT_TRUE(c.cancelled);
    EXPECT_TRUE(c.files.empty());
}

TEST(FlipPages, BookPagesAndDoublePages) {
    struct Case {
        int32_t count, n;
        const char* filled;
    };
    // An odd page count is rounded up to an even number of book pages. The placeholder becomes n /
    // 2 + 1, as in 6 / 2 + 1 = 4, at each occurrence.
    const Case cases[] = {{1, 2, "<b>2</b>2"}, {3, 4, "<b>3</b>3"}, {4, 4, "<b>3</b>3"}, {5, 6, "<b>4</b>4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FlipBookPages(c.count), c.n);
        EXPECT_EQ(FillFlipTemplate("<b>%%ANZPAGES%%</b>%%ANZPAGES%%", c.n), c.filled);
    }
    // The placeholder is case-sensitive and needs its closing percent signs; otherwise the text
    // stays untouched.
    EXPECT_EQ(FillFlipTemplate("%%anzpages%% %%ANZPAGES", 4), "%%anzpages%% %%ANZPAGES");
}

TEST(FlipPages, EdgeAndCornerWeights) {
    // Odd (right-hand) page of 200 x 300: binding on the left over 50 pixels.
    EXPECT_EQ(EdgeWeight(1, 0, 150, 200, 300), 0);
    EXPECT_EQ(EdgeWeight(1, 50, 150, 200, 300), 50);
    // The outer edges rise by 5 per pixel, so x = 195, four pixels in from 199, weighs 20, while
    // the binding side rises by 1 per pixel.
    EXPECT_EQ(EdgeWeight(1, 199, 150, 200, 300), 0);
    EXPECT_EQ(EdgeWeight(1, 195, 150, 200, 300), 20);
    EXPECT_EQ(EdgeWeight(1, 100, 0, 200, 300), 0);
    EXPECT_EQ(EdgeWeight(1, 100, 298, 200, 300), 5);
    // Even (left-hand) page: mirrored.
    EXPECT_EQ(EdgeWeight(2, 199, 150, 200, 300), 0);
    EXPECT_EQ(EdgeWeight(2, 4, 150, 200, 300), 20);
    // The blend is value * g / 100 + 128 * (100 - g) / 100, so black at g = 50 gives 64.
    EXPECT_EQ(BlendWithGrey(0, 50), 64);
    EXPECT_EQ(BlendWithGrey(255, 50), 192);  // 191.5 to even
    EXPECT_EQ(BlendWithGrey(17, 100), 17);

    dib page;
    newdib(page, 200, 300, 24);
    // Starting from black leaves only the grey share visible in the shaded pixels.
    std::memset(page.poi, 0, static_cast<size_t>(DibByteWidth(page)) * 300);
    ShadeEdges(page, 1);
    EXPECT_EQ(getpixel(page, 0, 150), 0x404040u);  // g = 50: half grey
    EXPECT_EQ(getpixel(page, 50, 150), 0u);        // g = 100: unchanged
    TurnCorner(page, 1);
    EXPECT_EQ(getpixel(page, 199, 299), 0xFFFFFFu);  // nearest the corner: white
    EXPECT_EQ(getpixel(page, 120, 299), 0xFFFFFFu);  // beyond the band: white
    // Along the diagonal 70 pixels from the corner: g = 70.
    const uint32_t band = getpixel(page, 200 - 50, 300 - 49);
    // The pixel is 50 and 49 from the two edges; projected on the diagonal that is 99 * sqrt(0.5),
    // about 70.
    EXPECT_EQ(band & 0xFF, BlendWithGrey(255, static_cast<int32_t>(std::nearbyint(std::sqrt(0.5) * 99))));
    EXPECT_EQ(getpixel(page, 100, 100), 0u);  // outside the corner: kept
}

TEST_F(PagePicturesTest, FlipSiteHasPagesCoversNavigationAndCatalog) {
    Pages(3);
    const std::filesystem::path program = folder / "program";
    std::filesystem::create_directories(program);
    WriteFileAtomically(program / "flippages.htm", "pages=%%ANZPAGES%%");
    WriteFileAtomically(program / "vcr-next.gif", "GIF89a");
    const std::filesystem::path site = folder / "site" / "deep";
    PagePictureOptions options;
    options.resolution = 50;
    const FlipPagesResult r = BuildFlipPages(doc, site, program, options, 96, Painter(), settings);
    EXPECT_TRUE(r.written);
    // Three pages make four book pages; numbers 0 and 5 lie just outside them as the covers, and 0
    // has no flip picture.
    EXPECT_EQ(Names(r.files),
              (std::vector<std::string>{"catalog.htm", "vcr-next.gif", "catalogpage1.jpg", "catalogpageflip1.jpg",
                                        "catalogpage0.jpg", "catalogpage5.jpg", "catalogpageflip5.jpg",
                                        "catalogpage2.jpg", "catalogpageflip2.jpg", "catalogpage3.jpg",
                                        "catalogpageflip3.jpg", "catalogpage4.jpg", "catalogpageflip4.jpg"}));
    std::ifstream in(site / "catalog.htm");
    std::string html;
    std::getline(in, html);
    // This 3 is 4 / 2 + 1 from the four book pages, and only happens to equal the document's page
    // count.
    EXPECT_EQ(html, "pages=3");
    // The fourth book page is the white page after page 3, painted from page 3.
    EXPECT_EQ(calls.back().first, 3);
    dib white;
    OpenDib(white, (site / "catalogpage4.jpg").string(), kOpenByContent);
    ASSERT_NE(white.poi, nullptr);
    // Page 3 itself would be grey 120. The threshold leaves room for JPEG loss, and the sample
    // sits mid-picture, away from the edge shading.
    EXPECT_GT(getpixel(white, 60, 50) & 0xFF, 250u);
    EXPECT_EQ(std::filesystem::last_write_time(site / "vcr-next.gif"),
              std::filesystem::last_write_time(program / "vcr-next.gif"));
}

TEST_F(PagePicturesTest, MissingTemplateWritesNothing) {
    Pages(1);
    const std::filesystem::path site = folder / "site";
    const FlipPagesResult r = BuildFlipPages(doc, site, folder / "nowhere", {}, 96, Painter(), settings);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.files.empty());
    EXPECT_TRUE(calls.empty());
    // The template has to be read before any folder is made or page painted, so a failure leaves
    // no partial site.
    EXPECT_FALSE(std::filesystem::exists(site));
    EXPECT_TRUE(ToUtf8(hs.messages.shown().back()).starts_with("Error opening file ")) << ToUtf8(hs.messages.shown().back());
}

}  // namespace
}  // namespace halvora::testing
