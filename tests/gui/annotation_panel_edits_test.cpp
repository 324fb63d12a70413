// The annotation panel on a small form offscreen: delayed edits committed 300 ms after the last
// key with one undo state, immediate edits, deleting the last radio kid and a note's popup, a new
// popup, Tab, the list editor, following a launch link; each edit judged on the saved file as
// qpdf reads it. Also the stamps menu with the stamps file, and the field commands of the menu.
#include "annotations/annotation_fixture.h"

#include "annotations/comment_links.h"
#include "app/stamps_file.h"
#include "edit/text/search_values.h"
#include "gui/annotation_commands.h"
#include "gui/annotation_panel.h"
#include "gui/annotation_panel_edits.h"
#include "gui/content_edit_dialogs.h"
#include "gui/dialog_answers.h"
#include "gui/font_dialogs.h"
#include "gui/forwarding_commands.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/page_view_tools.h"
#include "gui/palette_panel.h"
#include "gui/small_controls.h"
#include "gui/stamps_menu.h"
#include "model/document_state.h"
#include "model/undo_ring.h"
#include "pdf/writer/document_save.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QToolButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Builds a one-page form as PDF text, opens it in a real main window and edits it through the
// annotation panel, the menus and the context menu. The edits are checked in the comment records,
// and most tests then save the document and let qpdf read it, so a record that is right but
// written wrongly still fails. A test finds a record, selects it so that the panel shows it, and
// operates the panel's controls. Delayed edits reach the record only after the commit timer has
// run. Modal dialogs need their answer or callback set up before the click that opens them. The
// last test needs no qpdf and checks painted pixels instead.
std::string FormPdf() {
    // /Length has to match the drawing commands exactly: "0 0 1 rg 2 2 8 8 re f" is 21 bytes.
    // Change both together.
    const std::string state = Stream(" /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 21", "0 0 1 rg 2 2 8 8 re f");
    // Object 5, the radio group, is listed as a field but not as an annotation, since it has no
    // place on the page. Its kids 6 and 7 are the reverse: they are on the page and reach the form
    // through their parent.
    PdfObjects o = OnePage("[4 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]",
                           "<< /Fields [4 0 R 5 0 R 8 0 R] /DA (/Helv 10 Tf 0 g) >>",
                           "/MediaBox [0 0 612 792] /Resources << /Font << /F1 13 0 R >> >>");
    // The field flags are sums of PDF bits: 49152 is 32768 (radio) plus 16384 (one button stays
    // on), and 131072 makes the choice field a combo box. Both radio kids share the drawing in
    // object 11 but name their on state differently, /a and /b, which tells them apart.
    o.Set(4, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Anna) /Rect [50 700 250 720] /DA (/Helv 10 Tf 0 g) /P 3 0 R >>")
        .Set(5, "<< /FT /Btn /Ff 49152 /T (Choice) /V /Off /Kids [6 0 R 7 0 R] >>")
        .Set(6, "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [50 650 62 662] /AS /Off /AP << /N << /a 11 0 R /Off 12 0 R >> >> >>")
        .Set(7, "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [80 650 92 662] /AS /Off /AP << /N << /b 11 0 R /Off 12 0 R >> >> >>")
        .Set(8, "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (Pick) /V (two) /Opt [[(one) (One)] [(two) (Two)]]"
                " /Rect [50 600 150 615] /DA (/Helv 10 Tf 0 g) >>")
        .Set(9, "<< /Type /Annot /Subtype /Text /Rect [300 700 320 720] /Contents (Hello) /T (Anna) >>")
        .Set(10, "<< /Type /Annot /Subtype /Link /Rect [300 600 400 620] /A << /S /Launch /F (other.pdf) >> >>")
        .Set(11, state)
        .Set(12, Stream(" /Type /XObject /Subtype /Form /BBox [0 0 12 12] /Length 0", ""))
        .Set(13, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return o.Bytes();
}

// qpdf's view of the saved form: field value (or state) by full name.
std::map<std::string, std::string> QpdfFields(const fs::path& file, std::string* raw = nullptr) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--json", "--json-key=acroform", QString::fromStdString(file.string())});
    qpdf.waitForFinished(60000);
    const std::string out = qpdf.readAllStandardOutput().toStdString();
    if (raw) *raw = out;
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while ((at = out.find("\"fullname\": \"", at)) != std::string::npos) {
        // 13 is the length of the searched key with its colon, space and opening quote, so the
        // position lands on the first letter of the name. The next search goes on from there and
        // can't find the same key again.
        at += 13;
        const std::string name = out.substr(at, out.find('"', at) - at);
        const size_t v = out.find("\"value\": ", at);
        if (v == std::string::npos) break;
        // The value is cut as raw JSON text up to a comma, line end or brace, so a string keeps
        // its quotes: Anna comes out as "u:Anna" with the quotes included. The 9 is the length of
        // the value key with its colon and space.
        const size_t end = out.find_first_of(",\n}", v + 9);
        fields[name] = out.substr(v + 9, end - v - 9);
    }
    return fields;
}

class PanelEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // Without qpdf the saved file can't be judged, so the whole fixture is skipped and not
        // failed.
        if (QStandardPaths::findExecutable("qpdf").isEmpty()) GTEST_SKIP() << "no qpdf";
        pdf = folder.path() / "form.pdf";
        std::ofstream(pdf, std::ios::binary) << FormPdf();
        // The window has to be shown: the tests send keys and clicks and ask whether panel
        // controls are visible.
        form = ShownForm(folder);
        ASSERT_TRUE(form->OpenFile(pdf.string()));
        edits = form->annotationPanel().findChild<AnnotationPanelEdits*>();
        ASSERT_NE(edits, nullptr);
    }
    DocumentState& doc() { return form->doc(); }
    TDynaArray<TComment>& coms() { return doc().pages[0].comments; }
    // Returns the first match in the page's order. A miss is recorded as a test failure and gives
    // -1.
    int32_t Find(const std::function<bool(const TComment&)>& match) {
        for (uint32_t i = 0; i < coms().count; ++i)
            if (match(coms()[i])) return static_cast<int32_t>(i);
        ADD_FAILURE() << "no such record";
        return -1;
    }
    // Makes one record the only selected one and the current one, as a click on the page would.
    // acomment counts from 1 with 0 for none, so index 3 is stored as 4. commentchanged comes last
    // because the panel fills itself from the state set above it.
    void Select(int32_t index) {
        for (TComment& c : coms()) c.selected = false;
        coms()[static_cast<size_t>(index)].selected = true;
        doc().pages[0].acomment = index + 1;
        doc().view.pageed = 1;
        form->commentchanged();
    }
    // The cast gives null when the control is of another class than the one asked for.
    template <class W>
    W* Control(const char* name) {
        return qobject_cast<W*>(form->annotationPanel().control(name));
    }
    // Saves the document, lets qpdf check the file and returns its fields. qpdf ends with a code
    // other than 0 for warnings too, so even a repairable file fails here. The file stays in the
    // scratch folder as saved.pdf for tests that read it another way.
    std::map<std::string, std::string> Saved(std::string* raw = nullptr) {
        const fs::path out = folder.path() / "saved.pdf";
        EXPECT_EQ(SavePDFNEW(doc(), out.string()), 1);
        QProcess check;
        check.start("qpdf", {"--check", QString::fromStdString(out.string())});
        check.waitForFinished(60000);
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        return QpdfFields(out, raw);
    }

    // Members are destroyed in reverse order, so the form is gone before the folder that holds its
    // open file.
    ScratchFolder folder;
    fs::path pdf;
    std::unique_ptr<TMainForm> form;
    // Found among the panel's children and owned there, so it is valid only while the form lives.
    AnnotationPanelEdits* edits = nullptr;
};

