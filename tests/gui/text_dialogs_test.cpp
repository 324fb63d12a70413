// The text and font dialogs: their OK rules, the values they hand over after OK (and nothing
// after Cancel), the page-number tags, the "Change text" dialog's caret count and glyph table,
// the add-text preview taken back on Cancel, and the "Font" command of the text context menu.
#include "edit/text/new_font.h"
#include "gui/add_text_dialog.h"
#include "gui/change_text_dialog.h"
#include "gui/font_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/page_numbers_dialog.h"
#include "gui/small_controls.h"
#include "gui/system_font_dialog.h"
#include "gui/text_dialog_commands.h"
#include "gui/tool_selection.h"
#include "gui/vector_text_dialog.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace halvora {
namespace {

using namespace halvora::testing;
namespace fs = std::filesystem;

// Runs act on the next modal dialog of type D once it shows.
template <class D>
void WhenShown(std::function<void(D&)> act) {
    // Polls instead of firing once, so act waits until a dialog of the right type is up. Arm it
    // before the call that opens the dialog, since a modal call returns only after the dialog has
    // closed.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // A modal dialog of another type gives null here and is left alone, and the timer goes on
        // polling. A dialog that is not yet visible is passed over too.
        if (dialog == nullptr || !dialog->isVisible()) return;
        // Stopped before act runs, because act may wait in an event loop of its own, and another
        // tick there would start act a second time on the same dialog. deleteLater is used because
        // the timer is still sending its signal.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(20);
}

// Types text, a line break by the Return key.
void Type(QWidget* widget, const QString& text) {
    const QStringList lines = text.split('\n');
    // A Return goes in front of each line but the first, so "Two\nlines" is typed as Two, Return,
    // lines. An empty text gives one empty line and no key at all.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClicks(widget, lines[i]);
    }
}

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The window with DejaVu Sans added as an embedded font; -1 without the font file.
int32_t AddSans(DocumentState& doc, bool embed = true) {
    if (!fs::exists(kSans)) return -1;
    // Fills in just the face and the embedding; the other fields of the choice keep their
    // defaults, and the font data comes from the given file.
    NewFontChoice choice;
    choice.face = u"DejaVu Sans";
    choice.embed = embed;
    return AddNewFontFromFile(doc, choice, kSans, 0);
}

// A 12 point run of codes in font nr at the origin.
ttext RunIn(int32_t nr, std::u16string_view codes) {
    ttext run;
    run.objtyp = kObjText;
    run.fontnr = nr;
    run.textobj = std::make_unique<ttextobj>();
    // Both size fields get 12. That agrees with the matrix below, which neither scales nor turns
    // the text.
    run.textobj->fsizeTf = run.fsize = 12;
    // Codes, Unicode text and displayed text are set to the same string, so the run needs no font
    // to translate between them.
    run.textobj->codetext = run.textobj->unitext = run.textobj->disptext = std::u16string(codes);
    run.textobj->matrix2 = {1, 0, 0, 1, 0, 0};
    run.textobj->hscaling = 100;
    return run;
}

std::vector<FontBoxItem> Items(int n) {
    std::vector<FontBoxItem> items;
    // The name is made by adding i to the character 1, so it holds for up to nine items: Items(3)
    // gives /F1, /F2 and /F3 with the numbers 0 to 2. The fonts are list entries only and are not
    // added to a document.
    for (int i = 0; i < n; ++i) items.push_back({i, u"/F" + std::u16string(1, static_cast<char16_t>(u'1' + i)), u"/Helvetica"});
    return items;
}

// The record of the run showing text on the current page, or -1.
int32_t RunShowing(DocumentState& doc, std::u16string_view text) {
    // Looks for a run whose codes equal the whole text and returns the first one. Records without
    // a text object are skipped.
    for (uint32_t i = 0; i < doc.texte.count; ++i) {
        if (doc.texte[i].textobj && doc.texte[i].textobj->codetext == text) return static_cast<int32_t>(i);
    }
    return -1;
}

// The window with a one-page file open that shows "Hello" in Helvetica as /F1; null when it
// does not open.
std::unique_ptr<TMainForm> HelloForm(const ScratchFolder& folder) {
    const fs::path pdf = folder.path() / "text.pdf";
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before it is opened below.
    std::ofstream(pdf, std::ios::binary) << OnePagePdf("BT /F1 24 Tf 20 100 Td (Hello) Tj ET");
    auto form = ShownForm(folder);
    if (!form->OpenFile(pdf.string())) return nullptr;
    // Runs the event loop for a moment so that events queued by the opening are handled before a
    // test uses the window.
    QTest::qWait(50);
    return form;
}

// GoogleTest makes a new fixture object for each test, so the tests do not share files in the
// scratch folder.
class TextDialogsTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(TextDialogsTest, OkRulesOfAddTextSelectFontAndPageNumbers) {
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();

