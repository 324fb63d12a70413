#include "pdf/file/filters/filter_chain.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

using Names = std::vector<std::string>;

std::string Hex(const Bytes& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(FilterChain, AppliesEveryNameInOrderUnderBothSpellings) {
    const Bytes data = SampleText(2000);
    const std::string hex = Hex(Compress(data)) + ">";
    const struct {
        Names names;
        Bytes in, out;
    } cases[] = {
        {{"/ASCIIHexDecode", "/FlateDecode"}, B(hex), data},
        {{"/AHx", "/Fl"}, B(hex), data},
        {{"/FlateDecode"}, Compress(data), data},
        {{"/LZWDecode"}, LzwEncode(data, 1), data},
        {{"/LZW"}, LzwEncode(data, 1), data},
        {{"/RunLengthDecode"}, {0x04, 's', 't', 'r', 'e', 'a', 0x80}, B("strea")},
        // Python's base64.a85encode of 04 "strea" FD FE
        {{"/A85", "/RL"}, B("\"ES[*ARYQ:~>"), B("strea\xFE\xFE\xFE\xFE")},
        {{"/ASCII85Decode", "/AHx"}, B("0etOA0etOA~>"), {0x12, 0x34, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        Bytes buf = c.in;
        const FilterChainResult r = ApplyStreamFilters(buf, c.names);
        EXPECT_EQ(r.status, FilterChainStatus::Decoded) << c.names[0];
        EXPECT_EQ(buf, c.out) << c.names[0];
    }
}

TEST(FilterChain, StopsAtTheFirstNameWithoutADecoder) {
    const Bytes data = Compress(B("content"));
    for (const std::string stop : {"/DCTDecode", "/CCITTFaxDecode", "/JBIG2Decode", "/JPXDecode", "/Crypt",
                                   "/flatedecode", "/FlateDecode ", "/RunLength"}) {
        Bytes buf = B(Hex(data));
        const FilterChainResult r = ApplyStreamFilters(buf, Names{"/AHx", stop, "/Fl"});
        EXPECT_EQ(r.status, FilterChainStatus::Unsupported) << stop;
        EXPECT_EQ(r.filter, stop);
        EXPECT_EQ(buf, data) << "the names before it were applied, the ones after it were not";
    }
}

TEST(FilterChain, EmptyDataCountsAsDecoded) {
    Bytes buf;
    EXPECT_EQ(ApplyStreamFilters(buf, Names{"/DCTDecode"}).status, FilterChainStatus::Decoded);
    EXPECT_TRUE(buf.empty());
    // Data that a filter empties still passes the later names.
    buf = B(">");
    const FilterChainResult r = ApplyStreamFilters(buf, Names{"/AHx", "/JBIG2Decode"});
    EXPECT_EQ(r.status, FilterChainStatus::Unsupported);
}

TEST(FilterChain, ContentRetryDropsTwoStrayBytes) {
    // "hello" in a stored block, then two bytes that make the stream undecodable.
    const Bytes stream = {0x78, 0x01, 0x00, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x07, 0x07};
    Bytes buf = stream;
    EXPECT_EQ(ApplyStreamFilters(buf, Names{"/Fl"}).status, FilterChainStatus::Decoded);
    EXPECT_EQ(buf, stream) << "without the retry the stream stays as it was";

    buf = stream;
    StreamFilterOptions content;
    content.flate_retry = true;
    EXPECT_EQ(ApplyStreamFilters(buf, Names{"/Fl"}, content).status, FilterChainStatus::Decoded);
    EXPECT_EQ(buf, B("hello"));

    buf = Compress(B("whole"));  // a stream that inflates is not retried
    EXPECT_EQ(ApplyStreamFilters(buf, Names{"/Fl"}, content).status, FilterChainStatus::Decoded);
    EXPECT_EQ(buf, B("whole"));
}

TEST(FilterChain, PassesEarlyChangeToLzw) {
    const Bytes data = SampleText(20'000);
    Bytes buf = LzwEncode(data, 0);
    StreamFilterOptions picture;
    picture.early_change = 0;
    EXPECT_EQ(ApplyStreamFilters(buf, Names{"/LZWDecode"}, picture).status, FilterChainStatus::Decoded);
    EXPECT_EQ(buf, data);
}

TEST(FilterChain, OutputPastTheLimitStopsTheChain) {
    Bytes buf = B(Hex(Compress(Bytes(2 << 20, 'a'))));
    StreamFilterOptions small;
    small.max_output = 1 << 20;
    const FilterChainResult r = ApplyStreamFilters(buf, Names{"/AHx", "/Fl", "/AHx"}, small);
    EXPECT_EQ(r.status, FilterChainStatus::TooLarge);
    EXPECT_EQ(r.filter, "/Fl");
    EXPECT_TRUE(buf.empty());
}

TEST(FilterNames, FromAnEntryAndFromAReferencedArray) {
    EXPECT_EQ(FilterNamesFromEntry(Names{"/Filter", "/FlateDecode"}), (Names{"/FlateDecode"}));
    EXPECT_EQ(FilterNamesFromEntry(Names{"/Filter", "[", "/A85", "/Fl", "]"}), (Names{"/A85", "/Fl"}));
    EXPECT_EQ(FilterNamesFromEntry(Names{"/Filter"}), Names{});

    EXPECT_EQ(FilterNamesFromObject(Names{"[", "/AHx", "/Fl", "]", "endobj", "/Next"}), (Names{"/AHx", "/Fl"}));
    Names many(150, "/Fl");
    EXPECT_EQ(FilterNamesFromObject(many).size(), 101u);
    many.insert(many.begin(), "[");
    EXPECT_EQ(FilterNamesFromObject(many).size(), 100u);
}

TEST(FilterNames, StatusLineOfAnUnsupportedFilter) {
    const std::u16string text = u"This compression is not supported: ";
    EXPECT_EQ(UnsupportedFilterLine(text, "/JBIG2Decode", u"Can not open the page!"),
              u"This compression is not supported: /JBIG2Decode Can not open the page!");
    EXPECT_EQ(UnsupportedFilterLine(text, "/DCTDecode"), u"This compression is not supported: /DCTDecode");
}

}  // namespace
}  // namespace halvora
