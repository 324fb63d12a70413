// The search and small dialogs: the rules that enable their buttons, the values they hand over
// after OK (and nothing after Cancel), Find in the content editors, the list editor's moves, the
// crop-picture clicks, the layer and font lists, and the word list written to the user folder.
#include "gui/content_edit_dialogs.h"
#include "gui/document_list_dialogs.h"
#include "gui/file_browser.h"
#include "corpus_files.h"
#include "gui/gui_test_support.h"
#include "gui/main_form.h"
#include "gui/measure_window.h"
#include "gui/picture_windows.h"
#include "gui/search_dialogs.h"
#include "gui/small_commands.h"
#include "gui/small_controls.h"
#include "gui/small_value_dialogs.h"
#include "gui/word_list_dialogs.h"
#include "edit/text/font_saving.h"
#include "foundation/options_file.h"
#include "model/document_state.h"
#include "pdf/file/classic_pdf_builder.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace halvora {
namespace {

using namespace halvora::testing;
using integration::ReadBytes;
namespace fs = std::filesystem;

// Runs fill on the next modal dialog, then closes it with OK (or Cancel).
void AnswerDialog(std::function<void(QDialog&)> fill, bool ok = true) {
    // The zero timer fires at the next turn of an event loop, which is the one the modal dialog
    // runs. So this must be called before the call that opens the dialog, because that call
    // returns only after the dialog has closed.
    QTimer::singleShot(0, [fill = std::move(fill), ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog up when the timer fires, fill is not run and nothing is closed.
        // FormFieldSearchNeedsPagesAndHidesOnlySelectedObjects relies on this to show that no
        // dialog came.
        if (!dialog) return;
        fill(*dialog);
        // Calls the slot directly instead of clicking a button, so whether the OK button is
        // enabled plays no part here.
        ok ? dialog->accept() : dialog->reject();
    });
}

// Finds a widget by its object name and type. A name that does not match records a failure and
// gives null but does not end the test, so a caller that chains a call on the result depends on
// the name being right.
template <typename T>
T* Child(QWidget& parent, const char* name) {
    T* w = parent.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clears the field first, since keyClicks adds to what is there and the dialog may open with
// preset text. The text goes in as key events, as from a user.
void Type(QWidget& parent, const char* name, const QString& text) {
    if (auto* edit = Child<QLineEdit>(parent, name)) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

TEST(SmallDialogs, OkRulesFollowTheFirstSearchText) {
    TSearchReplaceForm text(TSearchReplaceForm::Kind::Text);
    TSearchReplaceForm source(TSearchReplaceForm::Kind::Source);
    TSearchAllFilesForm folder;
    TBatchSearchForm batch;
    struct Case {
        const char* what;
        QLineEdit* edit;
        QPushButton* button;
    };
    // Pairs each form's first search field with the button it rules, so that one loop can check
    // four different dialogs.
    const Case cases[] = {
        {"text search", text.searchEdit(), text.replaceAllButton()},
        {"source search", source.searchEdit(), source.replaceAllButton()},
        {"folder search", folder.searchEdit(), folder.searchButton()},
        {"batch search", batch.searchEdit(0), batch.replaceAllButton()},
    };
    // One letter must switch the button on and Backspace must switch it off again, so the rule is
    // checked in both directions. The loop leaves the four search fields empty, which the checks
    // below build on.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.button->isEnabled()) << c.what;
        QTest::keyClicks(c.edit, "a");
        EXPECT_TRUE(c.button->isEnabled()) << c.what;
        QTest::keyClick(c.edit, Qt::Key_Backspace);
        EXPECT_FALSE(c.button->isEnabled()) << c.what;
    }
    // The replace texts and the lower pairs of the batch search never enable it.
    QTest::keyClicks(text.replaceEdit(), "b");
    // The search field is empty again after the loop, so the "b" in the replace field is the sole
    // text here and must not be enough.
    EXPECT_FALSE(text.replaceAllButton()->isEnabled());
    for (int pair : {1, 2}) {
        QTest::keyClicks(batch.searchEdit(pair), "x");
        QTest::keyClicks(batch.replaceEdit(pair), "y");
        EXPECT_FALSE(batch.replaceAllButton()->isEnabled()) << pair;
    }
    // Pairs 1 and 2 still hold their x and y. The button comes on with the first letter in pair 0.
    QTest::keyClicks(batch.searchEdit(0), "a");
    EXPECT_TRUE(batch.replaceAllButton()->isEnabled());
    // Only the text search offers "Only selected objects".
    EXPECT_TRUE(text.onlySelected()->isVisibleTo(&text));
    // The forms are not shown in this test, so isVisible would be false for both. isVisibleTo asks
    // whether the box would show if its form did.
    EXPECT_FALSE(source.onlySelected()->isVisibleTo(&source));
}

TEST(SmallDialogs, SearchValuesAfterOkEqualWhatWasEnteredAndCancelGivesNothing) {
    AnswerDialog([](QDialog& d) {
        Type(d, "Edit1", "K?rt*");
        Type(d, "Edit2", "Karte");
        Child<QCheckBox>(d, "OnlySelectedObjectsCheck")->setChecked(true);
    });
    // The wildcard characters come back as typed; the dialog hands the pattern over without
    // working on it.
    EXPECT_EQ(AskTextReplace(nullptr, {}), (SearchReplaceValues{u"K?rt*", u"Karte", true}));

    AnswerDialog([](QDialog& d) { Type(d, "Edit1", "\\n"); });
    // Only the search field is typed into, so the replacement must come from the values passed in.
    // Both texts are a backslash followed by a letter, two characters that are not turned into a
    // line break.
    EXPECT_EQ(AskSourceReplace(nullptr, {u"", u"\\r", false}), (SearchReplaceValues{u"\\n", u"\\r", false}));

    AnswerDialog([](QDialog& d) {
        Type(d, "DirectoryEdit1", "/plans");
        Type(d, "Edit1", "Schnitt");
    });
    EXPECT_EQ(AskFolderSearch(nullptr, {}), (FolderSearchValues{u"/plans", u"Schnitt"}));
    // The folder is kept for the next time.
    TSearchAllFilesForm again;
    // This form was given no values, so "/plans" must have been kept outside the form that the
    // first dialog used.
    EXPECT_EQ(again.folderEdit()->text(), "/plans");

    // The field names of the third pair run backwards: Edit6 is its search text and Edit5 its
    // replacement. Typing "e" and "f" into them gives "e" in the searches and "f" in the
    // replacements.
    AnswerDialog([](QDialog& d) {
        Type(d, "DirectoryEdit1", "/in");
        Type(d, "Edit1", "a");
        Type(d, "Edit2", "b");
        Type(d, "Edit6", "e");
        Type(d, "Edit5", "f");
    });
    // The second pair is left empty and keeps its place, so the third pair stays at index 2 and
    // does not move up.
    BatchSearchValues batch{u"/in", {u"a", u"", u"e"}, {u"b", u"", u"f"}};
    EXPECT_EQ(AskBatchReplace(nullptr, {}), batch);

    // Cancel hands nothing back, whatever was typed.
    AnswerDialog([](QDialog& d) { Type(d, "Edit1", "changed"); }, false);
    // Neither the typed "changed" nor the preset "kept" comes back. A caller can tell Cancel from
    // an OK with empty fields by the empty optional.
    EXPECT_EQ(AskTextReplace(nullptr, {u"kept", u"", false}), std::nullopt);
    AnswerDialog([](QDialog& d) { Type(d, "Edit1", "changed"); }, false);
    EXPECT_EQ(AskBatchReplace(nullptr, batch), std::nullopt);
}

TEST(SmallDialogs, SmallValuesAfterOkEqualWhatWasEnteredAndCancelGivesNothing) {
    // The expected record is built first and compared as a whole. Fields the dialog is not told to
    // fill must therefore come back with their defaults, such as rows 1 and 2.
    AccountingRecordValues record;
    record.documentnumber = u"R-2025-17";
    record.rows[0] = {u"120,00", false, u"4400"};
    // Row index 3 belongs to the widgets numbered 4. The true in the middle stands for the second
    // entry of KindBox4.
    record.rows[3] = {u"120,00", true, u"1200"};
    record.font = u"DejaVu Sans";
    record.fontsize = 9;
    // The colour comes back in the same byte order as it is set in the colour box: 0x0000FF in,
    // 0x0000FF out.
    record.colour = 0x0000FF;
    AnswerDialog([](QDialog& d) {
        Type(d, "DocumentNumberEd", "R-2025-17");
        Type(d, "Amount1Ed", "120,00");
        Type(d, "Account1Ed", "4400");
        Type(d, "Amount4Ed", "120,00");
        Child<QComboBox>(d, "KindBox4")->setCurrentIndex(1);
        Type(d, "Account4Ed", "1200");
        Child<QComboBox>(d, "ComboBox1")->setCurrentText("DejaVu Sans");
        Child<QSpinBox>(d, "FontSizeEd")->setValue(9);
        Child<TVarenColorComboBox>(d, "ColorBox")->SetColorValue(0x0000FF);
    });
    EXPECT_EQ(AskAccountingRecord(nullptr, {}), record);

    AnswerDialog([](QDialog& d) {
        // One value is entered in a spin box and the other on a slider, so the result shows that
        // either kind of control feeds the values.
        Child<QSpinBox>(d, "SOpaEd")->setValue(35);
        Child<QSlider>(d, "TrackBar2")->setValue(60);
    });
    EXPECT_EQ(AskOpacity(nullptr, {}), (OpacityValues{35, 60}));

    AnswerDialog([](QDialog& d) { Type(d, "Edit1", "https://example.org/plan"); });
    // The expected text is wrapped in a u16string so that it can be compared with the optional
    // string the call returns.
    EXPECT_EQ(AskWebSiteUrl(nullptr), std::u16string(u"https://example.org/plan"));
    AnswerDialog([](QDialog& d) { Child<QSpinBox>(d, "RxSpinEdit1")->setValue(12); });
    EXPECT_EQ(AskNumberOfPages(nullptr), 12);

    // Starts from the same defaults that the dialog is given, so the rows left alone are compared
    // too, as are the colour and kind of the first row.
    HighlightKeywords keywords = DefaultHighlightKeywords();
    keywords[0].keyword = u"Beton";
    // Index 9 belongs to the widgets numbered 10, and entry 2 of ComboBox10 stands for Strikeout.
    keywords[9] = {u"Stahl", 0x00FF00, HighlightKind::Strikeout};
    AnswerDialog([](QDialog& d) {
        Type(d, "Edit1", "Beton");
        Type(d, "Edit10", "Stahl");
        Child<TVarenColorComboBox>(d, "VarenColorComboBox10")->SetColorValue(0x00FF00);
        Child<QComboBox>(d, "ComboBox10")->setCurrentIndex(2);
    });
    EXPECT_EQ(AskHighlightKeywords(nullptr, DefaultHighlightKeywords()), keywords);

    AnswerDialog([](QDialog& d) { Child<QSpinBox>(d, "SOpaEd")->setValue(1); }, false);
    // The preset pair is a valid one, so an empty result can come only from the Cancel.
    EXPECT_EQ(AskOpacity(nullptr, {50, 50}), std::nullopt);
    AnswerDialog([](QDialog& d) { Type(d, "DocumentNumberEd", "x"); }, false);
    EXPECT_EQ(AskAccountingRecord(nullptr, record), std::nullopt);
}

TEST(SmallDialogs, FormFieldSearchNeedsPagesAndHidesOnlySelectedObjects) {
    ScratchFolder folder;
    auto empty = ShownForm(folder);
    bool shown = false;
    // Armed although no dialog is expected: if one did open, the callback would set shown and
    // close it, and the test would fail instead of hanging.
    AnswerDialog([&shown](QDialog&) { shown = true; });
    EXPECT_EQ(AskFormFieldReplace(*empty), std::nullopt);
    // Lets the pending zero timer fire while no dialog is up. Left pending, it would go off in the
    // next dialog below and close it before the real answer ran.
    QApplication::processEvents();
    EXPECT_FALSE(shown) << "no dialog without a document";

    auto form = OpenedForm(folder, {{612, 792}});
    AnswerDialog([](QDialog& d) {
        // The dialog is on screen when this runs, so isVisible gives a true answer here, unlike on
        // a form that was not shown.
        EXPECT_FALSE(Child<QCheckBox>(d, "OnlySelectedObjectsCheck")->isVisible());
        auto* replace = Child<QPushButton>(d, "ReplaceAllBtn");
        EXPECT_EQ(replace->text(), "Replace all");
        EXPECT_FALSE(replace->isEnabled());
        Type(d, "Edit1", "Name");
        Type(d, "Edit2", "Vorname");
        EXPECT_TRUE(replace->isEnabled());
    });
    // The box for selected objects is hidden, and its value is handed over as false.
    EXPECT_EQ(AskFormFieldReplace(*form), (SearchReplaceValues{u"Name", u"Vorname", false}));
}

TEST(SmallDialogs, ResultsWindowAndTextGridHandOverTheirRows) {
    TSearchResultForm results;
    std::vector<QString> opened;
    bool closed = false;
    // The window does not open files itself; it reports the wish through onOpen and its closing
    // through onClose, and the test records both.
    results.onOpen = [&opened](const QString& file) { opened.push_back(file); };
    results.onClose = [&closed] { closed = true; };
    results.addResult("/plans/a.pdf", "Page 1");
    results.addResult("/plans/b.pdf", "Page 3");
    results.show();
    Child<QPushButton>(results, "OpenBtn")->click();  // nothing selected yet
    EXPECT_TRUE(opened.empty());
    // With the second row current, Open must pass that row's file and nothing of the first row.
    // The page text of the row is not part of the call.
    results.list()->setCurrentItem(results.list()->topLevelItem(1));
    Child<QPushButton>(results, "OpenBtn")->click();
    EXPECT_EQ(opened, (std::vector<QString>{"/plans/b.pdf"}));
    Child<QPushButton>(results, "CloseBtn")->click();
    EXPECT_TRUE(closed);
    // The Close button does both: it calls onClose and takes the window off the screen.
    EXPECT_FALSE(results.isVisible());

    HeadlessServices hs;
    DocumentState doc(hs.services());
    TEditTextsForm texts(doc.translation);
    texts.setTexts({u"Wand", u"Tür"});
    // Row 1, column 1 is the changed version of the second text. changedTexts returns the whole
    // second column, so the untouched "Wand" is in the result as well.
    texts.grid()->item(1, 1)->setText("Tor");
    EXPECT_EQ(texts.changedTexts(), (std::vector<std::u16string>{u"Wand", u"Tor"}));
    EXPECT_EQ(texts.grid()->horizontalHeaderItem(0)->text(), "Original");
    EXPECT_EQ(texts.grid()->horizontalHeaderItem(1)->text(), "Changed");
    texts.resize(600, 400);
    texts.show();
    // Showing and resizing reach the widgets as events. They have to be handled before the column
    // width can be compared with the viewport.
    QApplication::processEvents();
    // The first column takes half of the viewport less 10 pixels: a viewport 580 wide gives 580 /
    // 2 - 10 = 280.
    EXPECT_EQ(texts.grid()->columnWidth(0), texts.grid()->viewport()->width() / 2 - 10);
}

TEST(SmallDialogs, MeasureSettingsAreKeptAndChangesRecompute) {
    int changes = 0;
    MeasureValues v;
    v.scale1 = 1;
    v.unit1 = 5;  // mm
    v.scale2 = 2.5;
    v.unit2 = 7;  // m
    v.digits = 2;
    v.linecolour = 0x00FF00;
    {
        // The inner block ends the life of the first form, so the second one can get the values
        // only from what Store has written.
        TMeasureForm form;
        EXPECT_EQ(form.values(), MeasureValues{});
        form.onChanged = [&changes] { ++changes; };
        form.setValues(v);
        // setValues touches several controls at once. The number of calls is left open, and the
        // test asks just for at least one.
        EXPECT_GT(changes, 0);
        changes = 0;
        // Both new values differ from the ones in v, 3 against 2 digits and unit 6 against 5. Qt
        // sends no change signal for an equal value, so the count of 2 depends on that.
        form.digitsEdit()->setValue(3);
        form.unitBox(0)->setCurrentIndex(6);
        EXPECT_EQ(changes, 2);
        // Puts v back before storing, because the two edits above have changed the digits and the
        // first unit.
        form.setValues(v);
        form.Store();
    }
    TMeasureForm again;
    again.Restore();
    EXPECT_EQ(again.values(), v);
    EXPECT_EQ(again.unitBox(1)->currentText(), "m");
}

// Checks the start values of the highlight and opacity forms and that a spin box and its slider
// follow one another.
TEST(SmallDialogs, DefaultsAndOpacityPairsStayInStep) {
    THilightContentForm keywords;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(keywords.kindBox(i)->currentIndex(), 0) << i;
        EXPECT_EQ(keywords.colourBox(i)->ColorValue(), kHighlightColours[static_cast<size_t>(i)]) << i;
    }
    TOpaCityForm opacity;
    EXPECT_EQ(opacity.values(), (OpacityValues{100, 100}));
    // The stroke pair is driven from the spin box and the fill pair from the slider, so both
    // directions of the link are covered.
    opacity.strokeEdit()->setValue(40);
    EXPECT_EQ(opacity.strokeSlider()->value(), 40);
    opacity.fillSlider()->setValue(7);
    EXPECT_EQ(opacity.fillEdit()->value(), 7);
    EXPECT_EQ(opacity.strokeEdit()->minimum(), 1);
}

TEST(SmallDialogs, FindAfterTheLastHitShowsMessage71) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    TEditContentForm content(doc.translation, hs.messages);
    TEditBlockForm block(doc.translation, hs.messages);
    // Both editors get Find from their common base, so the same steps run on each through a base
    // pointer. The casts give the two list entries one type.
    for (MemoEditorForm* form : {static_cast<MemoEditorForm*>(&content), static_cast<MemoEditorForm*>(&block)}) {
        form->setText("BT /F1 12 Tf\n(LINE) Tj\nET\n(line) Tj");
        QTest::keyClicks(form->searchEdit(), "line");
        // Both editors report to the same message service, so the count is taken anew in each
        // round and compared relative to this value.
        const size_t before = hs.messages.shown().size();
        form->FindBtnClick();
        // The first line has 12 characters, its line break is at 12 and the bracket at 13, so the
        // hit starts at 14. The lower-case search text finds the upper-case word.
        EXPECT_EQ(form->memo()->textCursor().selectionStart(), 14);
        EXPECT_EQ(form->memo()->textCursor().selectedText(), "LINE");
        form->FindBtnClick();
        // The second click goes on behind the first hit. The bracket of the last line is at 26, so
        // the word starts at 27.
        EXPECT_EQ(form->memo()->textCursor().selectionStart(), 27);
        // After the last hit: message 71, the selection stays, the search does not wrap.
        form->FindBtnClick();
        // Ends the test when no message came, because back() on an empty list is undefined.
        ASSERT_EQ(hs.messages.shown().size(), before + 1);
        EXPECT_EQ(hs.messages.shown().back(), u"Could not find this text.");
        EXPECT_EQ(form->memo()->textCursor().selectionStart(), 27);
    }
}

