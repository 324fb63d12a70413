// The "Page numbers (headers/footers)" dialog.
#include "gui/page_numbers_dialog.h"

#include "edit/text/page_number_tags.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/number_boxes.h"
#include "gui/small_controls.h"
#include "gui/system_font_dialog.h"
#include "model/document_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

namespace {

// The group makes its buttons exclusive but does not own them; the parent widget does.
QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, QButtonGroup* group) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    group->addButton(button);
    return button;
}

}  // namespace

// Builds the three tabs, connects the controls, then loads the stored settings and prepares an
// empty font list. The order matters: the handlers and both closing calls use widgets created
// earlier, OkBtn among them. Callers supply the real fonts and unit later through Prepare.
TPageNumbersForm::TPageNumbersForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("PageNumbersForm");
    setWindowTitle(tr("Page numbers (headers/footers)"));
    tabs = new QTabWidget(this);
    tabs->setObjectName("PageControl1");

    auto* textTab = new QWidget(tabs);
    Memo1 = new QPlainTextEdit(textTab);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    BitBtn1 = new QPushButton(tr("Insert page number field"), textTab);
    BitBtn1->setObjectName("BitBtn1");
    BitBtnXP1 = new QPushButton(tr("Insert page count field"), textTab);
    BitBtnXP1->setObjectName("BitBtnXP1");
    StartPNoEd = NumberBox(textTab, "StartPNoEd", -999999, 999999, 1, 1);
    UseFirstPageOfSelectionCheck =
        new QCheckBox(tr("Use first page of selection instead of first page of document"), textTab);
    UseFirstPageOfSelectionCheck->setObjectName("UseFirstPageOfSelectionCheck");
    auto* textLayout = new QVBoxLayout(textTab);
    textLayout->addWidget(Memo1, 1);
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(BitBtn1);
    tagRow->addWidget(BitBtnXP1);
    tagRow->addStretch(1);
    textLayout->addLayout(tagRow);
    auto* numberRow = new QFormLayout;
    numberRow->addRow(tr("Page no. 1 has page number:"), StartPNoEd);
    textLayout->addLayout(numberRow);
    textLayout->addWidget(UseFirstPageOfSelectionCheck);
    tabs->addTab(textTab, tr("Text"));

    auto* fontTab = new QWidget(tabs);
    ComboBox1 = new QComboBox(fontTab);
    ComboBox1->setObjectName("ComboBox1");
    FontSizeEd = NumberBox(fontTab, "FontSizeEd", 1, 1000, 1, 12);
    WinkelEd = RealBox(fontTab, "WinkelEd", -180, 180, 0);
    VarenColorComboBox1 = new TVarenColorComboBox(fontTab);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    PasteinBackCheck = new QCheckBox(tr("Insert in back of all other objects"), fontTab);
    PasteinBackCheck->setObjectName("PasteinBackCheck");
    fontRow = MakeNewFontRow(fontTab, false);
    auto* fontLayout = new QFormLayout(fontTab);
    fontLayout->addRow(tr("Font:"), ComboBox1);
    fontLayout->addRow(tr("Font size:"), FontSizeEd);
    fontLayout->addRow(tr("Angle (turn left):"), WinkelEd);
    fontLayout->addRow(tr("Text color:"), VarenColorComboBox1);
    fontLayout->addRow(PasteinBackCheck);
    fontLayout->addRow(tr("Charset for new fonts:"), fontRow.CharSetBox);
    fontLayout->addRow(fontRow.EmbedCheck, fontRow.NewFontBtn);
    tabs->addTab(fontTab, tr("Font"));

    auto* placeTab = new QWidget(tabs);
    // Two groups are needed because all five buttons share one parent: without them Qt would treat
    // them as a single exclusive set, and choosing a side would clear the choice of top or bottom.
    auto* vertical = new QButtonGroup(placeTab);
    auto* horizontal = new QButtonGroup(placeTab);
    TopCheck = Radio(placeTab, "TopCheck", tr("Starting point is xxx away from the top of the page:"), vertical);
    BottomCheck =
        Radio(placeTab, "BottomCheck", tr("Starting point is xxxx away from the bottom of the page:"), vertical);
    LeftCheck = Radio(placeTab, "LeftCheck", tr("Starting point is xxx away from the left side of the page:"), horizontal);
    RightCheck =
        Radio(placeTab, "RightCheck", tr("Starting point is xxxx away from the right side of the page:"), horizontal);
    centerCheck = Radio(placeTab, "centerCheck", tr("Starting point in the middle of the pages (not centered text)"),
                        horizontal);
    // These defaults hold until LoadStored replaces them at the end of the constructor.
    TopCheck->setChecked(true);
    LeftCheck->setChecked(true);
    StartYEd = RealBox(placeTab, "StartYEd", 0, 100000, 20, 1, 2);
    StartXEd = RealBox(placeTab, "StartXEd", 0, 100000, 20, 1, 2);
    XUnit = new QLabel(placeTab);
    YUnit = new QLabel(placeTab);
    auto* place = new QGridLayout(placeTab);
    place->addWidget(TopCheck, 0, 0);
    place->addWidget(BottomCheck, 1, 0);
    // One distance serves both top and bottom, so the box spans the two rows; StartXEd does the
    // same for left and right.
    place->addWidget(StartYEd, 0, 1, 2, 1);
    place->addWidget(YUnit, 0, 2, 2, 1);
    place->addWidget(LeftCheck, 2, 0);
    place->addWidget(RightCheck, 3, 0);
    place->addWidget(centerCheck, 4, 0);
    place->addWidget(StartXEd, 2, 1, 2, 1);
    place->addWidget(XUnit, 2, 2, 2, 1);
    place->setRowStretch(5, 1);
    tabs->addTab(placeTab, tr("Position"));

    auto* buttons = OkCancel(this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setEnabled(false);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs, 1);
    column->addWidget(buttons);
    resize(620, 400);

    connect(Memo1, &QPlainTextEdit::textChanged, this, &TPageNumbersForm::UpdateOk);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TPageNumbersForm::UpdateOk);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { InsertTagAtCaret(kPageNumberTag); });
    connect(BitBtnXP1, &QPushButton::clicked, this, [this] { InsertTagAtCaret(kPageCountTag); });
    connect(fontRow.NewFontBtn, &QPushButton::clicked, this, [this] {
        TTrueTypeFontDialog dialog(this);
        // The new font goes to this form's own list. UpdateOk reads that list's count and index,
        // so it runs again after a successful addition.
        if (AddSystemFontNow(doc_, dialog, {fontRow.CharSetBox, fontRow.EmbedCheck, nullptr, ComboBox1})) UpdateOk();
    });
    // Settings are written only when the dialog is accepted; cancelling keeps the earlier ones.
    connect(this, &QDialog::accepted, this, &TPageNumbersForm::Store);
    LoadStored();
    // Without fonts the list has no current entry; the call still fills in the unit labels and
    // sets the OK button.
    Prepare({}, -1, LengthUnit::Millimetre);
}