TEST_F(PanelEdits, TypingCommitsOnceAfterThePauseAndImmediateEditsActAtOnce) {
    const int32_t name = Find([](const TComment& c) { return c.caption == u"Name"; });
    Select(name);
    TAnnotationForm& panel = form->annotationPanel();
    ASSERT_TRUE(panel.isVisible());
    auto* memo = Control<QPlainTextEdit>("KommentarMemo");
    EXPECT_EQ(memo->toPlainText(), "Anna");
    SaveForUndo(doc(), 1);  // the page's base state
    // Counting starts after the base state, so the numbers below cover only what the edits add.
    const size_t states = doc().undo.undopages.size();
    doc().flags.modifieddocument = false;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "bel");
    // While the commit waits, the record still has the old text, but the document already counts
    // as modified. Closing the window in this short time must not look harmless.
    EXPECT_EQ(coms()[static_cast<size_t>(name)].text, u"Anna") << "not before the pause";
    EXPECT_TRUE(form->pageTools().commit().pending());
    EXPECT_TRUE(doc().flags.modifieddocument);
    EXPECT_TRUE(form->windowTitle().endsWith("*]"));
    // The pause is 300 ms. The 10 seconds are only an upper limit for a slow machine, as the wait
    // ends as soon as nothing is pending.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->pageTools().commit().pending(); }, 10000));
    EXPECT_EQ(coms()[static_cast<size_t>(name)].text, u"Annabel");
    EXPECT_EQ(doc().undo.undopages.size(), states + 1) << "one undo state for the burst";

    Control<QComboBox>("AlignBox")->setCurrentIndex(2);
    EXPECT_EQ(coms()[static_cast<size_t>(name)].quadding, 2);
    // The click goes near the left edge, onto the box itself. The default is the middle of the
    // widget, which may lie outside the part that reacts.
    QTest::mouseClick(Control<QCheckBox>("MultilineCheck"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_NE(coms()[static_cast<size_t>(name)].ffflags & kFfMultiline, 0);
    Control<TVarenColorComboBox>("CommentIntColorBox")->SetColorValue(0x00FF00);
    EXPECT_EQ(coms()[static_cast<size_t>(name)].bgcolor, 0x00FF00u);
    EXPECT_TRUE(coms()[static_cast<size_t>(name)].bgcolorsetted);
    Control<QSpinBox>("LineWidEd")->setValue(3);
    EXPECT_FLOAT_EQ(coms()[static_cast<size_t>(name)].lw, 3);
    // The typed text made one state, and alignment, multi-line, fill colour and line width made
    // one each: 1 + 4 = 5.
    EXPECT_EQ(doc().undo.undopages.size(), states + 5) << "each immediate edit saves a state";

    std::string raw;
    const auto fields = Saved(&raw);
    // The "u:" is the mark qpdf puts before text strings in its JSON, not part of the value.
    EXPECT_EQ(fields.at("Name"), "\"u:Annabel\"");
    EXPECT_NE(raw.find("\"fieldflags\": 4096"), std::string::npos) << "multi-line";
    EXPECT_NE(raw.find("\"quadding\": 2"), std::string::npos);
}

TEST_F(PanelEdits, DeletingTheLastRadioKidTakesItsGroupAndANewPopupOpensBesideTheNote) {
    for (int k = 0; k < 2; ++k) {
        // The kid is looked up again in both passes, because deleting a record moves the ones
        // behind it. Only the radio kids match: they are widgets with a parent.
        Select(Find([](const TComment& c) { return c.kind == kAnnotWidget && c.parentsetted; }));
        QTest::mouseClick(Control<QPushButton>("DelComBtn"), Qt::LeftButton);
    }
    EXPECT_FALSE(form->annotationPanel().isVisible());
    for (const TComment& c : coms()) EXPECT_NE(c.caption, u"Choice") << "the group went with its last kid";

    const int32_t note = Find([](const TComment& c) { return c.kind == kAnnotText; });
    Select(note);
    auto* open = Control<QCheckBox>("OpenUpCheck");
    ASSERT_TRUE(open->isVisible());
    ASSERT_FALSE(open->isChecked());
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(4, 4));
    // The references below are taken after the click, which adds a record to the same array. The
    // note's index from before is used again, so the popup must not push the note to another
    // place.
    const int32_t popup = Find([](const TComment& c) { return c.kind == kAnnotPopup; });
    const TComment& u = coms()[static_cast<size_t>(popup)];
    const TComment& n = coms()[static_cast<size_t>(note)];
    EXPECT_TRUE(u.openit);
    EXPECT_FLOAT_EQ(u.x2 - u.x1, 2);
    EXPECT_FLOAT_EQ(u.y2 - u.y1, 2);
    // The popup starts 0.6 inch right of the note. The note ends at 320 points, which is 4.44
    // inches, so the popup runs from about 5.04 to 7.04.
    EXPECT_NEAR(u.x1, n.x2 + 0.6f, 1e-5);
    EXPECT_NEAR(u.y1, n.y1 - 0.5f, 1e-5);
    ASSERT_TRUE(FindPopup(doc(), CommentPos{0, static_cast<uint32_t>(note)}));

    std::string raw;
    const auto fields = Saved(&raw);
    EXPECT_EQ(fields.count("Choice"), 0u);
    EXPECT_EQ(fields.count("Name"), 1u);

    // Deleting the note takes its popup with it.
    Select(Find([](const TComment& c) { return c.kind == kAnnotText; }));
    QTest::mouseClick(Control<QPushButton>("DelComBtn"), Qt::LeftButton);
    for (const TComment& c : coms()) EXPECT_NE(c.kind, kAnnotPopup);
}

