// The whole command catalogue of the main window against a user's view of it: with a drawing open
// and its objects selected, every command is enabled and carried out by a handler, or greyed for a
// reason of that state; the Edit and Page commands do what their captions say; no two commands
// share a shortcut and no label shows an ampersand.
#include "gui/action_catalogue.h"
#include "gui/action_states.h"
#include "gui/edit_menu_commands.h"
#include "gui/gui_test_support.h"
#include "document/page_list.h"
#include "gui/document_menu_commands.h"
#include "gui/main_form.h"
#include "gui/page_range_text.h"
#include "gui/pages_tab.h"
#include "gui/tool_table.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace halvora {
namespace {

using namespace halvora::testing;

// Counts the slots connected to an action's signal (QObject::receivers is protected; its member
// pointer taken through a derived class may be called on any object).
struct ReceiverCount : QObject {
    static int Of(const QAction* a, const char* signal) {
        return (a->*(&ReceiverCount::receivers))(signal);
    }
};

bool HasHandler(const QAction* a) {
    return ReceiverCount::Of(a, SIGNAL(triggered(bool))) + ReceiverCount::Of(a, SIGNAL(toggled(bool))) > 0 ||
           a->actionGroup() != nullptr || a->menu() != nullptr;
}

// Greyed in the walk's state (a drawing open, all its objects selected, both clipboards empty,
// nothing changed yet), each for the reason given.
const std::map<std::string, std::string, std::less<>> kGreyWhenSelected = {
    {"EditUndo1", "nothing has been changed yet"},
    {"EditUndogobacktothesavedstate1", "the document is as it was saved"},
    {"EditPaste1", "the object clipboard is empty"},
    {"PasteinBackBtn", "the object clipboard is empty"},
    {"PasteInPlaceBtn", "the object clipboard is empty"},
    {"PasteFromOtherFile", "the desktop clipboard holds no copied objects"},
    {"PasteOtherSelect", "the desktop clipboard holds no copied objects"},
    // Tool-bar entries that only show which tool is chosen or a mode of the stamp tools.
    {"CurrentToolAction", "the tool indicator shows the chosen tool; it is not a command"},
    {"AddStampToAllPagesCheck", "a mode of the stamp tools, offered while a stamp tool is chosen"},
};

class ActionCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::clipboard()->clear();
        form = OpenedForm(folder, {{}, {}}, &file);
        form->action("SelectAllAction")->trigger();
        ASSERT_TRUE(form->doc().objectedit.actions.objects);
    }
    void TearDown() override {
        SetAutoOk(false);
        ClearAnswers();
    }
    std::vector<std::string> Catalogued() const {
        std::vector<std::string> names;
        for (const ActionSpec& spec : ActionCatalogue()) names.emplace_back(spec.name);
        for (const ToolSpec& spec : ToolCatalogue()) names.emplace_back(spec.name);
        return names;
    }
    ScratchFolder folder;
    std::filesystem::path file;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ActionCatalogueTest, EveryCommandIsEnabledWithAHandlerOrGreyForAStatedReason) {
    RefreshActionStates(*form);
    std::vector<std::string> unhandled, grey, listedButEnabled;
    for (const std::string& name : Catalogued()) {
        const QAction* a = form->action(name);
        ASSERT_NE(a, nullptr) << name;
        // Hidden commands are not offered at all (the spell check without its word list).
        if (!a->isVisible()) continue;
        const auto reason = kGreyWhenSelected.find(name);
        if (!a->isEnabled()) {
            if (reason == kGreyWhenSelected.end()) grey.push_back(name);
            continue;
        }
        if (reason != kGreyWhenSelected.end()) listedButEnabled.push_back(name);
        if (!HasHandler(a)) unhandled.push_back(name);
    }
    EXPECT_TRUE(unhandled.empty()) << "enabled without a handler: " << ::testing::PrintToString(unhandled);
    EXPECT_TRUE(grey.empty()) << "grey without a stated reason: " << ::testing::PrintToString(grey);
    EXPECT_TRUE(listedButEnabled.empty()) << "listed as grey but enabled: " << ::testing::PrintToString(listedButEnabled);
}

TEST_F(ActionCatalogueTest, EveryMenuEntryOfTheCatalogueIsInItsMenu) {
    for (const ActionSpec& spec : ActionCatalogue()) {
        if (spec.menu.empty()) continue;
        QMenu* menu = form->menuAnchor(spec.menu);
        ASSERT_NE(menu, nullptr) << spec.menu;
        EXPECT_TRUE(menu->actions().contains(form->action(spec.name))) << spec.name << " is not in " << spec.menu;
    }
}