TEST(SmallDialogs, ListEntriesMoveUpAndDownWithTheirSelection) {
    TEditListForm form;
    form.setEntries({{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}, {u"D", u"4"}});
    auto select = [&form](std::initializer_list<int> rows) {
        form.list()->clearSelection();
        for (int r : rows) form.list()->topLevelItem(r)->setSelected(true);
    };
    // Joins the captions into one string, so that an order of entries can be compared as a word
    // such as BCAD.
    auto captions = [&form] {
        std::u16string out;
        for (const ListEntry& e : form.entries()) out += e.caption;
        return out;
    };
    select({1, 2});
    // The selected B and C move together by one row and pass A: ABCD becomes BCAD.
    form.MoveUp();
    EXPECT_EQ(captions(), u"BCAD");
    form.MoveUp();  // the block is at the top now
    EXPECT_EQ(captions(), u"BCAD");
    // Two moves down bring the block from BCAD over ABCD to ADBC.
    form.MoveDown();
    form.MoveDown();
    EXPECT_EQ(captions(), u"ADBC");
    // The selection goes along with the entries: B and C are now in rows 2 and 3 and still
    // selected.
    EXPECT_TRUE(form.list()->topLevelItem(2)->isSelected());
    EXPECT_TRUE(form.list()->topLevelItem(3)->isSelected());
    EXPECT_EQ(form.entries()[2], (ListEntry{u"B", u"2"}));
    // In ADBC, rows 0 and 3 are A and C, so deleting two rows that are not neighbours leaves DB.
    select({0, 3});
    form.DeleteSelected();
    EXPECT_EQ(captions(), u"DB");
    form.AddEntry();
    EXPECT_EQ(form.entries().size(), 3u);
}

