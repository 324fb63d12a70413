// The "Add text" dialog.
#include "gui/add_text_dialog.h"

#include "gui/dialog_buttons.h"
#include "gui/number_boxes.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/small_controls.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

namespace {

// Builds the dialog, keeps its controls in step with each other and turns them into an
// AddTextValues record. The constructor creates and connects the widgets and then loads the stored
// settings; RunAddTextForm calls Prepare before each run, executes the dialog and reads values()
// after OK. Edits go through Rearm to a one-shot timer, whose handler swaps the old preview for a
// new one through the two callbacks. textpreviewed links these steps: it says whether a preview is
// on the page, and it is handed back to the caller after Cancel too. items_ must match the font
// combo box entry for entry, since the box's index selects the font number.
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool on = false) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TAddTextForm::TAddTextForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("AddTextForm");
    setWindowTitle(tr("Add text"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // While the memo has the focus it gets the key presses first, so Alt+Enter has to be caught by
    // a filter on it.
    Memo1->installEventFilter(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    FontSizeEd = NumberBox(this, "FontSizeEd", 1, 1000, 1, 12);
    WinkelEd = RealBox(this, "WinkelEd", -180, 180, 0);
    VarenColorComboBox1 = new TVarenColorComboBox(this);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    VarenColorComboBox2 = new TVarenColorComboBox(this);
    VarenColorComboBox2->setObjectName("VarenColorComboBox2");
    BitBtn1 = Button(this, "BitBtn1", "<<<");
    BitBtn1->setToolTip(tr("Use color from color palette in main window"));
    BitBtn2 = Button(this, "BitBtn2", "<<<");
    BitBtn2->setToolTip(BitBtn1->toolTip());
    LinieEd = RealBox(this, "LinieEd", 0.01, 500, 0.3, 0.1);
    FillModeCombo = new QComboBox(this);
    FillModeCombo->setObjectName("FillModeCombo");
    FillModeCombo->addItems({tr("Fill text"), tr("Stroke text"), tr("Fill, then stroke Text"), tr("Invisible")});
    LineSpaceEd = RealBox(this, "LineSpaceEd", 1, 10, 1, 0.1);
    LeftJustifyCheck = Check(this, "LeftJustifyCheck", tr("Left justify"), true);
    CenterJustifyCheck = Check(this, "CenterJustifyCheck", tr("Center justify"));
    RightJustifyCheck = Check(this, "RightJustifyCheck", tr("Right justify"));
    RightToLeftCheck = Check(this, "RightToLeftCheck", tr("Right to left writing"));
    PasteinBackCheck = Check(this, "PasteinBackCheck", tr("Insert in back of all other objects"));
    fontRow = MakeNewFontRow(this, true);
    AutoPreviewCheck = Check(this, "AutoPreviewCheck", tr("Auto preview"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Single shot with restart on each change: the preview comes 1000 ms after the last edit, not
    // once per keystroke.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    BitBtnXP1 = Button(this, "BitBtnXP1", tr("Missing characters?"));
    auto* buttons = OkCancel(this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    // Stays disabled until UpdateOk finds a text and a font selection that TextOkAllowed accepts.
    OkBtn->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), ComboBox1);
    form->addRow(tr("Font size:"), FontSizeEd);
    form->addRow(tr("Angle (turn left):"), WinkelEd);
    auto pair = [](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a, 1);
        row->addWidget(b);
        return row;
    };
    form->addRow(tr("Text color:"), pair(VarenColorComboBox1, BitBtn1));
    form->addRow(tr("Stroke color:"), pair(VarenColorComboBox2, BitBtn2));
    form->addRow(tr("Stroke line width:"), LinieEd);
    form->addRow(tr("Fill mode:"), FillModeCombo);
    form->addRow(tr("Line space:"), LineSpaceEd);
    form->addRow(tr("Charset for new fonts:"), fontRow.CharSetBox);
    auto* checks = new QGridLayout;
    QWidget* const order[] = {LeftJustifyCheck, CenterJustifyCheck, RightJustifyCheck,    RightToLeftCheck,
                              PasteinBackCheck, fontRow.EmbedCheck, fontRow.UnicodeCheck, AutoPreviewCheck};
    // Two columns filled row by row: index 5, EmbedCheck, lands in row 2, column 1. The bound 8
    // has to match the length of order.
    for (int i = 0; i < 8; ++i) checks->addWidget(order[i], i / 2, i % 2);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addLayout(checks);
    auto* tools = new QHBoxLayout;
    tools->addWidget(fontRow.NewFontBtn);
    tools->addWidget(BitBtnXP1);
    tools->addStretch(1);
    right->addLayout(tools);
    auto* top = new QHBoxLayout;
    top->addWidget(Memo1, 1);
    top->addLayout(right);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(buttons);
    resize(760, 420);

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        UpdateOk();
        Rearm();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        UpdateOk();
        Rearm();
    });
    connect(FontSizeEd, &QSpinBox::valueChanged, this, &TAddTextForm::Rearm);
    connect(WinkelEd, &QDoubleSpinBox::valueChanged, this, &TAddTextForm::Rearm);
    connect(LineSpaceEd, &QDoubleSpinBox::valueChanged, this, &TAddTextForm::Rearm);
    connect(VarenColorComboBox1, &TVarenColorComboBox::colourChanged, this, &TAddTextForm::Rearm);
    connect(VarenColorComboBox2, &TVarenColorComboBox::colourChanged, this, &TAddTextForm::Rearm);
    connect(PasteinBackCheck, &QCheckBox::clicked, this, &TAddTextForm::Rearm);
    connect(AutoPreviewCheck, &QCheckBox::clicked, this, &TAddTextForm::Rearm);
    connect(Timer1, &QTimer::timeout, this, &TAddTextForm::Timer1Timer);
    connect(RightToLeftCheck, &QCheckBox::clicked, this, &TAddTextForm::RightToLeftCheckClick);
    // Connected to clicked, which setChecked does not emit, so Justify can reset the boxes without
    // calling itself again.
    for (QCheckBox* box : {LeftJustifyCheck, CenterJustifyCheck, RightJustifyCheck})
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) { Justify(box, on); });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { VarenColorComboBox1->SetColorValue(SwapRedBlue(doc_.objectedit.Shape1)); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { VarenColorComboBox2->SetColorValue(SwapRedBlue(doc_.objectedit.Shape2)); });
    connect(BitBtnXP1, &QPushButton::clicked, this, [this] { ShowMissingCharacters(this); });
    // values() looks up the font number by combo box index, so items_ has to grow together with
    // the list. When no font was added, nothing changes.
    connect(fontRow.NewFontBtn, &QPushButton::clicked, this, [this] {
        if (!AddNewFontFromRow(doc_, this, fontRow, ComboBox1)) return;
        items_.push_back(NewestFontItem(doc_));
        UpdateOk();
    });
    // Settings are written on OK only; Cancel leaves the stored ones as they were.
    connect(this, &QDialog::accepted, this, &TAddTextForm::Store);
    LoadStored();
}

