// The JBIG2 coding procedures on data made by encoders written from T.88: the MQ decoder, the
// integer and symbol-ID decoders, Huffman tables, MMR and generic-region typical prediction.
#include "bilevel_test_support.h"
#include "pdf/file/bilevel/jbig2_arith_int.h"
#include "pdf/file/bilevel/jbig2_generic.h"
#include "pdf/file/bilevel/jbig2_huffman.h"
#include "pdf/file/bilevel/mmr_decoder.h"
#include "pdf/file/bilevel/mq_decoder.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

using bilevel_test::Bytes;
using bilevel_test::IaidEncoder;
using bilevel_test::IntEncoder;
using bilevel_test::MqEncoder;

TEST(Jbig2Integers, ValuesOfEveryRangeRoundTrip) {
    // One value per prefix range and its edges; 100 lies in the 8-bit range, where the context
    // rule above 256 decides the result.
    const std::vector<int64_t> values = {0,   1,    3,    4,    19,    20,       83,       84,        100,
                                         339, 340,  4435, 4436, 70000, -1,       -4,       -100,      -4436,
                                         2147483647, -2147483647};
    MqEncoder enc;
    IntEncoder ie;
    for (const int64_t v : values) ie.Encode(enc, v);
    ie.Encode(enc, 0, true);
    const Bytes data = enc.Finish();

    MqDecoder mq(data);
    ArithIntDecoder dec;
    for (const int64_t v : values) {
        const std::optional<int32_t> got = dec.Decode(mq);
        ASSERT_TRUE(got) << v;
        EXPECT_EQ(*got, v);
    }
    EXPECT_FALSE(dec.Decode(mq)) << "out-of-band";
}

TEST(Jbig2Integers, SymbolIdsOfLongCodesUseTheirOwnContexts) {
    // Codes of 12 bits (4,096 symbols) need 4,096 contexts; 9-bit tables would mix them up.
    for (const int length : {1, 9, 12}) {
        MqEncoder enc;
        IaidEncoder ie(length);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < 300; ++i) ids.push_back((i * 2654435761u) >> (32 - length));
        for (const uint32_t id : ids) ie.Encode(enc, id);
        const Bytes data = enc.Finish();
        MqDecoder mq(data);
        ArithIaidDecoder dec(length);
        for (const uint32_t id : ids) ASSERT_EQ(dec.Decode(mq), id) << "length " << length;
    }
    EXPECT_EQ(ArithIaidDecoder(40).CodeLength(), ArithIaidDecoder::kMaxCodeLength);
}

TEST(Jbig2Mq, MarkerStopsTheDecoderFromReadingOn) {
    MqEncoder enc;
    IntEncoder ie;
    for (int v = 0; v < 50; ++v) ie.Encode(enc, v * 37 - 500);
    const Bytes data = enc.Finish();  // ends with 0xFF 0xAC
    Bytes followed = data;
    for (int i = 0; i < 64; ++i) followed.push_back(static_cast<uint8_t>(i * 73));
    MqDecoder a(data), b(followed);
    MqContext ca[64] = {}, cb[64] = {};
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(a.Decode(ca[i % 64]), b.Decode(cb[i % 64])) << i;
    EXPECT_EQ(a.Consumed(), b.Consumed());
}