TEST(SmallDialogs, CropPictureClicksAtHalfSize) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TCropPictureForm form(picture);
    // At 50 percent the 200 by 100 picture is drawn 100 by 50, and a click position is divided by
    // 0.5 to get back to picture pixels.
    form.zoomEdit()->setValue(50);
    EXPECT_EQ(form.paintBox()->size(), QSize(100, 50));
    // The first click sets the left and top edges: (10, 20) on the drawn picture becomes 20 and 40
    // in the picture.
    QTest::mouseClick(form.paintBox(), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(form.crop().crop.left, 20);
    EXPECT_EQ(form.crop().crop.top, 40);
    // The second click sets the opposite corner: (90, 45) becomes right 180 and bottom 90, both
    // measured from the top left.
    QTest::mouseClick(form.paintBox(), Qt::LeftButton, {}, QPoint(90, 45));
    EXPECT_EQ(form.crop().crop.right, 180);
    EXPECT_EQ(form.crop().crop.bottom, 90);
    EXPECT_EQ(form.crop().cropmode, 0);
}

TEST(SmallDialogs, MagnifierShowsAQuarterOfItsSizeFourTimesLarger) {
    TMagnifyForm magnifier;
    magnifier.resize(80, 60);
    // The window is 80 by 60 and enlarges four times, so it needs a piece of 80 / 4 = 20 by 60 / 4
    // = 15 pixels.
    EXPECT_EQ(magnifier.grabSize(), QSize(20, 15));
    QImage bit(20, 15, QImage::Format_RGB32);
    bit.fill(Qt::red);
    // Paints the right half blue, which puts the colour border between source columns 9 and 10, at
    // x = 40 when enlarged.
    for (int y = 0; y < 15; ++y)
        for (int x = 10; x < 20; ++x) bit.setPixel(x, y, qRgb(0, 0, 255));
    magnifier.setBitmap(bit);
    const QImage shown = magnifier.grab().toImage();
    // The two samples lie on either side of the border: 36 / 4 is source column 9 and still red,
    // 44 / 4 is column 11 and blue.
    EXPECT_EQ(shown.pixelColor(36, 30), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(44, 30), QColor(Qt::blue));
    EXPECT_TRUE(magnifier.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Two layers, the second in a labelled nested list and hidden when the document opens.
std::string LayerPdf() {
    const std::string ops = "0 0 1 rg 10 10 100 100 re f\n";
    ClassicPdf pdf;
    // In /Order, the inner array starts with a string, which makes it a labelled list holding
    // group 6. /OFF names the same group, so it starts hidden. The order in /OCGs gives the group
    // indexes: object 5 is 0 and object 6 is 1.
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] "
               "/D << /Order [5 0 R [(Details) 6 0 R]] /OFF [6 0 R] >> >> >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
    // /Length must equal the number of bytes in ops. Taking it from the string keeps the two equal
    // when the drawing is changed.
    pdf.Obj(4, "<< /Length " + std::to_string(ops.size()) + " >>\nstream\n" + ops + "endstream");
    pdf.Obj(5, "<< /Type /OCG /Name (Walls) >>");
    pdf.Obj(6, "<< /Type /OCG /Name (Doors) >>");
    // /Size is the highest object number plus one, counting the free entry 0, so six objects give
    // 7. A new object needs an entry here and a larger /Size.
    pdf.StartXRef(pdf.XRef({{0, 'f', 0, 65535}, {1}, {2}, {3}, {4}, {5}, {6}}, "<< /Size 7 /Root 1 0 R >>"));
    return pdf.text;
}

TEST(SmallDialogs, LayerButtonsSwitchGroupsAndLeaveNestedLists) {
    ScratchFolder folder;
    const fs::path file = folder.path() / "layers.pdf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened. Binary mode keeps the bytes, and with them the offsets in the cross-reference
    // table, as they were built.
    std::ofstream(file, std::ios::binary) << LayerPdf();
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(file.string()));
    TLayerForm layers(form->doc());
    QTreeWidget* tree = layers.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* walls = tree->topLevelItem(0);
    QTreeWidgetItem* details = tree->topLevelItem(1);
    ASSERT_EQ(details->childCount(), 1);
    EXPECT_EQ(walls->text(0), "Walls");
    EXPECT_EQ(details->text(0), "Details");
    QTreeWidgetItem* doors = details->child(0);
    EXPECT_EQ(doors->text(0), "Doors");
    // Reads the flag from the document and not from the tree, so the checks show that a button
    // reached the layer data. Group 0 is Walls and group 1 is Doors.
    auto visible = [&form](int group) { return form->doc().ocprops.ocgs[static_cast<size_t>(group)].visible; };
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(1));

    tree->setCurrentItem(doors);
    // MakeVisible works on the current tree item, so the item has to be chosen before each call.
    layers.MakeVisible(true);
    EXPECT_TRUE(visible(1));
    tree->setCurrentItem(walls);
    layers.MakeVisible(false);
    EXPECT_FALSE(visible(0));
    // The nested list carries no group: nothing changes.
    tree->setCurrentItem(details);
    // Walls is hidden at this point, so if the call switched the groups on, visible(0) would give
    // it away.
    layers.MakeVisible(true);
    EXPECT_FALSE(visible(0));
    EXPECT_TRUE(visible(1));
}

