// The replace engine, prices, the "*" matcher and the "?" position.
#include "edit/text/replace_engine.h"

#include <gtest/gtest.h>

#include <optional>

namespace halvora {
namespace {

TEST(ReplaceEngine, PlainReplacement) {
    struct Case {
        std::u16string text, search, replacement;
        std::optional<std::u16string> result;  // nullopt: nothing replaced
    };
    const std::vector<Case> cases = {
        {u"aaa", u"a", u"b", u"bbb"},
        {u"a", u"a", u"aaa", u"aaa"},           // the scan goes on behind the replacement and ends
        {u"xx", u"x", u"", u""},
        {u"Hello", u"H?llo", u"Hi", u"Hi"},
        {u"HALLO there", u"h?llo", u"Hi", u"Hi there"},  // ASCII letters without regard to case
        {u"\u00e9t\u00e9", u"\u00c9", u"E", std::nullopt},  // accented letters must match exactly
        {u"\u00e9t\u00e9", u"\u00e9", u"e", u"ete"},
        {u"abab", u"ab", u"abab", u"abababab"},
        {u"abc", u"", u"x", std::nullopt},        // an empty search text replaces nothing
        {u"ab", u"abc", u"x", std::nullopt},
        // Across the marks between strings, only when the plain scan found nothing.
        {u"ab\u2194cd", u"bc", u"X", u"aX\u2194d"},
        {u"Hel\u2194lo", u"Hello", u"World", u"World\u2194"},
        {u"a\u2194b\u2194c", u"abc", u"", u"\u2194\u2194"},
        {u"bc\u2194b\u2194c", u"bc", u"X", u"X\u2194b\u2194c"},  // the first scan replaced: no second one
        {u"ab\u2194cd", u"b?c", u"X", u"aXd"},                  // the plain scan's "?" takes a mark too
        {u"ab\u2194cd", u"b?d", u"X", u"aX\u2194"},             // the second scan passes the mark first
        // A ligature stands for its letters; one no match touches stays one character, and one a
        // match takes only part of keeps its other letters.
        {u"o\uFB03ce", u"office", u"job", u"job"},
        {u"o\uFB03ce \uFB01le", u"file", u"doc", u"o\uFB03ce doc"},
        {u"o\uFB03ce", u"fice", u"X", u"ofX"},
        {u"o\uFB03ce", u"o\uFB03", u"X", u"Xce"},
        {u"stu\u2194\uFB00", u"stuff", u"Y", u"Y\u2194"},
    };
    for (const Case& c : cases) {
        std::u16string s = c.text;
        ReplaceSettings settings;
        settings.search = c.search;
        settings.replacement = c.replacement;
        const bool replaced = SuchundErsetz(s, settings);
        EXPECT_EQ(replaced, c.result.has_value()) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(s, c.result.value_or(c.text));
    }
}

TEST(ReplaceEngine, Prices) {
    struct Case {
        std::u16string text;
        bool comma;
        double factor;
        std::optional<std::u16string> result;
    };
    const std::vector<Case> cases = {
        {u" 12,- ", true, 2, u" 24,00 "},
        {u"9,99", true, 2, u"19,98"},
        {u"12,5", true, 2, std::nullopt},
        {u"1.234,56", true, 2, std::nullopt},
        {u"10.00", false, 1.5, u"15.00"},
        {u"10.-", false, 1.5, u"15.00"},
        {u"10", false, 1.5, std::nullopt},
        {u"  10.00 ", false, 1.5, u"  15.00 "},
        {u"10,00", false, 1.5, std::nullopt},   // the other separator is no price
        {u"10.0\u21940", false, 2, u"20.00"},   // marks go
        {u",-", true, 2, std::nullopt},
        {u"   ", false, 2, std::nullopt},
        {u"EUR 10.00", false, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        std::u16string s = c.text;
        ReplaceSettings settings;
        settings.prices = true;
        settings.price = {c.comma, c.factor};
        EXPECT_EQ(SuchundErsetz(s, settings), c.result.has_value()) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(s, c.result.value_or(c.text));
    }
}

TEST(CompareWildString, ContainsWithStarsAndQuestionMarks) {
    struct Case {
        std::u16string wild, name;
        bool match;
    };
    const std::vector<Case> cases = {
        {u"A*B", u"XAYYB", true},  {u"A*B", u"XBYYA", false}, {u"A?C", u"ZABCZ", true},
        {u"A?C", u"AC", false},    {u"", u"", true},          {u"ABC", u"AB", false},
        {u"A*B*C", u"AXBXC", true}, {u"A*B*C", u"AXCXB", false}, {u"*****", u"", true},  // five are still allowed
        {u"a", u"A", false},       // exact: callers upper-case both sides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareWildString(c.wild, c.name), c.match)
            << std::string(c.wild.begin(), c.wild.end()) << " in " << std::string(c.name.begin(), c.name.end());
    }
}

TEST(CompareWildString, SevenStarsAreAnError) {
    EXPECT_NO_THROW(CompareWildString(u"******", u"X"));
    try {
        CompareWildString(u"*******", u"TEXT");
        FAIL() << "no error";
    } catch (const WildcardError& e) {
        EXPECT_STREQ(e.what(), "CompareWildString(*******, TEXT)\r\ntoo many levels of '*'");
    }
}

TEST(Poswildcard, FirstPosition) {
    EXPECT_EQ(poswildcard(u"LO", u"HELLO"), 4);
    EXPECT_EQ(poswildcard(u"L?O", u"HELLO"), 3);
    EXPECT_EQ(poswildcard(u"X", u"HELLO"), 0);
    EXPECT_EQ(poswildcard(u"", u"HELLO"), 0);
    EXPECT_EQ(poswildcard(u"HELLOS", u"HELLO"), 0);
    EXPECT_EQ(poswildcard(u"*", u"A*B"), 2);  // no "*" wildcard here
}

}  // namespace
}  // namespace halvora
