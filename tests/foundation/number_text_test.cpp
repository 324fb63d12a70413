#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace halvora {
namespace {

TEST(FloatToStrPlain, Examples) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.5f, "0.5"},
        {2.0f, "2"},
        {-1.5f, "-1.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0.100000001490116"},               // the single's own binary expansion
        {6.0f / 72.0f, "0.0833333358168602"},
        {72.0f / 72.0f * 25.39995f, "25.3999500274658"},
        {123456.789f, "123456.7890625"},
        {0.0005f, "0.000500000023748726"},          // exponent -4: still plain
        {0.0001f, "0.0001000000"},                  // the single lies below 1E-4: ten decimals
        {0.00001f, "0.0000100000"},
        {-0.00002f, "-0.0000200000"},
        {1e-12f, "0.0000000000"},
        {-1e-12f, "0.0000000000"},
        {999999986991104.0f, "999999986991104"},    // 1E15 as a single: fifteen digits fit
        {1e16f, "10000000272564224.0000000000"},
        {std::nextafter(1e20f, 0.0f), "99999993207994712064.0000000000"},  // largest single below 1E20
        {1e20f, "999999999999999999"},
        {1e25f, "999999999999999999"},
        {-1e25f, "999999999999999999"},
        {std::numeric_limits<float>::infinity(), "999999999999999999"},
        {-std::numeric_limits<float>::infinity(), "999999999999999999"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStrPlain(c.value), c.text) << c.value;
        // The appending form adds the same text after what is there.
        std::string line = "d=";
        AppendFloatPlain(line, c.value);
        EXPECT_EQ(line, std::string("d=") + c.text) << c.value;
    }
}

// The rule written out with printf in the C locale: general format, 15 digits; where that
// shows an exponent, ten fixed decimals.
std::string Reference(float value) {
    char text[128];
    std::snprintf(text, sizeof text, "%.15G", double(value));
    if (std::string(text).find('E') != std::string::npos) std::snprintf(text, sizeof text, "%.10f", double(value));
    return text;
}

TEST(FloatToStrPlain, AgreesWithTheGeneralFormatRuleAcrossMagnitudes) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> exponent(-9.0, 19.9);
    for (int i = 0; i < 20000; ++i) {
        const float value = static_cast<float>(std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1));
        if (std::fabs(value) < 1e-6f) continue;  // where rounding to zero signs differ
        ASSERT_EQ(FloatToStrPlain(value), Reference(value)) << value;
    }
}

// Where the digits are worked out in integers, what printf gets from the exact value: digits
// that end exactly half-way round to the even neighbour, and the singles on both sides of each
// power of ten (where the first digit moves) and of 2^24 (where whole numbers begin).
TEST(FloatToStrPlain, RoundsHalfToEvenAndKeepsTheDigitsAtPowersOfTen) {
    const std::pair<float, const char*> ties[] = {
        {2048.000244140625f, "2048.00024414062"},  // ...62|5: down to the even 2
        {2048.000732421875f, "2048.00073242188"},  // ...87|5: up to the even 8
        {-3000.000244140625f, "-3000.00024414062"},
        {0.000244140625f, "0.000244140625"},  // short: shown whole
    };
    for (const auto& [value, text] : ties) EXPECT_EQ(FloatToStrPlain(value), text) << value;
    std::vector<float> around = {16777216.0f};
    for (int k = -4; k <= 7; ++k) around.push_back(static_cast<float>(std::pow(10.0, k)));
    for (const float centre : around) {
        float below = centre, above = centre;
        for (int i = 0; i < 64; ++i) {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
            for (const float v : {below, above, -below, -above})
                ASSERT_EQ(FloatToStrPlain(v), Reference(v)) << v;
        }
    }
}

TEST(FloatToStrPlain, IgnoresTheProgramsLocale) {
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    EXPECT_EQ(FloatToStrPlain(0.5f), "0.5");
    EXPECT_EQ(StrToFloatChecked("1.5", 1), 1.5);
    std::locale::global(previous);
}

