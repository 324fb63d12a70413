// The 5 x 5 convolution, the built-in kernels' orientation and the user filter file.
#include "imageeditor/convolution.h"

#include "frame_fixture.h"
#include "imageeditor/filter_kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace halvora {
namespace {

using test::Flat;
using test::FrameFixture;

// A 24-bit picture whose pixel (x, y) has red 10 x, green 20 y and blue 7.
dib Ramp(int32_t w, int32_t h) {
    dib d;
    newdib(d, w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setpixel(d, x, y, static_cast<uint32_t>(10 * x | (20 * y) << 8 | 7 << 16));
    return d;
}

filtertype Kernel(int32_t div, int32_t bias) {
    filtertype k;
    k.fxdiv = div;
    k.fxbias = bias;
    return k;
}

TEST(Convolution, KernelsAndTheirOrientation) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    const dib ramp = Ramp(7, 6);
    // The identity leaves every pixel, the outermost rows and columns included.
    ASSERT_TRUE(f.LoadPicture(ramp, u"t"));
    filtertype identity = Kernel(1, 0);
    identity.fxmatrix[2][2] = 1;
    DibFilter(f, identity);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(getpixel(f.di, x, y), getpixel(ramp, x, y)) << x << "," << y;
    // [4][2] weighs the pixel two columns to the right (the edge repeats at the right border).
    filtertype right = Kernel(1, 0);
    right.fxmatrix[4][2] = 1;
    DibFilter(f, right);
    EXPECT_EQ(getpixel(f.di, 1, 3) & 0xFF, 30u);
    EXPECT_EQ(getpixel(f.di, 5, 3) & 0xFF, 60u);
    EXPECT_EQ(getpixel(f.di, 1, 3) >> 8 & 0xFF, 60u);
    // Negative sums give 0, sums above 255 x divisor 255; a bias lifts flat areas (emboss).
    ASSERT_TRUE(f.LoadPicture(Flat(5, 4, 24, 0x404040), u"t"));
    for (const auto& [weight, bias, expected] :
         std::vector<std::tuple<int32_t, int32_t, uint32_t>>{{-1, 0, 0}, {5, 0, 255}, {0, 128, 128}}) {
        const dib before = MakeDIBCopy(f.di);
        filtertype k = Kernel(1, bias);
        k.fxmatrix[2][2] = weight;
        DibFilter(f, k);
        EXPECT_EQ(getpixel(f.di, 2, 2) & 0xFF, expected) << weight << " " << bias;
        f.di = MakeDIBCopy(before);
    }
    ASSERT_TRUE(StoredKernel(u"Emboss horizontal"));
    EXPECT_TRUE(ApplyBuiltInFilter(f, u"Emboss horizontal"));
    EXPECT_EQ(getpixel(f.di, 0, 0), 0x808080u);
    // A divisor of 0 is never applied, not even as an undo level.
    const int32_t levels = f.CanUndo;
    DibFilter(f, Kernel(0, 0));
    EXPECT_EQ(f.CanUndo, levels);
}

TEST(Convolution, SelectionAndDepth) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    dib d = Flat(5, 5, 24, 0);
    setpixel(d, 1, 2, 0xFFFFFF);  // outside the selection, but a neighbour inside it
    ASSERT_TRUE(f.LoadPicture(std::move(d), u"t"));
    setpixel(f.seldib, 2, 2, 1);
    f.UpdateSelddib();
    ASSERT_TRUE(ApplyBuiltInFilter(f, u"Soften"));
    EXPECT_EQ(getpixel(f.di, 2, 2), 0x1C1C1Cu);  // 255 / 9
    EXPECT_EQ(getpixel(f.di, 1, 2), 0xFFFFFFu);
    EXPECT_EQ(getpixel(f.di, 2, 1), 0u);
    // Palette pictures stay, but the undo level is pushed.
    ASSERT_TRUE(f.LoadPicture(Flat(3, 3, 8, 9), u"t"));
    ASSERT_TRUE(ApplyBuiltInFilter(f, u"Sharpen more"));
    EXPECT_EQ(getpixel(f.di, 1, 1), 9u);
    EXPECT_EQ(f.CanUndo, 1);
}

