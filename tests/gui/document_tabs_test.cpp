// The Information, Security and Save PDF file tabs: the encryption switch and presets, every
// change marking the document modified, and a Save as through the window whose file shows the
// chosen encryption, information and version to outside tools.
#include "gui/document_tabs.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// The output of a program, or nothing when it cannot be started.
std::optional<QString> Output(const QString& program, const QStringList& args) {
    // Runs the program to its end and returns its standard output only; error output is not part
    // of the result.
    QProcess p;
    p.start(program, args);
    // The wait also fails when the program never started, and gives up after 60 seconds. A
    // non-zero exit code still counts as a normal exit, so the text of a tool that reports a
    // problem that way is returned.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Searches the files below root for the exact bytes of text and stops at the first hit.
bool AnyFileHolds(const fs::path& root, const std::string& text) {
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty loop and the answer false
    // instead of an exception.
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        // The file is read whole, so a match cannot be missed by falling across two blocks.
        bytes << in.rdbuf();
        if (bytes.str().find(text) != std::string::npos) return true;
    }
    return false;
}

class DocumentTabsTest : public ::testing::Test {
protected:
    // Runs after every test of the fixture: an answer still pending at the end fails the test.
    void TearDown() override { EXPECT_EQ(PendingAnswers(), 0u); }
    // Saves through File > Save as..., the dialog answered with target.
    static void SaveAsThroughWindow(TMainForm& form, const fs::path& target) {
        bool answered = false;
        // The timer must be set before the action is triggered, because the dialog's own event
        // loop holds up trigger() until it is answered. The timer fires inside that loop. The
        // captures by reference hold because this function is still waiting in trigger() at that
        // time.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, not the test; answered then stays
            // false and the check after trigger() reports it.
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(QString::fromStdString(target.string()));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
            answered = true;
        });
        form.action("FileSaveas1")->trigger();
        EXPECT_TRUE(answered);
    }

    ScratchFolder folder;
};

