// The language, style and icon menus: the number each language item sets, the restart message and
// the measuring unit, looks that apply and looks that are missing, small icons and no icons, and
// hints translated as they show.
#include "dictionary_fixture.h"
#include "gui/gui_test_support.h"
#include "gui/languages.h"
#include "gui/main_form.h"
#include "gui/menu_icons.h"
#include "gui/rulers.h"
#include "gui/styles.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

namespace halvora {
namespace {

using namespace halvora::testing;

constexpr const char16_t* kRestart = u"Please close the program and start it again.";

class LanguagesStylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnsweredTexts().clear();
        std::filesystem::remove(OptionsFile());
    }
    void TearDown() override {
        EXPECT_EQ(PendingAnswers(), 0u);
        ClearAnswers();
        // The windows of later tests read the same options: a look stored here would be applied
        // a second after their start, relaying them out in the middle of their checks.
        std::filesystem::remove(OptionsFile());
    }
    static std::filesystem::path OptionsFile() {
        return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zoroptions.dat";
    }
    ScratchFolder folder;
};

TEST_F(LanguagesStylesTest, EachItemSetsItsNumberAndTheUnitAndAsksForARestart) {
    struct Case {
        const char* action;
        int32_t number;
        bool metric;
    };
    const Case cases[] = {
        {"LanguageDeutsch1", 1, true},   {"LanguageEnglish2", 0, true},  {"LanguageFrensh1", 2, true},
        {"LanguageEspaol1", 5, true},    {"LanguageItaliano1", 3, true}, {"LanguageJapanese1", 4, true},
        {"Russisch1", 19, true},         {"LanguagePortugues", 15, true}, {"Brazilian1", 18, true},
        {"LanguageNorsk1", 6, true},     {"LanguageSweden1", 16, true},  {"LanguageCatalan1", 7, true},
        {"LanguageNederlands1", 8, true}, {"LanguageFinnish1", 9, true}, {"LanguageSerbisch1", 10, true},
        {"LanguageRomance1", 11, true},  {"Polish1", 17, true},          {"LanguageTschechisch1", 12, true},
        {"LanguageChineseTraditional1", 13, true}, {"Languagechinesevereinfacht", 14, true},
        {"LanguageEnglish1", 0, false},
    };
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();
    const QString openCaption = form->action("FileOpen1")->text();
    ASSERT_EQ(std::size(cases), LanguageItems().size());
    for (const Case& c : cases) {
        QAction* a = form->action(c.action);
        ASSERT_NE(a, nullptr) << c.action;
        AnswerNextBox(QMessageBox::Ok);
        a->trigger();
        EXPECT_EQ(doc.translation.TranslationLanguage, c.number) << c.action;
        EXPECT_TRUE(a->isChecked()) << c.action;
        EXPECT_EQ(RulerIsMetric(doc.translation.TranslationLanguage, doc.program.options.LanguageEnglish2), c.metric)
            << c.action;
        ASSERT_FALSE(AnsweredTexts().empty());
        EXPECT_EQ(AnsweredTexts().back(), QString::fromStdU16String(kRestart)) << c.action;
    }
    EXPECT_EQ(AnsweredTexts().size(), std::size(cases));
    // Only one item carries the check mark.
    int checked = 0;
    for (const LanguageItem& item : LanguageItems()) checked += form->action(item.action)->isChecked();
    EXPECT_EQ(checked, 1);
    // The window texts stay English until the next start.
    EXPECT_EQ(form->action("FileOpen1")->text(), openCaption);
}

TEST_F(LanguagesStylesTest, TheFirstShowingTranslatesTheWindowIntoTheStoredLanguage) {
    UserDictionary dictionary(kGermanWindow);
    auto form = ShownForm(folder);  // no options file: German, the default
    EXPECT_EQ(form->doc().translation.TranslationLanguage, 1);
    // Menu items keep the keyboard: translated ones get the first letter free in their menu.
    EXPECT_EQ(form->menuAnchor("&File")->title(), "&Datei");
    for (QAction* title : form->menuBar()->actions()) EXPECT_EQ(title->text().count('&'), 1) << title->text().toStdString();
    EXPECT_EQ(form->menuAnchor("&Language")->title().remove('&'), "Sprache");
    EXPECT_EQ(form->action("FileOpen1")->text(), QString::fromStdU16String(u"&\u00d6ffnen..."));
    EXPECT_EQ(form->pageControl()->tabText(kOpenTab), QString::fromStdU16String(u"PDF-Datei \u00f6ffnen"));
    EXPECT_EQ(form->action("Zeiger1Btn")->text().remove('&'), "Zeiger");
    // A caption the dictionary lacks stays as it was.
    EXPECT_EQ(form->action("FileSaveas1")->text(), "Save &as...");
}