// Restores the settings from two places: the program options held by the document state, and the
// form storage for font size and writing direction. It runs at the end of the constructor, when
// all the widgets it sets exist.
void TAddTextForm::LoadStored() {
    const TAddTextFormOptions& o = doc_.program.options.AddTextForm;
    VarenColorComboBox2->SetColorValue(SwapRedBlue(static_cast<uint32_t>(o.VarenColorComboBox2)));
    LinieEd->setValue(o.LinieEd);
    // A stored index outside the list is pulled back into it: with four entries, 9 becomes 3 and
    // -2 becomes 0.
    FillModeCombo->setCurrentIndex(std::clamp(o.FillModeCombo, 0, FillModeCombo->count() - 1));
    fontRow.EmbedCheck->setChecked(o.EmbedCheck);
    fontRow.UnicodeCheck->setChecked(o.UnicodeCheck);
    const auto storage = TMainForm::FormStorage();
    // Without a stored size the box keeps the value it was created with.
    FontSizeEd->setValue(storage->value("AddTextForm/FontSizeEd", FontSizeEd->value()).toInt());
    const bool rtl = storage->value("AddTextForm/RightToLeftCheck", false).toBool();
    RightToLeftCheck->setChecked(rtl);
    // setChecked does not emit clicked, so the handler is called by hand to turn the memo's
    // direction and choose right justification. For left to right it is skipped, because calling
    // it would clear the default left justification.
    if (rtl) RightToLeftCheckClick();
}

// Counterpart of LoadStored: the same keys and the same red and blue swap, so a value survives the
// round trip. A setting added to one has to be added to the other.
void TAddTextForm::Store() {
    TAddTextFormOptions& o = doc_.program.options.AddTextForm;
    o.VarenColorComboBox2 = static_cast<int32_t>(SwapRedBlue(VarenColorComboBox2->ColorValue()));
    o.LinieEd = LinieEd->value();
    o.FillModeCombo = FillModeCombo->currentIndex();
    o.EmbedCheck = fontRow.EmbedCheck->isChecked();
    o.UnicodeCheck = fontRow.UnicodeCheck->isChecked();
    const auto storage = TMainForm::FormStorage();
    storage->setValue("AddTextForm/FontSizeEd", FontSizeEd->value());
    storage->setValue("AddTextForm/RightToLeftCheck", RightToLeftCheck->isChecked());
}

