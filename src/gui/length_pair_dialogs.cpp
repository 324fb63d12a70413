// The crop box and duplicate-fields dialogs.
#include "gui/length_pair_dialogs.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/length_fields.h"
#include "gui/main_form.h"
#include "gui/number_boxes.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

namespace {

constexpr double kLargestLength = 100000;  // millimetres

// A length box: millimetres with two decimals, inches with four.
QDoubleSpinBox* LengthEdit(QWidget* parent, const char* name, bool inches) {
    // Both limits describe the same length: 100000 mm are about 3937.0079 inches. Zero is the
    // smallest value, so these boxes hold no negative length.
    QDoubleSpinBox* box = LengthBox(parent, name, inches ? 4 : 2, 0,
                                    inches ? kLargestLength / kMillimetresPerInch : kLargestLength, inches ? 0.1 : 1);
    box->setSuffix(inches ? " inch" : " mm");
    return box;
}

}  // namespace

TCropForm::TCropForm(QWidget* parent) : QDialog(parent) {
    setObjectName("CropForm");
    setWindowTitle(tr("Edit crop box"));
    // The order left, top, right, bottom is shared with the labels, setValues and values(), which
    // all go by index; a change here must be made there too.
    static constexpr std::array<std::pair<const char*, const char*>, 4> kNames = {
        {{"Leftmm", "LeftInch"}, {"Topmm", "Topinch"}, {"Rightmm", "Rightinch"}, {"Bottommm", "Bottominch"}}};
    const std::array<QString, 4> labels = {tr("Left margin:"), tr("Top margin:"), tr("Right margin:"),
                                           tr("Bottom margin:")};
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < kNames.size(); ++i) {
        mm_[i] = LengthEdit(this, kNames[i].first, false);
        inch_[i] = LengthEdit(this, kNames[i].second, true);
        // The pointer need not be kept: the pair is a child of the inch box and goes away with it.
        new LengthPair(inch_[i], mm_[i]);
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(labels[i], this), row, 0);
        grid->addWidget(mm_[i], row, 1);
        grid->addWidget(inch_[i], row, 2);
    }
    ThisPage_ = new QRadioButton(tr("This page"), this);
    ThisPage_->setObjectName("ThisPage");
    // One button is checked from the start, so the exclusive group has a choice even before
    // setValues runs.
    ThisPage_->setChecked(true);
    Allpages_ = new QRadioButton(tr("All pages"), this);
    Allpages_->setObjectName("Allpages");
    auto* group = new QButtonGroup(this);
    group->addButton(ThisPage_);
    group->addButton(Allpages_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(ThisPage_);
    column->addWidget(Allpages_);
    column->addWidget(OkCancel(this));
}

void TCropForm::setValues(const CropBoxValues& v) {
    const std::array<double, 4> margins = {v.left, v.top, v.right, v.bottom};
    // Writing the inch box is enough, as its pair fills the millimetre box. Both start at 0, so a
    // margin of 0, which changes nothing and sends no signal, still agrees in both. A negative
    // margin is shown as 0.
    for (size_t i = 0; i < margins.size(); ++i) inch_[i]->setValue(margins[i]);
    (v.allpages ? Allpages_ : ThisPage_)->setChecked(true);
}

CropBoxValues TCropForm::values() const {
    // Filled by position, so the order must stay that of CropBoxValues. Lengths typed in
    // millimetres have already reached the inch boxes, rounded to four decimals: 10 mm is returned
    // as 0.3937.
    return {inch_[0]->value(), inch_[1]->value(), inch_[2]->value(), inch_[3]->value(), Allpages_->isChecked()};
}

TDuplicateForm::TDuplicateForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DuplicateForm");
    setWindowTitle(tr("Duplicate fields"));
    NumEd_ = NumberBox(this, "NumEd", 1, 100, 1, 1);
    XabstEd_ = LengthEdit(this, "XabstEd", true);
    YAbstEd_ = LengthEdit(this, "YAbstEd", true);
    RxSpinEdit1_ = LengthEdit(this, "RxSpinEdit1", false);
    RxSpinEdit2_ = LengthEdit(this, "RxSpinEdit2", false);
    // The pairs must exist before the setValues call at the end of the constructor, or the
    // millimetre boxes would miss the default spaces.
    new LengthPair(XabstEd_, RxSpinEdit1_);
    new LengthPair(YAbstEd_, RxSpinEdit2_);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Number of copies:"), this), 0, 0);
    grid->addWidget(NumEd_, 0, 1);
    grid->addWidget(new QLabel(tr("Horizontal space between copies in inch:"), this), 1, 0);
    grid->addWidget(XabstEd_, 1, 1);
    grid->addWidget(RxSpinEdit1_, 1, 2);
    grid->addWidget(new QLabel(tr("Vertical space between copies in inch:"), this), 2, 0);
    grid->addWidget(YAbstEd_, 2, 1);
    grid->addWidget(RxSpinEdit2_, 2, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
    // Shows the defaults of the values struct until a caller sets others; AskDuplicateFields
    // replaces them with the stored ones.
    setValues(DuplicateFieldsValues{});
}

void TDuplicateForm::setValues(const DuplicateFieldsValues& v) {
    NumEd_->setValue(v.copies);
    // The millimetre boxes follow the inch boxes through their pairs.
    XabstEd_->setValue(v.xspace);
    YAbstEd_->setValue(v.yspace);
}

// The millimetre boxes are not read; they are a second view of the same two spaces.
DuplicateFieldsValues TDuplicateForm::values() const { return {NumEd_->value(), XabstEd_->value(), YAbstEd_->value()}; }

DuplicateFieldsValues TDuplicateForm::Stored() {
    const auto s = TMainForm::FormStorage();
    // Supplies the fallback for each key that is absent, as before the first Store.
    const DuplicateFieldsValues d;
    DuplicateFieldsValues v;
    // Keeps a damaged or edited setting within the copies box's range: text that is no number
    // converts to 0 and becomes 1, and 500 becomes 100. The spaces are not limited here; the boxes
    // do that when setValues shows them.
    v.copies = std::clamp(s->value("DuplicateForm/NumEd", d.copies).toInt(), 1, 100);
    v.xspace = s->value("DuplicateForm/XabstEd", d.xspace).toDouble();
    v.yspace = s->value("DuplicateForm/YAbstEd", d.yspace).toDouble();
    return v;
}

// The keys must stay the same as in Stored(), or the values written here would not be found again.
void TDuplicateForm::Store(const DuplicateFieldsValues& v) {
    const auto s = TMainForm::FormStorage();
    s->setValue("DuplicateForm/NumEd", v.copies);
    s->setValue("DuplicateForm/XabstEd", v.xspace);
    s->setValue("DuplicateForm/YAbstEd", v.yspace);
}

// Nothing is remembered between calls, unlike the duplicate dialog; the caller passes the starting
// margins each time.
std::optional<CropBoxValues> AskCropBox(QWidget* parent, const CropBoxValues& start) {
    TCropForm dialog(parent);
    return AskValues(dialog, start);
}

std::optional<DuplicateFieldsValues> AskDuplicateFields(QWidget* parent) {
    TDuplicateForm dialog(parent);
    std::optional<DuplicateFieldsValues> v = AskValues(dialog, TDuplicateForm::Stored());
    // Runs only when there is a result, so a cancelled dialog leaves the previously stored values
    // in place.
    if (v) TDuplicateForm::Store(*v);
    return v;
}

}  // namespace halvora
