// The translation editor: edits saved once a second after the last, Find through the cells,
// deleting a row with the index kept right, and the export and import with their failures.
#include "dictionary_fixture.h"
#include "foundation/translation.h"
#include "foundation/translation_exchange.h"
#include "gui/gui_test_support.h"
#include "gui/translation_editor.h"
#include "platform/headless_services.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TranslationEditorTest : public ::testing::Test {
protected:
    // Entries "Text 0" ... "Text 9" with the German "Text k de", and the texts Find looks for.
    void Load(const std::vector<DictionaryEntry>& entries) {
        WriteDictionary(File(), entries);
        translation.BuildTranslationIndex(folder.path(), sink);
        // As at the program's start: the numbered texts follow the fixture's entries.
        translation.TranslateAllMessages();
        translation.TranslationLanguage = 1;
    }
    void LoadTen() {
        std::vector<DictionaryEntry> entries;
        for (int k = 0; k < 10; ++k) {
            const std::string n = std::to_string(k);
            entries.emplace_back(u"Text " + std::u16string(n.begin(), n.end()),
                                 u"Text " + std::u16string(n.begin(), n.end()) + u" de");
        }
        Load(entries);
    }
    fs::path File() const { return folder.path() / kTranslationFileName; }
    void TearDown() override {
        EXPECT_EQ(PendingAnswers(), 0u);
        ClearAnswers();
    }

    ScratchFolder folder;
    StderrMessageSink sink;
    Translation translation;
};

TEST_F(TranslationEditorTest, EditsWithinASecondAreWrittenOnceASecondAfterTheLast) {
    LoadTen();
    TTranslateForm editor(translation, sink);
    editor.FillStringGrid();
    ASSERT_GT(editor.grid()->rowCount(), 10);
    ASSERT_EQ(editor.grid()->columnCount(), 30);
    EXPECT_EQ(editor.grid()->horizontalHeaderItem(1)->text(), "German");
    EXPECT_EQ(editor.grid()->horizontalHeaderItem(25)->text(), "language25");
    const std::string original = Bytes(File());

    // The timings are checked as measured: a slow machine may stretch a wait, never shorten it.
    QElapsedTimer clock;
    clock.start();
    editor.grid()->item(1, 2)->setText("Texte 1");
    QTest::qWait(300);
    editor.grid()->item(2, 2)->setText("Texte 2");
    QTest::qWait(300);
    editor.grid()->item(3, 19)->setText("Tekst 3");
    const qint64 lastEdit = clock.elapsed();
    const bool withinASecond = lastEdit < 950;
    // The edits are in the dictionary at once; the file waits.
    translation.TranslationLanguage = 2;
    EXPECT_EQ(translation.TranslateText(u"Text 1"), u"Texte 1");
    QTest::qWait(500);
    if (clock.elapsed() - lastEdit < 950) {
        EXPECT_EQ(Bytes(File()), original);
        EXPECT_EQ(editor.saves(), 0);
    }
    for (int i = 0; i < 100 && editor.saves() == 0; ++i) QTest::qWait(50);
    EXPECT_GE(clock.elapsed() - lastEdit, 990);  // the timer started just before lastEdit was taken
    if (withinASecond) {
        EXPECT_EQ(editor.saves(), 1);
    }
    Translation reread;
    reread.BuildTranslationIndex(folder.path(), sink);
    reread.TranslationLanguage = 19;
    EXPECT_EQ(reread.TranslateText(u"Text 3"), u"Tekst 3");
    reread.TranslationLanguage = 2;
    EXPECT_EQ(reread.TranslateText(u"Text 2"), u"Texte 2");

    // Closing within the second writes at once.
    editor.grid()->item(4, 2)->setText("Texte 4");
    const int saved = editor.saves();
    editor.accept();
    EXPECT_EQ(editor.saves(), saved + 1);
    EXPECT_FALSE(editor.timer()->isActive());
}

TEST_F(TranslationEditorTest, FindStopsAtEveryCellHoldingTheTextInAnyCase) {
    Load({{u"Open", u""}, {u"Save file", u"Datei speichern"}, {u"Close", u"Schlie\u00dfen"}, {u"Print", u"saved"}});
    TTranslateForm editor(translation, sink);
    editor.FillStringGrid();
    editor.filterEdit()->setText("SAVE");
    // Yes at "Save file" goes on to "saved"; No there ends the search.
    AnsweredTexts().clear();
    AnswerBoxes({QMessageBox::Yes, QMessageBox::No});
    editor.FilterBtnClick();
    EXPECT_EQ(AnsweredTexts(), (std::vector<QString>{"Search again?", "Search again?"}));
    EXPECT_EQ(editor.grid()->currentRow(), 3);
    EXPECT_EQ(editor.grid()->currentColumn(), 1);
    // No at the first match stops there.
    AnswerBoxes({QMessageBox::No});
    editor.FilterBtnClick();
    EXPECT_EQ(editor.grid()->currentRow(), 1);
    EXPECT_EQ(editor.grid()->currentColumn(), 0);
    // An empty text finds nothing and asks nothing.
    editor.filterEdit()->clear();
    AnsweredTexts().clear();
    editor.FilterBtnClick();
    EXPECT_TRUE(AnsweredTexts().empty());
}

