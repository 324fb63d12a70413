// The JBIG2 file decoder on small streams made for each case: headers, unknown data lengths,
// pages and their composition, intermediate regions, and data no valid stream holds.
#include "bilevel_test_support.h"
#include "pdf/file/bilevel/jbig2_compose.h"
#include "pdf/file/bilevel/jbig2_decoder.h"

#include <gtest/gtest.h>

#include <tuple>

namespace halvora {
namespace {

using bilevel_test::Bytes;
using bilevel_test::GenericRegionData;
using bilevel_test::PageInformation;
using bilevel_test::PutSegment;
using bilevel_test::PutU32;

constexpr int kPageInfo = 48, kEndOfPage = 49, kEndOfFile = 51;
constexpr int kIntermediateGeneric = 36, kImmediateGeneric = 38, kImmediateText = 6;

BilevelBitmap Filled(int32_t w, int32_t h, int value) { return BilevelBitmap(w, h, value); }

std::optional<BilevelBitmap> Decode(const Bytes& stream, int32_t page = 1, int32_t* composed = nullptr,
                                    const Bytes& globals = {}) {
    int32_t n = -1;
    std::optional<BilevelBitmap> b = DecodeJbig2File(stream, globals, page, n);
    if (composed) *composed = n;
    return b;
}

int64_t BlackPixels(const BilevelBitmap& b) {
    int64_t n = 0;
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) n += b.Get(x, y);
    }
    return n;
}

TEST(Jbig2File, GenericRegionOfUnknownLengthTakesItsRowCount) {
    // Declared 60 rows; the data ends with the marker and a row count of 50.
    Bytes data = GenericRegionData(Filled(16, 50, 1), 0, 0, 0);
    data[7] = 60;  // the region information's height, low byte
    PutU32(data, 50);
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(16, 60));
    PutSegment(s, 1, kImmediateGeneric, data, {}, 0xFFFFFFFF);
    PutSegment(s, 2, kEndOfPage, {});
    int32_t composed = 0;
    const std::optional<BilevelBitmap> page = Decode(s, 1, &composed);
    ASSERT_TRUE(page);
    EXPECT_EQ(composed, 1);
    EXPECT_EQ(BlackPixels(*page), 16 * 50);
    EXPECT_EQ(page->Get(0, 49), 1);
    EXPECT_EQ(page->Get(0, 50), 0);
}

TEST(Jbig2File, PagesAreCountedAndTheAskedOneReturned) {
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 4));
    PutSegment(s, 1, kImmediateGeneric, GenericRegionData(Filled(2, 2, 1), 0, 0, 0));
    PutSegment(s, 2, kEndOfPage, {});
    PutSegment(s, 3, kPageInfo, PageInformation(8, 4, 1));  // default black
    PutSegment(s, 4, kImmediateGeneric, GenericRegionData(Filled(8, 1, 0), 0, 3, 4));
    PutSegment(s, 5, kEndOfPage, {});
    int32_t composed = 0;
    const std::optional<BilevelBitmap> second = Decode(s, 2, &composed);
    ASSERT_TRUE(second);
    EXPECT_EQ(composed, 2);
    EXPECT_EQ(BlackPixels(*second), 24);  // the last row replaced by white
    const std::optional<BilevelBitmap> first = Decode(s, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(BlackPixels(*first), 4);
    EXPECT_FALSE(Decode(s, 3, &composed));
    EXPECT_EQ(composed, 2);
}

