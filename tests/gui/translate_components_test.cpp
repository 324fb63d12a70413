// The translation of a window's texts: one control of every kind the walk knows, translated from a
// fixture dictionary; the order in which texts new to the dictionary are met; texts that must stay.
#include "dictionary_fixture.h"
#include "foundation/translation.h"
#include "foundation/utf.h"
#include "gui/gui_test_support.h"
#include "gui/small_controls.h"
#include "gui/translate_components.h"
#include "platform/headless_services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace halvora {
namespace {

using namespace halvora::testing;

// English first, German second. The keys carry no "&", since the lookup drops the access key.
// Added() takes the length of this list as the place where new entries begin, so entries can be
// added here without changing it.
const std::vector<DictionaryEntry> kGerman = {
    {u"Form", u"Formular"},       {u"File", u"Datei"},          {u"Open", u"\u00d6ffnen"},
    {u"Caption", u"Beschriftung"}, {u"Hint", u"Hinweis"},        {u"Choice", u"Wahl"},
    {u"Page", u"Seite"},          {u"Push", u"Dr\u00fccken"},   {u"Group", u"Gruppe"},
    {u"Spin hint", u"Drehhinweis"}, {u"One", u"Eins"},           {u"Two", u"Zwei"},
    {u"Column A", u"Spalte A"},   {u"Line 1", u"Zeile 1"},      {u"Line 2", u"Zeile 2"},
    {u"PDF files (*.pdf)", u"PDF-Dateien (*.pdf)"},             {u"Edit text", u"Text bearbeiten"},
    {u"Colour hint", u"Farbhinweis"}, {u"Tool", u"Werkzeug"},
};

// Each test works on its own dictionary file, so texts that one test adds are unknown again in the
// next.
class TranslateComponentsTest : public ::testing::Test {
protected:
    // The file has to exist before the index is built from it. Language 1 selects the German
    // column.
    void SetUp() override {
        WriteDictionary(folder.path() / kTranslationFileName, kGerman);
        translation.BuildTranslationIndex(folder.path(), sink);
        translation.TranslationLanguage = 1;
    }
    // The entries added since the fixture, in the order they were met.
    std::vector<std::u16string> Added() const {
        std::vector<std::u16string> added;
        // New entries are appended behind the 19 of the fixture, so index 19 is the first text the
        // walk met that was not known.
        for (uint32_t i = kGerman.size(); i < translation.TranslationDictionary.count; ++i)
            added.push_back(translation.TranslationDictionary[i].columns[0]);
        return added;
    }