TEST_F(TranslationEditorTest, DeletingARowKeepsLaterTextsTranslated) {
    LoadTen();
    TTranslateForm editor(translation, sink);
    editor.FillStringGrid();
    const int rows = editor.grid()->rowCount();
    const uint32_t entries = translation.TranslationDictionary.count;
    // The fifth row of the ten texts.
    editor.grid()->setCurrentCell(4, 0);
    AnsweredTexts().clear();
    AnswerNextBox(QMessageBox::Yes);
    editor.DeleteRowBtnClick();
    EXPECT_EQ(AnsweredTexts(), std::vector<QString>{"Text 4"});
    EXPECT_EQ(editor.grid()->rowCount(), rows - 1);
    EXPECT_EQ(editor.grid()->currentRow(), 4);
    EXPECT_EQ(editor.grid()->item(4, 0)->text(), "Text 5");
    // The old sixth row and those after it are still found, and the deleted text is not.
    for (int k = 5; k < 10; ++k) {
        const std::string n = std::to_string(k);
        const std::u16string english = u"Text " + std::u16string(n.begin(), n.end());
        EXPECT_EQ(translation.TranslateText(english), english + u" de") << k;
    }
    EXPECT_EQ(translation.TranslationDictionary.count, entries - 1);
    // The file holds the rest.
    Translation reread;
    reread.BuildTranslationIndex(folder.path(), sink);
    EXPECT_EQ(reread.TranslationDictionary.count, entries - 1);

    // Refused: nothing is deleted, the file is still rewritten and the grid refilled.
    editor.grid()->setCurrentCell(2, 1);
    AnswerNextBox(QMessageBox::No);
    editor.DeleteRowBtnClick();
    EXPECT_EQ(editor.grid()->rowCount(), rows - 1);
    EXPECT_EQ(editor.grid()->currentRow(), 2);
    EXPECT_EQ(editor.saves(), 2);
}

TEST_F(TranslationEditorTest, ExportAndImportWithTheirFailuresReported) {
    Load({{u"Open", u"\u00d6ffnen"}, {u"Close", u"Schlie\u00dfen"}, {u"Line\r\nbreak", u"Zeilen\numbruch"},
          {u"Only English", u""}});
    translation.SetEntryText(1, 2, u"Fermer");  // French has "Close" already
    TTranslateForm editor(translation, sink);
    editor.FillStringGrid();
    const fs::path exchange = folder.path() / "exchange";
    fs::create_directories(exchange);
    editor.exchangeFolder = QString::fromStdString(exchange.string());
    editor.Button1Click();
    EXPECT_FALSE(sink.errorShown());
    EXPECT_EQ(Bytes(exchange / "outtrans_Frensh.txt"), "Open\r\nLine  break\r\n");
    EXPECT_EQ(Bytes(exchange / "outtransger_Frensh.txt"), "\xD6" "ffnen\r\nZeilen umbruch\r\n");
    EXPECT_EQ(Bytes(exchange / "outtrans_Russian.txt"), "Open\r\nClose\r\nLine  break\r\n");

    // The import without its translated file: reported, nothing changes.
    editor.Button2Click();
    EXPECT_TRUE(sink.errorShown());
    ASSERT_FALSE(sink.shown().empty());
    EXPECT_NE(sink.shown().back().find(u"intrans_Russian.txt"), std::u16string::npos);
    std::ofstream(exchange / "intrans_Russian.txt", std::ios::binary)
        << "\xEF\xBB\xBF\xD0\x9E\xD1\x82\xD0\xBA\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C\r\n\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD1"
           "\x8B\xD1\x82\xD1\x8C\r\n";
    editor.Button2Click();
    translation.TranslationLanguage = 19;
    EXPECT_EQ(translation.TranslateText(u"Open"), u"\u041e\u0442\u043a\u0440\u044b\u0442\u044c");
    EXPECT_EQ(translation.TranslateText(u"Close"), u"\u0417\u0430\u043a\u0440\u044b\u0442\u044c");
    EXPECT_EQ(editor.grid()->item(0, 19)->text(), QString::fromStdU16String(u"\u041e\u0442\u043a\u0440\u044b\u0442\u044c"));

    // A file that is not UTF-8 is read as Windows-1252.
    std::ofstream(exchange / "intrans_Russian.txt", std::ios::binary) << "Ouvrir \x80\r\nFerm\xE9\r\n";
    editor.Button2Click();
    EXPECT_EQ(translation.TranslateText(u"Open"), u"Ouvrir \u20ac");
    EXPECT_EQ(translation.TranslateText(u"Close"), u"Ferm\u00e9");

    // An export into a folder that does not exist names the file it could not write.
    editor.exchangeFolder = QString::fromStdString((folder.path() / "missing").string());
    const size_t before = sink.shown().size();
    editor.Button1Click();
    ASSERT_EQ(sink.shown().size(), before + 1);
    EXPECT_NE(sink.shown().back().find(u"outtrans_Frensh.txt"), std::u16string::npos);
}

}  // namespace
}  // namespace halvora