// A missing number key keeps the value the control already has. The text, start number, angle and
// font choice are not among the stored settings.
void TPageNumbersForm::LoadStored() {
    const auto storage = TMainForm::FormStorage();
    storage->beginGroup("PageNumbersForm");
    StartXEd->setValue(storage->value("StartXEd", StartXEd->value()).toDouble());
    StartYEd->setValue(storage->value("StartYEd", StartYEd->value()).toDouble());
    BottomCheck->setChecked(storage->value("BottomCheck", false).toBool());
    // Top is derived from Bottom, so a single stored flag describes the vertical choice.
    TopCheck->setChecked(!BottomCheck->isChecked());
    // 0 is left, 1 right and 2 centre, as Store writes them; other numbers fall back to left.
    const int column = storage->value("Column", 0).toInt();
    (column == 1 ? RightCheck : column == 2 ? centerCheck : LeftCheck)->setChecked(true);
    // The colour is stored in the picker's own form, without the SwapRedBlue that values()
    // applies, so it can be set back unchanged.
    VarenColorComboBox1->SetColorValue(storage->value("Colour", 0).toUInt());
    FontSizeEd->setValue(storage->value("FontSizeEd", FontSizeEd->value()).toInt());
}

// Group, keys and column numbers must stay in step with LoadStored, or saved settings are silently
// replaced by defaults.
void TPageNumbersForm::Store() {
    const auto storage = TMainForm::FormStorage();
    storage->beginGroup("PageNumbersForm");
    storage->setValue("StartXEd", StartXEd->value());
    storage->setValue("StartYEd", StartYEd->value());
    storage->setValue("BottomCheck", BottomCheck->isChecked());
    storage->setValue("Column", RightCheck->isChecked() ? 1 : centerCheck->isChecked() ? 2 : 0);
    storage->setValue("Colour", VarenColorComboBox1->ColorValue());
    storage->setValue("FontSizeEd", FontSizeEd->value());
}

