#include "pdf/file/filters/flate_decode.h"
#include "pdf/file/filters/inflate_buffer.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

bool StartsWith(const Bytes& whole, const Bytes& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A stored block holding "hello", not final, then the given tail.
Bytes StoredHelloThen(const Bytes& tail) {
    Bytes s = {0x78, 0x01, 0x00, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

TEST(Flate, InflatesZlibStreamsOfEveryKind) {
    const Bytes inputs[] = {{}, B("x"), SampleText(5000), Bytes(3'000'000, 0), SampleText(200'000, 3)};
    for (const Bytes& data : inputs) {
        for (int level : {0, 1, 9}) {
            Bytes buf = Compress(data, level);
            EXPECT_EQ(FlateDecode(buf), FilterResult::Decoded) << data.size() << " level " << level;
            EXPECT_EQ(buf, data) << data.size() << " level " << level;
        }
    }
}

TEST(Flate, BytesAfterTheStreamEndAreIgnored) {
    const Bytes data = SampleText(1000);
    Bytes buf = Compress(data);
    buf.insert(buf.end(), {'\r', '\n', 'e', 'n', 'd'});
    EXPECT_EQ(FlateDecode(buf), FilterResult::Decoded);
    EXPECT_EQ(buf, data);
}

TEST(Flate, TruncatedStreamKeepsTheBytesBeforeTheCut) {
    const Bytes data = SampleText(60'000);
    const Bytes full = Compress(data);
    size_t longest = 0;
    for (size_t cut = full.size() / 8; cut < full.size(); cut += full.size() / 8) {
        Bytes buf(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        ASSERT_EQ(FlateDecode(buf), FilterResult::Decoded) << cut;
        EXPECT_FALSE(buf.empty());
        EXPECT_TRUE(StartsWith(data, buf)) << cut;
        EXPECT_GT(buf.size(), longest) << "a longer cut must give more bytes";
        longest = buf.size();
    }
}

TEST(Flate, DamagedChecksumStillGivesTheWholeData) {
    const Bytes data = SampleText(4000);
    Bytes buf = Compress(data);
    buf.back() ^= 0x55;
    EXPECT_EQ(FlateDecode(buf), FilterResult::Decoded);
    EXPECT_EQ(buf, data);
}

TEST(Flate, UndecodableDataStaysAsItWas) {
    const Bytes cases[] = {
        {0x78, 0x9C, 0x07, 0x11, 0x22, 0x33},  // a block of the reserved type 3
        {0x78, 0x9C},                          // a header and nothing to inflate
        {0x12, 0x34, 0x56, 0x78},              // no zlib header
        {0x78},
        StoredHelloThen({0x07, 0x07}),         // good bytes, then a damaged block in the last two
    };
    for (const Bytes& input : cases) {
        Bytes buf = input;
        EXPECT_EQ(FlateDecode(buf), FilterResult::NotDecoded);
        EXPECT_EQ(buf, input);
    }
}

TEST(Flate, EmptyContentIsDecodedWhenTheStreamIsWhole) {
    Bytes buf = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(FlateDecode(buf), FilterResult::Decoded);
    EXPECT_TRUE(buf.empty());
}

TEST(Flate, TolerantFallbackAlone) {
    const Bytes data = SampleText(3000);
    Bytes truncated = Compress(data);
    truncated.resize(truncated.size() - 6);
    Bytes buf = truncated;
    EXPECT_EQ(FlateDecodeTolerant(buf), FilterResult::Decoded);
    EXPECT_TRUE(StartsWith(data, buf));
    EXPECT_GT(buf.size(), data.size() / 2);

    Bytes nothing = {0x78, 0x9C};
    EXPECT_EQ(FlateDecodeTolerant(nothing), FilterResult::NotDecoded);
    EXPECT_EQ(nothing, (Bytes{0x78, 0x9C}));
}

TEST(Flate, OutputPastTheLimitEmptiesTheBuffer) {
    const Bytes bomb = Compress(Bytes(4 << 20, 0), 9);
    const size_t limit = 1 << 20;
    Bytes buf = bomb;
    EXPECT_EQ(FlateDecode(buf, limit), FilterResult::TooLarge);
    EXPECT_TRUE(buf.empty());

    Bytes cut(bomb.begin(), bomb.end() - 8);  // the tolerant path must stop at the limit too
    EXPECT_EQ(FlateDecodeTolerant(cut, limit), FilterResult::TooLarge);
    EXPECT_TRUE(cut.empty());

    Bytes exact = Compress(Bytes(limit, 7));
    EXPECT_EQ(FlateDecode(exact, limit), FilterResult::Decoded);
    EXPECT_EQ(exact.size(), limit);
}

TEST(Flate, LimitAboveTwoGigabytesIsClamped) {
    EXPECT_EQ(ClampFilterOutputLimit(size_t{8} << 30), kFilterOutputCeiling);
    EXPECT_LT(kFilterOutputCeiling, size_t{1} << 31);
    EXPECT_LE(kDefaultFilterOutputLimit, kFilterOutputCeiling);
}

TEST(InflateBuffer, KeepsWhatTruncatedInputYields) {
    const Bytes data = SampleText(20'000);
    Bytes in = Compress(data);
    in.resize(in.size() / 2);
    Bytes out;
    EXPECT_EQ(InflateBuffer(in, 0, out), FilterResult::Decoded);  // an estimate of 0 still grows
    EXPECT_TRUE(StartsWith(data, out));
    EXPECT_FALSE(out.empty());

    Bytes corrupt = Compress(data);
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0xFF;
    EXPECT_EQ(InflateBuffer(corrupt, 100, out), FilterResult::NotDecoded);
}

TEST(InflateRawBuffer, InflatesRawDeflateAndRaisesOnEveryFailure) {
    const Bytes data = SampleText(50'000);
    const Bytes raw = Compress(data, 6, -15);
    Bytes out;
    InflateRawBuffer(raw, 10, out);
    EXPECT_EQ(out, data);

    const Bytes truncated(raw.begin(), raw.end() - 10);
    try {
        InflateRawBuffer(truncated, 10, out);
        ADD_FAILURE() << "truncated data must raise";
    } catch (const EDecompressionError& e) {
        EXPECT_STREQ(e.what(), "Error ");
    }
    EXPECT_THROW(InflateRawBuffer(Compress(data), 10, out), EDecompressionError);  // zlib header
    EXPECT_THROW(InflateRawBuffer(raw, 10, out, 1000), EDecompressionError);       // past the limit
}

// The inflate state is kept from one stream to the next: whatever a stream left it in (stopped at
// the output limit, failed on damaged data, raw after zlib and back), the next one decodes as if
// it were the first.
TEST(Flate, EachStreamDecodesAsIfItWereTheFirst) {
    const Bytes data = SampleText(20'000);
    const Bytes zlib = Compress(data);
    const Bytes raw = Compress(data, 6, -15);
    Bytes corrupt = zlib;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0xFF;
    for (int round = 0; round < 2; ++round) {
        Bytes bomb = Compress(Bytes(4 << 20, 0), 9);
        EXPECT_EQ(FlateDecode(bomb, 1 << 20), FilterResult::TooLarge) << round;
        Bytes buf = zlib;
        EXPECT_EQ(FlateDecode(buf), FilterResult::Decoded) << round;
        EXPECT_EQ(buf, data) << round;
        Bytes out;
        EXPECT_EQ(InflateBuffer(corrupt, 100, out), FilterResult::NotDecoded) << round;
        InflateRawBuffer(raw, 10, out);
        EXPECT_EQ(out, data) << round;
        EXPECT_THROW(InflateRawBuffer(Bytes(raw.begin(), raw.end() - 10), 10, out), EDecompressionError) << round;
        EXPECT_EQ(InflateZlibStrict(zlib, 0, out), FilterResult::Decoded) << round;
        EXPECT_EQ(out, data) << round;
    }
}

}  // namespace
}  // namespace halvora