// One long walk over a single form: later steps rely on the passwords, boxes and switches that
// earlier ones left behind.
TEST_F(DocumentTabsTest, EncryptionSwitchPresetsAndModifiedState) {
    auto form = OpenedForm(folder, {{300, 200}});
    DocumentState& doc = form->doc();
    DocumentTabs& t = form->documentTabs();
    EXPECT_EQ(form->pageControl()->widget(kInformationTab), t.informationPage());
    EXPECT_EQ(form->pageControl()->widget(kSecurityTab), t.securityPage());
    EXPECT_EQ(form->pageControl()->widget(kSavePdfTab), t.savePage());
    // Design state.
    EXPECT_TRUE(t.noEncryptCheck->isChecked());
    // The permission boxes start ticked but disabled, since no encryption is chosen yet.
    for (QCheckBox* box : t.permissions) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(t.oPassEd->isEnabled());
    EXPECT_FALSE(t.bit128encCheck->isEnabled());
    EXPECT_TRUE(t.autoDecryptCheck->isEnabled());
    EXPECT_EQ(t.pdfVersionBox->currentIndex(), doc.opening.PDFVersionBox);
    // Filling the tabs from the opened document must not count as a change by the user.
    EXPECT_FALSE(doc.flags.modifieddocument);

    // Every change marks the document modified.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"title", [&] { t.infoEdits[3]->setText("Plan"); }},
        {"created", [&] { t.dateEdits[0]->setDate(QDate(2001, 2, 3)); }},
        {"changed time", [&] { t.timeEdits[1]->setTime(QTime(4, 5, 6)); }},
        {"now", [&] { t.nowBtn->click(); }},
        {"owner password", [&] { t.oPassEd->setText("o"); }},
        {"version", [&] { t.pdfVersionBox->setCurrentIndex(3); }},
        {"maximum security while disabled", [&] { t.maxSecBtn->click(); }},
        {"encrypt", [&] { t.encryptCheck->click(); }},
        {"permission", [&] { t.permissions[2]->click(); }},
        {"minimal security", [&] { t.minSecBtn->click(); }},
        {"don't encrypt", [&] { t.noEncryptCheck->click(); }},
    };
    // The order of the table matters. Clicking a disabled box does nothing, so "encrypt" has to
    // come before "permission", while the maximum preset is tried before it on purpose, to show
    // that it works on disabled boxes.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Cleared before every change, so each one must set the flag itself and cannot pass on the
        // strength of the one before.
        doc.flags.modifieddocument = false;
        change();
        EXPECT_TRUE(doc.flags.modifieddocument);
        // The title has to show the mark as well, so setting the flag alone is not enough.
        EXPECT_TRUE(form->windowTitle().endsWith("*]"));
    }
    // The typed values are read from the document, which shows that the edits write through at
    // once, without waiting for a save.
    EXPECT_EQ(doc.info.title, u"Plan");
    EXPECT_EQ(doc.opening.PDFVersionBox, 3);
    EXPECT_EQ(doc.info.creationdate, (TInfoDate{2001, 2, 3}));
    // "Set to now" takes the date and time of the clock for the "Changed:" row.
    t.clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(20, 30, 45)); };
    doc.flags.modifieddocument = false;
    // The replaced clock stands still, so the date and time can be compared exactly.
    t.nowBtn->click();
    EXPECT_EQ(doc.info.moddate, (TInfoDate{2026, 12, 15}));
    EXPECT_EQ(t.timeEdits[1]->time(), QTime(20, 30, 45));
    EXPECT_TRUE(doc.flags.modifieddocument);

    // "Maximum security" cleared the disabled boxes; "Encrypt" enabled everything; "Minimal"
    // checked them all; "Don't encrypt" disabled them again and kept what was entered.
    EXPECT_FALSE(doc.saveoptions.EncryptCheck);
    EXPECT_EQ(t.oPassEd->text(), "o");
    // The password stays in the document's save options as well as in the edit, although
    // encryption is off again; only EncryptCheck tells whether it applies.
    EXPECT_EQ(doc.saveoptions.OPassED, "o");
    for (QCheckBox* box : t.permissions) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    t.encryptCheck->click();
    for (QWidget* w : {static_cast<QWidget*>(t.oPassEd), static_cast<QWidget*>(t.uPassEd),
                       static_cast<QWidget*>(t.bit128encCheck)})
        EXPECT_TRUE(w->isEnabled());
    for (QCheckBox* box : t.permissions) EXPECT_TRUE(box->isEnabled());
    t.maxSecBtn->click();
    // Three of the permission flags stand for the set: the preset must reach the document and not
    // just the boxes.
    EXPECT_FALSE(doc.saveoptions.CheckBox2 || doc.saveoptions.CheckBox5 || doc.saveoptions.CheckBox9);
    EXPECT_TRUE(doc.saveoptions.EncryptCheck);  // presets leave the choice alone

    // Password edits echo "*".
    t.uPassEd->setText("secret");
    EXPECT_EQ(t.uPassEd->echoMode(), QLineEdit::Password);
    // The style is asked with the edit as its widget, because the character can depend on the
    // widget it is drawn for.
    EXPECT_EQ(t.uPassEd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, t.uPassEd), '*');
    // "secret" has six letters, so six stars are shown.
    EXPECT_EQ(t.uPassEd->displayText(), QString(6, QChar('*')));
}

