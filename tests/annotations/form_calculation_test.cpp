// Field calculation: the recognised calls on a table of field values, and the calculation order
// over the records of a document.
#include "annotation_fixture.h"

#include "annotations/form_calculation.h"

#include <map>

namespace halvora::testing {
namespace {

using Values = std::map<std::u16string, std::u16string>;

// Runs a script without any document: the callback answers each field name from the map, and
// nullopt means no such field. The result is nullopt when the script yields no value, which
// differs from a result of 0. The order tests further down use real records instead.
std::optional<std::u16string> Calc(const std::u16string& script, const Values& values) {
    return InterPretScript(script, [&](std::u16string_view name) -> std::optional<std::u16string> {
        // The map's keys are std::u16string and its default comparison does not accept a view, so
        // the name is copied for the lookup.
        const auto it = values.find(std::u16string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    });
}

// Operands that are missing or not numeric are left out, also from the divisor: AVG of 2, 4 and x
// is 6 / 2 = 3. With no operand left, SUM gives 0 and PRD gives 1, while AVG and MIN have no
// result.
TEST(FieldCalculation, Operations) {
    const Values v{{u"a", u"2"}, {u"b", u"4"}, {u"c", u"x"}, {u"d", u"5"}, {u"e", u"3"}, {u"f", u"9"},
                   {u"g", u"2,5"}, {u"t", u"0.1"}, {u"u", u"0.2"}, {u"N.REM1", u"7"}};
    struct Case {
        const char16_t* script;
        std::optional<std::u16string> result;
    } cases[] = {
        {u"AFSimple_Calculate(\"SUM\", new Array (\"a\", \"b\"));", u"6"},
        {u"AFSimple_Calculate(\"PRD\", new Array (\"a\", \"b\", \"e\"));", u"24"},
        {u"AFSimple_Calculate(\"AVG\", new Array (\"a\", \"b\", \"c\"));", u"3"},  // a text is no operand
        {u"AFSimple_Calculate(\"MIN\", new Array (\"d\", \"e\", \"f\"));", u"3"},
        {u"AFSimple_Calculate(\"MAX\", new Array (\"d\", \"e\", \"f\"));", u"9"},
        {u"AFSimple_Calculate(\"MIN\", new Array (\"c\", \"missing\"));", std::nullopt},
        {u"AFSimple_Calculate(\"AVG\", new Array ());", std::nullopt},
        {u"AFSimple_Calculate(\"SUM\", new Array ());", u"0"},
        {u"AFSimple_Calculate(\"PRD\", new Array ());", u"1"},
        {u"AFSimple_Calculate(\"SUM\", new Array (\"g\", \"a\"));", u"4.5"},  // decimal comma
        {u"AFSimple_Calculate(\"SUM\", new Array (\"t\", \"t\"));", u"0.2"},  // double precision
        {u"AFSimple_Calculate(\"SUM\", new Array (\"t\", \"u\"));", u"0.3"},
        {u"AFSimple_Calculate(\"SUM\", new Array (\" N.REM1 \", \"a\"));", u"9"},  // full names, trimmed
        {u"AFSimple_Calculate(\"MEDIAN\", new Array (\"a\"));", std::nullopt},
        {u"event.value = 1;", std::nullopt},
        {u"AFSimple_Calculate(\"SUM\", new Array (\"a\", \"b", u"2"},  // an open quote ends the list
    };
    // The pointer difference is the index of the failing case.
    for (const Case& c : cases) EXPECT_EQ(Calc(c.script, v), c.result) << &c - cases;
}

// The sum is slightly above 0.3 in binary, so the text must be rounded. Very large and very small
// values are written out in full, without an exponent.
TEST(FieldCalculation, NumberText) {
    EXPECT_EQ(CalculatedNumberText(0.1 + 0.2), u"0.3");
    EXPECT_EQ(CalculatedNumberText(-2.5), u"-2.5");
    EXPECT_EQ(CalculatedNumberText(1e20), u"100000000000000000000");
    EXPECT_EQ(CalculatedNumberText(1e-7), u"0.0000001");
}

// Two pages of text fields: a (1), b (2) and sum on page 1, total on page 2, and a second "a" on
// page 2 that loses to the earlier one.
std::string Field(int obj, const char* name, const char* value, int page, const char* calc = nullptr) {
    // Texts are pasted into PDF strings as they are, so the scripts passed in carry backslashes
    // before their parentheses. The page is given as the object number of the page, not as an
    // index.
    std::string s = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + std::string(name) + ") /V (" + value +
                    ") /Rect [0 0 100 20] /P " + std::to_string(page) + " 0 R";
    if (calc) s += std::string(" /AA << /C << /S /JavaScript /JS (") + calc + ") >> >>";
    return s + " >>";
}

class CalculationOrder : public AnnotationFile {};

TEST_F(CalculationOrder, LowerOrdersFirstAcrossPages) {
    PdfObjects o;
    // /CO lists total before sum, against their order on the pages, so running the fields in page
    // order would give a different sum.
    o.Set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /CO [8 0 R 7 0 R] >> >>");
    o.Set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    o.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R 7 0 R] >>");
    o.Set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [8 0 R 9 0 R] >>");
    o.Set(5, Field(5, "a", "1", 3));
    o.Set(6, Field(6, "b", "2", 3));
    // sum has order 2 (listed second in /CO) but stands before total, which has order 1.
    o.Set(7, Field(7, "sum", "", 3, "AFSimple_Calculate\\(\"SUM\", new Array \\(\"a\", \"b\", \"total\"\\)\\);"));
    o.Set(8, Field(8, "total", "", 4, "AFSimple_Calculate\\(\"PRD\", new Array \\(\"a\", \"b\"\\)\\);"));
    o.Set(9, Field(9, "a", "100", 4));
    Open(o);
    ASSERT_EQ(Com(2).calcorder, 2);
    ASSERT_EQ(Com(0, 1).calcorder, 1);
    CalculateFormFields(doc);
    EXPECT_EQ(Com(0, 1).text, u"2");  // 1 x 2: the first "a" wins
    // Had sum run first, total would still be empty and the result would be 3.
    EXPECT_EQ(Com(2).text, u"5");     // 1 + 2 + 2, after total
    EXPECT_TRUE(Com(2).comchanged);
    // Fields that only supply operands are not marked as changed.
    EXPECT_FALSE(Com(0).comchanged);

    // Switched off: nothing runs.
    Com(0).text = u"10";
    CalcFormCheckExecute(doc);
    CalculateFormFields(doc);
    // With a now 10, another run would make total 20 and sum 32; the old 5 shows that none took
    // place.
    EXPECT_EQ(Com(2).text, u"5");
}

TEST_F(CalculationOrder, ReplaceLeavesBoxesAlone) {
    PdfObjects o = OnePage("[4 0 R 5 0 R 6 0 R 7 0 R]", "<< /Fields [4 0 R 5 0 R 6 0 R] >>");
    o.Set(4, Field(4, "t", "a cat", 3));
    // The value names the entry /cat in the appearance dictionary. Replacing it would leave the
    // box pointing at a state that has no picture.
    o.Set(5, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /V /cat /AS /cat /Rect [0 0 9 9] "
             "/AP << /N << /cat 8 0 R >> >> >>");
    // The flag 65536 makes this a push button, whose value is plain text here and so takes part in
    // the replacement.
    o.Set(6, "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (push) /V (cat) /Rect [0 0 9 9] >>");
    o.Set(7, "<< /Type /Annot /Subtype /Text /Contents (the cat) /Rect [0 0 9 9] >>");
    o.Set(8, Stream("/BBox [0 0 9 9]", "0 g"));
    Open(o);
    // Three records change: the text field, the push button and the note, which is no form field
    // at all.
    EXPECT_EQ(SearchandReplaceinFormFields(doc, u"cat", u"dog"), 3);
    EXPECT_EQ(Com(0).text, u"a dog");
    EXPECT_EQ(Com(1).text.find(u"dog"), std::u16string::npos);
    EXPECT_EQ(Com(2).text, u"dog");
    EXPECT_EQ(Com(3).text, u"the dog");
    EXPECT_FALSE(Com(1).comchanged);
    // An empty search text would match at every position, so it has to end with no replacement.
    EXPECT_EQ(SearchandReplaceinFormFields(doc, u"", u"x"), 0);
}

}  // namespace
}  // namespace halvora::testing