    ScratchFolder folder;
    StderrMessageSink sink;
    Translation translation;
};

// Builds one control of each kind and translates them in a single walk. Several share a text, such
// as "Caption" on a label, a check box and a label inside the group, so one entry has to serve
// them all.
TEST_F(TranslateComponentsTest, OneControlOfEachKind) {
    QDialog form;
    form.setWindowTitle("Form");
    auto* bar = new QMenuBar(&form);
    QMenu* file = bar->addMenu("&File");
    QAction* open = file->addAction("&Open");
    auto* tools = new QToolBar(&form);
    QAction* tool = tools->addAction("Tool");
    // A second translation would look up the German text, which is not a key, and the dictionary
    // would grow. The count at the end would show that.
    tools->addAction(open);  // in two bars, translated once
    auto* label = new QLabel("Caption", &form);
    auto* check = new QCheckBox("Caption", &form);
    check->setToolTip("Hint");
    auto* radio = new QRadioButton("Choice", &form);
    auto* tabs = new QTabWidget(&form);
    // The page has no parent until addTab takes it over. The button on it tests that the walk also
    // reaches controls inside a tab.
    auto* page = new QWidget;
    tabs->addTab(page, "Page");
    auto* push = new QPushButton("Push", page);
    push->setToolTip("Hint");
    auto* group = new QGroupBox("Group", &form);
    auto* inGroup = new QLabel("Caption", group);
    auto* spin = new QSpinBox(&form);
    spin->setToolTip("Spin hint");
    auto* tagged = new QSpinBox(&form);
    tagged->setToolTip("Spin hint");
    // The same hint as on the box above, so only the tag can explain why this one stays English.
    tagged->setProperty("tag", 99);
    auto* combo = new QComboBox(&form);
    combo->addItems({"One", "Two"});
    // The second item, because a list that is refilled without restoring its selection would not
    // end up on index 1.
    combo->setCurrentIndex(1);
    auto* grid = new QTableWidget(2, 1, &form);
    grid->setHorizontalHeaderLabels({"Column A"});
    grid->setItem(0, 0, new QTableWidgetItem("One"));  // cells below the titles stay
    auto* list = new QTreeWidget(&form);
    list->setHeaderLabels({"Column A"});
    auto* dialog = new QFileDialog(&form);
    dialog->setNameFilters({"PDF files (*.pdf)"});
    // The two lines are separate dictionary entries, so the memo is translated line by line and
    // joined again.
    auto* memo = new QPlainTextEdit("Line 1\nLine 2", &form);
    auto* edit = new QLineEdit("Edit text", &form);
    auto* colour = new TVarenColorComboBox(&form);
    colour->setToolTip("Colour hint");

    // Taken just before the walk, as the reference for the check that no text was added.
    const uint32_t before = translation.TranslationDictionary.count;
    TranslateComponents(&form, translation);

    EXPECT_EQ(form.windowTitle(), "Formular");
    // "&File" is found as "File"; menu items keep an access key.
    EXPECT_EQ(file->title(), "&Datei");
    // The "&" is removed for the lookup and put back in front of the result: "&Open" is found as
    // "Open" and becomes "&" plus the German word.
    EXPECT_EQ(open->text(), QString::fromStdU16String(u"&\u00d6ffnen"));
    EXPECT_EQ(tool->text(), "Werkzeug");
    EXPECT_EQ(label->text(), "Beschriftung");
    EXPECT_EQ(check->text(), "Beschriftung");
    EXPECT_EQ(check->toolTip(), "Hinweis");
    EXPECT_EQ(radio->text(), "Wahl");
    EXPECT_EQ(tabs->tabText(0), "Seite");
    EXPECT_EQ(push->text(), QString::fromStdU16String(u"Dr\u00fccken"));
    EXPECT_EQ(push->toolTip(), "Hinweis");
    EXPECT_EQ(group->title(), "Gruppe");
    EXPECT_EQ(inGroup->text(), "Beschriftung");
    EXPECT_EQ(spin->toolTip(), "Drehhinweis");
    EXPECT_EQ(tagged->toolTip(), "Spin hint");  // tagged 99: kept
    EXPECT_EQ(combo->itemText(0), "Eins");
    EXPECT_EQ(combo->itemText(1), "Zwei");
    EXPECT_EQ(combo->currentIndex(), 1);  // the selection is kept
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Spalte A");
    EXPECT_EQ(grid->item(0, 0)->text(), "One");
    EXPECT_EQ(list->headerItem()->text(0), "Spalte A");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"PDF-Dateien (*.pdf)"});
    EXPECT_EQ(memo->toPlainText(), "Zeile 1\nZeile 2");
    EXPECT_EQ(edit->text(), "Text bearbeiten");
    EXPECT_EQ(colour->toolTip(), "Farbhinweis");
    // The colour box has a language of its own for its colour names, which the walk sets along
    // with the hint.
    EXPECT_EQ(colour->Language(), TCLanguage::lgDeutsch);
    // Everything was known, and nothing Qt makes inside its widgets came into the dictionary.
    EXPECT_EQ(translation.TranslationDictionary.count, before) << ToUtf8(Added().empty() ? u"" : Added().front());
}

// The order of the new entries shows the order of the walk, which a later change could alter
// without any text being translated wrongly.
TEST_F(TranslateComponentsTest, NewTextsAreAddedOnceBreadthFirstFromTheLastChild) {
    QDialog form;
    new QLabel("Unknown A", &form);
    auto* group = new QGroupBox("Unknown group", &form);
    new QLabel("Unknown inner", group);
    // As the group's last child this label is met before "Unknown inner", but the form's own
    // "Unknown A" has already been added by then. So the result holds four texts for five
    // controls.
    new QLabel("Unknown A", group);  // met twice, added once
    new QLabel("Unknown C", &form);
    const auto file = folder.path() / kTranslationFileName;
    // Measured after SetUp has written the fixture, so any growth comes from the walk.
    const auto size = std::filesystem::file_size(file);
    TranslateComponents(&form, translation);
    // The form's children from the last, then the group's from the last.
    EXPECT_EQ(Added(), (std::vector<std::u16string>{u"Unknown C", u"Unknown group", u"Unknown A", u"Unknown inner"}));
    EXPECT_GT(std::filesystem::file_size(file), size);  // written with the new texts

    // Translating again finds them all: nothing more is added.
    TranslateComponents(&form, translation);
    // Still the four from the first walk, as Added() counts from the fixture's end and not from
    // the last call.
    EXPECT_EQ(Added().size(), 4u);
}

// Language 0 is English, the language the texts are written in, so the walk runs and reports its
// progress but leaves the labels alone.
TEST_F(TranslateComponentsTest, ProgressRunsToAHundredAndEnglishLeavesTexts) {
    QDialog form;
    for (int i = 0; i < 4; ++i) new QLabel("Caption", &form);
    std::vector<int> steps;
    translation.TranslationLanguage = 0;
    TranslateComponents(&form, translation, [&](int p) { steps.push_back(p); });
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 100);
    // Equal neighbours are allowed: the progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // "Caption" has a German entry, so the labels stay English because of the language and not for
    // lack of a translation.
    for (QLabel* l : form.findChildren<QLabel*>()) EXPECT_EQ(l->text(), "Caption");
}

}  // namespace
}  // namespace halvora