TEST_F(LanguagesStylesTest, ItemsDoNothingWhileTheOptionsLoadAndTheChoiceSurvivesARestart) {
    {
        auto form = ShownForm(folder);
        LanguageMenu* menu = FormLanguageMenu(*form);
        ASSERT_NE(menu, nullptr);
        // The stored default is German; without a dictionary for it the window shows English, and
        // the menu ticks what it shows.
        EXPECT_TRUE(form->action("LanguageEnglish1")->isChecked());
        menu->dontchlang = true;
        form->action("LanguageFrensh1")->trigger();
        EXPECT_EQ(form->doc().translation.TranslationLanguage, 0);
        EXPECT_FALSE(form->action("LanguageFrensh1")->isChecked());
        EXPECT_TRUE(form->action("LanguageEnglish1")->isChecked());
        EXPECT_TRUE(AnsweredTexts().empty());
        menu->dontchlang = false;
        AnswerNextBox(QMessageBox::Ok);
        form->action("LanguageEnglish2")->trigger();
        EXPECT_TRUE(form->close());
    }
    auto again = ShownForm(folder);
    EXPECT_EQ(again->doc().translation.TranslationLanguage, 0);
    EXPECT_TRUE(again->action("LanguageEnglish2")->isChecked());
    EXPECT_FALSE(again->action("LanguageEnglish1")->isChecked());
}

TEST_F(LanguagesStylesTest, LooksApplyAndAMissingLookIsReportedAndKeepsTheLook) {
    auto form = ShownForm(folder);
    StyleMenu* styles = FormStyleMenu(*form);
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(StyleItems().size(), 22u);
    EXPECT_EQ(CarriedStyleNames().size(), 19u);
    const QColor platformWindow = QApplication::palette().color(QPalette::Window);

    // Every item but the three "Metro" looks is carried: no message, a palette of its own.
    for (const StyleItem& item : StyleItems()) {
        const QString caption = QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size()));
        if (caption.startsWith("Metro") || caption == "Windows") continue;
        form->action(item.action)->trigger();
        EXPECT_EQ(styles->manager().current(), caption);
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
        EXPECT_NE(QApplication::palette().color(QPalette::Window), platformWindow) << caption.toStdString();
    }
    EXPECT_TRUE(AnsweredTexts().empty());

    form->action("Amakrits1")->trigger();
    const QColor amakrits = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(amakrits, QColor(0x2B2B2B));
    for (const char* metro : {"MetroBlue1", "MetroBlack1", "MetroGreen1"}) {
        AnswerNextBox(QMessageBox::Ok);
        form->action(metro)->trigger();
        ASSERT_FALSE(AnsweredTexts().empty());
        EXPECT_TRUE(AnsweredTexts().back().contains("Metro")) << AnsweredTexts().back().toStdString();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), amakrits) << metro;
        EXPECT_TRUE(form->action("Amakrits1")->isChecked()) << metro;
        EXPECT_FALSE(form->action(metro)->isChecked());
    }
    // "Windows" gives the platform's own look back.
    form->action("Windows1")->trigger();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), platformWindow);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(LanguagesStylesTest, AStoredLookIsAppliedASecondAfterTheStart) {
    {
        auto form = ShownForm(folder);
        form->action("CyanNight1")->trigger();
        EXPECT_TRUE(form->close());
        form->action("Windows1")->trigger();  // the platform's look for the next window
    }
    // The start runs here, not through ShownForm: showing and activating the window keep the event
    // loop going for as long as a busy machine takes, and a stall of a second there let the look
    // arrive before the first check. Nothing runs the event loop between the start and that check.
    TMainForm form({}, folder.path());
    form.FirstShow();
    EXPECT_TRUE(form.action("CyanNight1")->isChecked());
    StyleMenu* styles = FormStyleMenu(form);
    QTimer* timer3 = styles->Timer3();
    EXPECT_TRUE(timer3->isActive());
    EXPECT_EQ(timer3->interval(), 1000);
    EXPECT_EQ(styles->manager().current(), "Windows");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer3->isActive(); }, 10000));
    EXPECT_EQ(styles->manager().current(), "Cyan Night");
    form.action("Windows1")->trigger();
}