TEST(Jbig2File, EndOfDataComposesAPageWithoutEndOfPage) {
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(s, 1, kImmediateGeneric, GenericRegionData(Filled(3, 3, 1), 2, 2, 0));
    const std::optional<BilevelBitmap> page = Decode(s);
    ASSERT_TRUE(page);
    EXPECT_EQ(BlackPixels(*page), 9);

    // An end-of-file segment cut short by one byte.
    Bytes cut = s;
    PutSegment(cut, 2, kEndOfFile, {});
    cut.pop_back();
    const std::optional<BilevelBitmap> still = Decode(cut);
    ASSERT_TRUE(still);
    EXPECT_EQ(BlackPixels(*still), 9);

    // A region whose data the stream cuts short: the page is still composed.
    Bytes truncated;
    PutSegment(truncated, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(truncated, 1, kImmediateGeneric, GenericRegionData(Filled(3, 3, 1), 2, 2, 0));
    truncated.resize(truncated.size() - 25);
    EXPECT_TRUE(Decode(truncated));
}

TEST(Jbig2File, IntermediateRegionsAreNotDrawn) {
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(s, 1, kIntermediateGeneric, GenericRegionData(Filled(8, 8, 1), 0, 0, 0));
    PutSegment(s, 2, kEndOfPage, {});
    const std::optional<BilevelBitmap> page = Decode(s);
    ASSERT_TRUE(page);
    EXPECT_EQ(BlackPixels(*page), 0);
}

TEST(Jbig2File, FileHeaderWithAndWithoutPageCount) {
    Bytes body;
    PutSegment(body, 0, kPageInfo, PageInformation(4, 4));
    PutSegment(body, 1, kImmediateGeneric, GenericRegionData(Filled(4, 4, 1), 0, 0, 0));
    PutSegment(body, 2, kEndOfPage, {});
    const Bytes id = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes known = id;
    known.push_back(0x01);  // sequential, page count known
    PutU32(known, 1);
    known.insert(known.end(), body.begin(), body.end());
    Bytes unknown = id;
    unknown.push_back(0x03);  // sequential, page count unknown: no count field
    unknown.insert(unknown.end(), body.begin(), body.end());
    for (const Bytes* s : {&body, &known, &unknown}) {
        const std::optional<BilevelBitmap> page = Decode(*s);
        ASSERT_TRUE(page);
        EXPECT_EQ(BlackPixels(*page), 16);
    }
}

TEST(Jbig2File, CombinationOperators) {
    struct Case {
        int op;
        uint8_t expected;
    };
    // Destination 1100 1100, source 1010 1010 placed at x = 0.
    for (const Case c : {Case{kCombineOr, 0xEE}, Case{kCombineAnd, 0x88}, Case{kCombineXor, 0x66},
                         Case{kCombineXnor, 0x99}, Case{kCombineReplace, 0xAA}}) {
        BilevelBitmap dst(8, 1, 0), src(8, 1, 0);
        dst.bits[0] = 0xCC;
        src.bits[0] = 0xAA;
        Jbig2Compose(dst, src, 0, 0, c.op);
        EXPECT_EQ(dst.bits[0], c.expected) << "op " << c.op;
    }
    // Placement across byte boundaries and clipped at every edge.
    BilevelBitmap dst(20, 3, 0);
    const BilevelBitmap src(7, 5, 1);
    Jbig2Compose(dst, src, 17, -3, kCombineOr);
    Jbig2Compose(dst, src, -4, 2, kCombineOr);
    EXPECT_EQ(BlackPixels(dst), 3 * 2 + 3 * 1);
    EXPECT_EQ(dst.Get(17, 1), 1);
    EXPECT_EQ(dst.Get(16, 1), 0);
    EXPECT_EQ(dst.Get(2, 2), 1);
    EXPECT_EQ(dst.Get(3, 2), 0);
    Jbig2Compose(dst, src, INT64_MAX / 2, INT64_MIN / 2, kCombineReplace);
}

TEST(Jbig2File, SizesBeyondTheLimitsAreRefused) {
    // A page of ten gigapixels: no page at all, and nothing allocated for it.
    Bytes huge;
    PutSegment(huge, 0, kPageInfo, PageInformation(100000, 100000));
    PutSegment(huge, 1, kEndOfPage, {});
    EXPECT_FALSE(Decode(huge));

    // A region far larger than its page and the limit: dropped, the page stays.
    Bytes region = GenericRegionData(Filled(4, 4, 1), 0, 0, 0);
    region[0] = region[4] = 0x40;  // width and height about a billion
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(s, 1, kImmediateGeneric, region);
    PutSegment(s, 2, kEndOfPage, {});
    const std::optional<BilevelBitmap> page = Decode(s);
    ASSERT_TRUE(page);
    EXPECT_EQ(BlackPixels(*page), 0);
}

TEST(Jbig2File, DamageIsReported) {
    // The picture path hands a damaged stream to the outside decoder: a dropped segment, data
    // ending inside one, a header past the end, or no page at all count; a line end after the
    // last segment does not.
    Bytes clean;
    PutSegment(clean, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(clean, 1, kImmediateGeneric, GenericRegionData(Filled(3, 3, 1), 2, 2, 0));
    PutSegment(clean, 2, kEndOfPage, {});
    Bytes line_end = clean;
    line_end.push_back('\n');
    Bytes cut_region;
    PutSegment(cut_region, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(cut_region, 1, kImmediateGeneric, GenericRegionData(Filled(3, 3, 1), 2, 2, 0));
    cut_region.resize(cut_region.size() - 25);
    Bytes bad_header = clean;
    PutU32(bad_header, 3);
    bad_header.push_back(kImmediateGeneric);
    for (const uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0, 0, 0, 0}) bad_header.push_back(b);
    const Bytes noise(40, 0x5A);
    for (const auto& [what, stream, damaged] : {std::tuple{"clean", clean, false}, std::tuple{"line end", line_end, false},
                                               std::tuple{"region cut short", cut_region, true},
                                               std::tuple{"header past the end", bad_header, true},
                                               std::tuple{"noise", noise, true}}) {
        SCOPED_TRACE(what);
        int32_t composed = 0;
        bool reported = !damaged;
        DecodeJbig2File(stream, {}, 1, composed, {}, &reported);
        EXPECT_EQ(reported, damaged);
    }
}

TEST(Jbig2File, SymbolIdsPastTheSymbolsDropTheRegion) {
    // A text region referring to no dictionary: every symbol ID lies past the symbols.
    bilevel_test::MqEncoder enc;
    bilevel_test::IntEncoder iadt, iafs;
    iadt.Encode(enc, 0);
    iadt.Encode(enc, 0);
    iafs.Encode(enc, 0);
    const Bytes coded = enc.Finish();
    Bytes text = bilevel_test::RegionInfo(8, 8, 0, 0, 0);
    bilevel_test::PutU16(text, 0);  // arithmetic, one strip, top-left, OR
    PutU32(text, 1);                // one instance
    text.insert(text.end(), coded.begin(), coded.end());
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 8));
    PutSegment(s, 1, kImmediateText, text);
    PutSegment(s, 2, kImmediateGeneric, GenericRegionData(Filled(1, 1, 1), 7, 7, 0));
    PutSegment(s, 3, kEndOfPage, {});
    int32_t composed = 0;
    bool damaged = false;
    const std::optional<BilevelBitmap> page = DecodeJbig2File(s, {}, 1, composed, {}, &damaged);
    ASSERT_TRUE(page);
    EXPECT_EQ(BlackPixels(*page), 1);  // the text region is gone, the segment after it decoded
    EXPECT_TRUE(damaged);
}