TEST(SmallDialogs, SaveFontWritesTheSelectedProgramAndNothingWithoutSelection) {
    const fs::path pdf = fs::path(HALVORA_CORPUS_DIR) / "pdfjs" / "ShowText-ShadingPattern.pdf";
    if (!fs::exists(pdf)) GTEST_SKIP() << "corpus file missing";
    ScratchFolder folder;
    auto form = ShownForm(folder);
    ASSERT_TRUE(form->OpenFile(pdf.string()));
    TFontListForm fonts(form->doc());
    // There is one row for each font record, which lets the loop below use the row number as the
    // font number.
    ASSERT_EQ(fonts.list()->topLevelItemCount(), static_cast<int>(form->doc().fontrecords.fonts.count));
    std::vector<int> asked;
    int n = 0;
    // Stands in for the file dialog: it notes the call and returns font0, font1 and so on. The
    // file written last therefore has the number n - 1.
    fonts.askFileName = [&](int filter) {
        asked.push_back(filter);
        return QString::fromStdString((folder.path() / ("font" + std::to_string(n++))).string());
    };
    fonts.SaveFontClick();  // no row selected
    EXPECT_TRUE(asked.empty());
    for (int row = 0; row < fonts.list()->topLevelItemCount(); ++row) {
        fonts.list()->setCurrentItem(fonts.list()->topLevelItem(row));
        const size_t before = asked.size();
        fonts.SaveFontClick();
        // Gives the bytes the button is expected to write. An empty result marks a font that
        // cannot be saved, and for it no file name may be asked for.
        const std::span<const uint8_t> program = SavableFontProgram(form->doc(), row);
        if (program.empty()) {
            EXPECT_EQ(asked.size(), before) << "no dialog for a font without a program";
            continue;
        }
        ASSERT_EQ(asked.size(), before + 1);
        const std::string written = ReadBytes(folder.path() / ("font" + std::to_string(n - 1)));
        EXPECT_EQ(written, std::string(program.begin(), program.end()));
    }
    // One font of this file has a program. Without this count the loop would also pass if the
    // whole list were skipped.
    EXPECT_EQ(asked.size(), 1u);
}

