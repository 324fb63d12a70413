#include "pdf/file/filters/lzw_decode.h"
#include "pdf/file/filters/predictor.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

Bytes Decode(Bytes buf, int early_change) {
    EXPECT_EQ(LzwDecodeBuffer(buf, early_change), FilterResult::Decoded);
    return buf;
}

TEST(Lzw, DecodesHandMadeCodeSequences) {
    const struct {
        const char* what;
        Bytes codes;
        Bytes out;
    } cases[] = {
        {"a code defined by the table", PackCodes({256, 65, 66, 258, 257}), B("ABAB")},
        {"a code defined by this very step", PackCodes({256, 65, 258, 257}), B("AAA")},
        {"no clear code at the start", PackCodes({65, 66, 258, 257}), B("ABAB")},
        {"clear codes in a row", PackCodes({256, 256, 256, 67, 257}), B("C")},
        {"end of data right after clear", PackCodes({256, 257, 65}), {}},
        {"a literal above 257 counts as 0", PackCodes({256, 300, 65, 257}), Bytes{0, 'A'}},
        // 300 lies beyond the table: the previous string plus its first byte, and the entry
        // made after it has the prefix 0.
        {"a code beyond the table", PackCodes({256, 65, 300, 66, 259, 257}), Bytes{'A', 'A', 'A', 'B', 0, 'B'}},
        {"input ends inside a code", [] { Bytes b = PackCodes({256, 65, 66}); b.pop_back(); return b; }(), B("A")},
        {"no input", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.codes, 1), c.out) << c.what;
}

TEST(Lzw, CodesWidenOneEntryEarlierWithEarlyChange) {
    // No two adjacent pairs repeat, so every byte is a code of its own and the table passes
    // 511 and 512 entries: there the two settings read codes of different widths.
    Bytes data;
    for (int i = 0; i < 254; ++i) data.insert(data.end(), {uint8_t(i), uint8_t(i + 1)});
    for (int early : {0, 1}) {
        const Bytes codes = LzwEncode(data, early);
        EXPECT_EQ(Decode(codes, early), data) << early;
        EXPECT_NE(Decode(codes, 1 - early), data) << "decoding must depend on EarlyChange " << early;
    }
}

TEST(Lzw, RoundTripsThroughAFullTableWithoutClearCodes) {
    // Long enough to pass 512, 1024 and 2048 entries and to keep going with a full table.
    const Bytes data = SampleText(120'000);
    for (int early : {0, 1}) EXPECT_EQ(Decode(LzwEncode(data, early), early), data) << early;
    EXPECT_EQ(Decode(LzwEncode(Bytes(70'000, 'a'), 1), 1), Bytes(70'000, 'a'));
    EXPECT_EQ(Decode(LzwEncode(B("x"), 0), 0), B("x"));
}

TEST(Lzw, MatchesAnIndependentEncoder) {
    // libtiff writes LZW with early change and clear codes when its table fills.
    EXPECT_EQ(Decode(ReadFixture("tiff_gray8.lzw"), 1), ReadFixture("tiff_gray8.raw"));
}

TEST(Lzw, WithTiffPredictorOfEightAndSixteenBits) {
    const struct {
        const char* name;
        int bits, columns, colors;
    } cases[] = {{"tiff_rgb8_pred", 8, 40, 3}, {"tiff_gray16_pred", 16, 33, 1}};
    for (const auto& c : cases) {
        Bytes buf = Decode(ReadFixture(std::string(c.name) + ".lzw"), 1);
        depredict(buf, 2, c.bits, c.columns, c.colors);
        EXPECT_EQ(buf, ReadFixture(std::string(c.name) + ".raw")) << c.name;
    }
}

TEST(Lzw, TruncatedCodesGiveAPrefix) {
    const Bytes full = ReadFixture("tiff_gray8.lzw");
    const Bytes raw = ReadFixture("tiff_gray8.raw");
    size_t last = 0;
    for (size_t cut = 0; cut < full.size(); cut += 331) {
        const Bytes out = Decode(Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut)), 1);
        ASSERT_LE(out.size(), raw.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), raw.begin())) << cut;
        EXPECT_GE(out.size(), last);
        last = out.size();
    }
}

TEST(Lzw, GarbageDecodesWithoutHarm) {
    Bytes noise(5000);
    uint32_t seed = 99;
    for (auto& b : noise) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (int early : {0, 1, -5, 1000, INT32_MIN, INT32_MAX}) {
        Bytes buf = noise;
        EXPECT_EQ(LzwDecodeBuffer(buf, early), FilterResult::Decoded) << early;
    }
}

TEST(Lzw, OutputPastTheLimitEmptiesTheBuffer) {
    Bytes buf = LzwEncode(Bytes(1 << 20, 0), 1);
    EXPECT_LT(buf.size(), 20'000u);
    EXPECT_EQ(LzwDecodeBuffer(buf, 1, 64 << 10), FilterResult::TooLarge);
    EXPECT_TRUE(buf.empty());
}

}  // namespace
}  // namespace halvora