    // Add text and Page numbers: text and a chosen font from a list that has one.
    TAddTextForm add(doc);
    TPageNumbersForm numbers(doc);
    // selected is the entry chosen in the font list, with -1 for none; ok is the state the OK
    // button must have once typed is in the memo.
    struct Case {
        int fonts, selected;
        const char* typed;
        bool ok;
    };
    // The last two cases both have text but no chosen font, once because the list is empty and
    // once although it has two entries.
    const Case cases[] = {{2, 0, "", false}, {2, 0, "x", true}, {2, 1, "Two\nlines", true},
                          {0, -1, "x", false}, {2, -1, "x", false}};
    for (const Case& c : cases) {
        // The same two dialogs serve all the cases, so each round has to set up the font list and
        // empty the memo again.
        add.Prepare({Items(c.fonts), c.selected, 0});
        add.Memo1->clear();
        EXPECT_FALSE(add.OkBtn->isEnabled());
        // Undoes whatever choice Prepare has made, so that these cases really run without a chosen
        // font.
        if (c.selected < 0) add.ComboBox1->setCurrentIndex(-1);
        Type(add.Memo1, c.typed);
        EXPECT_EQ(add.OkBtn->isEnabled(), c.ok) << "add text: " << c.fonts << " fonts, typed '" << c.typed << "'";

        // The page-number dialog takes bare resource names. They are built from the same items, so
        // both dialogs offer the same fonts in a round.
        std::vector<std::u16string> names;
        for (const FontBoxItem& item : Items(c.fonts)) names.push_back(item.resname);
        numbers.Prepare(names, c.selected, LengthUnit::Millimetre);
        numbers.Memo1->clear();
        EXPECT_FALSE(numbers.OkBtn->isEnabled());
        if (c.selected < 0) numbers.ComboBox1->setCurrentIndex(-1);
        Type(numbers.Memo1, c.typed);
        EXPECT_EQ(numbers.OkBtn->isEnabled(), c.ok) << "page numbers: " << c.fonts << " fonts, typed '" << c.typed << "'";
    }
    // Deleting the one character switches OK off again.
    add.Prepare({Items(1), 0, 0});
    add.Memo1->clear();
    QTest::keyClicks(add.Memo1, "a");
    EXPECT_TRUE(add.OkBtn->isEnabled());
    QTest::keyClick(add.Memo1, Qt::Key_Backspace);
    EXPECT_FALSE(add.OkBtn->isEnabled());

    // Select font: an entry must be chosen.
    if (AddSans(doc) < 0) GTEST_SKIP() << "no DejaVu Sans";
    TSelectFontForm select(doc);
    select.FillList();
    ASSERT_EQ(select.ComboBox1->count(), 1);
    EXPECT_FALSE(select.OkBtn->isEnabled());
    select.ComboBox1->setCurrentIndex(0);
    EXPECT_TRUE(select.OkBtn->isEnabled());
    // A name that is not in the list must clear the choice made two steps before, and with it the
    // OK button.
    select.FillList(u"/Unknown");
    EXPECT_FALSE(select.OkBtn->isEnabled());
    // The base font name of a record in the list chooses its entry, so OK is on without a click.
    select.FillList(doc.fontrecords.fonts[0].basefont);
    EXPECT_TRUE(select.OkBtn->isEnabled());
}