TEST(FloatToStrGeneral, RealsWithFifteenDigitsAndExponentsAtTheEnds) {
    const std::pair<double, const char*> cases[] = {
        {10 * 0.01, "0.1"},  // the double's 0.1000000000000000055... rounds to 15 digits
        {9.0, "9"},
        {-12.5, "-12.5"},
        {-0.0, "0"},
        {0.25 * 1999, "499.75"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.000015, "1.5E-5"},
        {1e15, "1E15"},
        {-2.5e-300, "-2.5E-300"},
        {123456789012345.0, "123456789012345"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStrGeneral(value), text) << value;
}

TEST(StrToFloatChecked, Converts) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},      {"--5", -5},     {"-5", -5},         {"+2", 2},       {"  3  ", 3},
        {".5", 0.5},       {"-.25", -0.25}, {"5.", 5},          {"1e3", 1000},   {"1E-2", 0.01},
        {"2.5e+1", 25},    {"0", 0},        {"1e-400", 0},      {"007", 7},      {"--999999999999", -999999999999.0},
        {"999999999998", 999999999998.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(StrToFloatChecked(c.text, 1), c.value) << c.text;
}

// Plain decimals, read the quick way, give the correctly rounded double bit for bit (the sign
// of zero too), up to 19 digits with leading zeros, a point at either end, or a sign.
TEST(StrToFloatChecked, PlainDecimalsAreReadToTheNearestDouble) {
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 200000; ++i) {
        std::string body;
        const int digits = 1 + static_cast<int>(random() % 20);
        const int point = random() % 3 == 0 ? -1 : static_cast<int>(random() % (digits + 1));
        for (int k = 0; k < digits; ++k) {
            if (k == point) body += '.';
            body += static_cast<char>('0' + (random() % 4 == 0 ? 9 * (random() % 2) : random() % 10));
        }
        if (point == digits) body += '.';
        double expected = 0;
        std::from_chars(body.data(), body.data() + body.size(), expected);
        if (expected == 999999999999.0) continue;  // refused on purpose
        const bool negative = random() % 2 == 1;
        const std::string text = (negative ? "-" : random() % 4 == 0 ? "+" : "") + body;
        const double got = StrToFloatChecked(text, 1);
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(negative ? -expected : expected)) << text;
    }
}

TEST(StrToFloatChecked, RefusesWithTheSiteInTheMessage) {
    struct Case {
        const char* text;
        int site;
        const char* message;
    };
    const Case cases[] = {
        {"abc", 12, "StrToFloat error Str to Convert: abc;12"},
        {"", 3, "StrToFloat error Str to Convert: ;3"},
        {"   ", 3, "StrToFloat error Str to Convert:    ;3"},
        {"1,5", 4, "StrToFloat error Str to Convert: 1,5;4"},
        {"---5", 5, "StrToFloat error Str to Convert: --5;5"},  // shortened by one for the second try
        {"--", 5, "StrToFloat error Str to Convert: -;5"},
        {"999999999999", 7, "StrToFloat error Str to Convert: 999999999999;7"},
        {"1e", 8, "StrToFloat error Str to Convert: 1e;8"},
        {"1e999", 8, "StrToFloat error Str to Convert: 1e999;8"},
        {".", 9, "StrToFloat error Str to Convert: .;9"},
        {"1 2", 9, "StrToFloat error Str to Convert: 1 2;9"},
        {"0x10", 9, "StrToFloat error Str to Convert: 0x10;9"},
        {"nan", 9, "StrToFloat error Str to Convert: nan;9"},
        {"inf", 9, "StrToFloat error Str to Convert: inf;9"},
        {"\t1", 9, "StrToFloat error Str to Convert: \t1;9"},
        {"1.5.", 9, "StrToFloat error Str to Convert: 1.5.;9"},
    };
    for (const Case& c : cases) {
        try {
            StrToFloatChecked(c.text, c.site);
            ADD_FAILURE() << "converted: " << c.text;
        } catch (const StrToFloatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(FloatToStrFixed, EighteenDecimalsCarryEighteenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, "1.000000000000000000"},
        {-0.5f, "-0.500000000000000000"},
        {0.0f, "0.000000000000000000"},
        {-0.0f, "0.000000000000000000"},
        {0.00390625f, "0.003906250000000000"},
        {256.0f, "256.000000000000000000"},
        {-20.0f, "-20.000000000000000000"},
        // The single nearest 0.1 has more digits than 18 significant ones: the rest are zeros.
        {0.1f, "0.100000001490116119"},
        {123456.7890625f, "123456.789062500000000000"},
        {1e-20f, "0.000000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrFixed18(c.value), c.text) << c.value;
    EXPECT_EQ(FloatToStrFixed18(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(FloatToStrFixed18(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(FloatToStrFixed, TwoDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{1.1f, "1.10"}, {1 / 1.1f, "0.91"}, {-100.0f, "-100.00"}, {-0.001f, "0.00"},
                          {200.0f, "200.00"}, {1.2e-14f, "0.00"}};
    for (const Case& c : cases) EXPECT_EQ(FloatToStrFixed2(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace halvora