TEST(SmallDialogs, AddOnlySomePagesMarksRowsAndShowsTheirPages) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    TAddOnlySomeForm form(doc.translation);
    // Four pages, none marked, with 10 pages counted in front of them.
    form.setPages({std::vector<bool>(4, false), 10});
    std::vector<int32_t> shown;
    form.onShowPage = [&shown](int32_t page) { shown.push_back(page); };
    form.list()->topLevelItem(1)->setSelected(true);
    form.list()->topLevelItem(3)->setSelected(true);
    form.MarkSelected(true);
    EXPECT_EQ(form.pages().deleted, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(form.list()->topLevelItem(1)->text(1), "Deleted");
    form.list()->clearSelection();
    // Only the last of the two marked rows is selected now, so unmarking must leave the mark of
    // row 1 alone.
    form.list()->topLevelItem(3)->setSelected(true);
    form.MarkSelected(false);
    EXPECT_EQ(form.pages().deleted, (std::vector<bool>{false, true, false, false}));
    const QRect row = form.list()->visualItemRect(form.list()->topLevelItem(2));
    form.show();
    // The click goes to the viewport because visualItemRect gives viewport coordinates.
    QTest::mouseClick(form.list()->viewport(), Qt::LeftButton, {}, row.center());
    // Row 2 is the third page and 10 pages come before it: 10 + 3 = 13. The single entry also
    // shows that the rows selected by code above asked for no page.
    EXPECT_EQ(shown, (std::vector<int32_t>{13}));
    QTest::keyClick(form.list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.list()->selectedItems().size(), 4);
}

