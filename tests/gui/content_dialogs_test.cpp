// The document-contents dialogs: scripts and embedded files (rows, the message and expiration
// scripts, names, saving against qpdf), the picture compression list, the picture viewer and the
// background picture, the link target and location picker, and the stamp dialogs.
#include "dialog_answers.h"
#include "gui/gui_test_support.h"
#include "foundation/scratch_folder.h"
#include "foundation/translation.h"
#include "gui/add_pages_dialog.h"
#include "gui/file_browser.h"
#include "gui/link_dialogs.h"
#include "gui/picture_dialogs.h"
#include "gui/script_dialogs.h"
#include "gui/small_controls.h"
#include "gui/stamp_dialogs.h"
#include "model/document_state.h"
#include "model/program_state.h"
#include "foundation/options_file.h"
#include "pdf/file/open_with_prepass.h"
#include "model/picture_record.h"
#include "platform/dib/dib_library.h"
#include "platform/headless_services.h"
#include "render/view_host.h"
#include "test_paths.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <memory>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// The corpus path is fixed at build time through the HALVORA_CORPUS_DIR macro, so a checkout
// without those files still compiles. A test that reads from here has to check that its file
// exists and skip otherwise.
const fs::path kCorpus = HALVORA_CORPUS_DIR;

// GoogleTest builds a new fixture object for each TEST_F, so the message log, the document and the
// scratch folder start fresh and no test depends on what another one left behind.
class ContentDialogs : public ::testing::Test {
protected:
    // Must stay declared before doc_, whose initializer calls hs.services(). Members are destroyed
    // in reverse order, so the document also goes away while the services it was given still
    // exist.
    HeadlessServices hs;
    std::unique_ptr<DocumentState> doc_ = std::make_unique<DocumentState>(hs.services());
    // Bound once to the object doc_ holds at construction. Resetting or replacing doc_ in a test
    // would leave this reference dangling.
    DocumentState& doc = *doc_;
    ScratchFolder folder;

