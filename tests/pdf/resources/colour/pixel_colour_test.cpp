// The pixel converters: the plain formulas, L*a*b*, and the colour-managed transforms set up
// from a CMYK profile in a program folder the test makes (or the plain ones without it).
#include "model/pixel_colour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// A free CMYK profile from the ghostscript packages; it stands in for the program's own profile.
const fs::path kFreeCMYKProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
// A readable profile of the wrong kind: its colours are RGB, so it must be refused where a CMYK
// profile is needed.
const fs::path kSRGBProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// Channels from 0 to 255, held as int so that they compare and print as numbers and not as
// characters.
struct Rgb {
    int r, g, b;
};

// Calls a converter, plain or colour-managed, for one pixel. The inputs must lie in 0..255, since
// the casts would wrap anything else.
Rgb Convert(const TCMYKTORGB& f, int c, int m, int y, int k) {
    uint8_t r = 0, g = 0, b = 0;
    f(static_cast<uint8_t>(c), static_cast<uint8_t>(m), static_cast<uint8_t>(y), static_cast<uint8_t>(k), r, g, b);
    return {r, g, b};
}

// A program folder of its own for each test, removed afterwards.
class ProgramFolder : public ::testing::Test {
protected:
    // The folder is made under HALVORA_TEST_TMP if that is set, else under the system's temporary
    // folder. mkdtemp writes the unique name over the six X in pattern; if it fails, folder stays
    // empty, which the tests check before they use it.
    ProgramFolder() {
        const char* base = std::getenv("HALVORA_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "colourXXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    // The calls with an error code report failure without throwing, as a destructor must not let
    // an exception out.
    ~ProgramFolder() override {
        std::error_code error;
        if (!folder.empty()) fs::remove_all(folder, error);
    }

    // Puts a profile under the name that SetUp looks for. An existing file is replaced, so a test
    // can try a second profile after the first; false means that the copy failed.
    bool Install(const fs::path& profile) {
        std::error_code error;
        return fs::copy_file(profile, folder / kCMYKProfileName, fs::copy_options::overwrite_existing, error);
    }

    fs::path folder;
};

TEST(PlainConverters, CmykToRgbAndBack) {
    struct Case {
        int c, m, y, k;
        Rgb rgb;
    };
    // Each channel is 255 minus ink minus black, not below 0. With C 100 and K 155 red is 255 -
    // 255 = 0; with K 154 it is 1, and green and blue are 255 - 154 = 101.
    const Case cases[] = {
        {0, 0, 0, 0, {255, 255, 255}},     {255, 0, 0, 0, {0, 255, 255}}, {100, 0, 0, 155, {0, 100, 100}},
        {100, 0, 0, 154, {1, 101, 101}},   {0, 0, 0, 255, {0, 0, 0}},     {255, 255, 255, 255, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rgb got = Convert(TCMYKTORGB(PlainCMYKToRGB), c.c, c.m, c.y, c.k);
        EXPECT_EQ(got.r, c.rgb.r);
        EXPECT_EQ(got.g, c.rgb.g);
        EXPECT_EQ(got.b, c.rgb.b);
    }
    struct Back {
        int r, g, b;
        int c, m, y, k;
    };
    // Black is what the largest channel lacks to 255, and each ink is that largest channel minus
    // its own. For 100, 150, 200 this gives K 55, C 100, M 50 and Y 0.
    for (const Back b : {Back{255, 255, 255, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 255}, {255, 0, 0, 0, 255, 255, 0},
                         {100, 150, 200, 100, 50, 0, 55}}) {
        // Starts at 9, which no case expects, so an output left unwritten shows up.
        uint8_t c = 9, m = 9, y = 9, k = 9;
        PlainRGBToCMYK(static_cast<uint8_t>(b.r), static_cast<uint8_t>(b.g), static_cast<uint8_t>(b.b), c, m, y, k);
        EXPECT_EQ(c, b.c);
        EXPECT_EQ(m, b.m);
        EXPECT_EQ(y, b.y);
        EXPECT_EQ(k, b.k);
    }
}

TEST(LabToRGB, WhiteBlackAndClamping) {
    struct Case {
        int L, a, b;
        Rgb rgb;
    };
    // L outside 0..100 is clamped, so 200 is white and -50 black. For L 50, (50 + 16) / 116 cubed
    // is 0.184, and 0.184 * 255 is 47.
    const Case cases[] = {
        {100, 0, 0, {255, 255, 255}},
        {0, 0, 0, {0, 0, 0}},
        {200, 0, 0, {255, 255, 255}},
        {-50, 0, 0, {0, 0, 0}},
        {50, 0, 0, {47, 47, 47}},  // no gamma: Y = 0.184 of full scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        uint8_t r = 0, g = 0, b = 0;
        LabToRGB(c.L, c.a, c.b, r, g, b);
        EXPECT_NEAR(r, c.rgb.r, 1);
        EXPECT_NEAR(g, c.rgb.g, 1);
        EXPECT_NEAR(b, c.rgb.b, 1);
    }
    uint8_t r = 0, g = 0, b = 0;
    LabToRGB(50, 80, 60, r, g, b);  // a red
    EXPECT_GT(r, 150);
    EXPECT_LT(g, 60);
    LabToRGB(INT32_MAX, INT32_MIN, INT32_MAX, r, g, b);  // extremes stay in range
}

TEST_F(ProgramFolder, WithoutTheProfileThePlainFormulasApply) {
    ASSERT_FALSE(folder.empty());
    PixelColourConverters converters;
    // False tells only that no profile is in use; the converters are ready all the same, and cyan
    // gives the plain 0, 255, 255 below.
    EXPECT_FALSE(converters.SetUp(folder));
    EXPECT_FALSE(converters.uselcms);
    EXPECT_FALSE(converters.CMYKTORGB.IsColourManaged());
    EXPECT_FALSE(converters.RGBTOCMYK.IsColourManaged());
    const Rgb got = Convert(converters.CMYKTORGB, 255, 0, 0, 0);
    EXPECT_EQ(got.r, 0);
    EXPECT_EQ(got.g, 255);
    EXPECT_EQ(got.b, 255);
}

TEST_F(ProgramFolder, AProfileThatIsNoCMYKProfileIsNotUsed) {
    ASSERT_FALSE(folder.empty());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // SetUp opens the file.
    std::ofstream(folder / kCMYKProfileName) << "not a profile";
    PixelColourConverters converters;
    EXPECT_FALSE(converters.SetUp(folder));
    EXPECT_FALSE(converters.CMYKTORGB.IsColourManaged());
    // Runs only where the RGB profile is installed. It replaces the text file, and SetUp is called
    // again on the same object.
    if (fs::exists(kSRGBProfile) && Install(kSRGBProfile)) {
        EXPECT_FALSE(converters.SetUp(folder));
        EXPECT_FALSE(converters.CMYKTORGB.IsColourManaged());
    }
}

TEST_F(ProgramFolder, WithTheProfileColoursGoThroughLittleCMS) {
    if (!fs::exists(kFreeCMYKProfile)) GTEST_SKIP() << "no CMYK profile installed (libgs-common)";
    ASSERT_TRUE(Install(kFreeCMYKProfile));
    PixelColourConverters converters;
    // Has to stop the test on failure, because transforms is dereferenced further down.
    ASSERT_TRUE(converters.SetUp(folder));
    EXPECT_TRUE(converters.CMYKTORGB.IsColourManaged());
    EXPECT_TRUE(converters.RGBTOCMYK.IsColourManaged());

    // References from tests/fixtures/colour/lcms_reference.py.
    struct Case {
        int c, m, y, k;
        Rgb rgb;
    };
    // These values tell the profile from the plain formulas, which would give 0, 255, 255 for full
    // cyan and 0, 0, 0 for full black.
    const Case cases[] = {
        {0, 0, 0, 0, {255, 255, 255}},    {255, 0, 0, 0, {0, 175, 239}},      {0, 0, 0, 255, {44, 41, 42}},
        {0, 255, 255, 0, {237, 39, 45}},  {51, 102, 153, 25, {188, 145, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << " " << c.m << " " << c.y << " " << c.k);
        const Rgb got = Convert(converters.CMYKTORGB, c.c, c.m, c.y, c.k);
        EXPECT_NEAR(got.r, c.rgb.r, 2);
        EXPECT_NEAR(got.g, c.rgb.g, 2);
        EXPECT_NEAR(got.b, c.rgb.b, 2);
    }
    uint8_t c = 0, m = 0, y = 0, k = 0;
    // The plain formula would give 40, 20, 0, 195 here, far outside the tolerance of 2.
    converters.RGBTOCMYK(20, 40, 60, c, m, y, k);
    EXPECT_NEAR(c, 224, 2);
    EXPECT_NEAR(m, 189, 2);
    EXPECT_NEAR(y, 140, 2);
    EXPECT_NEAR(k, 190, 2);

    // A row gives what single pixels give, in bitmap order B, G, R.
    const uint8_t row[8] = {255, 0, 0, 0, 0, 255, 255, 0};
    // Two pixels of three bytes: bytes 0 to 2 are the cyan pixel and 3 to 5 the red one, so bgr[5]
    // is the red channel of the second.
    uint8_t bgr[6] = {};
    // The last argument counts pixels, not bytes: 2 pixels take 8 bytes in and 6 bytes out.
    converters.transforms->CMYKRowToBGR(row, bgr, 2);
    const Rgb first = Convert(converters.CMYKTORGB, 255, 0, 0, 0);
    EXPECT_EQ(bgr[0], first.b);
    EXPECT_EQ(bgr[2], first.r);
    EXPECT_EQ(bgr[5], Convert(converters.CMYKTORGB, 0, 255, 255, 0).r);

    // A copy of the converter keeps working while the transforms live.
    const TCMYKTORGB copy = converters.CMYKTORGB;
    EXPECT_EQ(Convert(copy, 255, 0, 0, 0).g, first.g);
}

}  // namespace
}  // namespace halvora