TEST_F(DocumentTabsTest, SaveAsWritesTheChosenEncryptionInformationAndVersion) {
    // The two tools take different version options, so both spellings are tried. Only a tool that
    // yields nothing for either one counts as absent, and the test is then skipped rather than
    // failed.
    for (const char* tool : {"qpdf", "pdfinfo"}) {
        if (!Output(tool, {"--version"}) && !Output(tool, {"-v"})) GTEST_SKIP() << tool << " is not installed";
    }
    struct Case {
        bool use128;
        int version;  // index of the version box
        std::string header;
        std::string revision;
    };
    // Index 2 of the version box is 1.4 and index 1 is 1.3. 128-bit encryption appears as revision
    // 3 and the 40-bit kind as revision 2.
    const Case cases[] = {{true, 2, "%PDF-1.4", "R = 3"}, {false, 1, "%PDF-1.3", "R = 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        // The writer rewrites the information dictionary the file has (a file without one keeps
        // the typed fields in its metadata stream only).
        const fs::path source = folder.path() / "info.pdf";
        std::ofstream(source, std::ios::binary) << OnePagePdf("0 0 1 rg 10 10 100 50 re f", true);
        auto form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(source.string()));
        DocumentTabs& t = form->documentTabs();
        // The field already holds the file's own text, so the information was read before it is
        // changed.
        EXPECT_EQ(t.infoEdits[0]->text(), "Test");
        // Edits 2, 3 and 4 come back as Author, Title and Subject in the pdfinfo checks below.
        t.infoEdits[2]->setText("Ann Author");
        t.infoEdits[3]->setText("Site plan");
        t.infoEdits[4]->setText("Drainage");
        t.dateEdits[0]->setDate(QDate(2011, 5, 17));
        t.timeEdits[0]->setTime(QTime(8, 30, 0));
        t.pdfVersionBox->setCurrentIndex(c.version);
        // Has to come before the 128-bit box is clicked, as that box is disabled until encryption
        // is chosen and would ignore the click.
        t.encryptCheck->click();
        t.uPassEd->setText("userpw");
        t.oPassEd->setText("ownerpw");
        if (c.use128) t.bit128encCheck->click();
        // Print and copy allowed, modify and annotate not.
        t.maxSecBtn->click();
        // A click toggles, so these three rely on the preset having cleared every box: 0 allows
        // printing, 2 copying. High-resolution printing stays off.
        t.permissions[0]->click();
        t.permissions[2]->click();
        t.permissions[6]->click();  // assemble (128-bit only)
        const fs::path target = folder.path() / (c.use128 ? "saved128.pdf" : "saved40.pdf");
        SaveAsThroughWindow(*form, target);
        ASSERT_TRUE(fs::exists(target));
        // A completed save clears the modified flag.
        EXPECT_FALSE(form->doc().flags.modifieddocument);

        std::ifstream in(target, std::ios::binary);
        // Eight bytes hold exactly the "%PDF-1.4" form of the header.
        std::string header(8, '\0');
        in.read(header.data(), 8);
        EXPECT_EQ(header, c.header);

        // The user password is enough to open the file and list what it permits.
        const auto enc = Output("qpdf", {"--show-encryption", "--password=userpw", QString::fromStdString(target.string())});
        ASSERT_TRUE(enc);
        const std::string e = enc->toStdString();
        EXPECT_NE(e.find(c.revision), std::string::npos) << e;
        EXPECT_NE(e.find("extract for any purpose: allowed"), std::string::npos) << e;
        EXPECT_NE(e.find("print low resolution: allowed"), std::string::npos) << e;
        EXPECT_NE(e.find("modify other: not allowed"), std::string::npos) << e;
        EXPECT_NE(e.find("modify annotations: not allowed"), std::string::npos) << e;
        // Revision 2 has no separate permissions for assembly and high-resolution printing, so
        // these two are checked for the 128-bit file only.
        if (c.use128) {
            EXPECT_NE(e.find("modify document assembly: allowed"), std::string::npos) << e;
            EXPECT_NE(e.find("print high resolution: not allowed"), std::string::npos) << e;
        }

        // ISO dates keep the output independent of the locale's date format.
        const auto info = Output("pdfinfo", {"-upw", "userpw", "-isodates", QString::fromStdString(target.string())});
        ASSERT_TRUE(info);
        const std::string i = info->toStdString();
        // The run of spaces is pdfinfo's column layout and part of the match.
        EXPECT_NE(i.find("Title:           Site plan"), std::string::npos) << i;
        EXPECT_NE(i.find("Author:          Ann Author"), std::string::npos) << i;
        EXPECT_NE(i.find("Subject:         Drainage"), std::string::npos) << i;
        // Matches up to the seconds; a time zone after them is not compared.
        EXPECT_NE(i.find("CreationDate:    2011-05-17T08:30:00"), std::string::npos) << i;
        EXPECT_NE(i.find("Encrypted:       yes"), std::string::npos) << i;
        form->close();
    }
    // The passwords reached no file of the program's settings.
    const fs::path home(std::getenv("HOME"));
    // Searched after both rounds have closed their forms, so settings written on closing are
    // covered too. HOME must be set, as no path can be made from a null pointer.
    EXPECT_FALSE(AnyFileHolds(home, "userpw"));
    EXPECT_FALSE(AnyFileHolds(home, "ownerpw"));
}

}  // namespace
}  // namespace halvora