TEST_F(PanelEdits, TabSkipsParentsAndTheListEditorRebuildsTheChoices) {
    const int32_t last = static_cast<int32_t>(coms().count) - 1;
    Select(last);
    // One step more than there are records, so the walk passes the end of the list and goes on
    // from its start. The parent of the radio buttons lies somewhere on this way.
    for (uint32_t k = 0; k < coms().count + 1; ++k) {
        QTest::keyClick(&form->annotationPanel(), Qt::Key_Tab);
        const TComment& c = coms()[static_cast<size_t>(doc().pages[0].acomment - 1)];
        EXPECT_EQ(ListsOf(c).ckids.count, 0u) << "a parent field is skipped";
    }

    const int32_t pick = Find([](const TComment& c) { return c.caption == u"Pick"; });
    Select(pick);
    // The click on the button returns only when the list dialog is closed. The callback is
    // therefore queued first and runs inside the dialog's event loop, where the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TEditListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The entries are caption and value. The one without a caption is dropped and the one
        // without a value uses its caption, so four entries leave three choices: three, two and
        // Four.
        dialog->setEntries({{u"Three", u"three"}, {u"", u"ignored"}, {u"Two", u"two"}, {u"Four", u""}});
        dialog->accept();
    });
    QTest::mouseClick(Control<QPushButton>("EditListBtn"), Qt::LeftButton);
    const TComment& c = coms()[static_cast<size_t>(pick)];
    ASSERT_EQ(ListsOf(c).opts.count, 3u);
    EXPECT_EQ(ListsOf(c).opts[0].value, u"three");
    EXPECT_EQ(ListsOf(c).opts[2].value, u"Four") << "no value: the caption";
    auto* list = Control<QListWidget>("AnnotListBox");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 1) << "the value two stays chosen";
    std::string raw;
    // Called for the saved.pdf it writes, which is read again below.
    Saved(&raw);
    // qpdf's field view lists only plain-string choices: the written /Opt is read in its object view.
    QProcess qpdf;
    qpdf.start("qpdf", {"--json", "--json-key=qpdf", QString::fromStdString((folder.path() / "saved.pdf").string())});
    qpdf.waitForFinished(60000);
    const std::string objects = qpdf.readAllStandardOutput().toStdString();
    const size_t opt = objects.find("\"/Opt\"");
    ASSERT_NE(opt, std::string::npos);
    // The cut runs from the /Opt key to the next key that starts with a slash. The choices are
    // written with "u:" in front, so none of them ends the cut early, and text of other objects
    // stays out of the search.
    const std::string written = objects.substr(opt, objects.find("\"/", opt + 6) - opt);
    for (const char* entry : {"\"u:three\"", "\"u:Three\"", "\"u:two\"", "\"u:Two\"", "\"u:Four\""})
        EXPECT_NE(written.find(entry), std::string::npos) << entry << " in " << written;
    EXPECT_EQ(written.find("One"), std::string::npos) << written;
}

