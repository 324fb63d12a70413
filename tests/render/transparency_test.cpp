// The compositions and blend modes on synthetic bitmaps, bit for bit, and transparency on pages.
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
    // (object x a + target x (256 - a)) / 256, rounded: half of white over black is 128.
    const Case cases[] = {{128, 0, 255, 128}, {128, 200, 100, 150}, {256, 17, 250, 17}, {0, 17, 250, 250},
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

// On a picture with alpha (premultiplied), an object covers a clear pixel by its weight: its colour
// and coverage grow alike, and a weight of 0 leaves the pixel clear. An opaque pixel stays opaque.
TEST(Compositions, ClearTargetPixelsTakeTheObjectsWeightAsCoverage) {
    const auto premultiplied = [](uint8_t b, uint8_t g, uint8_t r, uint8_t alpha) {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        uint8_t* p = img.scanLine(0);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = alpha;
        return img;
    };
    struct Case {
        int weight;      // a of AlphaCompose, the mask value of ApplyMask at a 256
        uint8_t before;  // grey and alpha of the target pixel: 0 clear, 255 opaque white
        std::array<int, 4> after;
    };
    const Case cases[] = {
        {128, 0, {100, 100, 100, 128}}, {256, 0, {200, 200, 200, 255}}, {0, 0, {0, 0, 0, 0}},
        {128, 255, {228, 228, 228, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weight) + " over " + std::to_string(c.before));
        QImage composed = premultiplied(c.before, c.before, c.before, c.before);
        AlphaCompose(Pixel(200, 200, 200, 255), composed, c.weight, composed.rect());
        EXPECT_EQ(Bytes(composed), c.after);
        // A mask of 0 passes nothing, one of 255 the whole weight.
        if (c.weight != 0 && c.weight != 256) continue;
        QImage masked = premultiplied(c.before, c.before, c.before, c.before);
        const uint8_t m = c.weight == 0 ? 0 : 255;
        ApplyMask(Pixel(200, 200, 200, 255), Pixel(m, m, m, 255), masked, 256, false, masked.rect());
        EXPECT_EQ(Bytes(masked), c.after);
    }
}

TEST(Compositions, MaskWeightsAndTheirInversion) {
    // Mask value: the largest channel, as a share of 255, times a; the result rounded, so a mask
    // of 192 passes 192 of 255 levels.
    const QImage mask = Pixel(64, 192, 0, 255);
    QImage plain = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, plain, 256, false, plain.rect());
    EXPECT_EQ(Bytes(plain)[0], 192);
    QImage inverted = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, inverted, 256, true, inverted.rect());
    EXPECT_EQ(Bytes(inverted)[0], 63);
    QImage half = Pixel(0, 0, 0, 255);
    ApplyMask(Pixel(255, 255, 255, 255), mask, half, 128, false, half.rect());
    EXPECT_EQ(Bytes(half)[0], 96);
}

TEST(Compositions, BlendModesAtFullAlpha) {
    struct Case {
        int mode;
        std::array<int, 3> source, backdrop, result;  // red, green, blue
    };
    const Case cases[] = {
        {kBlendDifference, {200, 50, 0}, {50, 200, 255}, {150, 150, 255}},
        {kBlendScreen, {255, 0, 128}, {0, 100, 128}, {255, 100, 192}},
        // Overlay is hard light with source and backdrop exchanged.
        {kBlendOverlay, {255, 255, 128}, {64, 0, 255}, {128, 0, 255}},
        {kBlendDarken, {10, 200, 100}, {20, 100, 100}, {10, 100, 100}},
        {kBlendLighten, {10, 200, 100}, {20, 100, 100}, {20, 200, 100}},
        {kBlendColorDodge, {255, 102, 204}, {0, 51, 51}, {0, 85, 255}},
        {kBlendColorBurn, {0, 204, 0}, {255, 204, 100}, {255, 191, 0}},
        {kBlendHardLight, {64, 255, 0}, {255, 0, 255}, {128, 255, 0}},
        {kBlendSoftLight, {255, 0, 0}, {0, 255, 51}, {0, 255, 10}},
        {kBlendSoftLight, {255, 0, 0}, {51, 0, 0}, {114, 0, 0}},
        {kBlendExclusion, {255, 51, 0}, {100, 102, 7}, {155, 112, 7}},
        // The four that mix the channels: hue, saturation, colour and luminosity.
        {kBlendHue, {0, 255, 0}, {255, 0, 0}, {0, 130, 0}},
        {kBlendHue, {255, 0, 0}, {128, 128, 128}, {128, 128, 128}},
        {kBlendSaturation, {128, 128, 128}, {200, 100, 100}, {130, 130, 130}},
        {kBlendColor, {255, 0, 0}, {128, 128, 128}, {255, 74, 74}},
        {kBlendLuminosity, {128, 128, 128}, {255, 0, 0}, {255, 74, 74}},
        {kBlendLuminosity, {200, 200, 200}, {100, 100, 100}, {200, 200, 200}},
    };
    for (const Case& c : cases) {
        const auto px = [](const std::array<int, 3>& rgb) {
            return Pixel(static_cast<uint8_t>(rgb[2]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[0]), 255);
        };
        QImage target = px(c.backdrop);
        BlendCompose(px(c.source), target, 256, target.rect(), c.mode);
        const std::array<int, 4> got = Bytes(target);
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " source " << c.source[0] << "," << c.source[1]
                                          << "," << c.source[2]);
        EXPECT_NEAR(got[2], c.result[0], 1);
        EXPECT_NEAR(got[1], c.result[1], 1);
        EXPECT_NEAR(got[0], c.result[2], 1);
    }
}