TEST(SmallDialogs, AddWordWritesTheUserWordListAndTheNextStartReadsIt) {
    ScratchFolder folder;
    // This is the word list in the program folder, which the form reads at its start.
    std::ofstream(folder.path() / "words.dat") << "Haus\r\n";
    {
        auto form = ShownForm(folder);
        form->doc().program.falscheworter = {"Kran", "Stuetze"};
        AnswerDialog([](QDialog& d) {
            // The action below opens a TAddWordForm as the modal dialog, which is what makes this
            // cast valid.
            auto& words = static_cast<TAddWordForm&>(d);
            QTest::keyClicks(words.newWordEdit(), "Eigenwort");
            words.AddWordClick();
            // Row 1 is "Stuetze", the second unrecognised word. Adding it takes it out of that
            // list, so "Kran" remains.
            words.list()->item(1)->setSelected(true);
            words.AddSelectedClick();
            EXPECT_EQ(words.unrecognisedWords(), (std::vector<std::string>{"Kran"}));
        });
        form->action("AddwordAction")->trigger();
    }
    // Joining with an empty path adds a trailing separator to the folder.
    const fs::path user = GetProgramDir(false, folder.path() / "");
    // The words stand in the order they were added, each ended by a carriage return and line feed.
    // The file goes to the user folder, and the program folder must not get one.
    EXPECT_EQ(ReadBytes(user / "wordlist.txt"), "Eigenwort\r\nStuetze\r\n");
    EXPECT_FALSE(fs::exists(folder.path() / "wordlist.txt"));
    auto next = ShownForm(folder);
    // The new form reads both lists, the program's own words first and the user's words after
    // them.
    EXPECT_EQ(next->doc().program.wortliste, (std::vector<std::string>{"Haus", "Eigenwort", "Stuetze"}));
    // Removes the user's list so that a later start does not read these two words.
    fs::remove(user / "wordlist.txt");
}