TEST_F(TextDialogsTest, AddTextHandsOverWhatWasEntered) {
    auto form = ShownForm(folder);
    TAddTextForm add(form->doc());
    // Set up first, because RunAddTextForm returns only after this has clicked OK.
    WhenShown<TAddTextForm>([](TAddTextForm& d) {
        Type(d.Memo1, "First\nSecond");
        d.ComboBox1->setCurrentIndex(1);
        d.FontSizeEd->setValue(40);
        d.WinkelEd->setValue(-12.5);
        // The colour box has red in the high byte and the values have it in the low byte: 0x112233
        // comes out as 0x332211. The stroke colour below goes the same way.
        d.VarenColorComboBox1->SetColorValue(0x112233);
        d.VarenColorComboBox2->SetColorValue(0xA0B0C0);
        d.LinieEd->setValue(2.5);
        d.FillModeCombo->setCurrentIndex(2);
        d.LineSpaceEd->setValue(1.5);
        // Centring is handed over as justify 1. Its click also has to switch left justification
        // off, which is checked at the end.
        d.CenterJustifyCheck->click();
        d.PasteinBackCheck->click();
        d.OkBtn->click();
    });
    // Starts as true so that the false found afterwards must have been written by RunAddTextForm.
    bool previewed = true;
    const std::optional<AddTextAnswer> answer = RunAddTextForm(add, {Items(3), 0, 0x0000FF}, previewed);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(previewed);
    const NewTextValues& v = answer->values;
    EXPECT_EQ(v.text, u"First\nSecond");
    // The chosen entry and its font number are separate results. They are both 1 here because
    // Items numbers its fonts by position.
    EXPECT_EQ(answer->item, 1);
    EXPECT_EQ(v.fontnr, 1);
    EXPECT_EQ(v.size, 40);
    EXPECT_EQ(v.angle, -12.5f);
    EXPECT_EQ(v.fillcolour, 0x332211u);  // red in the low byte
    EXPECT_EQ(v.strokecolour, 0xC0B0A0u);
    EXPECT_EQ(v.linewidth, 2.5f);
    EXPECT_EQ(v.fillmode, 2);
    EXPECT_EQ(v.linespace, 1.5f);
    EXPECT_TRUE(v.inback);
    EXPECT_FALSE(v.righttoleft);
    // The form keeps its entries after it has closed, so they can still be read from it.
    EXPECT_EQ(add.values().justify, 1);
    EXPECT_FALSE(add.LeftJustifyCheck->isChecked());
    // The stroke settings are kept in the options for the next start.
    EXPECT_EQ(form->doc().program.options.AddTextForm.FillModeCombo, 2);
    EXPECT_EQ(form->doc().program.options.AddTextForm.LinieEd, 2.5);

    // Right to left checks right justify; unchecking it leaves no justification.
    add.RightToLeftCheck->click();
    EXPECT_TRUE(add.RightJustifyCheck->isChecked());
    EXPECT_FALSE(add.CenterJustifyCheck->isChecked());
    add.RightToLeftCheck->click();
    for (QCheckBox* box : {add.LeftJustifyCheck, add.CenterJustifyCheck, add.RightJustifyCheck})
        EXPECT_FALSE(box->isChecked());

    // Cancel hands nothing over.
    WhenShown<TAddTextForm>([](TAddTextForm& d) {
        QTest::keyClicks(d.Memo1, "more");
        d.reject();
    });
    EXPECT_FALSE(RunAddTextForm(add, {Items(3), 0, 0}, previewed).has_value());
}

TEST_F(TextDialogsTest, PreviewIsTakenBackOnCancel) {
    auto form = HelloForm(folder);
    ASSERT_NE(form, nullptr);
    DocumentState& doc = form->doc();
    // A copy of the page's content bytes, against which the state after Cancel is compared.
    const std::vector<uint8_t> before = doc.pages[0].content;
    std::vector<uint8_t> during;
    WhenShown<TAddTextForm>([&](TAddTextForm& d) {
        // The click switches on the preview that follows the typing. The test clicks no preview
        // button.
        d.AutoPreviewCheck->click();
        QElapsedTimer sinceFirst;
        QTest::keyClicks(d.Memo1, "Preview");
        sinceFirst.start();
        // Two changes within the second give one preview, a second after the last.
        QTest::qWait(300);
        QElapsedTimer sinceLast;
        QTest::keyClicks(d.Memo1, "!");
        sinceLast.start();
        QTest::qWait(700);
        // Only meaningful when the machine kept both waits well below the second.
        if (sinceFirst.elapsed() < 1000 && sinceLast.elapsed() < 900) {
            EXPECT_FALSE(d.textpreviewed);
        }
        // Waits until the preview is there, for at most ten seconds, so a slow machine delays the
        // test without failing it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.textpreviewed; }, 10000));
        // Taken while the dialog is still open, because the reject in the next line takes the
        // preview off the page again.
        during = doc.pages[0].content;
        d.reject();
    });
    EXPECT_FALSE(AddTextAtViewPoint(*form, 60, 60));
    // Without this check the comparison below would also pass if no preview had been written at
    // all.
    EXPECT_NE(during, before);
    const std::string shown(during.begin(), during.end());
    // The exclamation mark was typed last, so finding it in the brackets shows that the preview
    // holds the final text.
    EXPECT_NE(shown.find("(Preview!)"), std::string::npos) << shown;
    EXPECT_EQ(doc.pages[0].content, before);
    doc.flags.modifieddocument = false;
}