TEST(Compositions, BlendModeUnderAMaskWeighsTheBlendedColour) {
    // Difference of white over (100, 100, 100) is 155; a mask of 128 takes half of it.
    QImage target = Pixel(100, 100, 100, 255);
    ApplyMask(Pixel(255, 255, 255, 255), Pixel(128, 128, 128, 255), target, 256, false, target.rect(),
              kBlendDifference);
    EXPECT_EQ(Bytes(target)[0], 128);  // 155 x 128 / 255 + 100 x 127 / 255, rounded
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


TEST(Transparency, DifferenceInvertsUnderWhiteAndKeepsColourOverBlack) {
    // Red with /Difference: cyan over the white page, red over the black half.
    RenderDoc d("0 g 50 0 50 100 re f /G1 gs 1 0 0 rg 0 0 100 100 re f", "<</ExtGState <</G1 5 0 R>>>>",
                {{5, "<</Type /ExtGState /BM /Difference>>"}});
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    EXPECT_EQ(PixelAt(img, 25, 50), qRgb(0, 255, 255) & 0xFFFFFF);
    EXPECT_EQ(PixelAt(img, 75, 50), qRgb(255, 0, 0) & 0xFFFFFF);
}

// Each gs changes only the entries its dictionary names: a soft mask set by one state stays under
// the alpha of the next, Q takes it back, /SMask /None ends it, and it stays where the CTM placed
// it when it was set.
TEST(Transparency, SoftMaskAndAlphaOfSeveralStatesCombine) {
    const std::string resources = "<</ExtGState <</GA 5 0 R /GM 6 0 R /GN 8 0 R>>>>";
    const std::map<int, std::string> objects = {
        {5, "<</Type /ExtGState /ca 0.5>>"},
        {6, "<</Type /ExtGState /SMask <</S /Luminosity /G 7 0 R>>>>"},
        // The mask lets through the left half of the page only.
        {7, Stream("1 g 0 0 50 100 re f", "/Type /XObject /Subtype /Form /Group <</S /Transparency>> "
                                          "/BBox [0 0 100 100]")},
        {8, "<</Type /ExtGState /SMask /None>>"},
    };
    struct Case {
        const char* content;
        int left, right;  // red at x 25 and x 75
    } cases[] = {
        {"/GA gs /GM gs 0 g 0 0 100 100 re f", 127, 255},
        {"/GM gs /GA gs 0 g 0 0 100 100 re f", 127, 255},
        {"q /GM gs Q /GA gs 0 g 0 0 100 100 re f", 127, 127},
        {"/GM gs /GN gs /GA gs 0 g 0 0 100 100 re f", 127, 127},
        // Moved after the mask was set: the mask stays on the left, the fill lies on the right.
        {"/GM gs 1 0 0 1 50 0 cm /GA gs 0 g -50 0 100 100 re f", 127, 255},
        {"/GM gs 1 0 0 1 50 0 cm /GA gs 0 g 0 0 50 100 re f", 255, 255},
    };
    for (const Case& c : cases) {
        RenderDoc d(c.content, resources, objects);
        ASSERT_TRUE(d.opened) << c.content;
        const QImage img = d.Paint();
        EXPECT_NEAR(qRed(img.pixel(25, 50)), c.left, 2) << c.content;
        EXPECT_NEAR(qRed(img.pixel(75, 50)), c.right, 2) << c.content;
    }
}

// A luminosity mask's backdrop (/BC) shows where its group paints nothing, in the group's colour
// count.
TEST(Transparency, SoftMaskBackdropInItsColourCount) {
    struct Case {
        const char* extra;
        int left, right;  // red at x 25 (the group paints white) and x 75 (it paints nothing)
    } cases[] = {
        {"", 0, 255},
        {" /BC [1]", 0, 0},
        {" /BC [0.5]", 0, 127},
        {" /BC [0 0 0 0]", 0, 0},
        {" /BC [1 1 1]", 0, 0},
    };
    for (const Case& c : cases) {
        const std::map<int, std::string> objects = {
            {5, std::string("<</Type /ExtGState /SMask <</S /Luminosity /G 7 0 R") + c.extra + ">>>>"},
            {7, Stream("1 g 0 0 50 100 re f", "/Type /XObject /Subtype /Form /Group <</S /Transparency>> "
                                              "/BBox [0 0 100 100]")},
        };
        RenderDoc d("/GM gs 0 g 0 0 100 100 re f", "<</ExtGState <</GM 5 0 R>>>>", objects);
        ASSERT_TRUE(d.opened) << c.extra;
        const QImage img = d.Paint();
        EXPECT_NEAR(qRed(img.pixel(25, 50)), c.left, 2) << c.extra;
        EXPECT_NEAR(qRed(img.pixel(75, 50)), c.right, 2) << c.extra;
    }
}

// An alpha mask is where its group paints, whatever the colour it paints in; a transfer function
// (/TR) takes each mask value through it, here the inverting { 1 exch sub } of real files, a
// sampled half and /Identity.
TEST(Transparency, AlphaMasksAndTransferFunctions) {
    const std::string invert = Stream("{ 1 exch sub }", "/FunctionType 4 /Domain [0 1] /Range [0 1]");
    const std::string half = "<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1>>";
    struct Case {
        const char* mask;    // the soft-mask dictionary's entries besides /G
        const char* paints;  // the group's content: the left half painted
        int left, right;     // red at x 25 and x 75 under a black fill
    } cases[] = {
        {"/S /Alpha", "0 g 0 0 50 100 re f", 0, 255},
        {"/S /Alpha", "1 0 0 rg 0 0 50 100 re f", 0, 255},
        {"/S /Alpha /TR 9 0 R", "0 g 0 0 50 100 re f", 255, 0},
        {"/S /Luminosity /TR 9 0 R", "1 g 0 0 50 100 re f", 255, 0},
        {"/S /Luminosity /TR /Identity", "1 g 0 0 50 100 re f", 0, 255},
        {"/S /Luminosity /TR 10 0 R", "1 g 0 0 50 100 re f", 127, 255},
    };
    for (const Case& c : cases) {
        const std::map<int, std::string> objects = {
            {5, std::string("<</Type /ExtGState /SMask <<") + c.mask + " /G 7 0 R>>>>"},
            {7, Stream(c.paints, "/Type /XObject /Subtype /Form /Group <</S /Transparency>> /BBox [0 0 100 100]")},
            {9, invert},
            {10, half},
        };
        RenderDoc d("/GM gs 0 g 0 0 100 100 re f", "<</ExtGState <</GM 5 0 R>>>>", objects);
        ASSERT_TRUE(d.opened) << c.mask << " " << c.paints;
        const QImage img = d.Paint();
        EXPECT_NEAR(qRed(img.pixel(25, 50)), c.left, 2) << c.mask << " " << c.paints;
        EXPECT_NEAR(qRed(img.pixel(75, 50)), c.right, 2) << c.mask << " " << c.paints;
    }
}

// A soft mask that lets everything through changes no pixel: a masked object gets all of its
// shape, mitre tips and round caps beyond its points, turned pictures and clips on half pixels
// included, wherever it lies on the page.
TEST(Transparency, AWhiteMaskKeepsEveryPixelOfTheShape) {
    const std::map<int, std::string> objects = {
        {5, "<</Type /ExtGState /SMask <</S /Luminosity /G 7 0 R>>>>"},
        {6, Stream("ff000000ff000000ff>", "/Type /XObject /Subtype /Image /Width 3 /Height 1 /BitsPerComponent 8 "
                                          "/ColorSpace /DeviceRGB /Filter /ASCIIHexDecode")},
        {7, Stream("1 g 0 0 100 100 re f", "/Type /XObject /Subtype /Form /Group <</S /Transparency>> "
                                           "/BBox [0 0 100 100]")},
    };
    const std::string resources = "<</ExtGState <</GM 5 0 R>> /XObject <</Im 6 0 R>>>>";
    const char* shapes[] = {
        "1 0 0 RG 12 w 0 j 30 20 m 50 80 l 70 20 l S",
        "0 0 1 RG 15 w 1 J 20 50 m 80 50 l S",
        "0 0 1 RG 6 w 2 J [9 4] 0 d 10 90 m 90 10 l S",
        "q 40 25 -30 48 55 3.3 cm /Im Do Q",
        "10 10.5 80.3 30.25 re W n 0 g 0 0 100 100 re f",
        "q 0.5 0 0 0.5 60 60 cm 0 1 0 rg 0 0 m 40 0 l 20 30 l h f Q",
    };
    for (const char* shape : shapes) {
        for (const int dpi : {72, 131}) {
            RenderDoc plain(shape, resources, objects);
            RenderDoc masked(std::string("/GM gs ") + shape, resources, objects);
            ASSERT_TRUE(plain.opened && masked.opened) << shape;
            const QImage expected = plain.Paint(dpi), got = masked.Paint(dpi);
            ASSERT_EQ(got.size(), expected.size()) << shape;
            int differing = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x) {
                    const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
                    differing += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                                 std::abs(qBlue(a) - qBlue(b)) > 1;
                }
            EXPECT_EQ(differing, 0) << shape << " at " << dpi << " dpi";
        }
    }
}