TEST(SmallDialogs, FavouriteFoldersMenuDeletesAndClears) {
    ScratchFolder folder;
    auto form = ShownForm(folder);
    ProgramState& program = form->doc().program;
    program.PrefListBox = {"/a/", "/b/", "/c/"};
    FileBrowser* browser = form->fileBrowser();
    // The entries were put straight into the program state after the form was made, so the list
    // widget has to be filled from it before rows can be chosen.
    browser->listFavourites();
    auto* menu = browser->favourites()->findChild<QMenu*>("FoldersMenu");
    ASSERT_NE(menu, nullptr);
    QAction* remove = menu->findChild<QAction*>("Deleteentry1");
    QAction* clear = menu->findChild<QAction*>("Clearlist1");
    ASSERT_TRUE(remove && clear);
    clear->trigger();  // no row selected: nothing happens
    EXPECT_EQ(program.PrefListBox.size(), 3u);
    browser->favourites()->setCurrentRow(1);
    // Row 1 is "/b/". It must go from the program state as well as from the widget, since the two
    // are checked separately.
    remove->trigger();
    EXPECT_EQ(program.PrefListBox, (std::vector<std::string>{"/a/", "/c/"}));
    EXPECT_EQ(browser->favourites()->count(), 2);
    browser->favourites()->setCurrentRow(0);
    // Clearing needs a selected row, as the check above shows, but then empties the whole list and
    // not just that row.
    clear->trigger();
    EXPECT_TRUE(program.PrefListBox.empty());
}

TEST(SmallDialogs, HelpWithoutItsDocumentSaysSo) {
    ScratchFolder folder;
    auto form = ShownForm(folder);
    EXPECT_EQ(HelpFilePath(form->doc().program.progpath).parent_path(), fs::path(folder.path()));
    // Set up before the call, because the message box is answered while ShowHelpFile is still
    // running.
    AnswerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(ShowHelpFile(*form));
    ASSERT_FALSE(AnsweredTexts().empty());
    EXPECT_TRUE(AnsweredTexts().back().contains("halvora.htm"));
}

}  // namespace
}  // namespace halvora