TEST_F(PanelEdits, FollowingALaunchLinkAsksAndStartsNothing) {
    std::ofstream(folder.path() / "other.pdf") << "%PDF-1.4\n";
    int opened = 0;
    // The counter takes the place of the desktop call, so the test starts no program and can tell
    // how often one would have been started.
    edits->openDocument = [&](const QUrl&) { ++opened; };
    Select(Find([](const TComment& c) { return c.kind == kAnnotLink; }));
    AnswerNextBox(QMessageBox::No);
    QTest::mouseClick(Control<QPushButton>("FollowLink"), Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    ASSERT_FALSE(AnsweredTexts().empty());
    EXPECT_TRUE(AnsweredTexts().back().contains("other.pdf"));
    AnswerNextBox(QMessageBox::Yes);
    QTest::mouseClick(Control<QPushButton>("FollowLink"), Qt::LeftButton);
    EXPECT_EQ(opened, 1) << "a document of the same folder opens through the desktop on Yes";
    ClearAnswers();
}

TEST_F(PanelEdits, RemoveAllLeavesASavedFileWithoutAnnotations) {
    auto* commands = form->findChild<AnnotationCommands*>();
    ASSERT_NE(commands, nullptr);
    doc().flags.modifieddocument = false;
    commands->action("Action9")->trigger();
    EXPECT_TRUE(doc().flags.modifieddocument);
    EXPECT_EQ(coms().count, 0u);
    std::string raw;
    const auto fields = Saved(&raw);
    EXPECT_TRUE(fields.empty()) << raw;
    QProcess qpdf;
    // Object streams are switched off and the output goes to stdout in qpdf's readable form, so
    // that dictionaries can be searched as plain text.
    qpdf.start("qpdf", {"--qdf", "--object-streams=disable", QString::fromStdString((folder.path() / "saved.pdf").string()), "-"});
    qpdf.waitForFinished(60000);
    const std::string objects = qpdf.readAllStandardOutput().toStdString();
    // The page has to be found first. Otherwise empty output from a failed run would pass the two
    // searches for missing annotations.
    ASSERT_NE(objects.find("/Type /Page"), std::string::npos);
    EXPECT_EQ(objects.find("/Type /Annot"), std::string::npos);
    EXPECT_EQ(objects.find("/Subtype /Widget"), std::string::npos);
}

TEST_F(PanelEdits, ANewTextStampShowsInTheMenuAndTheFile) {
    auto* stamps = form->findChild<StampsMenu*>();
    ASSERT_NE(stamps, nullptr);
    TextStampValues v;
    v.text = u"PAID\r\nin full";
    v.fontsize = 20;
    // Returns the values straight away where a dialog would ask for them. An empty optional would
    // stand for a cancelled dialog.
    stamps->askTextStamp = [v] { return std::optional(v); };
    form->findChild<QAction*>("AddNewTextStampAction")->trigger();
    ASSERT_EQ(stamps->stampActions().size(), 1);
    // The menu shows only the first line of the stamp's text, while the file keeps both lines with
    // their CR LF.
    EXPECT_EQ(stamps->stampActions()[0]->text(), "PAID");
    const fs::path file = fs::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / "zorstamps.dat";
    const StampsFileContents c = ParseStampsFile(ReadWholeFile(file));
    ASSERT_EQ(c.stamps.size(), 1u);
    EXPECT_EQ(c.stamps[0].text, u"PAID\r\nin full");
    EXPECT_TRUE(c.stamps[0].istextstamp);
    stamps->stampActions()[0]->trigger();
    // The selected stamp is an index from 0, so 0 is the first stamp and not "none".
    EXPECT_EQ(stamps->aselstamp, 0);
    EXPECT_TRUE(stamps->stampActions()[0]->isChecked());
    // The stamps file lies in the user data folder and not in the scratch folder, so it has to be
    // removed by hand or a later test would find this stamp.
    fs::remove(file);
}

TEST_F(PanelEdits, LineStyleButtonsStepAndTheWidthHintShowsMillimetres) {
    PalettePanel& palette = form->palettePanel();
    auto* cap = palette.findChild<QToolButton*>("LineCapStyle");
    auto* dash = palette.findChild<QToolButton*>("LineDashStyle");
    ASSERT_TRUE(cap && dash);
    std::vector<int32_t> caps, dashes;
    for (int k = 0; k < 3; ++k) {
        cap->click();
        caps.push_back(palette.lineStyles().cap);
    }
    for (int k = 0; k < 5; ++k) {
        dash->click();
        dashes.push_back(palette.lineStyles().dash);
    }
    // Both buttons step from 0 and return to it: the cap style after three clicks, the dash style
    // after five.
    EXPECT_EQ(caps, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(dashes, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    auto* width = palette.findChild<QDoubleSpinBox*>("LinieEd");
    width->setValue(2);
    // The width is in points of 1/72 inch: 2 * 25.4 / 72 = 0.70556, shown with four decimals.
    EXPECT_EQ(width->toolTip(), "0.7056 mm");
}

TEST_F(PanelEdits, FontButtonAndTheContextMenuActOnThePanelsRecord) {
    const int32_t name = Find([](const TComment& c) { return c.texts->formtype == u"/Tx"; });
    Select(name);
    doc().flags.modifieddocument = false;
    // Cancelled: nothing changes.
    WhenShown<TSelectFontForm>([](TSelectFontForm& d) { d.reject(); });
    // The click opens the font dialog and returns after it closes, so the reaction to the dialog
    // is registered before it.
    Control<QPushButton>("ComFontBtn")->click();
    EXPECT_FALSE(coms()[static_cast<size_t>(name)].setfontforcom);
    EXPECT_FALSE(doc().flags.modifieddocument);
    // Chosen: the field takes the font, the document is modified and the commit follows the pause.
    WhenShown<TSelectFontForm>([](TSelectFontForm& d) {
        d.ComboBox1->setCurrentIndex(d.ComboBox1->findText("/Helvetica"));
        d.OkBtn->click();
    });
    Control<QPushButton>("ComFontBtn")->click();
    const TComment& field = coms()[static_cast<size_t>(name)];
    EXPECT_TRUE(field.setfontforcom);
    EXPECT_TRUE(field.comchanged);
    EXPECT_TRUE(doc().flags.modifieddocument);
    // Choosing a font is treated like typing: the record changes at once, but the commit waits for
    // the pause.
    EXPECT_TRUE(edits->commit().pending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !edits->commit().pending(); }, 10000));
    // The commit must rebuild the field with its new font and leave its value alone.
    EXPECT_EQ(Saved()["Name"], "\"u:Anna\"");

    // The context menu's items are those of the panel and the menu.
    TKommentarMenu* menu = AnnotationContextMenu(*form);
    ASSERT_NE(menu, nullptr);
    // The items are brought up to date by hand because the menu is not opened here. The enabled
    // checks matter, as triggering a disabled action does nothing in Qt and would hide the reason
    // for a failure.
    menu->UpdateItems();
    ASSERT_TRUE(menu->Duplicateselectedfields1->isEnabled());
    ASSERT_TRUE(menu->DeleteKommentarAction->isEnabled());
    const uint32_t before = coms().count;
    menu->Duplicateselectedfields1->trigger();
    EXPECT_GT(coms().count, before);
    Select(Find([](const TComment& c) { return c.kind == kAnnotText; }));
    menu->DeleteKommentarAction->trigger();
    EXPECT_TRUE(std::none_of(coms().begin(), coms().end(), [](const TComment& c) { return c.kind == kAnnotText; }));
    std::string raw;
    Saved(&raw);
    EXPECT_EQ(raw.find("\"/Text\""), std::string::npos);
}

// A standard stamp without an appearance is drawn with the generated one: its frame and caption
// in the stamp's colour, not the name box in black.
TEST(StampPainting, AStampWithoutAppearanceShowsTheGeneratedFrameInItsColour) {
    ScratchFolder folder;
    const fs::path pdf = folder.path() / "stamp.pdf";
    PdfObjects o = OnePage("[4 0 R]", "", "/MediaBox [0 0 300 200]");
    o.Set(4, "<< /Type /Annot /Subtype /Stamp /Name /Approved /C [1 0 0] /Rect [50 50 250 110] >>");
    std::ofstream(pdf, std::ios::binary) << o.Bytes();
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(pdf.string()));
    // Gives the window time to lay itself out and paint before the picture is taken.
    QTest::qWait(100);
    const QImage shot = form->view().paintBox()->grab().toImage();
    int64_t red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb px = shot.pixel(x, y);
            // The comparison adds 1 or 0. The limits of 200 and 80 leave room for smoothed edges
            // but keep out black and grey, so the caption box drawn in black would not count.
            red += qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) < 80;
        }
    EXPECT_GT(red, 300) << "pure red pixels of the stamp's frame";
    const TComment& stamp = form->doc().pages[0].comments[0];
    // The file has no appearance for the stamp, so the one found here was generated for painting.
    // It is kept in the record without marking the document as modified.
    EXPECT_EQ(stamp.apps.count, 1u);
    EXPECT_FALSE(form->doc().flags.modifieddocument) << "painting changes nothing of the document";
}

}  // namespace
}  // namespace halvora
