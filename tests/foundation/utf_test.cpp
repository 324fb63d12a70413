#include "foundation/utf.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(Utf, RoundTripsAcrossPlanes) {
    const std::u16string text = u"A\u00e9\u65e5\U0001F600z";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
}

TEST(Utf, BrokenInputBecomesReplacementCharacters) {
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(FromUtf8("\xE0\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // overlong form
    EXPECT_EQ(FromUtf8("\xFF"), u"\uFFFD");
}

TEST(Utf, Latin1KeepsEveryByte) {
    const std::string bytes{"\x00\x7F\x80\xFF", 4};
    const std::u16string wide = Latin1ToUtf16(bytes);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[3], 0xFF);
    EXPECT_EQ(wide[0], 0);
}

}  // namespace
}  // namespace halvora
