#include "foundation/component_translator.h"
#include "foundation/string_routines.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

TEST(StringRoutines, PadToFourDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0000"}, {"7", "0007"}, {"42", "0042"}, {"123", "0123"}, {"1234", "1234"}, {"12345", "12345"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PadToFourDigits(in), out) << in;
}

TEST(StringRoutines, DecimalSeparators) {
    struct Case {
        const char* in;
        const char* commaToPoint;
        const char* swapped;
    };
    const Case cases[] = {
        {"1.234,5", "1.234.5", "1,234.5"},
        {"0,5", "0.5", "0.5"},
        {",,..", "....", "..,,"},
        {"", "", ""},
        {"abc", "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommaToPoint(c.in), c.commaToPoint) << c.in;
        EXPECT_EQ(SwapCommaPoint(c.in), c.swapped) << c.in;
    }
}

TEST(StringRoutines, WideToByteStringKeepsTheLowByteOfEachUnit) {
    EXPECT_EQ(WideToByteString(u"\u0100"), std::string(1, '\0'));
    EXPECT_EQ(WideToByteString(u"A\u00e9\u20ac\uFFFF"), "A\xE9\xAC\xFF");
    EXPECT_EQ(WideToByteString(u""), "");
}

TEST(StringRoutines, RemoveAmpersandsDeletesEveryAccelerator) {
    EXPECT_EQ(RemoveAmpersands(u"&File"), u"File");
    EXPECT_EQ(RemoveAmpersands(u"Save && &Close"), u"Save  Close");
    EXPECT_EQ(RemoveAmpersands(u"&"), u"");
}

}  // namespace
}  // namespace halvora
