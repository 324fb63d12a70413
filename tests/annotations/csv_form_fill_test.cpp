// Reading the first line of a CSV file for the form filling, and the filling itself.
#include "annotation_fixture.h"

#include "annotations/comment_links.h"
#include "annotations/csv_form_fill.h"

namespace halvora::testing {
namespace {

using Values = std::vector<std::u16string>;

// Reading stops at the first line break, so "next" is ignored. A separator at the end adds an
// empty value, and empty input gives one empty value, not none. Quotes keep a semicolon inside a
// value, and a doubled quote stands for one. Between quoted values a comma separates as well, and
// the blank after it is skipped. Bytes that are not valid UTF-8 are read as Windows-1252, as with
// \xE9t\xE9.
TEST(CsvLineReader, Values) {
    struct Case {
        std::string bytes;
        Values values;
    } cases[] = {
        {"\"Miller\";\"Anna\";\"ON\"\r\nnext", {u"Miller", u"Anna", u"ON"}},
        {"Miller;Anna;x", {u"Miller", u"Anna", u"x"}},
        {"a;;b", {u"a", u"", u"b"}},
        {"a;b;\n", {u"a", u"b", u""}},
        {"Line1\\nLine2", {u"Line1\\nLine2"}},  // escapes are the filling's
        {"\"say \"\"hi\"\"\";\"x\"", {u"say \"hi\"", u"x"}},
        {"\"a;b\", \"c\"", {u"a;b", u"c"}},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9;\xE2\x82\xAC", {u"\u00e9t\u00e9", u"\u20ac"}},  // UTF-8 with its mark
        {"\xC3\xA9t\xC3\xA9", {u"\u00e9t\u00e9"}},                                   // valid UTF-8
        {"\xE9t\xE9;\x80", {u"\u00e9t\u00e9", u"\u20ac"}},                             // Windows-1252
        {"", {u""}},
    };
    for (const Case& c : cases) {
        const CsvLine line = ReadCsvFirstLine(c.bytes);
        EXPECT_TRUE(line.error.empty()) << c.bytes;
        EXPECT_EQ(line.values, c.values) << c.bytes;
    }
}

TEST(CsvLineReader, RefusedLines) {
    // The explicit lengths keep the NUL bytes in the strings. The others fail for a byte
    // Windows-1252 leaves undefined, a quote that is never closed, text after a closing quote,
    // quoted and bare values mixed in one line, and a UTF-8 mark followed by bytes that are not
    // UTF-8, where there is no fallback to Windows-1252.
    for (const std::string& bytes : {std::string("\xFF\xFE" "a\0;\0", 6), std::string("a\0b", 3), std::string("a\x81" "b"),
                                     std::string("\"open;b"), std::string("\"a\" b \"c\""), std::string("a;\"b\";c"),
                                     std::string("\xEF\xBB\xBF\xE9")}) {
        EXPECT_FALSE(ReadCsvFirstLine(bytes).error.empty()) << bytes;
    }
}

TEST(CsvLineReader, Escapes) {
    EXPECT_EQ(UnescapeCsvValue(u"Line1\\nLine2"), u"Line1\nLine2");
    EXPECT_EQ(UnescapeCsvValue(u"a\\r\\nb"), u"a\r\nb");
    EXPECT_EQ(UnescapeCsvValue(u"C:\\temp"), u"C:\\temp");  // other backslashes stay
    EXPECT_EQ(UnescapeCsvValue(u"a\\\\b"), u"a\\b");        // the second starts the next escape
    // The input is a, two backslashes and n. The first backslash is dropped and the second forms a
    // line feed with the n, so doubling does not protect an n that follows.
    EXPECT_EQ(UnescapeCsvValue(u"a\\\\n"), u"a\n");
    EXPECT_EQ(UnescapeCsvValue(u"end\\"), u"end\\");
}

class CsvFill : public AnnotationFile {
public:
    // The path depends on the process alone, so each call overwrites the file before it and a
    // single remove at the end of a test is enough. The temporary stream closes at the end of its
    // statement, so the data is written before the path is returned.
    std::string Csv(const std::string& bytes) {
        const std::string path = std::string(std::getenv("HALVORA_TEST_TMP") ? std::getenv("HALVORA_TEST_TMP") : "/tmp") +
                                 "/csvfill-" + std::to_string(::getpid()) + ".csv";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The widgets stand in the order last, first, box. Values are matched to that order and not to
    // the field names.
    void OpenForm() {
        PdfObjects o = OnePage("[4 0 R 5 0 R 6 0 R]", "<< /Fields [4 0 R 5 0 R 6 0 R] >>");
        o.Set(4, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (last) /V (old) /Rect [0 0 100 20] >>");
        o.Set(5, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (first) /V (old) /Rect [0 30 100 50] >>");
        o.Set(6, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /V /Off /AS /Off /Rect [0 60 9 69] "
                 "/AP << /N << /Yes 7 0 R /Off 7 0 R >> >> >>");
        o.Set(7, Stream("/BBox [0 0 9 9]", "0 g"));
        Open(o);
    }
};

TEST_F(CsvFill, FillsByPositionAndRefusesBadLinesWhole) {
    OpenForm();
    // The file holds a backslash and an n, which the filling turns into a line feed. The check box
    // accepts "on" although its state is named /Yes.
    const std::string path = Csv("\"Miller\";\"Line1\\nLine2\";\"on\"");
    ASSERT_TRUE(ImportCSVFile(doc, path));
    EXPECT_EQ(Com(0).text, u"Miller");
    EXPECT_EQ(Com(1).text, u"Line1\nLine2");
    EXPECT_TRUE(Com(2).ischecked);
    EXPECT_TRUE(Com(0).comchanged && Com(2).comchanged);

    // Fewer values fill the first widgets.
    ASSERT_TRUE(ImportCSVFile(doc, Csv("Anna")));
    EXPECT_EQ(Com(0).text, u"Anna");
    // The second widget keeps the value from the import before, as widgets without a value are not
    // cleared.
    EXPECT_EQ(Com(1).text, u"Line1\nLine2");

    // Refused lines change nothing.
    for (const std::string& bad : {std::string("a;b;x"), std::string("a;b;on;d")}) {
        // The first line has a value the check box does not take, the second has four values for
        // three widgets. The leading a would suit the first text field, yet it stays at Anna, so
        // the whole line has to be checked before anything is written.
        EXPECT_FALSE(ImportCSVFile(doc, Csv(bad))) << bad;
        EXPECT_EQ(Com(0).text, u"Anna");
        EXPECT_TRUE(Com(2).ischecked);
    }
    std::remove(path.c_str());
    EXPECT_FALSE(ImportCSVFile(doc, path));  // missing file
    EXPECT_EQ(Com(0).text, u"Anna");
}

// A list with several choices made: its values are read from the array, and the row that lists
// them a line each leaves the array as the file has it; another value replaces it.
TEST_F(CsvFill, SeveralChosenValuesOfAListRoundTrip) {
    PdfObjects o = OnePage("[4 0 R 5 0 R]", "<< /Fields [4 0 R 5 0 R] >>");
    o.Set(4, "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 2097152 /T (list) /Opt [(Ipsum) (Amet \\(x\\) Dolor) "
             "<FEFF00C4>] /V [(Ipsum) (Amet \\(x\\) Dolor) <FEFF00C4>] /Rect [0 0 100 40] >>");
    o.Set(5, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [0 50 100 70] >>");
    Open(o);
    const std::vector<std::u16string> chosen = {u"Ipsum", u"Amet (x) Dolor", u"\u00c4"};
    EXPECT_EQ(ChosenValues(doc, CommentLocator(doc), {0, 0}), chosen);
    // The second annotation is the text field, which has no array of choices and so gives no list
    // at all.
    EXPECT_EQ(ChosenValues(doc, CommentLocator(doc), {0, 1}), std::nullopt);
    const std::u16string raw = Com(0).texts->vraw;
    const std::string path = Csv("\"Ipsum\\nAmet (x) Dolor\\n\xC3\x84\";\"new\"");
    ASSERT_TRUE(ImportCSVFile(doc, path));
    // The row names the same three choices, so the raw /V keeps its spelling, with the escaped
    // brackets and the hex string. The comparison therefore has to use decoded values: \xC3\x84 in
    // the CSV and <FEFF00C4> in the PDF are the same letter.
    EXPECT_EQ(Com(0).texts->vraw, raw);
    EXPECT_EQ(ChosenValues(doc, CommentLocator(doc), {0, 0}), chosen);
    EXPECT_EQ(Com(1).text, u"new");
    ASSERT_TRUE(ImportCSVFile(doc, Csv("\"Amet (x) Dolor\"")));
    EXPECT_EQ(Com(0).text, u"Amet (x) Dolor");
    // A single choice replaces the array with a plain value, so there is no list of choices left
    // to read.
    EXPECT_EQ(ChosenValues(doc, CommentLocator(doc), {0, 0}), std::nullopt);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace halvora::testing
