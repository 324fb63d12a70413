// The accounting record, web address, page count and opacity dialogs.
#include "gui/small_value_dialogs.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/text_dialog_parts.h"
#include "gui/number_boxes.h"
#include "gui/small_controls.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The object name is what findChild looks for, so the names given by the callers should stay
// stable.
QLineEdit* Edit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A slider from 1 to 100 that follows its edit and leads it.
QSlider* OpacitySlider(QWidget* parent, const char* name, QSpinBox* edit) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(1, 100);
    // Taken over before the connections exist, so the edit needs its start value by now.
    slider->setValue(edit->value());
    // The two handlers lead to each other, and the comparison ends the circle: typing 40 moves the
    // slider to 40, whose signal finds the edit at 40 and stops. The edit must keep to 1 ... 100
    // as well; a value of 150 would stop the slider at 100, which would then pull the edit back to
    // 100.
    QObject::connect(edit, &QSpinBox::valueChanged, slider, [slider](int v) {
        if (slider->value() != v) slider->setValue(v);
    });
    QObject::connect(slider, &QSlider::valueChanged, edit, [edit](int v) {
        if (edit->value() != v) edit->setValue(v);
    });
    return slider;
}

}  // namespace

TAccountingRecordForm::TAccountingRecordForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AccountingRecordForm");
    setWindowTitle(tr("Accounting record stamp"));
    DocumentNumberEd_ = Edit(this, "DocumentNumberEd");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Document number:"), this), 0, 0);
    grid->addWidget(DocumentNumberEd_, 0, 1, 1, 4);
    // Array index i belongs to grid row i + 1, because row 0 holds the document number. Object
    // names count from 1 too, so amounts_[0] is "Amount1Ed" in grid row 1.
    for (size_t i = 0; i < amounts_.size(); ++i) {
        const QString n = QString::number(i + 1);
        amounts_[i] = Edit(this, "Amount" + n + "Ed");
        kinds_[i] = new QComboBox(this);
        kinds_[i]->setObjectName("KindBox" + n);
        // The order matters: setValues and values() take index 1 as debit.
        kinds_[i]->addItems({tr("Credit"), tr("Debit")});
        accounts_[i] = Edit(this, "Account" + n + "Ed");
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(new QLabel(tr("Amount:"), this), row, 0);
        grid->addWidget(amounts_[i], row, 1);
        grid->addWidget(kinds_[i], row, 2);
        grid->addWidget(new QLabel(tr("Account:"), this), row, 3);
        grid->addWidget(accounts_[i], row, 4);
    }
    ComboBox1_ = new QComboBox(this);
    ComboBox1_->setObjectName("ComboBox1");
    // An editable box also accepts a font name that is not among the installed families, so a
    // stored name survives on a machine without that font.
    ComboBox1_->setEditable(true);
    ComboBox1_->addItems(QFontDatabase::families());
    FontSizeEd_ = NumberBox(this, "FontSizeEd", 1, 1000, 1, 12);
    colour_ = new TVarenColorComboBox(this);
    colour_->setObjectName("ColorBox");
    colour_->SetColorValue(0);
    auto* missing = new QPushButton(tr("Missing characters?"), this);
    missing->setObjectName("MissingBtn");
    // Without this, Enter could press this button in place of the dialog's default one when the
    // focus is on it.
    missing->setAutoDefault(false);
    connect(missing, &QPushButton::clicked, this, [this] { ShowMissingCharacters(this); });
    auto* form = new QFormLayout;
    form->addRow(tr("Font:"), ComboBox1_);
    form->addRow(tr("Font size:"), FontSizeEd_);
    form->addRow(tr("Text color:"), colour_);
    form->addRow(missing);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
}

// The counterpart of values(). Each of the four rows goes to the widgets with the same index. A
// font that is not in the list still appears as text, while a size outside the spin box's range is
// brought to the nearest limit.
void TAccountingRecordForm::setValues(const AccountingRecordValues& v) {
    DocumentNumberEd_->setText(QString::fromStdU16String(v.documentnumber));
    for (size_t i = 0; i < amounts_.size(); ++i) {
        amounts_[i]->setText(QString::fromStdU16String(v.rows[i].amount));
        kinds_[i]->setCurrentIndex(v.rows[i].debit ? 1 : 0);
        accounts_[i]->setText(QString::fromStdU16String(v.rows[i].account));
    }
    ComboBox1_->setCurrentText(QString::fromStdU16String(v.font));
    FontSizeEd_->setValue(v.fontsize);
    colour_->SetColorValue(v.colour);
}