TEST_F(ActionCatalogueTest, NoTwoCommandsShareAShortcut) {
    std::map<QString, std::set<QString>> byKey;
    for (QAction* a : form->findChildren<QAction*>()) {
        for (const QKeySequence& key : a->shortcuts()) {
            if (!key.isEmpty()) byKey[key.toString()].insert(a->objectName());
        }
    }
    std::vector<std::string> clashes;
    for (const auto& [key, names] : byKey) {
        if (names.size() > 1) clashes.push_back(key.toStdString() + ": " + QStringList(names.begin(), names.end()).join(", ").toStdString());
    }
    EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

TEST_F(ActionCatalogueTest, NoLabelShowsAnAmpersand) {
    // Menus turn "&File" into an underlined F; labels and tool buttons would show the sign.
    SetAutoOk(true);  // the text tools say that the drawing holds no text
    for (const char* tool : {"Zeiger1Btn", "HandBtn", "TextPosition1"}) {
        form->action(tool)->trigger();
        for (QLabel* label : form->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->isVisibleTo(form.get()) && label->text().contains(QRegularExpression("&[^&]")))
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        const QAction* current = form->action("CurrentToolAction");
        EXPECT_FALSE(current->iconText().contains('&')) << current->iconText().toStdString();
    }
}

// The Edit menu on the selected drawing: delete, undo, copy, paste, each as its caption says.
TEST_F(ActionCatalogueTest, EditMenuDeletesUndoesCopiesAndPastes) {
    DocumentState& doc = form->doc();
    const auto objects = [&doc] {
        int n = 0;
        for (const ttext& t : doc.texte) n += t.page == 1 && t.objtyp == kObjPath;
        return n;
    };
    const int drawn = objects();
    ASSERT_GT(drawn, 0);
    QAction* undo = form->action("EditUndo1");
    QAction* copy = form->action("EditCopy1");
    QAction* paste = form->action("EditPaste1");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_TRUE(form->action("PasteinBackBtn")->isEnabled());

    form->action("EditDelete1")->trigger();
    EXPECT_TRUE(doc.flags.modifieddocument);
    EXPECT_FALSE(form->action("EditDelete1")->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    ASSERT_TRUE(undo->isEnabled());
    const std::string deleted(reinterpret_cast<const char*>(doc.pages[0].content.data()), doc.pages[0].content.size());

    undo->trigger();
    EXPECT_EQ(objects(), drawn);
    EXPECT_FALSE(undo->isEnabled());
    const std::string restored(reinterpret_cast<const char*>(doc.pages[0].content.data()), doc.pages[0].content.size());
    EXPECT_NE(restored, deleted);

    paste->trigger();
    EXPECT_GT(objects(), drawn);
    EXPECT_TRUE(undo->isEnabled());
}

TEST_F(ActionCatalogueTest, UndoToTheSavedStateReadsTheFileAgainAfterAsking) {
    form->action("EditDelete1")->trigger();
    QAction* revert = form->action("EditUndogobacktothesavedstate1");
    ASSERT_TRUE(revert->isEnabled());
    bool asked = false;
    EditMenuAnswers(*form).confirmRevert = [&asked] {
        asked = true;
        return false;
    };
    revert->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(form->doc().flags.modifieddocument);
    EditMenuAnswers(*form).confirmRevert = [] { return true; };
    revert->trigger();
    EXPECT_FALSE(form->doc().flags.modifieddocument);
    EXPECT_EQ(form->doc().pages.count, 2u);
    EXPECT_FALSE(revert->isEnabled());
}

TEST_F(ActionCatalogueTest, ChangeColorRecolorsTheSelectionOnlyAfterOk) {
    DocumentState& doc = form->doc();
    const auto content = [&doc] { return std::string(doc.pages[0].content.begin(), doc.pages[0].content.end()); };
    const std::string before = content();
    EditMenuAnswers(*form).askColour = [](const QColor&) { return std::optional<QColor>(); };
    form->action("ChangeColorAction")->trigger();
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(doc.flags.modifieddocument);
    EditMenuAnswers(*form).askColour = [](const QColor&) { return std::optional<QColor>(QColor(0, 0x80, 0xFF)); };
    form->action("ChangeColorAction")->trigger();
    EXPECT_NE(content().find("0 0.50196"), std::string::npos) << content();
    EXPECT_EQ(doc.objectedit.Shape1, 0xFF8000u);
    EXPECT_TRUE(doc.flags.modifieddocument);
}

// The Page menu turns the pages chosen in the page list, the current page when none is.
TEST_F(ActionCatalogueTest, RotatePagesTurnsTheChosenPagesBothWays) {
    DocumentState& doc = form->doc();
    form->action("RotPagesRightBtn")->trigger();
    EXPECT_EQ(doc.pages[0].rotate, 90);
    EXPECT_EQ(doc.pages[1].rotate, 0);
    EXPECT_TRUE(doc.flags.modifieddocument);
    form->action("Action16")->trigger();  // "Select all pages"
    form->action("RotPagesLeftBtn")->trigger();
    form->action("RotPagesLeftBtn")->trigger();
    EXPECT_EQ(doc.pages[0].rotate, 270);
    EXPECT_EQ(doc.pages[1].rotate, 180);
}

// After a save that dropped a page, the window shows the saved file: no "Deleted" rows, the
// page list on the page the view shows.
TEST_F(ActionCatalogueTest, SaveShowsTheSavedPagesAndTheListFollowsThePage) {
    DocumentState& doc = form->doc();
    form->action("Action4")->trigger();  // "Last page"
    EXPECT_EQ(SelectedPageRows(doc), std::vector<int32_t>{1});
    form->action("Action1")->trigger();  // "First page"
    EXPECT_EQ(SelectedPageRows(doc), std::vector<int32_t>{0});
    form->action("DeletePagesAction")->trigger();
    ASSERT_TRUE(doc.pages[0].deleted);
    form->action("SaveAction")->trigger();
    EXPECT_EQ(doc.pages.count, 1u);
    EXPECT_FALSE(doc.pages[0].deleted);
    EXPECT_FALSE(doc.flags.modifieddocument);
    ASSERT_EQ(form->pagesTab().ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(form->pagesTab().ListView1->topLevelItem(0)->text(1).toStdU16String(), doc.translation.LanguageMessage(30));
}

TEST_F(ActionCatalogueTest, CloseAsksForAModifiedDocumentAndEmptiesTheWindow) {
    form->action("EditDelete1")->trigger();
    int asked = 0;
    DocumentMenuAnswers(*form).askSaveBeforeClose = [&asked] {
        ++asked;
        return -1;
    };
    form->action("CloseBtn")->trigger();
    EXPECT_EQ(form->doc().pages.count, 2u);
    DocumentMenuAnswers(*form).askSaveBeforeClose = [&asked] {
        ++asked;
        return 0;
    };
    form->action("CloseBtn")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->doc().pages.count, 0u);
    EXPECT_FALSE(form->doc().flags.modifieddocument);
    EXPECT_FALSE(form->action("CloseBtn")->isEnabled());
    EXPECT_FALSE(form->action("EditDelete1")->isEnabled());
    EXPECT_EQ(form->windowTitle(), QApplication::applicationName());
}

TEST_F(ActionCatalogueTest, BackupCopiesAreOnUntilSwitchedOff) {
    QAction* backup = form->action("CreateBackupCopyCheck");
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->isChecked());
    EXPECT_TRUE(form->doc().program.options.CreateBackupCopyCheck);
    form->action("RotPagesRightBtn")->trigger();
    form->action("SaveAction")->trigger();
    EXPECT_TRUE(std::filesystem::exists(file.parent_path() / "__history"));
    backup->trigger();
    EXPECT_FALSE(form->doc().program.options.CreateBackupCopyCheck);
}

TEST_F(ActionCatalogueTest, EnglishIsTickedWhenTheDictionaryHasNoOtherLanguage) {
    // No dictionary in the program folder: every text is English, and so is the tick.
    EXPECT_TRUE(form->action("LanguageEnglish1")->isChecked());
    EXPECT_FALSE(form->action("LanguageDeutsch1")->isChecked());
    EXPECT_EQ(form->doc().translation.TranslationLanguage, 0);
}

TEST(PageRangeText, RunsAndListsBothWays) {
    EXPECT_EQ(PageRangeText({1, 2, 3, 5}).toStdString(), "1-3, 5");
    EXPECT_EQ(PageRangeText({4}).toStdString(), "4");
    EXPECT_EQ(PageRangeText({3, 1}).toStdString(), "3, 1");
    const std::pair<const char*, std::optional<std::vector<int32_t>>> cases[] = {
        {"1-3, 5", std::vector<int32_t>{1, 2, 3, 5}},
        {" 2 4;4 ", std::vector<int32_t>{2, 4}},
        {"5-5", std::vector<int32_t>{5}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"3-2", std::nullopt},
        {"1-6", std::nullopt},
        {"a", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [text, pages] : cases) EXPECT_EQ(ParsePageRange(text, 5), pages) << text;
}

}  // namespace
}  // namespace halvora