    // Reads the top-level rows from first to last, so comparing the result with a QStringList
    // checks the number of rows and their order as well as the texts.
    QStringList Column(QTreeWidget* list, int column) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    // Sets the current item and the selected flag together, because Qt keeps them as two separate
    // states and a dialog may look at either one. The row must exist: topLevelItem gives null
    // outside the range, and the result is dereferenced here.
    void Select(QTreeWidget* list, int row) {
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
};

// Each handler is registered before the call that opens its dialog, and the handler for a
// following dialog from inside the one before it. Registering after the click would be too late,
// since the assertions right after the click already rely on the whole chain having run.
TEST_F(ContentDialogs, ScriptListAddsMessageAndExpirationScripts) {
    TNamedEntriesForm form(nullptr, doc, NamedList::Scripts);
    // Display message: name, then the message's two lines.
    WhenShown<TJavaNameForm>([](TJavaNameForm& f) {
        f.Edit1->setText("hello");
        // The message dialog appears once the name has been accepted, so its handler has to be in
        // place before f.accept().
        WhenShown<TMessageForm>([](TMessageForm& m) {
            m.Memo1->setPlainText("Hello\nWorld");
            m.accept();
        });
        f.accept();
    });
    form.button("MessageBtn")->click();
    // Expiration date: name, message, then the date.
    WhenShown<TJavaNameForm>([](TJavaNameForm& f) {
        f.Edit1->setText("expiry");
        WhenShown<TMessageForm>([](TMessageForm& m) {
            m.Memo1->setPlainText("Say \"bye\"");
            WhenShown<TExpirationForm>([](TExpirationForm& d) {
                d.DatePicker->setDate(QDate(2025, 3, 3));
                d.accept();
            });
            m.accept();
        });
        f.accept();
    });
    form.button("ExpirationBtn")->click();
    EXPECT_EQ(Column(form.ListView1, 0), (QStringList{"hello", "expiry"}));
    // The size column counts the characters of the finished script, not of the typed message: 15
    // for this.app.alert( plus 14 for the quoted text with its two-character \n, plus 6 for ,3,0);
    // makes 35.
    EXPECT_EQ(Column(form.ListView1, 1)[0], "35");
    EXPECT_EQ(Column(form.ListView1, 2), (QStringList{"Not deleted", "Not deleted"}));
    ASSERT_EQ(doc.nametrees.java.count, 2u);
    // The typed line break must arrive as a backslash and an n. A real line break inside the
    // quotes would end the JavaScript string literal and make the script invalid.
    EXPECT_EQ(ScriptText(doc.nametrees.java[0]), u"this.app.alert(\"Hello\\nWorld\",3,0);");
    // The quotes in the message are escaped, the date is written with an English month name and an
    // unpadded day, and the document is closed after the alert has been shown.
    EXPECT_EQ(ScriptText(doc.nametrees.java[1]),
              u"if (new Date()>new Date(\"March 3, 2025\")) {\r\nthis.app.alert(\"Say \\\"bye\\\"\",3,0);\r\n"
              u"this.closeDoc();\r\n}");
    EXPECT_TRUE(doc.flags.modifieddocument);

    // Delete and undelete the selected row; without a selection nothing happens.
    form.ListView1->clearSelection();
    // clearSelection leaves the current item in place, so it is reset separately to get a list
    // with neither a selected nor a current row.
    form.ListView1->setCurrentItem(nullptr);
    form.button("DeleteBtn")->click();
    EXPECT_FALSE(doc.nametrees.java[0].deleted);
    Select(form.ListView1, 1);
    form.button("DeleteBtn")->click();
    // Deleting sets a flag on the record and keeps both the record and its row, which is why
    // Undelete can bring the script back below.
    EXPECT_TRUE(doc.nametrees.java[1].deleted);
    EXPECT_EQ(form.ListView1->topLevelItem(1)->text(2), "Deleted");
    form.button("UndeleteBtn")->click();
    EXPECT_FALSE(doc.nametrees.java[1].deleted);
}

// Separates three ways out of the name dialog: cancelling is silent, accepting an empty name gives
// a message, and accepting a name adds an entry. The first two must leave the count and the
// modified flag untouched.
TEST_F(ContentDialogs, ScriptNamesEditingAndCancelling) {
    TNamedEntriesForm form(nullptr, doc, NamedList::Scripts);
    // Cancel adds nothing and says nothing; an empty name says message 188.
    WhenShown<TJavaNameForm>([](TJavaNameForm& f) { f.reject(); });
    form.button("AddNewBtn")->click();
    EXPECT_TRUE(hs.messages.shown().empty());
    WhenShown<TJavaNameForm>([](TJavaNameForm& f) { f.accept(); });
    form.button("AddNewBtn")->click();
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0], u"The name of the JavaScript must not be empty.");
    EXPECT_EQ(doc.nametrees.java.count, 0u);
    EXPECT_FALSE(doc.flags.modifieddocument);

    // A script file: the name dialog proposes its name; editing replaces the text.
    const fs::path script = folder.path() / "init.js";
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and the file closed before the dialog reads it.
    std::ofstream(script) << "var a = 1;";
    // Stands in for the file picker, so the Add button gets its path without a native dialog that
    // would wait for a user.
    form.askOpenName = [&] { return QString::fromStdString(script.string()); };
    WhenShown<TJavaNameForm>([](TJavaNameForm& f) {
        EXPECT_EQ(f.Edit1->text(), "init.js");
        f.accept();
    });
    form.button("AddBtn")->click();
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);
    Select(form.ListView1, 0);
    WhenShown<TEditJavaForm>([](TEditJavaForm& f) {
        EXPECT_EQ(f.RichEdit1->toPlainText(), "var a = 1;");
        f.RichEdit1->setPlainText("var a = 22;");
        f.accept();
    });
    form.button("EditBtn")->click();
    // The size column follows the edited text: "var a = 1;" has 10 characters and "var a = 22;"
    // has 11.
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), "11");
    EXPECT_TRUE(doc.flags.modifieddocument);
}