// Amounts and accounts are handed over as typed, without being parsed or checked, so a caller has
// to expect empty or non-numeric text. The colour comes from the box's value and not its item, so
// a custom colour is returned like a named one.
AccountingRecordValues TAccountingRecordForm::values() const {
    AccountingRecordValues v;
    v.documentnumber = DocumentNumberEd_->text().toStdU16String();
    for (size_t i = 0; i < amounts_.size(); ++i) {
        v.rows[i] = {amounts_[i]->text().toStdU16String(), kinds_[i]->currentIndex() == 1,
                     accounts_[i]->text().toStdU16String()};
    }
    v.font = ComboBox1_->currentText().toStdU16String();
    v.fontsize = FontSizeEd_->value();
    v.colour = colour_->ColorValue();
    return v;
}

// Runs each time the dialog is shown, so typing starts in the document number whatever had the
// focus before.
void TAccountingRecordForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DocumentNumberEd_->setFocus();
}

// The layout is built on the dialog itself and takes charge of its size; the edit's minimum width
// of 360 pixels therefore keeps the whole dialog from getting narrower.
TEnterURLForm::TEnterURLForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EnterURLForm");
    setWindowTitle(tr("Enter web site url"));
    Edit1_ = Edit(this, "Edit1");
    Edit1_->setMinimumWidth(360);
    auto* form = new QFormLayout(this);
    form->addRow(tr("URL:"), Edit1_);
    form->addRow(OkCancel(this));
}

void TEnterURLForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1_->setFocus();
}

TNumberofPagesForm::TNumberofPagesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("NumberofPagesForm");
    setWindowTitle(tr("Add a number of new pages"));
    RxSpinEdit1_ = NumberBox(this, "RxSpinEdit1", 1, 10000, 1, 1);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Number of pages:"), RxSpinEdit1_);
    form->addRow(OkCancel(this));
}

// The focus is set after the base class has handled the event, so a number can be typed at once.
void TNumberofPagesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RxSpinEdit1_->setFocus();
}

TOpaCityForm::TOpaCityForm(QWidget* parent) : QDialog(parent) {
    setObjectName("OpaCityForm");
    setWindowTitle(tr("Opacity"));
    SOpaEd_ = NumberBox(this, "SOpaEd", 1, 100, 1, 100);
    FOpaEd_ = NumberBox(this, "FOpaEd", 1, 100, 1, 100);
    // Both edits have to exist before their sliders, since OpacitySlider reads the edit's value
    // and connects to it.
    TrackBar1_ = OpacitySlider(this, "TrackBar1", SOpaEd_);
    TrackBar2_ = OpacitySlider(this, "TrackBar2", FOpaEd_);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Opacity for stroke color (1-100):"), SOpaEd_);
    form->addRow(TrackBar1_);
    form->addRow(tr("Opacity for fill color (1-100):"), FOpaEd_);
    form->addRow(TrackBar2_);
    form->addRow(OkCancel(this));
}

// Setting the edits is enough, because the sliders follow through their connections: a stroke of
// 40 also moves TrackBar1_ to 40. Values beyond the edit's range are cut to its limit.
void TOpaCityForm::setValues(const OpacityValues& v) {
    SOpaEd_->setValue(v.stroke);
    FOpaEd_->setValue(v.fill);
}

// Only the edits are read, as the sliders hold the same numbers. The stroke comes first and the
// fill second, and swapping them would compile without complaint.
OpacityValues TOpaCityForm::values() const { return {SOpaEd_->value(), FOpaEd_->value()}; }

// The dialog is a local object and keeps nothing for the next call, so what should appear again
// has to come in through start.
std::optional<AccountingRecordValues> AskAccountingRecord(QWidget* parent, const AccountingRecordValues& start) {
    TAccountingRecordForm dialog(parent);
    return AskValues(dialog, start);
}

// An accepted but empty edit gives an empty string, which differs from the missing value of a
// cancelled dialog. Callers need to tell the two apart and check the address themselves.
std::optional<std::u16string> AskWebSiteUrl(QWidget* parent) {
    TEnterURLForm dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.edit()->text().toStdU16String();
}

std::optional<int32_t> AskNumberOfPages(QWidget* parent) {
    TNumberofPagesForm dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Read while the dialog still exists, since the spin box is its child and goes with it. A new
    // dialog is made for every call, so the last number is not remembered.
    return dialog.edit()->value();
}

std::optional<OpacityValues> AskOpacity(QWidget* parent, const OpacityValues& start) {
    TOpaCityForm dialog(parent);
    return AskValues(dialog, start);
}

}  // namespace halvora