TEST_F(TextDialogsTest, FontSelectFontVectorTextAndPageNumbersHandOverWhatWasEntered) {
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();
    if (AddSans(doc) < 0) GTEST_SKIP() << "no DejaVu Sans";

    TFontForm font(doc);
    FontDialogSetup setup;
    setup.items = Items(2);
    // A preset that differs from the value typed later, 90 against 80, so it can be seen to arrive
    // and then to be replaced.
    setup.values.scale = 90;
    font.Prepare(setup);
    EXPECT_EQ(font.ScaleEd->value(), 90);
    WhenShown<TFontForm>([](TFontForm& d) {
        d.ComboBox1->setCurrentIndex(1);
        d.FontSizeEd->setValue(250);
        d.WinkelEd->setValue(30);
        d.VarenColorComboBox1->SetColorValue(0xFF0000);
        d.SWinkEd->setValue(10);
        d.SWink2Ed->setValue(-20);
        d.CharSpaceEd->setValue(1.5);
        d.WordSpaceEd->setValue(3);
        d.ScaleEd->setValue(80);
        d.OkBtn->click();
    });
    // This dialog is run directly: Prepare puts the values in, exec waits for OK, and values reads
    // them out.
    ASSERT_EQ(font.exec(), QDialog::Accepted);
    const FontDialogValues fv = font.values();
    EXPECT_EQ(fv.fontnr2, 1);
    EXPECT_EQ(fv.resname, "/F2");
    // The size is a percentage, so 250 is not a size in points.
    EXPECT_EQ(fv.sizepercent, 250);
    EXPECT_EQ(fv.angle, 30);
    EXPECT_EQ(fv.colour, 0x0000FFu);
    EXPECT_EQ(fv.skewy, 10);   // "Skew X" turns y into x
    EXPECT_EQ(fv.skewx, -20);
    EXPECT_EQ(fv.charspace, 1.5f);
    EXPECT_EQ(fv.wordspace, 3);
    EXPECT_EQ(fv.scale, 80);

    TSelectFontForm select(doc);
    WhenShown<TSelectFontForm>([](TSelectFontForm& d) {
        d.ComboBox1->setCurrentIndex(0);
        d.EmbedCheck->click();
        d.OkBtn->click();
    });
    // Opened with no font named, so the choice in the result comes from the handler above.
    const std::optional<SelectFontValues> sv = RunSelectFontForm(select, {});
    ASSERT_TRUE(sv.has_value());
    EXPECT_EQ(*sv, (SelectFontValues{0, 0, doc.fontrecords.fonts[0].basefont, true}));
    WhenShown<TSelectFontForm>([](TSelectFontForm& d) { d.CancelBtn->click(); });
    // The font named here is in the list and so already chosen. Cancel must hand nothing over even
    // then.
    EXPECT_FALSE(RunSelectFontForm(select, doc.fontrecords.fonts[0].basefont).has_value());

    // This dialog is made without a document; it takes a font by its family name and not from the
    // document's list.
    TAddVectorTextForm vector;
    WhenShown<TAddVectorTextForm>([](TAddVectorTextForm& d) {
        QTest::keyClicks(d.Memo1, "Vector");
        d.FontComboBox1->setCurrentFont(QFont("DejaVu Sans"));
        d.FontSizeEd->setValue(20);
        d.WinkelEd->setValue(45);
        d.VarenColorComboBox1->SetColorValue(0x00FF00);
        d.BoldCheck->click();
        d.UnderlinedCheck->click();
        d.accept();
    });
    const std::optional<AddVectorTextValues> vv = RunAddVectorTextForm(vector);
    ASSERT_TRUE(vv.has_value());
    EXPECT_EQ(vv->values.text, u"Vector");
    EXPECT_EQ(vv->values.face, u"DejaVu Sans");
    EXPECT_EQ(vv->values.size, 20);
    EXPECT_EQ(vv->values.rotation, 45);
    // The red and blue bytes are both zero, so this value is the same in either byte order.
    EXPECT_EQ(vv->values.colour, 0x00FF00u);
    EXPECT_TRUE(vv->values.bold);
    EXPECT_FALSE(vv->values.italic);
    EXPECT_TRUE(vv->underlined);
    EXPECT_EQ(vector.Memo1->font().family(), "DejaVu Sans");  // the memo shows the chosen face

    TPageNumbersForm numbers(doc);
    WhenShown<TPageNumbersForm>([](TPageNumbersForm& d) {
        QTest::keyClicks(d.Memo1, "Page ");
        // The two buttons put in <pageno> and <pagecount> at the caret and leave the caret behind
        // the tag, so the typing goes on after it.
        d.BitBtn1->click();
        QTest::keyClicks(d.Memo1, " of ");
        d.BitBtnXP1->click();
        d.StartPNoEd->setValue(5);
        d.UseFirstPageOfSelectionCheck->click();
        d.ComboBox1->setCurrentIndex(1);
        d.FontSizeEd->setValue(9);
        d.WinkelEd->setValue(90);
        d.VarenColorComboBox1->SetColorValue(0x0000FF);
        d.PasteinBackCheck->click();
        // Measuring from the bottom is handed over as fromtop false, and the centre box below
        // becomes the column.
        d.BottomCheck->click();
        d.StartYEd->setValue(0.5);
        d.centerCheck->click();
        d.StartXEd->setValue(1.25);
        d.OkBtn->click();
    });
    // The call starts with the first font and in inches. The handler picks the second font, so /F2
    // must come back and not the one passed in.
    const std::optional<PageNumbersValues> pv = AskPageNumbers(*form, {u"/F1", u"/F2"}, 0, LengthUnit::Inch);
    ASSERT_TRUE(pv.has_value());
    // The expected values start from the defaults, so a field that is not set here must come back
    // with its default.
    PageNumbersValues expected;
    expected.text = u"Page <pageno> of <pagecount>";
    expected.startnumber = 5;
    expected.fromselection = true;
    expected.item = 1;
    expected.resname = u"/F2";
    expected.fontsize = 9;
    expected.angle = 90;
    // Red and blue change places on the way out: 0x0000FF in the colour box becomes 0xFF0000.
    expected.colour = 0xFF0000;
    expected.inback = true;
    expected.fromtop = false;
    expected.column = PageNumberColumn::Centre;
    expected.startx = 1.25;
    expected.starty = 0.5;
    expected.unit = LengthUnit::Inch;
    EXPECT_EQ(*pv, expected);
    // The dialog set of the main form keeps the very dialog that AskPageNumbers used, so its
    // labels can be read after it has closed.
    TPageNumbersForm& kept = FormTextDialogs(*form).pageNumbers();
    EXPECT_EQ(kept.XUnit->text(), "inch");
    WhenShown<TPageNumbersForm>([](TPageNumbersForm& d) {
        d.Memo1->clear();
        d.reject();
    });
    EXPECT_FALSE(AskPageNumbers(*form, {u"/F1"}, 0, LengthUnit::Millimetre).has_value());
    // The unit label follows the call's argument and was changed before the dialog was cancelled.
    EXPECT_EQ(kept.XUnit->text(), "mm");
}

