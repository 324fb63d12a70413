#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/predictor.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

TEST(PngPredictor, RestoresImagesFromAnIndependentEncoder) {
    // Rows tagged 0, 1, 2, 3, 4 in turn; the fixtures were checked against PIL's PNG reader.
    const struct {
        const char* name;
        int bits, columns, colors;
    } cases[] = {
        {"png_rgb8", 8, 13, 3},
        {"png_gray16", 16, 9, 1},   // the left neighbour lies two bytes back
        {"png_gray1", 1, 21, 1},    // rows end in a partly used byte
        {"png_index4", 4, 7, 1},
    };
    for (const auto& c : cases) {
        Bytes buf = ReadFixture(std::string(c.name) + ".zlib");
        ASSERT_EQ(FlateDecode(buf), FilterResult::Decoded);
        const size_t length = buf.size();
        depredict(buf, 15, c.bits, c.columns, c.colors);
        EXPECT_EQ(buf.size(), length) << "the length does not change";
        const Bytes raw = ReadFixture(std::string(c.name) + ".raw");
        ASSERT_LE(raw.size(), buf.size());
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), buf.begin())) << c.name;
    }
}

TEST(PngPredictor, FirstRowSeesZerosAbove) {
    const struct {
        uint8_t tag;
        Bytes out;
    } cases[] = {
        {0, {1, 2, 3, 4}},
        {1, {1, 3, 6, 10}},   // Sub
        {2, {1, 2, 3, 4}},    // Up adds nothing
        {3, {1, 2, 4, 6}},    // Average adds half of the left byte
        {4, {1, 3, 6, 10}},   // Paeth equals Sub
        {7, {1, 2, 3, 4}},    // tags above 4 leave the row alone
    };
    for (const auto& c : cases) {
        Bytes buf = {c.tag, 1, 2, 3, 4};
        depredict(buf, 12, 8, 4, 1);
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), c.out) << int(c.tag);
    }
}

TEST(PngPredictor, AverageOfTheFirstRowWithThreeColours) {
    Bytes buf = {3, 10, 20, 30, 4, 6, 8};
    depredict(buf, 10, 8, 2, 3);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), (Bytes{10, 20, 30, 9, 16, 23}));
}

TEST(PngPredictor, SecondRowUsesTheRestoredRowAbove) {
    // Row 1 (Sub) restores to 5 7 9 10; row 2 tests each tag against it (one colour, 8 bits).
    const struct {
        uint8_t tag;
        Bytes out;
    } cases[] = {
        {2, {6, 9, 12, 14}},   // Up
        {3, {3, 7, 11, 14}},   // Average: (left + above) div 2, the sum taken first
        {4, {6, 9, 12, 16}},   // Paeth of (left, above, upper left), ties to left, then above
    };
    for (const auto& c : cases) {
        Bytes buf = {1, 5, 2, 2, 1, c.tag, 1, 2, 3, 4};
        depredict(buf, 15, 8, 4, 1);
        EXPECT_EQ(Bytes(buf.begin() + 4, buf.begin() + 8), c.out) << int(c.tag);
    }
}

TEST(PngPredictor, BytesBehindTheLastWholeRowStayPut) {
    Bytes buf = {1, 1, 1, 2, 2, 2, 9, 8};  // two rows of 1 + 2 bytes, then a partial row
    EXPECT_EQ(depredict(buf, 11, 8, 2, 1), 4u);  // the data: the two rows without their tags
    // The rows close up; behind them the second row's restored bytes and the partial row remain.
    EXPECT_EQ(buf, (Bytes{1, 2, 3, 4, 3, 4, 9, 8}));
}

TEST(TiffPredictor, AddsTheRestoredLeftComponent) {
    const struct {
        const char* what;
        int bits, columns, colors;
        Bytes in, out;
    } cases[] = {
        {"1 bit: each bit is the xor with the bit on its left", 1, 8, 1, {0x80, 0xC0}, {0xFF, 0x80}},
        {"2 bits, modulo 4", 2, 4, 1, {0b01'01'11'10}, {0b01'10'01'11}},
        {"4 bits, two colours", 4, 2, 2, {0x12, 0xFF}, {0x12, 0x01}},
        {"8 bits, three colours", 8, 2, 3, {1, 2, 3, 255, 1, 2}, {1, 2, 3, 0, 3, 5}},
        {"16 bits, big-endian", 16, 2, 1, {0x01, 0xFF, 0x00, 0x02}, {0x01, 0xFF, 0x02, 0x01}},
        {"a partial row is left alone", 8, 2, 1, {1, 1, 1, 1, 7}, {1, 2, 1, 2, 7}},
        {"3 bits across byte borders", 3, 3, 1, {0b001'111'01, 0b0'0000000}, {0b001'000'01, 0b0'0000000}},
    };
    for (const auto& c : cases) {
        Bytes buf = c.in;
        EXPECT_EQ(depredict(buf, 2, c.bits, c.columns, c.colors), buf.size()) << c.what;
        EXPECT_EQ(buf, c.out) << c.what;
    }
}

TEST(Predictor, OtherValuesAndUnusableSizesLeaveTheData) {
    const Bytes data = {2, 10, 20, 30, 40, 50, 60, 70, 80};
    const struct {
        int predictor, bits, columns, colors;
    } cases[] = {
        {1, 8, 4, 1}, {3, 8, 4, 1}, {9, 8, 4, 1}, {16, 8, 4, 1}, {-2, 8, 4, 1},
        {12, 0, 4, 1}, {12, 8, 0, 1}, {12, 8, 4, 0}, {12, -8, 4, 1}, {2, 8, -4, 1}, {2, 32, 1, 1},
        {12, 8, INT32_MAX, INT32_MAX}, {2, 16, INT32_MAX, INT32_MAX}, {15, 8, 9, 1},  // rows longer than the data
    };
    for (const auto& c : cases) {
        Bytes buf = data;
        EXPECT_EQ(depredict(buf, c.predictor, c.bits, c.columns, c.colors), data.size());
        EXPECT_EQ(buf, data) << c.predictor << " " << c.bits << " " << c.columns << " " << c.colors;
    }
    Bytes empty;
    depredict(empty, 12, 8, 1, 1);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace halvora
