// The three compositions on synthetic bitmaps, bit for bit, and constant alpha on a page.
#include "render_fixture.h"

#include "render/transparency.h"

#include <gtest/gtest.h>

namespace halvora::testing {
namespace {

// One pixel: blue, green, red and the fourth byte.
QImage Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t fourth) {
    QImage img(1, 1, QImage::Format_RGB32);
    uint8_t* p = img.scanLine(0);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = fourth;
    return img;
}

std::array<int, 4> Bytes(const QImage& img) {
    const uint8_t* p = img.constScanLine(0);
    return {p[0], p[1], p[2], p[3]};
}

TEST(Compositions, AlphaComposeWeighsObjectAndTarget) {
    struct Case {
        int a;
        uint8_t object, target;
        int result;
    };
    // (object x a) div 256 + (target x (256 - a)) div 256.
    const Case cases[] = {{128, 0, 255, 127}, {128, 200, 100, 150}, {256, 17, 250, 17}, {0, 17, 250, 250},
                          {255, 255, 0, 254}};
    for (const Case& c : cases) {
        QImage target = Pixel(c.target, c.target, c.target, 255);
        AlphaCompose(Pixel(c.object, c.object, c.object, 255), target, c.a, target.rect());
        EXPECT_EQ(Bytes(target)[0], c.result) << c.a << " " << int(c.object) << " " << int(c.target);
        EXPECT_EQ(Bytes(target)[3], 255);
    }
}

TEST(Compositions, UntouchedObjectPixelsAreNotComposed) {
    QImage target = Pixel(10, 20, 30, 255);
    const QImage object = PrepareObjectBitmap(Pixel(200, 200, 200, 255));
    AlphaCompose(object, target, 256, target.rect());
    BlendCompose(object, target, 256, target.rect());
    ApplyMask(object, Pixel(255, 255, 255, 255), target, 256, false, target.rect());
    EXPECT_EQ(Bytes(target), (std::array<int, 4>{10, 20, 30, 255}));
}

TEST(Compositions, MultiplyAtFullAlphaIsTheProduct) {
    for (const auto& [s, b] : {std::pair{255, 128}, {128, 128}, {0, 200}, {51, 255}}) {
        QImage target = Pixel(static_cast<uint8_t>(b), 0, 0, 255);
        BlendCompose(Pixel(static_cast<uint8_t>(s), 0, 0, 255), target, 256, target.rect());
        EXPECT_EQ(Bytes(target)[0], static_cast<int>(std::trunc(s / 255.0 * b / 255.0 * 255))) << s << " " << b;
    }
    // Half alpha: ((1 - k) b + k s b) x 255.
    QImage target = Pixel(200, 0, 0, 255);
    BlendCompose(Pixel(0, 0, 0, 255), target, 128, target.rect());
    EXPECT_EQ(Bytes(target)[0], static_cast<int>(std::trunc((0.5 * 200 / 255.0) * 255)));
}

TEST(Compositions, MaskWeightsAndTheirInversion) {
    // Mask value: the largest channel times a div 256.
    const QImage mask = Pixel(64, 192, 0, 255);
    QImage plain = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, plain, 256, false, plain.rect());
    EXPECT_EQ(Bytes(plain)[0], 255 * 192 / 256);
    QImage inverted = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, inverted, 256, true, inverted.rect());
    EXPECT_EQ(Bytes(inverted)[0], 255 * 64 / 256);
    QImage half = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, half, 128, false, half.rect());
    EXPECT_EQ(Bytes(half)[0], 255 * (192 * 128 / 256) / 256);
}

TEST(Transparency, PathAtHalfAlphaIsDrawnWithAlpha128) {
    RenderDoc d("/G1 gs 0 0 0 rg 0 0 100 100 re f", "<</ExtGState <</G1 5 0 R>>>>",
                {{5, "<</Type /ExtGState /ca 0.5 /CA 0.5>>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    // Black at 128 of 255 over white.
    EXPECT_EQ(qRed(img.pixel(50, 50)), 127);
}

TEST(Transparency, MultiplyDarkensByTheProduct) {
    RenderDoc d("0.5 g 0 0 100 100 re f /G1 gs 1 0 0 rg 0 0 50 100 re f",
                "<</ExtGState <</G1 5 0 R>>>>", {{5, "<</Type /ExtGState /BM /Multiply>>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    const QRgb left = img.pixel(25, 50), right = img.pixel(75, 50);
    EXPECT_NEAR(qRed(left), qRed(right), 1);  // red x grey: the grey's red stays
    EXPECT_EQ(qGreen(left), 0);
}


TEST(Transparency, GroupsArePlacedByTheirMatrixOnceAndClippedToTheirBox) {
    // Both groups move 50 to the right and keep only x 50..90: black there, white left of it and
    // right of the box.
    const std::string group = "/Type /XObject /Subtype /Form /Group <</S /Transparency>> /Matrix [1 0 0 1 50 0] "
                              "/BBox [0 0 40 100]";
    const std::string shared = group.substr(0, group.find("/BBox")) + "/BBox 6 0 R";
    struct Case {
        const char* name;
        std::string content, resources;
        std::map<int, std::string> objects;
    } cases[] = {
        {"group form", "/F Do", "<</XObject <</F 5 0 R>>>>", {{5, Stream("0 g 0 0 100 100 re f", group)}}},
        {"soft-mask group", "/G gs 0 g 0 0 100 100 re f", "<</ExtGState <</G 5 0 R>>>>",
         {{5, "<</Type /ExtGState /SMask <</S /Luminosity /G 6 0 R>>>>"},
          {6, Stream("1 g 0 0 100 100 re f", group)}}},
        {"group form with its box in an object of its own", "/F Do", "<</XObject <</F 5 0 R>>>>",
         {{5, Stream("0 g 0 0 100 100 re f", shared)}, {6, "[0 0 40 100]"}}},
        // A form's own graphics state is read after the pass that loaded the form: its mask group
        // still has to be loaded (the fill was painted unmasked).
        {"soft-mask group of a form's graphics state", "/F Do", "<</XObject <</F 5 0 R>>>>",
         {{5, Stream("/G gs 0 g 0 0 100 100 re f",
                     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</ExtGState <</G 7 0 R>>>>")},
          {6, Stream("1 g 0 0 100 100 re f", group)},
          {7, "<</Type /ExtGState /SMask <</S /Luminosity /G 6 0 R>>>>"}}},
    };
    for (const Case& c : cases) {
        RenderDoc d(c.content, c.resources, c.objects);
        ASSERT_TRUE(d.opened) << c.name;
        const QImage img = d.Paint();
        EXPECT_EQ(qRed(img.pixel(25, 50)), 255) << c.name;
        EXPECT_EQ(qRed(img.pixel(70, 50)), 0) << c.name;
        EXPECT_EQ(qRed(img.pixel(95, 50)), 255) << c.name;
    }
}

}  // namespace
}  // namespace halvora::testing