// Uses the external qpdf program as an independent reference, so an error in reading or decoding
// the attachments cannot hide by appearing in both the expected and the actual bytes.
TEST_F(ContentDialogs, SavedAttachmentsAreTheBytesQpdfShows) {
    const fs::path pdf = kCorpus / "qpdf/qpdf_qtest_qpdf_add-attachments-1.pdf";
    if (!fs::exists(pdf) || QStandardPaths::findExecutable("qpdf").isEmpty()) GTEST_SKIP() << "no qpdf or file";
    ASSERT_TRUE(openthePDFnow(doc, pdf.string()));
    TNamedEntriesForm form(nullptr, doc, NamedList::EmbeddedFiles);
    // Without this check an empty list would skip the loop and the test would pass having compared
    // nothing.
    ASSERT_GT(form.ListView1->topLevelItemCount(), 0);
    for (int row = 0; row < form.ListView1->topLevelItemCount(); ++row) {
        const QString key = form.ListView1->topLevelItem(row)->text(0);
        QProcess qpdf;
        // The row's name doubles as qpdf's attachment key. The arguments go as a list, not through
        // a shell, so spaces or quotes in a name or path need no escaping.
        qpdf.start("qpdf", {"--show-attachment=" + key, QString::fromStdString(pdf.string())});
        // Returns false when qpdf fails to start or runs longer than 60 seconds, which ends the
        // test instead of comparing against incomplete output.
        ASSERT_TRUE(qpdf.waitForFinished(60000));
        const QByteArray expected = qpdf.readAllStandardOutput();
        const fs::path out = folder.path() / ("out" + std::to_string(row));
        // Captures key and out by reference, and both live for one pass of the loop. The callback
        // is therefore set anew for each row and must not be invoked after its pass has ended.
        form.askSaveName = [&](const QString& proposed, const QString&) {
            EXPECT_EQ(proposed, key);
            return QString::fromStdString(out.string());
        };
        Select(form.ListView1, row);
        form.button("SaveBtn")->click();
        EXPECT_EQ(QByteArray::fromStdString(ReadWholeFile(out)), expected) << key.toStdString();
        EXPECT_EQ(form.ListView1->topLevelItem(row)->text(1).toLongLong(), expected.size());
    }
    EXPECT_TRUE(hs.messages.shown().empty());
}

