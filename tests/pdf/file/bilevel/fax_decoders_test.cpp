// The three fax decoders against data coded by libtiff, and the cases where each decoder's own
// rules (EOL handling, row counting, line repair, byte alignment, limits) decide the result.
#include "bilevel_test_support.h"
#include "pdf/file/bilevel/bilevel_filters.h"
#include "pdf/file/bilevel/fax_expand.h"
#include "pdf/file/bilevel/fax_group4.h"
#include "pdf/file/bilevel/fax_one_dim.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace halvora {
namespace {

using bilevel_test::Bytes;
using bilevel_test::Fixture;
using bilevel_test::PixelDifference;

BilevelBitmap Picture() { return bilevel_test::ReadPbm(std::string(HALVORA_FIXTURES_DIR) + "/bilevel/fax_picture.pbm"); }

// White = 1, as the decoders write without inversion, turned into 1 = black for comparing.
BilevelBitmap WhiteIsOneToBlack(const BilevelBitmap& b) {
    BilevelBitmap out = b;
    for (uint8_t& v : out.bits) v = static_cast<uint8_t>(~v);
    out.ClearPadding();
    return out;
}

// Group 4 rows (1 = black) as a bitmap.
BilevelBitmap Group4Bitmap(const Bytes& rows, int32_t columns, int32_t count) {
    BilevelBitmap b(columns, count, 0);
    std::memcpy(b.bits.data(), rows.data(), std::min(rows.size(), b.bits.size()));
    return b;
}

// The bottom-up, 32-bit aligned rows of the K > 0 decoder as a top-down bitmap.
BilevelBitmap ExpandedBitmap(const Bytes& block, int32_t row_bytes, int32_t columns, int32_t rows) {
    BilevelBitmap b(columns, rows, 0);
    for (int32_t y = 0; y < rows; ++y) {
        std::memcpy(b.Row(y), block.data() + static_cast<size_t>(rows - 1 - y) * static_cast<size_t>(row_bytes), b.stride);
    }
    b.ClearPadding();
    return b;
}

TEST(FaxDecoders, LibtiffPictureDecodesExactlyInEveryCoding) {
    const BilevelBitmap picture = Picture();
    ASSERT_GT(picture.width, 0);
    const int32_t w = picture.width, h = picture.height;

    EXPECT_EQ(PixelDifference(WhiteIsOneToBlack(DecodeFaxOneDim(Fixture("fax_k0.bin"), w, h, false, false)), picture), 0);
    EXPECT_EQ(PixelDifference(WhiteIsOneToBlack(DecodeFaxOneDim(Fixture("fax_k0_aligned.bin"), w, h, false, true)),
                              picture),
              0);
    // Inversion writes black as 1.
    EXPECT_EQ(PixelDifference(DecodeFaxOneDim(Fixture("fax_k0.bin"), w, h, true, false), picture), 0);

    Bytes rows;
    EXPECT_EQ(DecodeFaxGroup4(Fixture("fax_g4.bin"), rows, w, h, false), h + 1);
    EXPECT_EQ(rows.size(), static_cast<size_t>(h) * ((w + 7) / 8));
    EXPECT_EQ(PixelDifference(Group4Bitmap(rows, w, h), picture), 0);

    Bytes block;
    int32_t row_bytes = 0;
    ExpandFaxStream(Fixture("fax_k4.bin"), w, h, false, block, row_bytes);
    EXPECT_EQ(row_bytes, (w + 31) / 32 * 4);
    ASSERT_EQ(block.size(), static_cast<size_t>(h) * static_cast<size_t>(row_bytes));
    EXPECT_EQ(PixelDifference(ExpandedBitmap(block, row_bytes, w, h), picture), 0);
    ExpandFaxStream(Fixture("fax_k4.bin"), w, h, true, block, row_bytes);
    EXPECT_EQ(PixelDifference(WhiteIsOneToBlack(ExpandedBitmap(block, row_bytes, w, h)), picture), 0);
}

// Bits written most significant first, from a string of '0' and '1' (other characters ignored).
Bytes BitString(std::string_view bits) {
    Bytes out;
    int n = 0;
    for (const char c : bits) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

constexpr std::string_view kEol = "000000000001";

TEST(FaxOneDim, EolsAreSkippedAndSixInARowEndDecoding) {
    // 8 columns: white 3 (1000), black 5 (0011) per line.
    const std::string line = "1000 0011";
    const BilevelBitmap plain = DecodeFaxOneDim(BitString(line + line + line), 8, 3, false, false);
    const BilevelBitmap with_eols =
        DecodeFaxOneDim(BitString(std::string(kEol) + line + "0000" + std::string(kEol) + line + std::string(kEol) + line),
                        8, 3, false, false);
    EXPECT_EQ(plain.bits, with_eols.bits);
    EXPECT_EQ(plain.Row(2)[0], 0xE0);  // 111 white, 00000 black

    std::string rtc;
    for (int i = 0; i < 6; ++i) rtc += kEol;
    const BilevelBitmap stopped = DecodeFaxOneDim(BitString(line + rtc + line), 8, 2, false, false);
    EXPECT_EQ(stopped.Row(0)[0], 0xE0);
    EXPECT_EQ(stopped.Row(1)[0], 0x00);  // never reached: stays 0
}

TEST(FaxOneDim, ByteAlignedLinesSkipTheRestOfTheByte) {
    // 5 columns: white 2 (0111), black 3 (10), then two bits that start no code; with byte
    // alignment each line starts on the next byte.
    const Bytes data = BitString("011110 11 011110 11 011110 11");
    const BilevelBitmap aligned = DecodeFaxOneDim(data, 5, 3, false, true);
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(aligned.Row(y)[0], 0xC0) << y;
    const BilevelBitmap unaligned = DecodeFaxOneDim(data, 5, 3, false, false);
    EXPECT_NE(unaligned.Row(1)[0], 0xC0);
}

TEST(FaxGroup4, RowCountAndTheEndOfTheData) {
    // 8 columns, every row all white: V0 against an all-white reference, one bit per row.
    Bytes rows;
    EXPECT_EQ(DecodeFaxGroup4(BitString("111"), rows, 8, 3, false), 4);
    // Exactly Rows rows followed by the end-of-facsimile-block pair.
    EXPECT_EQ(DecodeFaxGroup4(BitString("111" + std::string(kEol) + std::string(kEol)), rows, 8, 3, false), 4);
    EXPECT_EQ(rows.size(), 3u);
    // Data that ends inside row 2 (a horizontal code without its runs): rows 0 and 1 only.
    EXPECT_EQ(DecodeFaxGroup4(BitString("11 001"), rows, 8, 3, false), 3);
    EXPECT_EQ(rows.size(), 2u);
    // Byte-aligned rows: each row's code in its own byte.
    EXPECT_EQ(DecodeFaxGroup4(Bytes{0x80, 0x80, 0x80}, rows, 8, 3, true), 4);
}

TEST(FaxGroup4, RunsPastTheLineAndCodesBeforeItStayInside) {
    Bytes rows;
    // Horizontal mode with white 1728 + black 1728 on a line of 8: the runs are cut at the line.
    const std::string horizontal = "001 010011011 00110101 0000001100101 0000110111";
    EXPECT_EQ(DecodeFaxGroup4(BitString(horizontal), rows, 8, 1, false), 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], 0x00);  // all white: the first run covers the line
    // Row 0 has one black pixel at the start; in row 1, VL3 against it points before the line.
    EXPECT_EQ(DecodeFaxGroup4(BitString("001 00110101 010 1  0000010"), rows, 8, 2, false), 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], 0x80);
    // Columns beyond any picture are refused without allocating.
    EXPECT_EQ(DecodeFaxGroup4(BitString("1"), rows, INT32_MAX, 1, false), 1);
    EXPECT_TRUE(rows.empty());
}