TEST_F(TextDialogsTest, PageNumberTagsGoInAtTheCaret) {
    auto form = ShownForm(folder);
    TPageNumbersForm numbers(form->doc());
    numbers.Prepare({u"/F1"}, 0, LengthUnit::Millimetre);
    // An empty memo: the tag becomes its text, and OK comes on.
    numbers.Memo1->clear();
    // A font is chosen here, so the empty memo alone keeps OK off.
    EXPECT_FALSE(numbers.OkBtn->isEnabled());
    numbers.BitBtn1->click();
    EXPECT_EQ(numbers.Memo1->toPlainText(), "<pageno>");
    EXPECT_TRUE(numbers.OkBtn->isEnabled());
    // At the start of the second line the tag goes there, not at the end of the first.
    numbers.Memo1->setPlainText("Header\nFooter");
    QTextCursor cursor = numbers.Memo1->textCursor();
    // "Header" takes positions 0 to 5 and its line break 6, so 7 is the start of "Footer".
    cursor.setPosition(7);
    // textCursor returned a copy. Moving it has no effect on the memo until it is set again.
    numbers.Memo1->setTextCursor(cursor);
    numbers.BitBtnXP1->click();
    EXPECT_EQ(numbers.Memo1->toPlainText(), "Header\n<pagecount>Footer");
    // "<pagecount>" has 11 characters, so the caret stands at 18, right behind the tag and in
    // front of "Footer".
    EXPECT_EQ(numbers.Memo1->textCursor().position(), 7 + 11);
    // At the very end of the last line it is appended, the caret behind it.
    cursor.movePosition(QTextCursor::End);
    numbers.Memo1->setTextCursor(cursor);
    numbers.BitBtn1->click();
    EXPECT_EQ(numbers.Memo1->toPlainText(), "Header\n<pagecount>Footer<pageno>");
    EXPECT_EQ(numbers.Memo1->textCursor().position(), numbers.Memo1->toPlainText().size());
}

