// CSV exports: the text table's rows and cells, and the form-field row.
#include "export/csv_fields.h"
#include "export/csv_table.h"
#include "export/csv_text.h"

#include "annotations/comment_links.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace halvora {
namespace {

using Rows = std::vector<std::u16string>;

// A run of height 10 points, 1 pixel per point, 6 points per character.
TableRun MakeRun(double x, double y, std::u16string text, std::vector<float> adds = {}) {
    TableRun r;
    r.xp = x;
    r.yp = y;
    r.hoch = 10;
    r.left = static_cast<int32_t>(x);
    r.right = static_cast<int32_t>(x + 6 * static_cast<double>(text.size()));
    r.height = 10;
    r.text = std::move(text);
    r.adds = adds.empty() ? std::vector<float>(r.text.size(), 0.0f) : std::move(adds);
    return r;
}

TEST(CsvTable, CellsAndRows) {
    struct Case {
        const char* name;
        std::vector<TableRun> runs;
        Rows expected;
    };
    const Case cases[] = {
        {"50 points apart: two cells", {MakeRun(0, 100, u"A"), MakeRun(56, 100, u"B")}, {u"\"A\";\"B\""}},
        {"closer than the first run's height: one cell, no blank between",
         {MakeRun(12, 100, u"B"), MakeRun(0, 100, u"A")},
         {u"\"AB\""}},
        {"a line each, top down", {MakeRun(0, 50, u"low"), MakeRun(0, 100, u"high")}, {u"\"high\"", u"\"low\""}},
        {"spacing above half a unit after each character: a cell each",
         {MakeRun(0, 100, u"ABC", {1, 1, 1})},
         {u"\"A\";\"B\";\"C\""}},
        {"small spacing keeps the run whole", {MakeRun(0, 100, u"ABC", {0.5f, -0.5f, 0})}, {u"\"ABC\""}},
        {"a quote in the text stays in its cell", {MakeRun(0, 100, u"say \"hi\"")}, {u"\"say \"\"hi\"\"\""}},
        {"a cell continued over three runs, then a new one",
         {MakeRun(0, 100, u"a"), MakeRun(8, 100, u"b"), MakeRun(16, 100, u"c"), MakeRun(80, 100, u"d")},
         {u"\"abc\";\"d\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableRows(c.runs), c.expected);
    }
    EXPECT_TRUE(TableRows({}).empty());
}

TEST(CsvText, EscapedValuesAndCells) {
    EXPECT_EQ(EscapeCSVValue(u"two\r\nlines \"quoted\""), u"two\\r\\nlines \"\"quoted\"\"");
    std::u16string line;
    AddCSVCell(line, u"a");
    AddCSVCell(line, u"");
    EXPECT_EQ(line, u"\"a\";\"\"");
    CsvBytes csv;
    csv.AddLine(u"\"\u00e4\"");
    EXPECT_EQ(csv.bytes(), "\xEF\xBB\xBF\"\xC3\xA4\"\r\n");
}

TComment Widget(std::u16string formtype, int32_t ffflags, std::u16string value, bool checked = false) {
    TComment c;
    c.kind = kAnnotWidget;
    c.texts.Edit().formtype = std::move(formtype);
    c.ffflags = ffflags;
    c.text = std::move(value);
    c.textsetted = !c.text.empty();
    c.ischecked = checked;
    return c;
}

TEST(CsvFields, OneRowInDocumentOrder) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    EXPECT_EQ(FormFieldsCsvRow(doc), u"");
    doc.pages.Add();
    doc.pages.Add();
    TComment note;
    note.kind = kAnnotText;
    note.text = u"not a field";
    *doc.pages[0].comments.Add() = Widget(u"/Tx", 0, u"two\r\nlines \"quoted\"");
    *doc.pages[0].comments.Add() = std::move(note);
    *doc.pages[0].comments.Add() = Widget(u"/Btn", 0, u"", true);
    *doc.pages[1].comments.Add() = Widget(u"/Btn", kFfRadio, u"");
    *doc.pages[1].comments.Add() = Widget(u"/Btn", kFfPushButton, u"Press");
    EXPECT_EQ(FormFieldsCsvRow(doc), u"\"two\\r\\nlines \"\"quoted\"\"\";\"ON\";\"OFF\";\"Press\"");

    // The file holds the row as its one line; a folder that cannot be written gets message 5.
    const auto folder = std::filesystem::temp_directory_path() / ("halvora-csv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(ExportCSVFile(doc, (folder / "f.csv").string()));
    std::ifstream in(folder / "f.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "\xEF\xBB\xBF\"two\\r\\nlines \"\"quoted\"\"\";\"ON\";\"OFF\";\"Press\"\r\n");
    EXPECT_FALSE(ExportCSVFile(doc, (folder / "missing" / "f.csv").string()));
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_NE(hs.messages.shown()[0].find(u"missing"), std::u16string::npos);
    std::filesystem::remove_all(folder);
}

// Values come out as the file stores them, also when the widget's field lies on another page:
// a check box whose field record is on page 1 is still a check box on page 2, and a text widget
// shows the value its field keeps, with its CR line ends and a last CR left as they are.
TEST(CsvFields, ValuesAsStoredAndFieldsAcrossPages) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    doc.pages.Add();
    doc.pages.Add();
    TComment box = Widget(u"/Btn", 0, u"");
    box.comobj = 10;
    TComment text = Widget(u"/Tx", 0, u"one\rtwo\r");
    text.kind = 0;  // a field without a widget of its own
    text.comobj = 11;
    auto kid = [](int32_t parent, bool checked) {
        TComment w = Widget(u"", 0, u"", checked);
        w.parentsetted = true;
        w.parentobj = parent;
        return w;
    };
    *doc.pages[0].comments.Add() = std::move(box);
    *doc.pages[0].comments.Add() = std::move(text);
    *doc.pages[1].comments.Add() = kid(10, true);
    *doc.pages[1].comments.Add() = kid(11, false);
    EXPECT_EQ(FormFieldsCsvRow(doc), u"\"OFF\";\"ON\";\"one\\rtwo\\r\"");
}

// A list with several choices made gives them all, a line each; once changed, its one value.
TEST(CsvFields, SeveralChosenValuesOfAList) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    doc.pages.Add();
    TComment list = Widget(u"/Ch", 1 << 21, u"Ipsum");
    list.texts.Edit().vraw = u"[ (Ipsum) (Amet; Dolor) ] ";
    list.texts.Edit().vrawshown = u"Ipsum";
    *doc.pages[0].comments.Add() = std::move(list);
    EXPECT_EQ(FormFieldsCsvRow(doc), u"\"Ipsum\\nAmet; Dolor\"");
    doc.pages[0].comments[0].text = u"Amet; Dolor";
    EXPECT_EQ(FormFieldsCsvRow(doc), u"\"Amet; Dolor\"");
}

}  // namespace
}  // namespace halvora