TEST(FaxExpand, FirstLineGoesToTheLastRowAndLinesAreRepaired) {
    Bytes block;
    int32_t row_bytes = 0;
    // 8 columns, 3 lines, each a one-dimensional line (EOL, tag 1):
    //  line 0: white 3, black 5;  line 1: white 7 only (one pixel short: completed with white);
    //  line 2: white 2, black 5, white 4 (11 pixels: the last run is dropped, white filler).
    const std::string eol1 = std::string(kEol) + "1";
    const Bytes data = BitString(eol1 + "1000 0011" + eol1 + "1111" + eol1 + "0111 0011 1011");
    ExpandFaxStream(data, 8, 3, false, block, row_bytes);
    ASSERT_EQ(row_bytes, 4);
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(block[2 * 4], 0x1F);  // line 0 in the last row; black = 1 without white_is_one
    EXPECT_EQ(block[1 * 4], 0x00);  // line 1: seven white pixels and a white filler
    EXPECT_EQ(block[0 * 4], 0x3E);  // line 2: 2 white, 5 black, then white
}

TEST(FaxExpand, TheLastDataBytesAreDecodedToo) {
    // Columns 16: one line of white 8 (10011), black 8 (000101) ending in the last byte, with no
    // return-to-control sequence behind it.
    const Bytes data = BitString(std::string(kEol) + "1" + "10011 000101");
    Bytes block;
    int32_t row_bytes = 0;
    ExpandFaxStream(data, 16, 1, false, block, row_bytes);
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[0], 0x00);
    EXPECT_EQ(block[1], 0xFF);
}

