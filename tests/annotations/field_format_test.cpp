// The shown text of field values under number and percent format scripts.
#include "annotations/field_format.h"

#include <gtest/gtest.h>

namespace halvora {
namespace {

struct FormatCase {
    const char16_t* value;
    const char16_t* script;
    const char16_t* shown;
};

class FieldFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FieldFormat, ShowsTheValueAsTheScriptFormatsIt) {
    EXPECT_EQ(FormatFFString(GetParam().value, GetParam().script), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FieldFormat,
    ::testing::Values(
        FormatCase{u"-1234.5", u"AFNumber_Format(2, 0, 2, 0, \"\\u20AC\", true);", u"\u20AC(1,234.50)"},
        FormatCase{u"0.256", u"AFPercent_Format(1, 0);", u"25.6%"},
        // The four separator styles.
        FormatCase{u"12345.5", u"AFNumber_Format(2, 0, 0, 0, \"\", false);", u"12,345.50"},
        FormatCase{u"12345.5", u"AFNumber_Format(2, 1, 0, 0, \"\", false);", u"12345.50"},
        FormatCase{u"12345.5", u"AFNumber_Format(2, 2, 0, 0, \"\", false);", u"12.345,50"},
        FormatCase{u"12345.5", u"AFNumber_Format(2, 3, 0, 0, \"\", false);", u"12345,50"},
        // No separator behind a leading minus; a negative style below 2 keeps the minus.
        FormatCase{u"-123456", u"AFNumber_Format(0, 0, 0, 0, \" $\", false);", u"-123,456 $"},
        FormatCase{u"999", u"AFNumber_Format(0, 0, 0, 0, \"\", false);", u"999"},
        // A value that is no number: no number text, the currency alone; percent counts it as 0.
        FormatCase{u"", u"AFNumber_Format(2, 0, 0, 0, \"EUR \", true);", u"EUR "},
        FormatCase{u"abc", u"AFPercent_Format(2, 0);", u"0.00%"},
        // No recognised call, or a name without "(": unchanged.
        FormatCase{u"12", u"event.value = 1;", u"12"},
        FormatCase{u"12", u"AFNumber_Format", u"12"},
        // Dates and times are left as they are; the longer name is not read as the shorter.
        FormatCase{u"2024-01-02", u"AFDate_FormatEx(\"dd.mm.yyyy\");", u"2024-01-02"},
        FormatCase{u"7:05", u"AFTime_Format(0);", u"7:05"},
        // The percent format is looked for first, wherever it stands.
        FormatCase{u"0.5", u"AFNumber_Format(2,0,0,0,\"\",false); AFPercent_Format(0, 0);", u"50%"}));

}  // namespace
}  // namespace halvora