// Replaces the font list and the unit but leaves the text and the other entries alone, so a form
// used again keeps what was typed. The distances are not converted when the unit changes.
void TPageNumbersForm::Prepare(const std::vector<std::u16string>& fonts, int32_t selected, LengthUnit unit) {
    {
        // Refilling would otherwise fire currentIndexChanged and run UpdateOk on a half-filled
        // list; it is called once at the end instead.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const std::u16string& name : fonts) ComboBox1->addItem(ToQString(name));
        // With 3 fonts, a selected of 7 becomes 2 and -1 becomes 0. The empty list is handled
        // apart because the clamp's upper limit would be -1, below its lower one.
        ComboBox1->setCurrentIndex(fonts.empty() ? -1 : std::clamp(selected, 0, ComboBox1->count() - 1));
    }
    unit_ = unit;
    const QString label = ToQString(LengthUnitLabel(doc_.translation, unit));
    XUnit->setText(label);
    YUnit->setText(label);
    // A step of 1 would move the starting point by a whole inch.
    for (QDoubleSpinBox* box : {StartXEd, StartYEd}) box->setSingleStep(unit == LengthUnit::Inch ? 0.1 : 1);
    UpdateOk();
}

// Reads the controls as they stand, whether or not the dialog was accepted; RunPageNumbersForm
// makes that check.
PageNumbersValues TPageNumbersForm::values() const {
    PageNumbersValues v;
    v.text = Memo1->toPlainText().toStdU16String();
    v.startnumber = StartPNoEd->value();
    v.fromselection = UseFirstPageOfSelectionCheck->isChecked();
    v.item = ComboBox1->currentIndex();
    // Without a chosen font item is -1 and resname keeps its default.
    if (v.item >= 0) v.resname = ComboBox1->currentText().toStdU16String();
    v.fontsize = FontSizeEd->value();
    v.angle = WinkelEd->value();
    v.colour = SwapRedBlue(VarenColorComboBox1->ColorValue());
    v.inback = PasteinBackCheck->isChecked();
    v.fromtop = TopCheck->isChecked();
    v.column = RightCheck->isChecked()    ? PageNumberColumn::Right
               : centerCheck->isChecked() ? PageNumberColumn::Centre
                                          : PageNumberColumn::Left;
    // The distances are passed on as entered, with the unit beside them. startx is filled in for
    // the centre column too.
    v.startx = StartXEd->value();
    v.starty = StartYEd->value();
    v.unit = unit_;
    return v;
}

// Depends on the text length in UTF-16 units, the number of fonts and the chosen index, so it has
// to run after a change to any of them.
void TPageNumbersForm::UpdateOk() {
    OkBtn->setEnabled(TextOkAllowed(static_cast<size_t>(Memo1->toPlainText().size()), ComboBox1->count(),
                                    ComboBox1->currentIndex()));
}

// Splits the text into lines, lets InsertTag place the tag, then writes the whole text back and
// restores the caret. The caret is converted on the way in and again on the way out, because Qt
// counts a line break as one character.
void TPageNumbersForm::InsertTagAtCaret(std::u16string_view tag) {
    const QString text = Memo1->toPlainText();
    std::vector<std::u16string> lines;
    // Splitting an empty string would yield one empty line; this way InsertTag receives no lines
    // at all.
    if (!text.isEmpty()) {
        for (const QString& line : text.split('\n')) lines.push_back(line.toStdU16String());
    }
    // The text box counts each line break as two characters.
    const QTextCursor cursor = Memo1->textCursor();
    const int64_t s = cursor.position() + cursor.blockNumber();
    const TagInsertion done = InsertTag(std::move(lines), s, tag);
    QStringList joined;
    for (const std::u16string& line : done.lines) joined << ToQString(line);
    // Replacing the text resets the caret and emits textChanged, which updates the OK button; the
    // cursor is therefore fetched again afterwards.
    Memo1->setPlainText(joined.join('\n'));
    QTextCursor after = Memo1->textCursor();
    after.setPosition(static_cast<int>(done.caret - static_cast<int64_t>(done.line)));
    Memo1->setTextCursor(after);
    // The click moved the focus to the button; this lets typing continue behind the tag.
    Memo1->setFocus();
}

// Checks the button again each time the dialog appears, so it matches the controls at that moment.
void TPageNumbersForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateOk();
}

// Prepare comes first so that the dialog opens with the current fonts and unit. On acceptance,
// Store has already run by the time exec returns; any other ending gives nullopt.
std::optional<PageNumbersValues> RunPageNumbersForm(TPageNumbersForm& form, const std::vector<std::u16string>& fonts,
                                                    int32_t selected, LengthUnit unit) {
    form.Prepare(fonts, selected, unit);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

}  // namespace halvora