TEST_F(ContentDialogs, SaveFileProposesASafeNameAndReportsFailures) {
    // The stored name climbs out of its folder on purpose. The save proposal must keep just the
    // last part, x.txt, so that accepting it unchanged cannot place the file somewhere else.
    AddEmbeddedFile(doc, u"../../x.txt", "bytes");
    TNamedEntriesForm form(nullptr, doc, NamedList::EmbeddedFiles);
    QString proposed, filter;
    form.askSaveName = [&](const QString& p, const QString& f) {
        proposed = p, filter = f;
        // The folder "none" is never created, so opening the target for writing fails and the
        // error message has to appear.
        return QString::fromStdString((folder.path() / "none" / "x.txt").string());
    };
    Select(form.ListView1, 0);
    form.button("SaveBtn")->click();
    EXPECT_EQ(proposed, "x.txt");
    EXPECT_EQ(filter, "*.txt|*.txt");
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_TRUE(QString::fromStdU16String(hs.messages.shown()[0]).startsWith("Error: can not create"));

    // Adding a file marks the document modified and lists it.
    doc.flags.modifieddocument = false;
    const fs::path added = folder.path() / "report.txt";
    std::ofstream(added) << "12345";
    form.askOpenName = [&] { return QString::fromStdString(added.string()); };
    form.button("AddBtn")->click();
    // The list goes on showing the stored name in full. Stripping the folders applies to the
    // proposed save name, not to the entry itself.
    EXPECT_EQ(Column(form.ListView1, 0), (QStringList{"../../x.txt", "report.txt"}));
    EXPECT_EQ(Column(form.ListView1, 1)[1], "5");
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST_F(ContentDialogs, CompressionListLeavesFormsOutAndSetsTheChosenPicture) {
    for (int i = 0; i < 4; ++i) {
        // Records 0 to 3 get lengths of 2, 4, 6 and 8 KB. Record 1 is the form, so list rows 0, 1
        // and 2 stand for records 0, 2 and 3, and a row number cannot be used directly as an index
        // into bilder.
        TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
        b.isform = i == 1;  // a form XObject between the pictures
        b.filter = kPicFilterFlate;
        b.len = 2048 * (i + 1);
        b.width = 100, b.height = 50, b.bpp = 24;
        b.picpages.Add()->name = u"/Im" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    }
    TShowPicSizeForm form(nullptr, doc);
    EXPECT_EQ(Column(form.ListView1, 0), (QStringList{"/Im0", "/Im2", "/Im3"}));
    EXPECT_EQ(Column(form.ListView1, 1)[1], "6 KByte    ");
    // The ratio compares the stored length with the raw pixel size: 100 x 50 pixels at 3 bytes
    // each are 15000 bytes, and 2048 / 15000 is 13.65%.
    EXPECT_EQ(Column(form.ListView1, 3)[0], "13.65%");
    // The total is 2 + 6 + 8 KB; the 4 KB of the form are left out just as its row is.
    EXPECT_EQ(form.Edit1->text(), "16 KByte    ");

    // No row selected: message 190 and nothing changes.
    form.findChild<QPushButton*>("JpegBtn")->click();
    ASSERT_EQ(hs.messages.shown().size(), 1u);
    EXPECT_EQ(hs.messages.shown()[0], u"No picture selected!");

    // Row 2 is record 3 because of the form that was left out. Checking that record 2 stays
    // unchanged below catches a dialog that takes the row number for the record index.
    Select(form.ListView1, 2);
    form.findChild<QPushButton*>("JpegBtn")->click();
    EXPECT_EQ(Column(form.ListView1, 7), (QStringList{"ZIP/FlateDecode", "ZIP/FlateDecode", "JPG/DCTDecode"}));
    EXPECT_EQ(doc.pictures.bilder[3].compressmode, 1);
    EXPECT_TRUE(doc.pictures.bilder[3].changed);
    EXPECT_FALSE(doc.pictures.bilder[2].changed);
    // The quality is stored once in the document's save inputs, whereas the chosen compression
    // mode is stored in each picture record.
    EXPECT_EQ(doc.saveinputs.dibsettings.jpeg_quality, 75);

    Select(form.ListView1, 0);
    form.findChild<QPushButton*>("Jpeg2000Btn")->click();
    EXPECT_EQ(doc.saveinputs.dibsettings.jpeg2000_quality, 500);
    EXPECT_EQ(doc.pictures.bilder[0].compressmode, 2);
    EXPECT_FALSE(form.EditPicBtn->isEnabled());
}

TEST_F(ContentDialogs, PictureViewerZoomsAndDragsToTheEnds) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    TViewPicForm* view = ShowPicture(nullptr, picture);
    // A QPointer turns null when its object is destroyed, so the end of the test can tell whether
    // the viewer was deleted without touching freed memory.
    QPointer<TViewPicForm> alive(view);
    view->resize(300, 250);
    view->ZoomEd->setValue(300);
    QTest::qWait(50);
    // 300% of 400 x 300 pixels is 1200 x 900, far larger than the 300 x 250 window, so both scroll
    // bars have room to move.
    EXPECT_EQ(view->PaintBox1->size(), QSize(1200, 900));
    QTest::mousePress(view->PaintBox1, Qt::LeftButton, {}, QPoint(600, 400));
    // The event is built by hand to give a global position thousands of pixels above and to the
    // left of the picture. Dragging that way scrolls right and down by more than the range allows,
    // so both bars must stop at their maximum.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), view->PaintBox1->mapToGlobal(QPointF(-5000, -5000)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view->PaintBox1, &move);
    EXPECT_EQ(view->ScrollBox1->horizontalScrollBar()->value(), view->ScrollBox1->horizontalScrollBar()->maximum());
    EXPECT_EQ(view->ScrollBox1->verticalScrollBar()->value(), view->ScrollBox1->verticalScrollBar()->maximum());
    view->ReadyBtn->click();
    QTest::qWait(20);
    // Carries out any deletion still pending from deleteLater, so the check below does not depend
    // on whether the event loop has already got to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Setting either the number box or the slider must update the other. The second half checks that
// accepting returns the entered values and that cancelling returns an empty result even after a
// value was changed.
TEST_F(ContentDialogs, BackgroundPictureValues) {
    TAddPicToBackForm form(nullptr);
    form.FOpaEd->setValue(30);
    EXPECT_EQ(form.TrackBar2->value(), 30);
    form.TrackBar2->setValue(64);
    EXPECT_EQ(form.FOpaEd->value(), 64);
    WhenShown<TAddPicToBackForm>([](TAddPicToBackForm& f) {
        f.AddPicToOnePageCheck->setChecked(true);
        f.PicPageEd->setValue(2);
        f.PicPageEd2->setValue(5);
        f.FOpaEd->setValue(80);
        f.PasteinBackCheck->setChecked(true);
        f.accept();
    });
    EXPECT_EQ(AskBackgroundPicture(nullptr, {}), (BackgroundPictureValues{false, 2, 5, 80, true, false}));
    WhenShown<TAddPicToBackForm>([](TAddPicToBackForm& f) {
        f.FOpaEd->setValue(80);
        f.reject();
    });
    EXPECT_FALSE(AskBackgroundPicture(nullptr, {}));
}

// The picker writes straight into the LinkLocation it was given by reference: a click or the reset
// button changes it at once, without the dialog being accepted.
TEST_F(ContentDialogs, LinkLocationOnAThreePageDocument) {
    const fs::path pdf = folder.path() / "three.pdf";
    std::ofstream(pdf, std::ios::binary) << DrawnPdf({{200, 100}, {200, 100}, {200, 100}});
    ASSERT_TRUE(openthePDFnow(doc, pdf.string()));
    NullViewHost host;
    LinkLocation location{30, 40};
    TSelectLocationForm select(nullptr, doc, host, location);
    // The document has three pages, so 50 is cut back to 3.
    select.PageED3->setValue(50);
    EXPECT_EQ(select.PageED3->value(), 3);
    // Taken from the widget so that the expected numbers hold at any screen resolution. At 96 dpi
    // the 200 point page is 200 * 96 / 72 / 2 = 133.3 pixels wide, and a 5 pixel margin on both
    // sides makes about 143.
    const double d = select.PaintBox3->dpi();
    // The page at 50 % with its corner at (5, 5).
    EXPECT_NEAR(select.PaintBox3->width(), 200 * d / 72 / 2 + 10, 1);
    select.show();
    // Pixels become points through 72 / dpi, doubled because the page is shown at 50%. At 96 dpi
    // the click at (48, 24) gives (72, 36), and CrossAt must lead back to the same pixel.
    QTest::mouseClick(select.PaintBox3, Qt::LeftButton, {}, QPoint(48, 24));
    EXPECT_NEAR(location.x, 48 * 72 / d * 2, 1e-3);
    EXPECT_NEAR(location.y, 24 * 72 / d * 2, 1e-3);
    EXPECT_EQ(CrossAt(location, d, 50), (PreviewPoint{48, 24}));
    select.SetTo00Btn->click();
    EXPECT_EQ(location, LinkLocation{});

    // The page number comes back into the link dialog however the picker was closed.
    TAddLinkForm link(nullptr, doc, host, location);
    WhenShown<TSelectLocationForm>([](TSelectLocationForm& f) {
        f.PageED3->setValue(2);
        f.close();
    });
    link.ClickIntoBtn->click();
    EXPECT_EQ(link.PageEd->value(), 2);
    WhenShown<TAddLinkForm>([](TAddLinkForm& f) {
        f.RadioButton2->setChecked(true);
        f.LinkDestEd->setText("https://example.org/");
        f.accept();
    });
    // The page number 7 passed in comes back although a website was chosen: switching the target
    // type does not clear the values belonging to the other types.
    const auto values = AskLinkTarget(nullptr, doc, host, location, {NewLinkTarget::Page, 7, {}, {}});
    EXPECT_EQ(values, (AddLinkValues{NewLinkTarget::Website, 7, u"https://example.org/", {}}));
}

TEST_F(ContentDialogs, AddPagesTakesTheFileOpenedInTheList) {
    ProgramState program;
    TOptions options;
    TAddPagesForm form(nullptr, program, options.AddPagesForm);
    // Emitting the browser's signal directly stands for opening a file in the list. That alone
    // must accept the dialog and make the path its single chosen file.
    emit form.browser()->openRequested("/data/plans/a.pdf");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.values().files, std::vector<std::string>{"/data/plans/a.pdf"});
}

