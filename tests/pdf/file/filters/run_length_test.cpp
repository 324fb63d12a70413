#include "pdf/file/filters/run_length_decode.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

TEST(RunLength, DecodesLiteralAndRepeatedRuns) {
    const struct {
        Bytes in, out;
    } cases[] = {
        {{0x02, 'a', 'b', 'c', 0xFE, 'x', 0x80, 'A'}, B("abcxxx")},  // nothing after 128 counts
        {{0x81, 'q'}, Bytes(128, 'q')},                              // 257 - 129 repeats
        {{0xFF, 'q', 0x00, 'r'}, B("qqr")},
        {{0x7F}, {}},                                                // literal run without its bytes
        {{0x05, 'a', 'b'}, B("ab")},                                 // literal run cut short: what is there
        {{0x00, 'a', 0xFE}, B("a")},                                 // repeat without its byte
        {{0x80}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        Bytes buf = c.in;
        EXPECT_EQ(RunLengthdecode(buf), FilterResult::Decoded);
        EXPECT_EQ(buf, c.out);
    }
}

TEST(RunLength, MatchesAnIndependentEncoder) {
    Bytes buf = ReadFixture("tiff_packbits.rl");
    EXPECT_EQ(RunLengthdecode(buf), FilterResult::Decoded);
    EXPECT_EQ(buf, ReadFixture("tiff_packbits.raw"));
}

TEST(RunLength, OutputPastTheLimitEmptiesTheBuffer) {
    Bytes bomb;
    for (int i = 0; i < 1000; ++i) bomb.insert(bomb.end(), {0x81, 0x00});
    Bytes buf = bomb;
    EXPECT_EQ(RunLengthdecode(buf, 128 * 999), FilterResult::TooLarge);
    EXPECT_TRUE(buf.empty());
    buf = bomb;
    EXPECT_EQ(RunLengthdecode(buf, 128 * 1000), FilterResult::Decoded);
    EXPECT_EQ(buf.size(), 128000u);
}

}  // namespace
}  // namespace halvora