// In a knockout group each object meets only what lay under the group: where a half-transparent
// blue square overlaps a half-transparent red one, the red is knocked out.
TEST(Transparency, KnockoutGroupObjectsMeetTheGroupsBackdrop) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</ExtGState <</GA 6 0 R>>>>";
    const std::string squares = "/GA gs 1 0 0 rg 0 0 60 100 re f 0 0 1 rg 40 0 60 100 re f";
    const QRgb red = qRgb(255, 127, 127), blue = qRgb(127, 127, 255), both = qRgb(127, 63, 191);
    struct Case {
        const char* name;
        std::string group;
        QRgb overlap;
    } cases[] = {
        {"knockout", " /Group <</S /Transparency /K true>>", blue},
        {"knockout group in an object of its own", " /Group 7 0 R", blue},
        {"no knockout", " /Group <</S /Transparency /K false>>", both},
        {"no group", "", both},
    };
    for (const Case& c : cases) {
        RenderDoc d("/F Do", "<</XObject <</F 5 0 R>>>>",
                    {{5, Stream(squares, form + c.group)},
                     {6, "<</Type /ExtGState /ca 0.5>>"},
                     {7, "<</S /Transparency /K true>>"}});
        ASSERT_TRUE(d.opened) << c.name;
        const QImage img = d.Paint();
        for (const auto& [x, want] : {std::pair{20, red}, {50, c.overlap}, {80, blue}}) {
            const QRgb got = img.pixel(x, 50);
            EXPECT_NEAR(qRed(got), qRed(want), 3) << c.name << " at " << x;
            EXPECT_NEAR(qGreen(got), qGreen(want), 3) << c.name << " at " << x;
            EXPECT_NEAR(qBlue(got), qBlue(want), 3) << c.name << " at " << x;
        }
    }
}