// Makes a 24 bit picture of the given size. The tests using it depend on its dimensions and not on
// its pixels, which are not filled in here.
dib Picture(int width, int height) {
    dib d;
    newdib(d, width, height, 24);
    return d;
}

TEST(StampDialogs, OkNeedsACaptionOrText) {
    Translation translation;
    TAddNewStampForm picture(nullptr, translation);
    picture.setValues({}, LengthUnit::Millimetre);
    TAddNewTextStampForm text(nullptr);
    text.setValues({});
    // The two dialogs use different editor widgets with different setters, so each case wraps its
    // own setter in a function and the same checks can run on both.
    struct Case {
        std::function<void(const QString&)> type;
        QPushButton* ok;
    };
    for (const Case& c : {Case{[&](const QString& s) { picture.Memo1->setText(s); }, picture.okbtn},
                          Case{[&](const QString& s) { text.Memo1->setPlainText(s); }, text.okbtn}}) {
        EXPECT_TRUE(c.ok->isEnabled());
        // Emptying the field must switch OK off and typing must switch it on again, so the button
        // has to follow each change and not just the initial values.
        c.type("");
        EXPECT_FALSE(c.ok->isEnabled());
        c.type("S");
        EXPECT_TRUE(c.ok->isEnabled());
    }
}