TEST(FaxExpand, SizesOutsideSixteenBitsAreRefused) {
    Bytes block{1, 2, 3};
    int32_t row_bytes = 7;
    ExpandFaxStream(Bytes{0, 1}, 70000, 1, true, block, row_bytes);
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(row_bytes, 0);
}

TEST(FaxDecoders, HostileDataStaysInsideItsLines) {
    // Zero-length runs over and over, vertical codes in every direction, make-up codes without
    // end: each decoder must stop within its arrays and return.
    Bytes noise(4096);
    uint32_t seed = 12345;
    for (uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 23);
    }
    for (const int32_t columns : {1, 7, 64, 1728}) {
        Bytes rows, block;
        int32_t row_bytes = 0;
        DecodeFaxOneDim(noise, columns, 50, false, false);
        DecodeFaxGroup4(noise, rows, columns, 50, true);
        ExpandFaxStream(noise, columns, 50, true, block, row_bytes);
        EXPECT_LE(rows.size(), static_cast<size_t>(50) * static_cast<size_t>((columns + 7) / 8));
    }
    const Bytes zero_runs = BitString(std::string(kEol) + "1" + std::string(2000, '0') + "00110101");
    Bytes block;
    int32_t row_bytes = 0;
    ExpandFaxStream(zero_runs, 8, 2, true, block, row_bytes);
    // Zero-length white and black runs without end on a one-dimensional line.
    std::string zero_pairs = std::string(kEol) + "1";
    for (int i = 0; i < 500; ++i) zero_pairs += "00110101 0000110111";
    ExpandFaxStream(BitString(zero_pairs), 8, 1, true, block, row_bytes);
    EXPECT_EQ(block.size(), 4u);
}

}  // namespace
}  // namespace halvora

namespace halvora {
namespace {

// The filter form gives every coding the same samples: rows top down, 0 = black unless
// BlackIs1.
TEST(CcittFilter, EveryCodingGivesThePictureSamples) {
    const BilevelBitmap picture = Picture();
    ASSERT_GT(picture.width, 0);
    struct Case {
        const char* fixture;
        int32_t k;
        bool aligned;
    };
    for (const Case c : {Case{"fax_k0.bin", 0, false}, Case{"fax_k0_aligned.bin", 0, true}, Case{"fax_g4.bin", -1, false},
                         Case{"fax_k4.bin", 4, false}}) {
        for (const bool black_is_1 : {false, true}) {
            Bytes samples = Fixture(c.fixture);
            CcittFaxParams p;
            p.k = c.k;
            p.columns = picture.width;
            p.rows = picture.height;
            p.encoded_byte_align = c.aligned;
            p.black_is_1 = black_is_1;
            ASSERT_EQ(CCITTFaxDecodeFilter(samples, p), FilterResult::Decoded) << c.fixture;
            BilevelBitmap got(picture.width, picture.height, 0);
            ASSERT_EQ(samples.size(), got.bits.size()) << c.fixture;
            got.bits = samples;
            if (!black_is_1) got = WhiteIsOneToBlack(got);
            EXPECT_EQ(PixelDifference(got, picture), 0) << c.fixture << " BlackIs1 " << black_is_1;
        }
    }
    // Group 4 data that stops early: the missing rows are white.
    Bytes samples = Fixture("fax_g4.bin");
    samples.resize(samples.size() / 2);
    CcittFaxParams p;
    p.k = -1;
    p.columns = picture.width;
    p.rows = picture.height;
    ASSERT_EQ(CCITTFaxDecodeFilter(samples, p), FilterResult::Decoded);
    EXPECT_EQ(samples.back(), 0xFF & (0xFF << (8 - picture.width % 8)));
    Bytes refused{1, 2};
    p.columns = 1 << 20;
    p.rows = 1 << 20;
    EXPECT_EQ(CCITTFaxDecodeFilter(refused, p), FilterResult::NotDecoded);
    EXPECT_EQ(refused, (Bytes{1, 2}));
}

}  // namespace
}  // namespace halvora
