// Pictures: bitmaps to images, colour keys, image masks, soft masks and placement.
#include "render_fixture.h"

#include "foundation/utf.h"
#include "model/picture_record.h"
#include "render/jp2_with_opacity.h"
#include "render/picture_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace halvora::testing {
namespace {

// A 24-bit 3 x 1 picture of red, green, blue.
dib RgbRow() {
    dib d;
    d.Allocate(3, 1, 24);
    uint8_t* row = d.TopRow(0);
    const uint8_t bgr[] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    std::copy(std::begin(bgr), std::end(bgr), row);
    return d;
}

TEST(Pictures, ColourKeyMakesItsRangeClear) {
    const dib d = RgbRow();
    TBild b;
    b.istransparent = true;
    b.transmaskvalues = 6;
    b.transmask = {0, 10, 200, 255, 0, 10};  // green only
    const auto key = PictureColourKey(b, d);
    ASSERT_TRUE(key);
    const QImage img = DibToImage(d, key);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(img.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(2, 0)), 255);
    // Two values name palette entries: no key for a picture without a palette.
    b.transmaskvalues = 2;
    EXPECT_FALSE(PictureColourKey(b, d));
}

TEST(Pictures, IndexedColourKey) {
    dib d;
    d.Allocate(4, 1, 8);
    for (int i = 0; i < 4; ++i) {
        d.SetPaletteEntry(i, static_cast<uint8_t>(i * 60), 0, 0);
        d.TopRow(0)[i] = static_cast<uint8_t>(i);
    }
    TBild b;
    b.istransparent = true;
    b.transmaskvalues = 2;
    b.transmask = {1, 2};
    const QImage img = DibToImage(d, PictureColourKey(b, d));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(img.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(2, 0)), 0);
    EXPECT_EQ(qRed(img.pixel(3, 0)), 180);
}

// A grey soft mask of levels 0x40, 0x80 and 0xFF, one per pixel.
dib GreyLevels(int width) {
    dib m;
    m.Allocate(width, 1, 8);
    const uint8_t levels[] = {0x40, 0x80, 0xFF};
    for (int i = 0; i < width; ++i) {
        m.SetPaletteEntry(i, levels[i], levels[i], levels[i]);
        m.TopRow(0)[i] = static_cast<uint8_t>(i);
    }
    return m;
}

// The mask's level (or 255 minus it) becomes each pixel's alpha, premultiplied as the painter
// draws it; a pixel the colour key made clear stays clear. A mask of the picture's size and one
// of another size (averaged to the picture's) give the same pixels.
TEST(Pictures, SoftMaskGivesEachPixelItsAlpha) {
    TBild keyed;
    keyed.istransparent = true;
    keyed.transmaskvalues = 6;
    keyed.transmask = {0, 10, 200, 255, 0, 10};  // green
    const struct {
        const char* name;
        bool key;
        int maskwidth;
        bool inverted;
        std::array<QRgb, 3> expected;
    } cases[] = {
        {"own size", false, 3, false,
         {qPremultiply(qRgba(255, 0, 0, 0x40)), qPremultiply(qRgba(0, 255, 0, 0x80)), qRgb(0, 0, 255)}},
        {"inverted", false, 3, true,
         {qPremultiply(qRgba(255, 0, 0, 0xBF)), qPremultiply(qRgba(0, 255, 0, 0x7F)), 0u}},
        {"keyed", true, 3, false, {qPremultiply(qRgba(255, 0, 0, 0x40)), 0u, qRgb(0, 0, 255)}},
        {"one level stretched", false, 1, false,
         {qPremultiply(qRgba(255, 0, 0, 0x40)), qPremultiply(qRgba(0, 255, 0, 0x40)),
          qPremultiply(qRgba(0, 0, 255, 0x40))}},
    };
    const dib picture = RgbRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = WithSoftMask(DibToImage(picture, c.key ? PictureColourKey(keyed, picture) : std::nullopt),
                                        GreyLevels(c.maskwidth), c.inverted);
        ASSERT_EQ(img.size(), QSize(3, 1));
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(img.pixel(x, 0), c.expected[static_cast<size_t>(x)]) << x;
    }
}

