// The File menu's text, table and Word exports and the mail hand-over (with the subject line set up):
// each command opens its dialogs and writes; a folder that takes no file gets message 5.
#include "gui/export_commands.h"
#include "gui/word_export_dialog.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/option_dialogs.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <sys/fsuid.h>
#include <unistd.h>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Runs `answer` on the next modal dialog of type T once it is open.
template <class T>
void OnNextDialog(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

void SaveAs(const fs::path& file) {
    OnNextDialog<QFileDialog>([file](QFileDialog& d) {
        d.selectFile(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(&d, "accept");
    });
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { form = OpenedForm(folder, {{612, 792}, {300, 200}}); }
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }
    void Trigger(const char* name) {
        QAction* a = form->action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }

    ScratchFolder folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ExportCommandsTest, EachExportAsksForItsFileAndWrites) {
    const std::pair<const char*, const char*> commands[] = {
        {"FileExportastextfile1", "a.txt"}, {"ExportInvisibleAction", "b.txt"}, {"ExcelExportBtn", "c.csv"},
        {"ExportFormAsCSV", "d.csv"},       {"ExportBtn", "e.rtf"},
    };
    for (const auto& [name, file] : commands) {
        SCOPED_TRACE(name);
        SaveAs(folder.path() / file);
        Trigger(name);
        EXPECT_TRUE(fs::exists(folder.path() / file));
    }
    EXPECT_TRUE(Read(folder.path() / "e.rtf").starts_with("{\\rtf1\\ansi"));
    EXPECT_EQ(Read(folder.path() / "d.csv"), "\xEF\xBB\xBF\r\n");  // no form fields: one empty line

    // Some pages: the range dialog proposes the whole document; page 2 alone is written.
    const fs::path some_file = folder.path() / "f.rtf";
    OnNextDialog<TExtractToWordForm>([some_file](TExtractToWordForm& d) {
        EXPECT_EQ(d.findChild<QSpinBox*>("frompageed")->value(), 1);
        EXPECT_EQ(d.findChild<QSpinBox*>("topageed")->value(), 2);
        d.findChild<QSpinBox*>("frompageed")->setValue(2);
        SaveAs(some_file);  // the file dialog follows the range
        d.accept();
    });
    Trigger("ExportWord2");
    const std::string some = Read(folder.path() / "f.rtf");
    EXPECT_NE(some.find("\\paperw6000\\paperh4000"), std::string::npos);
    EXPECT_EQ(some.find("\\paperw12240"), std::string::npos);

    // A cancelled dialog writes nothing.
    OnNextDialog<QFileDialog>([](QFileDialog& d) { d.reject(); });
    Trigger("FileExportastextfile1");
    EXPECT_FALSE(fs::exists(folder.path() / "Untitled.txt"));
}

TEST_F(ExportCommandsTest, AFolderThatTakesNoFileGivesMessage5AndLeavesTheDocument) {
    const fs::path readonly = folder.path() / "readonly";
    fs::create_directories(readonly);
    fs::permissions(readonly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    // Root writes into read-only folders: the commands run with an ordinary user's file rights.
    struct OrdinaryFileRights {
        bool root = ::geteuid() == 0;
        OrdinaryFileRights() {
            if (root) ::setfsgid(65534), ::setfsuid(65534);
        }
        ~OrdinaryFileRights() {
            if (root) ::setfsuid(0), ::setfsgid(0);
        }
    };
    fs::permissions(folder.path(), fs::perms::others_exec, fs::perm_options::add);
    std::optional<OrdinaryFileRights> ordinary(std::in_place);
    DocumentState& doc = form->doc();
    const std::vector<uint8_t> content = doc.pages[0].content;
    const bool modified = doc.flags.modifieddocument;
    for (const char* name : {"FileExportastextfile1", "ExcelExportBtn", "ExportFormAsCSV", "ExportBtn"}) {
        SCOPED_TRACE(name);
        AnsweredTexts().clear();
        AnswerNextBox(QMessageBox::Ok);
        SaveAs(readonly / "out.txt");
        Trigger(name);
        EXPECT_FALSE(fs::exists(readonly / "out.txt"));
        ASSERT_EQ(AnsweredTexts().size(), 1u);
        EXPECT_TRUE(AnsweredTexts()[0].contains("out.txt"));
    }
    ordinary.reset();
    EXPECT_EQ(doc.pages.count, 2u);
    EXPECT_EQ(doc.pages[0].content, content);
    EXPECT_EQ(doc.flags.modifieddocument, modified);
}

TEST_F(ExportCommandsTest, MailHandsSubjectTextAndAnExistingAttachmentToTheMailProgram) {
    // A recording mail program on PATH.
    const fs::path bin = folder.path() / "bin";
    fs::create_directories(bin);
    const fs::path record = folder.path() / "mail.txt";
    {
        std::ofstream script(bin / "xdg-email");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    const std::string path = bin.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    // The subject line set up first: the user's own subject and text.
    OnNextDialog<TPDFSubjectLineForm>([](TPDFSubjectLineForm& d) {
        d.findChild<QRadioButton*>("RadioButton2")->setChecked(true);
        d.findChild<QLineEdit*>("Edit1")->setText("Plans; \"$(rm -rf x)\"");
        d.findChild<QLineEdit*>("Edit2")->setText("Here they are");
        d.accept();
    });
    Trigger("SetupSubjectLineAction");
    const bool modified = form->doc().flags.modifieddocument;
    Trigger("FileSendasemailattachment1");
    for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::istringstream lines(Read(record));
    std::vector<std::string> args;
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "--subject");
    EXPECT_EQ(args[1], "Plans; \"$(rm -rf x)\"");
    EXPECT_EQ(args[2], "--body");
    EXPECT_EQ(args[3], "Here they are");
    EXPECT_EQ(args[4], "--attach");
    const fs::path attachment = args[5];
    EXPECT_EQ(attachment.filename().string().substr(0, 4), "plan");
    EXPECT_EQ(attachment.extension(), ".pdf");
    EXPECT_TRUE(Read(attachment).starts_with("%PDF-"));
    EXPECT_EQ(form->doc().flags.modifieddocument, modified);
    EXPECT_NE(form->doc().opening.afilename, attachment.string());
    // The mail program reads the file later: it stays until the program ends. The stored options
    // go back to their defaults for the tests after this one.
    form->doc().program.options.PDFSubjectLineForm = {};
    EXPECT_TRUE(form->close());
    form.reset();
    EXPECT_FALSE(fs::exists(attachment));
}

}  // namespace
}  // namespace halvora