// Stamp sizes are held in inches and converted to the interface unit for display. The 200 x 100
// picture fixes a proportion of 2 to 1, and editing one side recalculates the other.
TEST(StampDialogs, SizeFollowsThePicturesProportionInTheUnit) {
    Translation translation;
    TAddNewStampForm form(nullptr, translation);
    PictureStampValues v;
    v.picture = Picture(200, 100);
    v.width = 2;
    form.setValues(std::move(v), InterfaceLengthUnit(1, false));
    // 2 inches times 25.4 are 50.80 mm. Millimetres are shown with two decimals, inches further
    // down with four.
    EXPECT_EQ(form.widthed->text(), "50.80");
    EXPECT_EQ(form.Label3->text(), "mm");
    form.widthed->setValue(50);
    EXPECT_EQ(form.heighted->value(), 25);
    form.heighted->setValue(30);
    EXPECT_EQ(form.widthed->value(), 60);
    // The new height of 30 sets the width to 60, and that change must not run back and alter the
    // height the user has just typed.
    EXPECT_EQ(form.heighted->value(), 30);
    EXPECT_NEAR(form.values().width, 60 / kMillimetresPerInch, 1e-9);

    PictureStampValues inches;
    inches.picture = Picture(200, 100);
    inches.width = 2;
    form.setValues(std::move(inches), LengthUnit::Inch);
    EXPECT_EQ(form.widthed->text(), "2.0000");
    EXPECT_EQ(form.heighted->value(), 1);
    EXPECT_EQ(form.Label4->text(), "inch");
}

TEST(StampDialogs, PictureFilesOpenAndSaveWithTheFiltersExtension) {
    Translation translation;
    ScratchFolder folder;
    TAddNewStampForm form(nullptr, translation);
    form.setValues({}, LengthUnit::Millimetre);
    const dib picture = Picture(40, 20);
    ASSERT_TRUE(SaveDib(picture, (folder.path() / "in.bmp").string(), static_cast<int32_t>(DibFileType::Bmp)));
    ASSERT_TRUE(form.OpenPicture(QString::fromStdString((folder.path() / "in.bmp").string())));
    // The name has no extension, so the chosen filter supplies it: index 13 turns "out" into
    // "out.png".
    ASSERT_TRUE(form.SavePicture(QString::fromStdString((folder.path() / "out").string()), 13));
    EXPECT_TRUE(fs::exists(folder.path() / "out.png"));
    // A folder that does not exist: the save says so.
    AnswerNextBox(QMessageBox::Ok);
    // The answer to the message box is set up beforehand, since the box opens inside this call and
    // would otherwise wait for a user.
    EXPECT_FALSE(form.SavePicture(QString::fromStdString((folder.path() / "none" / "out").string()), 13));
    // A file that is no picture leaves the dialog's picture after the message.
    std::ofstream(folder.path() / "bad.png") << "not a picture";
    AnswerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(form.OpenPicture(QString::fromStdString((folder.path() / "bad.png").string())));
    // The width is still the 40 pixels of in.bmp, so the failed load did not replace or empty the
    // picture already held.
    EXPECT_EQ(form.values().picture.pmi->bmiHeader.biWidth, 40);
}

