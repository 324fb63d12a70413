#include "pdf/file/filters/ascii85_decode.h"

#include "filter_test_support.h"

namespace halvora {
namespace {

using namespace filter_test;

std::string Decode(const std::string& text) {
    Bytes buf = B(text);
    EXPECT_EQ(Ascii85decode(buf), FilterResult::Decoded);
    return {buf.begin(), buf.end()};
}

TEST(Ascii85, DecodesGroupsAndTheirEdgeForms) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"z~>", std::string(4, '\0')},
        {"9jqo^~>", "Man "},
        {"9jr~>", "Ma"},                             // a last group of three digits gives two bytes
        {"9jqo^ \r\n\t ~>", "Man "},                 // white space before the end adds nothing
        {"9jr  \n~>", "Ma"},
        {"9jqo^9~>", "Man "},                        // one lone digit gives nothing
        {"9j qo\r\n^BlbD-BleB1DJ+*+F(f,q~>", "Man is distinguished"},
        {"%comment ~> here\n9jqo^~>", ""},          // the end marker is found first, in the comment
        {"%comment\n9jqo^~>", "Man "},
        {"9jqo^~>Blb", "Man "},                      // bytes after "~>" are not data
        {"9jqo^", "Man"},                            // without "~>" the last byte is taken as the end
        {"9jqo^x", "Man "},
        {"9jzo^~>", "Mbl!"},                         // "z" inside a group is the digit 89
        {"zz9jqo^z~>", std::string(8, '\0') + "Man " + std::string(4, '\0')},
        {"uuuuu~>", "\x08\x78\x0E\xC4"},             // the value passes 32 bits: its low bits count
        {"9jvqo{^~>", "Man "},                       // bytes outside "!".."u" are skipped
        {"~>", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.in;
}

TEST(Ascii85, MatchesAnIndependentEncoder) {
    Bytes buf = ReadFixture("a85.txt");
    EXPECT_EQ(Ascii85decode(buf), FilterResult::Decoded);
    EXPECT_EQ(buf, ReadFixture("a85.raw"));
}

TEST(Ascii85, TruncatedTextKeepsTheLeadingBytes) {
    const Bytes text = ReadFixture("a85.txt");
    const Bytes raw = ReadFixture("a85.raw");
    for (size_t cut = 0; cut < text.size(); cut += 7) {
        Bytes buf(text.begin(), text.begin() + static_cast<ptrdiff_t>(cut));
        ASSERT_EQ(Ascii85decode(buf), FilterResult::Decoded);
        ASSERT_LE(buf.size(), raw.size());
        // A cut group is padded upwards, so only its last byte may differ from the original.
        const size_t sure = buf.empty() ? 0 : buf.size() - 1;
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + static_cast<ptrdiff_t>(sure), raw.begin())) << cut;
    }
}

TEST(Ascii85, OutputPastTheLimitEmptiesTheBuffer) {
    Bytes buf = B("zzz~>");
    EXPECT_EQ(Ascii85decode(buf, 11), FilterResult::TooLarge);
    EXPECT_TRUE(buf.empty());
    buf = B("zzz~>");
    EXPECT_EQ(Ascii85decode(buf, 12), FilterResult::Decoded);
    EXPECT_EQ(buf.size(), 12u);
}

}  // namespace
}  // namespace halvora