// The families fontconfig lists with TrueType files (their first names).
QSet<QString> FontconfigTrueTypeFamilies() {
    // Asks the fc-list program for families with TrueType files, as a source that does not depend
    // on the dialog being tested.
    QProcess fc;
    fc.start("fc-list", {":fontformat=TrueType", "family"});
    QSet<QString> families;
    // An empty set means that the program is missing, failed or took over 20 seconds. The caller
    // then leaves the comparison out.
    if (!fc.waitForFinished(20000) || fc.exitCode() != 0) return families;
    // A line may give several names for one family, separated by commas, and the part before the
    // first comma is kept.
    for (const QString& line : QString::fromUtf8(fc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        families.insert(line.section(',', 0, 0).trimmed());
    return families;
}

TEST_F(TextDialogsTest, AddNewFontFollowsTheAddTextCharsetAndPageNumbersOffersTrueTypeOnly) {
    if (!fs::exists(kSans)) GTEST_SKIP() << "no DejaVu Sans";
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();
    // The dialogs of one main form come from this set, which is how Select font can see the
    // charset chosen in Add text.
    TextDialogSet& set = FormTextDialogs(*form);
    TSelectFontForm& select = set.selectFont();
    // Select font's "Add new font..." takes the Add text dialog's charset; a Japanese font is no
    // simple font, so its list does not offer it and keeps its choice.
    struct Case {
        int charset;
        int32_t codepage;
        bool offered;
    };
    for (const Case c : {Case{1, 932, false}, Case{0, 0, true}}) {
        // The charset is set in the other dialog. Entry 1 must lead to code page 932 and entry 0
        // to 0 in the new font record.
        set.addText().fontRow.CharSetBox->setCurrentIndex(c.charset);
        select.FillList();
        // FillList without a name leaves nothing chosen, so in the first round this text must
        // still be there afterwards and OK must stay off.
        const QString before = select.ComboBox1->currentText();
        WhenShown<QFontDialog>([](QFontDialog& d) {
            d.setCurrentFont(QFont("DejaVu Sans"));
            d.accept();
        });
        select.NewFontBtnClick();
        // New fonts go to the end of the records. In both rounds the font is added to the
        // document; the rounds differ in whether the list offers it.
        const TPDFFont& added = doc.fontrecords.fonts[doc.fontrecords.fonts.count - 1];
        EXPECT_EQ(added.fontname, u"DejaVu Sans");
        EXPECT_EQ(added.fontcodepage, c.codepage) << c.charset;
        EXPECT_EQ(select.ComboBox1->currentText(), c.offered ? ToQString(added.basefont) : before) << c.charset;
        EXPECT_EQ(select.OkBtn->isEnabled(), c.offered);
    }

    // Page numbers: the TrueType families fontconfig lists, nothing else (the URW fonts have CFF
    // and Type 1 outlines only); Cancel adds nothing, OK adds the chosen face and style.
    TPageNumbersForm& numbers = set.pageNumbers();
    numbers.Prepare({u"/F1"}, 0, LengthUnit::Millimetre);
    numbers.Memo1->setPlainText("Page <pageno>");
    // This count serves as the number before the change and later as the index of the font that is
    // added.
    const uint32_t fonts = doc.fontrecords.fonts.count;
    WhenShown<TTrueTypeFontDialog>([](TTrueTypeFontDialog& d) { d.reject(); });
    numbers.fontRow.NewFontBtn->click();
    EXPECT_EQ(doc.fontrecords.fonts.count, fonts);
    QSet<QString> offered;
    WhenShown<TTrueTypeFontDialog>([&offered](TTrueTypeFontDialog& d) {
        for (int i = 0; i < d.FamilyList->count(); ++i) offered.insert(d.FamilyList->item(i)->text());
        // value(0) gives null when the family is not in the list, where an index into the empty
        // result would be out of range.
        d.FamilyList->setCurrentItem(d.FamilyList->findItems("DejaVu Sans", Qt::MatchExactly).value(0));
        d.BoldCheck->setChecked(true);
        d.OkBtn->click();
    });
    numbers.fontRow.NewFontBtn->click();
    const QSet<QString> trueType = FontconfigTrueTypeFamilies();
    // An empty set says nothing about the fonts, so the full comparison is left out then. The
    // check below still runs.
    if (!trueType.isEmpty()) {
        EXPECT_EQ(offered, trueType);
    }
    EXPECT_FALSE(offered.contains("Nimbus Sans"));
    ASSERT_EQ(doc.fontrecords.fonts.count, fonts + 1);
    const TPDFFont& added = doc.fontrecords.fonts[fonts];
    // The space is written as #20, as PDF names require, and the bold style follows after a comma.
    EXPECT_EQ(added.basefont, u"/DejaVu#20Sans,Bold");
    EXPECT_EQ(added.fontcodepage, 0);
    // The new font is chosen in the list at once. With the memo text set above, that switches OK
    // on.
    EXPECT_EQ(numbers.ComboBox1->currentText(), ToQString(added.resname));
    EXPECT_TRUE(numbers.OkBtn->isEnabled());
}

TEST_F(TextDialogsTest, ChangeTextCaretAndGlyphTable) {
    auto form = ShownForm(folder);
    DocumentState& doc = form->doc();
    const int32_t nr = AddSans(doc);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";
    const ttext run = RunIn(nr, u"Ab");

    TTextEditForm& dialog = FormTextDialogs(*form).changeText(ChangeTextKind::Simple);
    // The edited text is passed apart from the run: the run gives the font, and this string with
    // its # codes goes into the field.
    dialog.Prepare(run, u"a##b#101c");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.Edit1->setCursorPosition(9);
    // "##" and "#101" each count as one character. The nine typed ones are a, ##, b, #101 and c,
    // which makes 5.
    EXPECT_EQ(dialog.getselstart(), 5);
    dialog.Edit1->setCursorPosition(4);
    // In front of position 4 stand a, ## and b, which makes 3.
    EXPECT_EQ(dialog.getselstart(), 3);

    // A click on the right border pixel of the cell of "W" puts "W" in at the caret.
    const auto glyph = static_cast<int32_t>(FT_Get_Char_Index(doc.fontrecords.fonts[static_cast<size_t>(nr)].ftface.get(), 'W'));
    // The number of columns depends on the current width of the table, so it is worked out after
    // the dialog has been shown.
    const int32_t columns = GlyphTableColumns(dialog.PaintBox2->width());
    ASSERT_GT(columns, 0);
    const GlyphCellRect cell = GlyphCellAt(glyph, columns);
    // Scrolls the cell into view before the click, since the table is larger than its scroll area
    // may show.
    dialog.ScrollBox2->ensureVisible(cell.left, cell.top);
    QTest::mouseClick(dialog.PaintBox2, Qt::LeftButton, {}, QPoint(cell.right, cell.bottom));
    // The caret was left at 4, behind a##b, so the W goes in there and the caret moves on to 5.
    EXPECT_EQ(dialog.text(), u"a##bW#101c");
    EXPECT_EQ(dialog.Edit1->cursorPosition(), 5);

    // The preview follows the typing a tenth of a second after the last key, once.
    dialog.Edit1->setText("Tx");
    // Waits for the preview that setText itself causes, so that the count taken next belongs to a
    // dialog at rest.
    QTest::qWait(250);
    const int32_t paints = dialog.previewPaints();
    QTest::keyClicks(dialog.Edit1, "yz");
    // The dialog's copy of the run follows each key at once; the delay applies to the painting
    // alone.
    EXPECT_EQ(dialog.copy().textobj->disptext, u"Txyz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.previewPaints() >= paints + 1; }, 10000));
    QTest::qWait(150);
    // An upper bound and not an exact number, because a widget can also be repainted for reasons
    // other than the typing.
    EXPECT_LE(dialog.previewPaints(), paints + 3);

    // The text has a double arrow between the words. The button clicked next must take out that
    // character and leave the letters.
    dialog.Edit1->setText(QString::fromStdU16String(u"one\u2194two"));
    dialog.BitBtn3->click();
    EXPECT_EQ(dialog.text(), u"onetwo");
    dialog.reject();
}

TEST_F(TextDialogsTest, ChangeOfTheContextMenuRewritesTheRun) {
    auto form = HelloForm(folder);
    ASSERT_NE(form, nullptr);
    DocumentState& doc = form->doc();
    const int32_t run = RunShowing(doc, u"Hello");
    ASSERT_GE(run, 0);
    const std::vector<uint8_t> before = doc.pages[0].content;
    // Cancel comes first, because after OK the page says "Hallo" and the handler's check for
    // "Hello" would fail.
    for (const bool ok : {false, true}) {
        WhenShown<TTextEditForm>([ok](TTextEditForm& d) {
            EXPECT_EQ(d.kind(), ChangeTextKind::Simple);
            EXPECT_EQ(d.text(), u"Hello");
            d.Edit1->setText("Hallo");
            (ok ? d.BitBtn1 : d.BitBtn2)->click();
        });
        // The command finds its run through this field. A real right click does not happen in this
        // test, so the number is set by hand before each call.
        form->tools().state().popupobjnr = run;
        form->tools().ChangeTextClick();
        const std::string after(doc.pages[0].content.begin(), doc.pages[0].content.end());
        if (ok) {
            EXPECT_NE(after.find("(Hallo)"), std::string::npos) << after;
        } else {
            EXPECT_EQ(doc.pages[0].content, before);
        }
    }
    // Without a run (a caller that knows none) the text is edited all the same.
    WhenShown<TTextEditForm>([](TTextEditForm& d) {
        // With no run to edit, the dialog works on a copy that has no font, shown by the number
        // -1.
        EXPECT_EQ(d.copy().fontnr, -1);
        d.Edit1->setText("Hi");
        d.BitBtn1->click();
    });
    // The new text is returned to the caller.
    EXPECT_EQ(ChangeTextOfRun(*form, -1, u"Hello"), u"Hi");
    doc.flags.modifieddocument = false;
}

TEST_F(TextDialogsTest, FontOfTheContextMenuRewritesTheRun) {
    auto form = HelloForm(folder);
    ASSERT_NE(form, nullptr);
    DocumentState& doc = form->doc();
    const int32_t run = RunShowing(doc, u"Hello");
    ASSERT_GE(run, 0);
    QAction* font = form->textPopupMenu()->findChild<QAction*>("TextPopupFont");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isEnabled());
    const std::vector<uint8_t> before = doc.pages[0].content;

    // Cancel changes nothing.
    form->tools().state().popupobjnr = run;
    WhenShown<TFontForm>([](TFontForm& d) {
        d.FontSizeEd->setValue(200);
        d.reject();
    });
    font->trigger();
    // Cancel must leave the content bytes and the modified flag alone, although the size was
    // changed in the dialog.
    EXPECT_EQ(doc.pages[0].content, before);
    EXPECT_FALSE(doc.flags.modifieddocument);

    // OK: the run gets the new text state.
    WhenShown<TFontForm>([](TFontForm& d) {
        // The dialog opens with the run's own font chosen, shown as its resource name with the
        // base font in brackets.
        EXPECT_EQ(d.ComboBox1->currentText(), "/F1 (/Helvetica)");
        d.FontSizeEd->setValue(200);
        d.ScaleEd->setValue(80);
        d.OkBtn->click();
    });
    form->tools().state().popupobjnr = run;
    font->trigger();
    const std::string after(doc.pages[0].content.begin(), doc.pages[0].content.end());
    // Tz is the PDF operator for horizontal scaling, which the 80 in the scale field calls for.
    EXPECT_NE(after.find(" Tz"), std::string::npos) << after;
    // The size written after the font name stays 24 although the dialog asked for 200 percent.
    EXPECT_NE(after.find("/F1 24"), std::string::npos) << after;
    EXPECT_NE(after.find("(Hello)"), std::string::npos) << after;
    EXPECT_TRUE(doc.flags.modifieddocument);
    doc.flags.modifieddocument = false;
}

}  // namespace
}  // namespace halvora

