// Text files of unknown encoding: byte-order marks, UTF-8 when valid, else Windows-1252, and the
// three kinds of line end.
#include "foundation/text_file_encoding.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(TextFileEncoding, EncodingByMarkThenValidity) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFK\xC3\xA4se", u"K\u00E4se"},                        // UTF-8 mark
        {std::string("\xFF\xFEK\0\xE4\0", 6), u"K\u00E4"},                 // UTF-16 little endian
        {std::string("\xFE\xFF\0K\x20\xAC", 6), u"K\u20AC"},               // UTF-16 big endian
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},                 // valid UTF-8
        {"caf\xE9 \x80", u"caf\u00E9 \u20AC"},                             // Windows-1252
        {"\xC0\xAF", u"\u00C0\u00AF"},                                     // overlong: not UTF-8
        {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},                           // a surrogate: not UTF-8
        {"\xE2\x82", u"\u00E2\u201A"},                                     // cut off: not UTF-8
        {"plain", u"plain"},
    };
    for (const Case& k : cases) EXPECT_EQ(DecodeTextFile(k.bytes), k.text) << k.bytes;
}

TEST(TextFileEncoding, LineEnds) {
    EXPECT_EQ(SplitTextLines(u"a\r\nb\nc\rd"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(SplitTextLines(u"a\n\nb\n"), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_TRUE(SplitTextLines(u"").empty());
}

}  // namespace
}  // namespace halvora