bool SameImages(const std::vector<QPixmap>& a, const std::vector<QPixmap>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].toImage() != b[i].toImage()) return false;
    }
    return true;
}

TEST_F(LanguagesStylesTest, SmallIconsOnAndOffRestoreTheLargeImages) {
    auto form = ShownForm(folder);
    MenuIcons* icons = FormMenuIcons(*form);
    ASSERT_NE(icons, nullptr);
    const std::vector<QPixmap> large = icons->MenuImages().images;
    ASSERT_FALSE(large.empty());
    for (const QPixmap& p : large) EXPECT_EQ(p.size(), QSize(24, 24));
    auto* tools = form->findChild<QToolBar*>("ActionToolBar4");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->iconSize(), QSize(24, 24));

    // Off before it was ever on: nothing to give back, nothing changes.
    icons->SaveSpaceCheckExecute();
    EXPECT_TRUE(SameImages(icons->MenuImages().images, large));

    form->action("SaveSpaceCheck")->trigger();
    EXPECT_EQ(icons->MenuImages().size, QSize(16, 16));
    ASSERT_EQ(icons->MenuImages().images.size(), large.size());
    for (const QPixmap& p : icons->MenuImages().images) EXPECT_EQ(p.size(), QSize(16, 16));
    EXPECT_EQ(tools->iconSize(), QSize(16, 16));
    EXPECT_EQ(form->findChild<QWidget*>("Panel23")->height(), 26);
    EXPECT_EQ(form->action("FileOpen1")->icon().availableSizes().value(0), QSize(16, 16));

    form->action("SaveSpaceCheck")->trigger();
    EXPECT_TRUE(SameImages(icons->MenuImages().images, large));
    EXPECT_TRUE(SameImages(icons->MenuImagesBig().images, large));
    EXPECT_EQ(tools->iconSize(), QSize(24, 24));
    EXPECT_EQ(form->action("FileOpen1")->icon().availableSizes().value(0), QSize(24, 24));
    EXPECT_EQ(form->findChild<QWidget*>("Panel23")->height(), 34);
}

TEST_F(LanguagesStylesTest, NoIconsTakesTheTabImagesAwayAndGivesThemBack) {
    auto form = ShownForm(folder);
    MenuIcons* icons = FormMenuIcons(*form);
    QTabWidget* tabs = form->pageControl();
    std::vector<int> before;
    for (size_t i = 0; i < MenuIcons::kAnchors; ++i) before.push_back(icons->anchorIndex(i));
    std::vector<bool> hadImage;
    for (int t = 0; t < tabs->count(); ++t) hadImage.push_back(!tabs->tabIcon(t).isNull());
    EXPECT_GE(std::count(hadImage.begin(), hadImage.end(), true), 7);

    // Off before it was ever on: all images stay.
    icons->MakeIconsVisible();
    for (size_t i = 0; i < MenuIcons::kAnchors; ++i) EXPECT_EQ(icons->anchorIndex(i), before[i]);

    form->action("NoIconsInMainMenu")->trigger();
    for (int t = 0; t < tabs->count(); ++t) EXPECT_TRUE(tabs->tabIcon(t).isNull()) << t;
    for (size_t i = 0; i < MenuIcons::kAnchors; ++i) EXPECT_EQ(icons->anchorIndex(i), -1);
    form->action("NoIconsInMainMenu")->trigger();
    for (size_t i = 0; i < MenuIcons::kAnchors; ++i) EXPECT_EQ(icons->anchorIndex(i), before[i]);
    for (int t = 0; t < tabs->count(); ++t) EXPECT_EQ(!tabs->tabIcon(t).isNull(), hadImage[static_cast<size_t>(t)]) << t;
    // The tool actions keep their images throughout.
    EXPECT_FALSE(form->action("FileOpen1")->icon().isNull());
}

TEST_F(LanguagesStylesTest, ToolHintsAreTranslatedAsTheyShow) {
    UserDictionary dictionary(std::vector<DictionaryEntry>{{u"Next page", u"N\u00e4chste Seite"}});
    auto form = ShownForm(folder);
    form->doc().translation.TranslationLanguage = 1;
    form->action("NextPageAction")->setToolTip("Next page");  // the hint as the action carries it
    QToolButton* button = nullptr;
    for (auto* b : form->findChildren<QToolButton*>()) {
        if (b->defaultAction() == form->action("NextPageAction")) button = b;
    }
    ASSERT_NE(button, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromStdU16String(u"N\u00e4chste Seite"));
    QToolTip::hideText();
}

}  // namespace
}  // namespace halvora