namespace halvora {
namespace {

using namespace halvora::testing;

// The dialog as the screen shows it, saved as name; false when it is nearly one flat colour.
bool ShootDialog(QWidget& dialog, const fs::path& folder, const char* name) {
    // Gives the dialog time to be painted before the screen is read.
    QTest::qWait(300);
    // The part of the screen under the dialog's frame is copied, title bar included, since x and y
    // of a window count from its frame. Whatever lies on top there is copied too, which is why the
    // test closes a dialog before it shows the next one.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, dialog.x(), dialog.y(), dialog.frameGeometry().width(),
                                                                      dialog.frameGeometry().height());
    const QImage image = shot.toImage();
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    QSet<QRgb> colours;
    // Looks at every third pixel in both directions, which is enough to count colours and takes a
    // ninth of the work.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    // Text and controls bring in many shades, while a window that was not painted has few. More
    // than 8 different ones count as a real picture.
    return colours.size() > 8;
}

// Runs only on a display (tests/gui/dialog_screenshots_test.sh under Xvfb).
TEST(TextDialogScreenshots, AddTextAndChangeText) {
    const char* out = std::getenv("HALVORA_SCREENSHOT_DIR");
    if (!out || !*out) GTEST_SKIP() << "HALVORA_SCREENSHOT_DIR is not set";
    const fs::path folder(out);
    // Makes the folder with its parents if needed; a folder that already exists is no error.
    fs::create_directories(folder);
    ScratchFolder scratch;
    auto form = ShownForm(scratch);
    DocumentState& doc = form->doc();
    const int32_t nr = AddSans(doc);
    if (nr < 0) GTEST_SKIP() << "no DejaVu Sans";

    TAddTextForm& add = FormTextDialogs(*form).addText();
    add.Prepare({Items(2), 0, 0x0000FF});
    add.Memo1->setPlainText("Drawing no. 4711\nRevision B");
    add.move(0, 0);
    add.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&add));
    EXPECT_TRUE(ShootDialog(add, folder, "add_text.png"));
    // Closed before the next dialog is moved to the same corner, so that it cannot get into that
    // picture.
    add.reject();

    const ttext run = RunIn(nr, u"Grüße");
    TTextEditForm& change = FormTextDialogs(*form).changeText(ChangeTextKind::Simple);
    change.Prepare(run, u"Grüße aus Halvora");
    change.move(0, 0);
    change.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
    // Puts the caret behind "Grüße", which has 5 letters, so the picture shows it inside the text.
    change.Edit1->setCursorPosition(5);
    EXPECT_TRUE(ShootDialog(change, folder, "change_text.png"));
    change.reject();

    TTrueTypeFontDialog fonts;
    fonts.FamilyList->setCurrentItem(fonts.FamilyList->findItems("DejaVu Sans", Qt::MatchExactly).value(0));
    fonts.BoldCheck->setChecked(true);
    fonts.resize(320, 360);
    fonts.move(0, 0);
    fonts.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fonts));
    EXPECT_TRUE(ShootDialog(fonts, folder, "truetype_font.png"));
    fonts.reject();
}

}  // namespace
}  // namespace halvora