TEST(Convolution, BuiltInKernelsAreTransposedBeforeUse) {
    FrameFixture fx;
    ImageFrame& f = fx.frame;
    // A vertical edge: black left half, white right half.
    dib edge = Flat(8, 5, 24, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 4; x < 8; ++x) setpixel(edge, x, y, 0xFFFFFF);
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(edge), u"t"));
    ASSERT_TRUE(ApplyBuiltInFilter(f, u"Find horizontal"));
    const dib builtIn = MakeDIBCopy(f.di);
    EXPECT_EQ(getpixel(builtIn, 3, 2), 0xFFFFFFu);  // marks the vertical edge
    EXPECT_EQ(getpixel(builtIn, 0, 2), 0u);         // flat areas turn black
    // The same kernel as a user filter, written column index first: -1 in column 1, +1 in column 3.
    filtertype user = Kernel(1, 0);
    for (int32_t r = 1; r <= 3; ++r) {
        user.fxmatrix[1][r] = -1;
        user.fxmatrix[3][r] = 1;
    }
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(edge), u"t"));
    DibFilter(f, user);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(getpixel(f.di, x, 2), getpixel(builtIn, x, 2)) << x;
    // Trace contour: the inverted "Find all", white with dark contours.
    ASSERT_TRUE(f.LoadPicture(MakeDIBCopy(edge), u"t"));
    ASSERT_TRUE(ApplyBuiltInFilter(f, u"Trace contour"));
    EXPECT_EQ(getpixel(f.di, 0, 2), 0xFFFFFFu);
    EXPECT_EQ(getpixel(f.di, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(getpixel(f.di, 4, 2), 0u);
    EXPECT_FALSE(ApplyBuiltInFilter(f, u"No such filter"));
}

class UserFilterFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("halvora_userfilt_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "UserFilt.dat";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void WriteBytes(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    static std::string Le32(int32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
        return s;
    }
    std::filesystem::path folder_, file_;
};

TEST_F(UserFilterFile, WrittenAndReadBack) {
    EXPECT_TRUE(ReadUserFilters(file_).empty());
    ASSERT_TRUE(WriteUserFilters(file_, {}));
    EXPECT_EQ(std::filesystem::file_size(file_), 8u);
    filtertype a = Kernel(3, -2);
    a.fxmatrix[4][2] = 7;
    a.name[0] = u'A';
    filtertype b = Kernel(9, 1);
    b.name[0] = u'B';
    const filtertype both[] = {a, b};
    ASSERT_TRUE(WriteUserFilters(file_, both));
    EXPECT_EQ(std::filesystem::file_size(file_), 8u + 2 * kFilterRecordSize);
    const std::vector<filtertype> back = ReadUserFilters(file_);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fxdiv, 3);
    EXPECT_EQ(back[0].fxbias, -2);
    EXPECT_EQ(back[0].fxmatrix[4][2], 7);
    EXPECT_EQ(back[1].name[0], u'B');
}

TEST_F(UserFilterFile, DamagedFilesKeepOnlyWhatIsSound) {
    std::string one;
    filtertype k = Kernel(2, 0);
    for (char16_t& c : k.name) c = u'x';  // 257 units, no terminator
    FilterToBytes(k, one);
    ASSERT_EQ(one.size(), kFilterRecordSize);
    std::string zero;
    FilterToBytes(Kernel(0, 0), zero);
    struct Case {
        std::string bytes;
        size_t kept;
    };
    for (const Case& c : std::vector<Case>{
             {Le32(830911) + Le32(1000000) + one, 1},               // count bounded by the size
             {Le32(830911) + Le32(2) + one + one.substr(0, 500), 1},  // a short last record ends the list
             {Le32(830911) + Le32(3) + zero + one + zero, 1},       // divisor 0 is left out
             {Le32(830911) + Le32(-5) + one, 0},                    // a negative count reads nothing
             {Le32(123) + Le32(1) + one, 0},                        // a foreign file
             {"abc", 0}}) {
        WriteBytes(c.bytes);
        const std::vector<filtertype> read = ReadUserFilters(file_);
        ASSERT_EQ(read.size(), c.kept) << c.bytes.size();
        for (const filtertype& r : read) {
            EXPECT_EQ(std::u16string(r.name).size(), 256u);
            EXPECT_EQ(r.fxdiv, 2);
        }
    }
}

TEST_F(UserFilterFile, AFailedWriteKeepsTheOldFile) {
    ASSERT_TRUE(WriteUserFilters(file_, {}));
    EXPECT_FALSE(WriteUserFilters(folder_ / "missing" / "UserFilt.dat", {}));
    EXPECT_EQ(std::filesystem::file_size(file_), 8u);
}

}  // namespace
}  // namespace halvora
