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

// An object drawn on a clear picture carries its coverage in its alpha: composed over a clear or
// half-covered pixel it adds what it covers, blends only as far as the target covers, and over a
// target without alpha counts the target as opaque.
TEST(Compositions, ObjectsDrawnOnAClearPictureKeepTheirCoverage) {
    const auto premultiplied = [](uint8_t grey, uint8_t alpha, QImage::Format format) {
        QImage img(1, 1, format);
        uint8_t* p = img.scanLine(0);
        p[0] = p[1] = p[2] = grey;
        p[3] = alpha;
        return img;
    };
    constexpr auto kAlpha = QImage::Format_ARGB32_Premultiplied;
    struct Case {
        const char* name;
        std::array<uint8_t, 2> object, target;  // premultiplied grey and alpha
        QImage::Format format;
        int a, mask, mode;  // mask -1: none
        std::array<int, 4> after;
    };
    const Case cases[] = {
        {"whole over clear", {200, 255}, {0, 0}, kAlpha, 256, -1, kBlendNormal, {200, 200, 200, 255}},
        {"half covered over clear", {100, 128}, {0, 0}, kAlpha, 256, -1, kBlendNormal, {100, 100, 100, 128}},
        {"half covered over opaque black", {100, 128}, {0, 255}, kAlpha, 256, -1, kBlendNormal, {100, 100, 100, 255}},
        {"under a mask of 64", {200, 255}, {0, 0}, kAlpha, 256, 64, kBlendNormal, {50, 50, 50, 64}},
        // Multiply of 0.5 over a half-covered 0.5: (1 - ab) s + ab s b = 0.376.
        {"multiply over half coverage", {128, 255}, {64, 128}, kAlpha, 256, -1, kBlendMultiply, {96, 96, 96, 255}},
        {"multiply over clear keeps the colour", {128, 255}, {0, 0}, kAlpha, 256, -1, kBlendMultiply, {128, 128, 128, 255}},
        {"half covered over a picture without alpha", {100, 128}, {0, 255}, QImage::Format_RGB32, 256, -1, kBlendNormal,
         {100, 100, 100, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = premultiplied(c.target[0], c.target[1], c.format);
        const QImage mask = Pixel(static_cast<uint8_t>(std::max(c.mask, 0)), 0, 0, 255);
        ComposeClearObject(premultiplied(c.object[0], c.object[1], kAlpha), c.mask >= 0 ? &mask : nullptr, target, c.a,
                           c.mode);
        EXPECT_EQ(Bytes(target), c.after);
    }
    // A pixel the object did not draw is left as it was.
    QImage target = premultiplied(30, 60, kAlpha);
    ComposeClearObject(premultiplied(0, 0, kAlpha), nullptr, target, 256, kBlendScreen);
    EXPECT_EQ(Bytes(target), (std::array<int, 4>{30, 30, 30, 60}));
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

// Objects under each blend mode inside a tiling pattern's cell, an isolated group and a group that
// is not isolated, plain, at /ca 0.5, under a soft mask of 0.6 and under both. A cell paints its
// backdrop at x 0..20 and the blended object at x 10..30 over the page's blue. Where the object
// meets the cell's backdrop the mode mixes the two; where it meets the clear rest of a cell or an
// isolated group it keeps its own colour, which then lies over the page by its weight, also where
// the isolated group places the object through a form, or through a form that places a group that
// is not isolated, also where the group and its form have no resources and use the page's, and
// where /BM is an array whose first mode known is the one that applies. Only a group that is not
// isolated blends with the page. The colours follow the
// compositing formula with the backdrop's alpha, (1 - ab) s + ab B(b, s); pdftoppm draws the same
// (mutool too, but it blends a pattern's cell with the page, and pdftoppm's Hue and Saturation
// differ from both).
TEST(Transparency, BlendModesOverAClearBackdrop) {
    using Rgb = std::array<int, 3>;
    const Rgb page{51, 102, 230}, backdrop{230, 128, 51}, source{76, 204, 153};
    struct Mode {
        const char* name;
        Rgb overBackdrop, overPage;  // B(backdrop, source) and B(page, source)
    };
    const Mode modes[] = {
        {"Normal", {76, 204, 153}, {76, 204, 153}},        {"Multiply", {69, 102, 31}, {15, 82, 138}},
        {"Screen", {237, 230, 173}, {112, 224, 245}},      {"Overlay", {219, 204, 61}, {31, 163, 235}},
        {"Darken", {76, 128, 51}, {51, 102, 153}},         {"Lighten", {230, 204, 153}, {76, 204, 230}},
        {"ColorDodge", {255, 255, 128}, {73, 255, 255}},   {"ColorBurn", {170, 96, 0}, {0, 64, 212}},
        {"HardLight", {138, 204, 92}, {31, 194, 235}},     {"SoftLight", {220, 159, 64}, {35, 138, 232}},
        {"Difference", {153, 77, 102}, {25, 102, 77}},     {"Exclusion", {168, 128, 143}, {97, 143, 107}},
        {"Hue", {33, 211, 140}, {0, 154, 92}},             {"Saturation", {207, 134, 79}, {65, 102, 193}},
        {"Color", {66, 194, 143}, {17, 145, 94}},          {"Luminosity", {240, 138, 61}, {124, 161, 255}},
    };
    struct Variant {
        const char* name;
        const char* entries;  // of the object's graphics state besides /BM
        double weight;
    };
    const Variant variants[] = {
        {"plain", "", 1}, {"ca 0.5", " /ca 0.5", 0.5}, {"mask 0.6", " /SMask 5 0 R", 0.6},
        {"ca 0.5 and mask 0.6", " /ca 0.5 /SMask 5 0 R", 0.3},
    };
    enum Kind { kPattern, kIsolated, kNotIsolated, kOneFormDeep, kTwoFormsDeep, kPageNames, kModeArray };
    const char* const kinds[] = {"pattern cell",
                                 "isolated group",
                                 "group",
                                 "isolated group, one form deep",
                                 "isolated group, two forms deep",
                                 "isolated group, one form deep, both on the page's resources",
                                 "isolated group, one form deep, /BM an array"};
    const int cell = 40, rows = static_cast<int>(std::size(kinds)) * 4;
    const int width = cell * static_cast<int>(std::size(modes));
    std::map<int, std::string> objects = {
        {5, "<</S /Luminosity /G 6 0 R>>"},
        {6, Stream("0.6 g 0 0 40 40 re f", "/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Group <</S /Transparency>>")},
    };
    std::string content = "0.2 0.4 0.9 rg 0 0 " + std::to_string(width) + " " + std::to_string(cell * rows) + " re f\n";
    std::string patterns, forms, pagestates;
    int next = 7;
    for (int row = 0; row < rows; ++row) {
        const int kind = row / 4;
        for (size_t m = 0; m < std::size(modes); ++m) {
            const std::string x = std::to_string(static_cast<int>(m) * cell), y = std::to_string((rows - 1 - row) * cell);
            const int gs = next++, body = next++;
            const std::string mode = kind == kModeArray ? std::string("[/Unknown /") + modes[m].name + " /Multiply]"
                                                        : std::string("/") + modes[m].name;
            objects[gs] = "<</Type /ExtGState /BM " + mode + variants[row % 4].entries + ">>";
            // On the page's resources each cell names its own state and form.
            const bool onpage = kind == kPageNames;
            const std::string gsname = onpage ? "/G" + std::to_string(gs) : "/G";
            const std::string backdropbox = "0.9 0.5 0.2 rg 0 0 20 40 re f ";
            const std::string object = gsname + " gs 0.3 0.8 0.6 rg 10 8 20 24 re f";
            std::string drawing = backdropbox + object;
            std::string resources = "/Resources <</ExtGState <</G " + std::to_string(gs) + " 0 R>>>>";
            if (onpage) {
                pagestates += gsname + " " + std::to_string(gs) + " 0 R ";
                resources.clear();
            }
            if (kind >= kOneFormDeep) {
                // The blended object inside a plain form, or inside a group that is not isolated
                // within a plain form, each with the blend mode among its own resources.
                const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 40 40] ";
                const std::string group = kind == kTwoFormsDeep ? "/Group <</S /Transparency>> " : "";
                std::string inner = Stream(object, form + group + resources);
                if (kind == kTwoFormsDeep) {
                    const int innermost = next++;
                    objects[innermost] = inner;
                    inner = Stream("/N Do", form + "/Resources <</XObject <</N " + std::to_string(innermost) + " 0 R>>>>");
                }
                const int nested = next++;
                objects[nested] = inner;
                const std::string formname = onpage ? "/N" + std::to_string(nested) : "/N";
                drawing = backdropbox + formname + " Do";
                resources = "/Resources <</XObject <</N " + std::to_string(nested) + " 0 R>>>>";
                if (onpage) {
                    forms += formname + " " + std::to_string(nested) + " 0 R ";
                    resources.clear();
                }
            }
            const std::string common = " /BBox [0 0 40 40] /Matrix [1 0 0 1 " + x + " " + y + "] " + resources;
            const std::string name = "/X" + std::to_string(body);
            if (kind == kPattern) {
                objects[body] = Stream(drawing, "/PatternType 1 /PaintType 1 /TilingType 1 /XStep 40 /YStep 40" + common);
                patterns += name + " " + std::to_string(body) + " 0 R ";
                content += "/Pattern cs " + name + " scn " + x + " " + y + " 40 40 re f\n";
            } else {
                const std::string group = kind == kNotIsolated ? "<</S /Transparency>>" : "<</S /Transparency /I true>>";
                objects[body] = Stream(drawing, "/Type /XObject /Subtype /Form /Group " + group + common);
                forms += name + " " + std::to_string(body) + " 0 R ";
                content += name + " Do\n";
            }
        }
    }
    RenderDoc d(content, "<</Pattern <<" + patterns + ">> /XObject <<" + forms + ">> /ExtGState <<" + pagestates + ">>>>", objects,
                "0 0 " + std::to_string(width) + " " + std::to_string(cell * rows));
    ASSERT_TRUE(d.opened);
    const QImage img = d.Paint();
    ASSERT_EQ(img.size(), QSize(width, cell * rows));
    const auto mix = [](const Rgb& top, double w, const Rgb& under) {
        Rgb out;
        for (int k = 0; k < 3; ++k) out[k] = static_cast<int>(std::lround(w * top[k] + (1 - w) * under[k]));
        return out;
    };
    for (int row = 0; row < rows; ++row) {
        const int kind = row / 4;
        const double w = variants[row % 4].weight;
        for (size_t m = 0; m < std::size(modes); ++m) {
            const Rgb alone = kind == kNotIsolated ? modes[m].overPage : source;
            // Left to right: the cell's backdrop, the object over it, the object alone, the page.
            const Rgb expected[] = {backdrop, mix(modes[m].overBackdrop, w, backdrop), mix(alone, w, page), page};
            for (int column = 0; column < 4; ++column) {
                const QRgb got = img.pixel(static_cast<int>(m) * cell + 5 + 10 * column, row * cell + 20);
                SCOPED_TRACE(::testing::Message() << kinds[kind] << ", " << variants[row % 4].name << ", "
                                                  << modes[m].name << ", column " << column);
                EXPECT_NEAR(qRed(got), expected[column][0], 3);
                EXPECT_NEAR(qGreen(got), expected[column][1], 3);
                EXPECT_NEAR(qBlue(got), expected[column][2], 3);
            }
        }
    }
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