// A symbol dictionary of one 1 x 1 black symbol whose export flags are coded as `zero_runs`
// runs of length 0 and then the runs 0 (not exported) and 1 (exported), and a text region that
// draws that symbol at (0, 0).
Bytes SymbolDictionaryWithZeroRuns(int zero_runs) {
    bilevel_test::MqEncoder enc;
    bilevel_test::IntEncoder iadh, iadw, iaex;
    std::vector<bilevel_test::MqEncoder::Context> generic(1 << 16);
    iadh.Encode(enc, 1);
    iadw.Encode(enc, 1);
    enc.Encode(generic[0], 1);  // the symbol's one pixel; nothing around it is black
    iadw.Encode(enc, 0, true);
    for (int i = 0; i < zero_runs; ++i) iaex.Encode(enc, 0);
    iaex.Encode(enc, 0);
    iaex.Encode(enc, 1);
    const Bytes coded = enc.Finish();
    Bytes dict;
    bilevel_test::PutU16(dict, 0);  // arithmetic, template 0
    for (int8_t a : {3, -1, -3, -1, 2, -2, -2, -2}) dict.push_back(static_cast<uint8_t>(a));
    PutU32(dict, 1);  // exported
    PutU32(dict, 1);  // new
    dict.insert(dict.end(), coded.begin(), coded.end());

    bilevel_test::MqEncoder tenc;
    bilevel_test::IntEncoder iadt, iafs, iads;
    iadt.Encode(tenc, 0);
    iadt.Encode(tenc, 0);
    iafs.Encode(tenc, 0);  // one symbol: its ID takes no bits
    iads.Encode(tenc, 0, true);
    const Bytes tcoded = tenc.Finish();
    Bytes text = bilevel_test::RegionInfo(4, 4, 0, 0, 0);
    bilevel_test::PutU16(text, 0x0010);  // arithmetic, one strip, top-left, OR
    PutU32(text, 1);
    text.insert(text.end(), tcoded.begin(), tcoded.end());

    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(4, 4));
    PutSegment(s, 1, 0, dict);
    PutSegment(s, 2, kImmediateText, text, {1});
    PutSegment(s, 3, kEndOfPage, {});
    return s;
}

TEST(Jbig2File, EndlessZeroExportRunsDropTheDictionary) {
    // Runs of 0 do not advance through the symbols; a stream of them used to be read on until
    // the arithmetic data ran dry (seconds of work for a few bytes). A few stay allowed.
    for (const auto& [zero_runs, black] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1000, 0}}) {
        SCOPED_TRACE(zero_runs);
        const std::optional<BilevelBitmap> page = Decode(SymbolDictionaryWithZeroRuns(zero_runs));
        ASSERT_TRUE(page);
        EXPECT_EQ(BlackPixels(*page), black);
        EXPECT_EQ(page->Get(0, 0), black);
    }
}

TEST(Jbig2File, HostileHeadersStopTheLoop) {
    // Long-form referred-segment count of half a billion with almost no bytes behind it.
    Bytes s;
    PutSegment(s, 0, kPageInfo, PageInformation(8, 8));
    PutU32(s, 1);
    s.push_back(kImmediateGeneric);
    for (const uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02}) s.push_back(b);
    int32_t composed = 0;
    const std::optional<BilevelBitmap> page = Decode(s, 1, &composed);
    ASSERT_TRUE(page);
    EXPECT_EQ(composed, 1);
    // Globals that are noise do not stop the stream.
    const Bytes noise(300, 0x5A);
    EXPECT_TRUE(Decode(s, 1, nullptr, noise));
}

}  // namespace
}  // namespace halvora