// Both dialogs change the caller's vector directly and handle the selected rows from the last to
// the first, so removing one stamp does not shift those still to be handled.
TEST(StampDialogs, DeleteAndEditWorkFromTheLastSelected) {
    std::vector<TStamp> stamps(4);
    for (size_t i = 0; i < stamps.size(); ++i) {
        stamps[i].text = u"s" + std::u16string(1, static_cast<char16_t>(u'1' + i));
        stamps[i].picture = Picture(10, 10);
        stamps[i].istextstamp = i == 1;
    }
    {
        TDeleteStampForm form(nullptr, stamps);
        form.ListBox1->item(0)->setSelected(true);
        form.ListBox1->item(2)->setSelected(true);
        // With rows 0 and 2 selected, s3 goes first and then s1. Going upwards, removing s1 would
        // move s4 into row 2 and delete it in place of s3.
        form.ActionBtn->click();
        ASSERT_EQ(stamps.size(), 2u);
        EXPECT_EQ(stamps[0].text, u"s2");
        EXPECT_EQ(stamps[1].text, u"s4");
        EXPECT_EQ(form.ListBox1->count(), 2);
    }
    Translation translation;
    TEditStampsForm form(nullptr, stamps, translation, LengthUnit::Millimetre);
    form.ListBox1->item(0)->setSelected(true);
    form.ListBox1->item(1)->setSelected(true);
    std::vector<QString> order;
    // Replaces showing the dialog: the function fills in the form it is handed and returns true
    // for OK or false for Cancel. The stamps left are s2, a text stamp, and s4, a picture stamp,
    // so both dialog types come up.
    form.run = [&](QDialog& d) {
        order.push_back(d.objectName());
        if (auto* t = qobject_cast<TAddNewTextStampForm*>(&d)) {
            t->Memo1->setPlainText("text stamp");
            t->WinkelEd->setValue(45);
            return true;
        }
        qobject_cast<TAddNewStampForm*>(&d)->Memo1->setText("dropped");
        return false;  // Cancel keeps the picture stamp as it was
    };
    form.ActionBtn->click();
    // The picture stamp in row 1 comes before the text stamp in row 0, and cancelling the first
    // does not stop the second from being offered.
    EXPECT_EQ(order, (std::vector<QString>{"AddNewStampForm", "AddNewTextStampForm"}));
    EXPECT_EQ(stamps[0].text, u"text stamp");
    EXPECT_EQ(stamps[0].angle, 45);
    EXPECT_EQ(stamps[1].text, u"s4");
    EXPECT_EQ(form.ListBox1->item(0)->text(), "text stamp");
}

TEST(StampDialogs, PictureStampValuesAfterOkAndCancel) {
    Translation translation;
    PictureStampValues current;
    current.picture = Picture(200, 100);
    current.width = 2;
    WhenShown<TAddNewStampForm>([](TAddNewStampForm& f) {
        f.widthed->setValue(4);
        f.TranspCheck->setChecked(true);
        f.TolEd->setValue(12);
        f.AllPagesCheck->setChecked(true);
        f.Memo1->setText("Approved");
        f.accept();
    });
    const auto ok = AskPictureStamp(nullptr, translation, LengthUnit::Inch, current);
    // Must be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width, 4);
    // The height was never typed: it follows from the width of 4 and the 2 to 1 proportion of the
    // picture.
    EXPECT_EQ(ok->height, 2);
    EXPECT_TRUE(ok->transparent && ok->allpages);
    EXPECT_EQ(ok->tolerance, 12);
    EXPECT_EQ(ok->caption, u"Approved");
    EXPECT_EQ(ok->picture.pmi->bmiHeader.biWidth, 200);
    WhenShown<TAddNewStampForm>([](TAddNewStampForm& f) {
        f.Memo1->setText("x");
        f.reject();
    });
    EXPECT_FALSE(AskPictureStamp(nullptr, translation, LengthUnit::Inch, current));
}

TEST(StampDialogs, TextStampValuesAfterOkAndCancel) {
    WhenShown<TAddNewTextStampForm>([](TAddNewTextStampForm& f) {
        f.Memo1->setPlainText("PAID [date]");
        f.AddDatetoTextStamp->setChecked(true);
        f.FontSizeEd->setValue(24);
        f.WinkelEd->setValue(30);
        f.accept();
    });
    // The [date] marker comes back exactly as typed, so the dialog itself does not replace it with
    // a date. The final 0 belongs to a value the handler leaves alone.
    EXPECT_EQ(AskTextStamp(nullptr), (TextStampValues{u"PAID [date]", true, 24, 30, 0}));
    WhenShown<TAddNewTextStampForm>([](TAddNewTextStampForm& f) { f.reject(); });
    EXPECT_FALSE(AskTextStamp(nullptr));
}

}  // namespace
}  // namespace halvora