// What a form drawn at half opacity holds is drawn at half opacity too, also where its own state
// asks for full opacity or goes through a soft mask.
TEST(Transparency, FormUnderAnOpacityPassesItOn) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</ExtGState <</GO 7 0 R "
                             "/GM 8 0 R>> /XObject <</Im 10 0 R>>>>";
    const std::map<int, std::string> common = {
        {5, "<</Type /ExtGState /ca 0.5>>"},
        {7, "<</Type /ExtGState /ca 1>>"},
        {8, "<</Type /ExtGState /SMask <</S /Luminosity /G 9 0 R>>>>"},
        {9, Stream("1 g 0 0 100 100 re f", "/Type /XObject /Subtype /Form /Group <</S /Transparency>> "
                                           "/BBox [0 0 100 100]")},
        {10, Stream(std::string(1, '\0'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                           "/DeviceGray /BitsPerComponent 8")},
    };
    for (const char* inner : {"/GM gs 0 g 0 0 100 100 re f", "/GO gs 100 0 0 100 0 0 cm /Im Do"}) {
        std::map<int, std::string> objects = common;
        objects[6] = Stream(inner, form);
        RenderDoc d("/GA gs /F Do", "<</ExtGState <</GA 5 0 R>> /XObject <</F 6 0 R>>>>", objects);
        ASSERT_TRUE(d.opened) << inner;
        EXPECT_NEAR(qRed(d.Paint().pixel(50, 50)), 127, 2) << inner;
    }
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

// A form's graphics states written in place in its own resources are its own: the page's state
// of the same name does not stand in for them, nor is the form's opacity lost.
TEST(Transparency, FormStatesWrittenInPlaceApply) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources <</ExtGState "
                             "<</GI <</Type /ExtGState /ca 0.5>>>>>>";
    for (const char* page : {"<</XObject <</F 6 0 R>>>>", "<</ExtGState <</GI 5 0 R>> /XObject <</F 6 0 R>>>>"}) {
        RenderDoc d("/F Do", page,
                    {{5, "<</Type /ExtGState /ca 1>>"}, {6, Stream("/GI gs 0 g 0 0 100 100 re f", form)}});
        ASSERT_TRUE(d.opened) << page;
        EXPECT_NEAR(qRed(d.Paint().pixel(50, 50)), 127, 2) << page;
    }
}

}  // namespace
}  // namespace halvora::testing