// Bits written most significant first, from '0' and '1' characters.
Bytes Bits(std::string_view s) {
    Bytes out;
    int n = 0;
    for (const char c : s) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

TEST(Jbig2Huffman, StandardTablesDecodeTheirRanges) {
    struct Case {
        int table;
        const char* bits;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {1, "0 0101", 5},                                           // 0..15: 1 + 4 bits
        {1, "10 00000001", 17},                                     // 16..271
        {1, "111 00000000000000000000000000000011", 65811},         // upper range: 32 bits
        {2, "111111", std::nullopt},                                // B.2 out-of-band
        {2, "110", 2},
        {3, "11111111 00000000000000000000000000000100", -261},     // B.3 lower range
        {3, "11111110 00000011", -253},
        {4, "0", 1},
        {6, "00 0000011", 3},
        {8, "01", std::nullopt},                                    // B.8 out-of-band
        {11, "0", 1},
        {14, "0", 0},
        {15, "100", -1},
    };
    for (const Case& c : cases) {
        const Bytes data = Bits(c.bits);
        Jbig2Reader in(data);
        EXPECT_EQ(HuffmanTable::Standard(c.table).Decode(in), c.value) << "B." << c.table << " " << c.bits;
    }
}

TEST(Jbig2Huffman, TableSegmentsAndSymbolIdTables) {
    // A table segment: flags (OOB, prefix bits 3, range bits 3), low 0, high 8; lines
    // (prefix 1, range 2), (prefix 2, range 2), then lower (prefix 3), upper (4) and OOB (4).
    Bytes seg = {0x01 | (2 << 1) | (2 << 4)};
    bilevel_test::PutU32(seg, 0);
    bilevel_test::PutU32(seg, 8);
    const Bytes lines = Bits("001 010 010 010 011 100 100");
    seg.insert(seg.end(), lines.begin(), lines.end());
    const std::optional<HuffmanTable> t = HuffmanTable::FromSegment(seg);
    ASSERT_TRUE(t);
    struct Case {
        const char* bits;
        std::optional<int32_t> value;
    };
    // Codes: line 0 "0", line 1 "10", lower "110", upper "1110", OOB "1111".
    for (const Case& c : {Case{"0 11", 3}, Case{"10 01", 5}, Case{"110 00000000000000000000000000000010", -3},
                          Case{"1110 00000000000000000000000000000001", 9}, Case{"1111", std::nullopt}}) {
        const Bytes data = Bits(c.bits);
        Jbig2Reader in(data);
        EXPECT_EQ(t->Decode(in), c.value) << c.bits;
    }
    // A range length past 32 bits is no table.
    Bytes bad = {(7 << 4) | (7 << 1)};
    bilevel_test::PutU32(bad, 0);
    bilevel_test::PutU32(bad, 8);
    bad.push_back(0xFF);
    bad.push_back(0xFF);
    bad.push_back(0xFF);
    EXPECT_FALSE(HuffmanTable::FromSegment(bad));

    // Symbol ID lengths: run codes 0..34 with lengths (code 1 -> 2 bits, code 2 -> 2 bits, code 32
    // -> 2 bits, code 33 -> 2 bits, the others 0): "00" length 1, "01" length 2, "10" repeat,
    // "11" zeros. Symbols: 1, 2, 2 x (3 + 1) = repeat, then zeros.
    std::string runs;
    for (int i = 0; i < 35; ++i) runs += (i == 1 || i == 2 || i == 32 || i == 33) ? "0010" : "0000";
    const Bytes data = Bits(runs + "00 01 10 01 11 010" + "0000000" /* to the byte boundary */ + "0 10");
    Jbig2Reader in(data);
    const HuffmanTable ids = ReadSymbolIdTable(in, 9);
    // Lengths: 1, 2, 2, 2, 2, 2, 0, 0, 0 -> codes: "0" (0), "10" (1), "11" (2); ids 3..5 have
    // length 2 too, so the code space is oversubscribed past id 2 and those never match.
    EXPECT_EQ(ids.LineCount(), 9u);
    EXPECT_EQ(ids.Decode(in), 0);
    EXPECT_EQ(ids.Decode(in), 1);
}

TEST(Jbig2Huffman, NoMatchWithinAThousandBitsIsZero) {
    // A table whose only line has no prefix code.
    const uint8_t lengths[] = {0};
    const HuffmanTable t = HuffmanTable::FromLengths(lengths);
    const Bytes data(200, 0x55);
    Jbig2Reader in(data);
    EXPECT_EQ(t.Decode(in), 0);
    EXPECT_EQ(in.Position(), 125u);
    const Bytes shorter(100, 0x55);
    Jbig2Reader short_in(shorter);
    EXPECT_THROW(t.Decode(short_in), Jbig2DataEnd);
}

TEST(Jbig2Mmr, DataEndingEarlyStillYieldsEveryRow) {
    // 8 columns: two all-white rows (V0 each), then nothing.
    std::vector<uint8_t> rows;
    size_t consumed = 0;
    EXPECT_EQ(DecodeMmrBitmap(Bits("11"), rows, 8, 5, false, consumed), 6);
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(consumed, 1u);
    // An end-of-facsimile-block behind the rows is counted as consumed.
    EXPECT_EQ(DecodeMmrBitmap(Bits("11 000000000001 000000000001"), rows, 8, 2, false, consumed), 3);
    EXPECT_EQ(consumed, 4u);
    EXPECT_TRUE(DecodeMmrToBitmap(Bits("1"), 1 << 20, 1 << 20, consumed).bits.empty());
}

TEST(Jbig2Generic, TypicalPredictionOnTheTopRowGivesWhite) {
    // Row 0 same as the (white) row above: coded by prediction. Row 1 black, coded pixel by
    // pixel; row 2 a copy of row 1.
    BilevelBitmap b(21, 3, 0);
    b.FillSpan(1, 0, 21, 1);
    b.FillSpan(2, 0, 21, 1);
    const Bytes data = bilevel_test::EncodeGenericTemplate0(b, true);
    BilevelBitmap out(21, 3, 0);
    std::vector<MqContext> contexts(kGenericContextCount);
    MqDecoder mq(data);
    GenericRegionParams gp;
    gp.tpgdon = true;
    gp.at = NominalGenericAt(0);
    DecodeGenericRegion(mq, contexts, out, gp);
    EXPECT_EQ(bilevel_test::PixelDifference(out, b), 0);
}

TEST(Jbig2Generic, TemplateZeroPictureRoundTripsWithAndWithoutPrediction) {
    BilevelBitmap b(77, 40, 0);
    uint32_t seed = 99;
    for (int32_t y = 0; y < b.height; ++y) {
        if (y % 7 == 3) {  // repeated rows, so prediction has work
            std::copy(b.Row(y - 1), b.Row(y - 1) + b.stride, b.Row(y));
            continue;
        }
        for (int32_t x = 0; x < b.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            b.Set(x, y, (seed >> 16) % 5 == 0 || (x / 9 + y / 5) % 2 == 0);
        }
    }
    for (const bool tpgdon : {false, true}) {
        const Bytes data = bilevel_test::EncodeGenericTemplate0(b, tpgdon);
        BilevelBitmap out(b.width, b.height, 0);
        std::vector<MqContext> contexts(kGenericContextCount);
        MqDecoder mq(data);
        GenericRegionParams gp;
        gp.tpgdon = tpgdon;
        gp.at = NominalGenericAt(0);
        DecodeGenericRegion(mq, contexts, out, gp);
        EXPECT_EQ(bilevel_test::PixelDifference(out, b), 0) << "tpgdon " << tpgdon;
    }
}

}  // namespace
}  // namespace halvora