TEST(Pictures, ImageMaskPaintsItsZerosUnlessInverted) {
    dib d;
    d.Allocate(8, 1, 1);
    d.TopRow(0)[0] = 0x0F;  // four zeros, four ones
    const QImage plain = MaskToImage(d, qRgb(0, 0, 255), false);
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(plain.pixel(7, 0)), 0);
    const QImage inverted = MaskToImage(d, qRgb(0, 0, 255), true);
    EXPECT_EQ(qAlpha(inverted.pixel(0, 0)), 0);
    EXPECT_EQ(inverted.pixel(7, 0), qRgb(0, 0, 255));
}

TEST(Pictures, InlineImageIsPlacedThroughItsMatrixAndMirrored) {
    // Two pixels, red then blue, drawn into the left and right halves; mirrored by a negative
    // width, blue comes first.
    static constexpr char kImage[] = "BI /W 2 /H 1 /BPC 8 /CS /RGB ID \xff\x00\x00\x00\x00\xff EI";
    const std::string image(kImage, sizeof kImage - 1);
    RenderDoc plain("q 100 0 0 100 0 0 cm " + image + " Q");
    RenderDoc mirrored("q -100 0 0 100 100 0 cm " + image + " Q");
    ASSERT_TRUE(plain.opened && mirrored.opened);
    const QImage a = plain.Paint(), b = mirrored.Paint();
    EXPECT_EQ(PixelAt(a, 20, 50), 0xFF0000u);
    EXPECT_EQ(PixelAt(a, 80, 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(b, 20, 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(b, 80, 50), 0xFF0000u);
}

// Two forms, each with an inline picture of its own colour and the same size, side by side: each
// half shows its form's colour, drawn at its size and drawn smaller. The picture of the first form
// was kept by the address of its bitmap, which the form's painting frees; the second form's bitmap
// took that address and was drawn as the first (with the plain allocator; the address sanitizer
// holds freed memory back, so under it the test cannot show the fault).
TEST(Pictures, InlinePicturesOfFormsPaintedOneAfterTheOtherKeepTheirOwnColours) {
    auto inlinePicture = [](int side, const char* rgb) {
        std::string hex;
        for (int i = 0; i < side * side; ++i) hex += rgb;
        const std::string n = std::to_string(side);
        return "BI /W " + n + " /H " + n + " /BPC 8 /CS /RGB /F /AHx ID " + hex + "> EI";
    };
    for (const int side : {2, 16}) {
        SCOPED_TRACE(side);
        const std::string box = " /Type /XObject /Subtype /Form /BBox [0 0 1 1]";
        RenderDoc d("q 8 0 0 8 0 0 cm /FA Do Q q 8 0 0 8 10 0 cm /FB Do Q", "<</XObject <</FA 5 0 R /FB 6 0 R>>>>",
                    {{5, Stream(inlinePicture(side, "ff0000"), box)}, {6, Stream(inlinePicture(side, "0000ff"), box)}},
                    "0 0 20 8");
        ASSERT_TRUE(d.opened);
        const QImage page = d.Paint();
        EXPECT_EQ(PixelAt(page, 4, 4), 0xFF0000u);
        EXPECT_EQ(PixelAt(page, 14, 4), 0x0000FFu);
    }
}

// One picture placed three times, the middle placement highlighted (as the window shows a picked
// picture): only that one is drawn inverted, at its size and drawn smaller. The inverted picture was
// kept for the record and drawn again at the third placement.
TEST(Pictures, AHighlightedPlacementLeavesTheOthersPlain) {
    for (const int side : {2, 16}) {
        SCOPED_TRACE(side);
        std::string hex;
        for (int i = 0; i < side * side; ++i) hex += "ff0000";
        const std::string n = std::to_string(side);
        RenderDoc d("q 8 0 0 8 0 0 cm /Im Do Q q 8 0 0 8 10 0 cm /Im Do Q q 8 0 0 8 20 0 cm /Im Do Q",
                    "<</XObject <</Im 5 0 R>>>>",
                    {{5, Stream(hex + ">", " /Type /XObject /Subtype /Image /Width " + n + " /Height " + n +
                                               " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /ASCIIHexDecode")}},
                    "0 0 30 8");
        ASSERT_TRUE(d.opened);
        d.Paint();  // reads the page's objects
        int placed = 0;
        for (ttext& t : d.doc->texte) {
            if (t.page == 1 && t.objtyp == kObjPicture && ++placed == 2) t.highlighted = true;
        }
        ASSERT_EQ(placed, 3);
        const QImage page = d.Paint();
        EXPECT_EQ(PixelAt(page, 4, 4), 0xFF0000u);
        EXPECT_EQ(PixelAt(page, 14, 4), 0x00FFFFu);
        EXPECT_EQ(PixelAt(page, 24, 4), 0xFF0000u);
    }
}

// A 1 x 1 mask placed thinner than a pixel, as a rule under a heading: it lights the one row (or
// column) its middle lies in, over its whole length, and no other. Sampled at pixel centres it
// lit nothing.
TEST(Pictures, APictureThinnerThanAPixelLightsOneRow) {
    static constexpr char kMask[] = "BI /IM true /W 1 /H 1 /BPC 1 ID \x00 EI";
    const std::string mask(kMask, sizeof kMask - 1);
    struct Case {
        const char* matrix;
        bool across;  // a row rather than a column
        int at;       // the row or column lit
    };
    for (const Case c : {Case{"80 0 0 -0.48 10 25", true, 75}, {"80 0 0 0.3 10 60.1", true, 39},
                         {"0.4 0 0 70 50.2 10", false, 50}}) {
        SCOPED_TRACE(c.matrix);
        RenderDoc d("0 g q " + std::string(c.matrix) + " cm " + mask + " Q");
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        for (int along = 23; along < 80; along += 16) {
            const auto pixel = [&](int off) { return c.across ? PixelAt(img, along, c.at + off) : PixelAt(img, c.at + off, along); };
            EXPECT_EQ(pixel(0), 0u) << along;
            EXPECT_EQ(pixel(-1), 0xFFFFFFu) << along;
            EXPECT_EQ(pixel(1), 0xFFFFFFu) << along;
        }
    }
}

// An image mask may leave out /BitsPerComponent (it can only be 1); such a mask drew a red cross.
TEST(Pictures, AnImageMaskWithoutItsDepthPaints) {
    RenderDoc d("q 0 0 1 rg 80 0 0 80 10 10 cm /Im1 Do Q", "<</XObject <</Im1 5 0 R>>>>",
                {{5, Stream(std::string(1, '\x40'), " /Type /XObject /Subtype /Image /Width 2 /Height 1 /ImageMask true")}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 30, 50), 0x0000FFu);  // the left sample, 0: ink
    EXPECT_EQ(PixelAt(img, 70, 50), 0xFFFFFFu);
}

TEST(Pictures, MissingPictureShowsARedCross) {
    RenderDoc d("q 80 0 0 80 10 10 cm /Im1 Do Q", "<</XObject <</Im1 5 0 R>>>>",
                {{5, Stream("garbage", "/Type /XObject /Subtype /Image /Width 10 /Height 10 /BitsPerComponent 8 "
                                       "/ColorSpace /DeviceRGB /Filter /DCTDecode")}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 50, 50), 0xFF0000u);  // where the diagonals cross
}

// Other readers leave out a picture whose colour space they do not know, with an error; a
// grey guess would paint a black square here. The warning comes once, however often the page is
// painted. Known names, the short forms included, and stencils still paint.
TEST(Pictures, UnknownColourSpaceLeavesThePictureOut) {
    const std::string black(300, '\0');
    const std::string red = std::string("\xff\x00\x00", 3);
    std::string reds;
    for (int i = 0; i < 100; ++i) reds += red;
    const struct {
        const char* colour_space;
        std::string samples;
        std::string extra;  // further dictionary entries
        uint32_t centre;    // the pixel where the picture lies
        const char* warned;  // the name in the warning, or nothing
    } cases[] = {
        {"/XeviceGray", black, " /BitsPerComponent 8", 0xFFFFFFu, "/XeviceGray"},
        {"[/Foo /DeviceGray]", black, " /BitsPerComponent 8", 0xFFFFFFu, "/Foo"},
        {"6 0 R", black, " /BitsPerComponent 8", 0xFFFFFFu, "/XeviceGray"},
        {"/RGB", reds, " /BitsPerComponent 8", 0xFF0000u, nullptr},
        {"[/CalRGB <<>>]", reds, " /BitsPerComponent 8", 0xFF0000u, nullptr},
        {"/Foo", std::string(20, '\0'), " /BitsPerComponent 1 /ImageMask true", 0x000000u, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour_space);
        const std::string dict =
            std::string(" /Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace ") + c.colour_space + c.extra;
        RenderDoc d("q 80 0 0 80 10 10 cm /Im1 Do Q", "<</XObject <</Im1 5 0 R>>>>",
                    {{5, Stream(c.samples, dict)}, {6, "/XeviceGray"}});
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(PixelAt(d.Paint(), 50, 50), c.centre);
        EXPECT_EQ(PixelAt(d.Paint(), 50, 50), c.centre);
        const std::u16string expected =
            c.warned ? u"The color space " + Latin1ToUtf16(c.warned) + u" is not supported." : u"The color space";
        const auto warnings = std::count_if(d.StatusLines().begin(), d.StatusLines().end(), [&](const auto& line) {
            return line.find(expected) != std::u16string::npos;
        });
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
    }
}

// The picture's own opacity counts where the dictionary asks for it: /SMaskInData 1 as it is, 2 with
// the colours preblended with the /Matte colour (black without one) taken out again; left out, 0
// or under a /SMask of its own (which takes precedence) the picture is opaque.
TEST(Pictures, JpegTwoThousandOpacityCountsWhereTheDictionaryAsks) {
    using Rgb = std::array<int, 3>;
    const struct {
        const char* entries;
        std::array<Rgb, 4> expected;  // over the white page: top left, top right, bottom left, bottom right
    } cases[] = {
        {"", {{{255, 0, 0}, {128, 128, 64}, {0, 0, 255}, {64, 64, 64}}}},
        {"/SMaskInData 0", {{{255, 0, 0}, {128, 128, 64}, {0, 0, 255}, {64, 64, 64}}}},
        {"/SMaskInData 1", {{{255, 0, 0}, {191, 191, 159}, {255, 255, 255}, {207, 207, 207}}}},
        // Unblended from green: (255, 2, 128) and (255, 0, 255), then over the page.
        {"/SMaskInData 2 /Matte [0 1 0]", {{{255, 0, 0}, {255, 128, 191}, {255, 255, 255}, {255, 191, 255}}}},
        // Unblended from black: (255, 255, 128) and white.
        {"/SMaskInData 2", {{{255, 0, 0}, {255, 255, 191}, {255, 255, 255}, {255, 255, 255}}}},
        {"/SMaskInData 1 /SMask 6 0 R", {{{255, 0, 0}, {128, 128, 64}, {0, 0, 255}, {64, 64, 64}}}},
    };
    const std::string digits = std::string(kJp2WithOpacity) + ">";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const std::string dict = std::string(" /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                             "/BitsPerComponent 8 /Filter [/ASCIIHexDecode /JPXDecode] ") +
                                 c.entries;
        RenderDoc d("q 100 0 0 100 0 0 cm /Im1 Do Q", "<</XObject <</Im1 5 0 R>>>>",
                    {{5, Stream(digits, dict)},
                     {6, Stream("\xff", " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                        "/BitsPerComponent 8")}});
        ASSERT_TRUE(d.opened);
        const QImage img = d.Paint();
        const QPoint centres[] = {{25, 25}, {75, 25}, {25, 75}, {75, 75}};
        for (size_t i = 0; i < 4; ++i) {
            const QRgb got = img.pixel(centres[i]);
            SCOPED_TRACE(i);
            EXPECT_NEAR(qRed(got), c.expected[i][0], 2);
            EXPECT_NEAR(qGreen(got), c.expected[i][1], 2);
            EXPECT_NEAR(qBlue(got), c.expected[i][2], 2);
        }
    }
}

}  // namespace
}  // namespace halvora::testing