// Must run before each showing of a form that is used again. The text in the memo and the other
// settings stay as they are; only the fonts, the text colour and the preview state are set anew.
void TAddTextForm::Prepare(const AddTextDialogSetup& setup) {
    items_ = setup.items;
    {
        // Keeps clear() and addItem() from firing currentIndexChanged for a half-filled list;
        // UpdateOk is called once at the end instead.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const FontBoxItem& item : items_) ComboBox1->addItem(ToQString(item.Label()));
        // The empty list is handled first because clamp needs a lower bound not above the upper
        // one, and with no entries that would be -1. With three fonts, a selection of 7 becomes 2.
        ComboBox1->setCurrentIndex(items_.empty() ? -1 : std::clamp(setup.selected, 0, ComboBox1->count() - 1));
    }
    VarenColorComboBox1->SetColorValue(SwapRedBlue(setup.colour));
    textpreviewed = false;
    // Comes after the colour is set, so that a timer started by that change, or left running
    // earlier, cannot add a preview for the new run.
    Timer1->stop();
    UpdateOk();
}

// Takes a snapshot of the controls, used both for previews and for the final answer, so the two
// are built the same way.
AddTextValues TAddTextForm::values() const {
    AddTextValues out;
    AddTextAnswer& a = out.answer;
    NewTextValues& v = a.values;
    v.text = Memo1->toPlainText().toStdU16String();
    a.item = ComboBox1->currentIndex();
    // With no font selected the index is -1 and fontnr keeps its default; the size check covers an
    // index for which items_ has no entry.
    if (a.item >= 0 && static_cast<size_t>(a.item) < items_.size()) v.fontnr = items_[static_cast<size_t>(a.item)].fontnr;
    v.size = static_cast<float>(FontSizeEd->value());
    v.angle = static_cast<float>(WinkelEd->value());
    v.linespace = static_cast<float>(LineSpaceEd->value());
    v.fillmode = FillModeCombo->currentIndex();
    v.fillcolour = SwapRedBlue(VarenColorComboBox1->ColorValue());
    v.strokecolour = SwapRedBlue(VarenColorComboBox2->ColorValue());
    v.linewidth = static_cast<float>(LinieEd->value());
    v.inback = PasteinBackCheck->isChecked();
    v.righttoleft = RightToLeftCheck->isChecked();
    a.previewed = textpreviewed;
    // 1 is centre, 2 is right, and 0 stands for left as well as for no box checked.
    out.justify = CenterJustifyCheck->isChecked() ? 1 : RightJustifyCheck->isChecked() ? 2 : 0;
    return out;
}

void TAddTextForm::UpdateOk() {
    OkBtn->setEnabled(TextOkAllowed(static_cast<size_t>(Memo1->toPlainText().size()), ComboBox1->count(),
                                    ComboBox1->currentIndex()));
}

// Calling start() on a running timer begins the interval again, which is what delays the preview
// until the edits pause.
void TAddTextForm::Rearm() {
    if (!AutoPreviewCheck->isChecked()) return;
    Timer1->start();
}

// Replaces the preview. The old one has to go before the new one is added, or both texts would be
// on the page. Without addPreview nothing happens, and textpreviewed stays unchanged.
void TAddTextForm::Timer1Timer() {
    Timer1->stop();
    if (!addPreview) return;
    if (textpreviewed && removePreview) removePreview();
    addPreview(values());
    textpreviewed = true;
}

// Sets the direction both on the document's text option, for the paragraphs, and on the widget,
// for its layout. Right justification follows the check box: switching right to left off leaves
// all three justification boxes unchecked.
void TAddTextForm::RightToLeftCheckClick() {
    const bool rtl = RightToLeftCheck->isChecked();
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    Memo1->document()->setDefaultTextOption(option);
    Memo1->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    Justify(RightJustifyCheck, rtl);
}

void TAddTextForm::Justify(QCheckBox* chosen, bool on) {
    // One justification at most; unchecking the chosen one leaves none.
    for (QCheckBox* box : {LeftJustifyCheck, CenterJustifyCheck, RightJustifyCheck}) box->setChecked(false);
    // Has to follow the loop, which also clears the chosen box.
    chosen->setChecked(on);
}

void TAddTextForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateOk();
    Memo1->setFocus();
}

// Makes Alt+Enter in the memo act as OK, while plain Enter still starts a new line. The key is
// consumed even when OK is disabled, so it does not reach the memo.
bool TAddTextForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::AltModifier) {
            if (OkBtn->isEnabled()) accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<AddTextAnswer> RunAddTextForm(TAddTextForm& form, const AddTextDialogSetup& setup, bool& previewed) {
    form.Prepare(setup);
    const bool ok = form.exec() == QDialog::Accepted;
    // A change made just before closing may have left the timer running; it would add a preview
    // after the dialog has ended.
    form.Timer1->stop();
    // Set before the Cancel return, because the caller needs it in that case to know that a
    // preview is still on the page.
    previewed = form.textpreviewed;
    if (!ok) return std::nullopt;
    return form.values().answer;
}

}  // namespace halvora
