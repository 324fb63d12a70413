// The predefined sizes, position and grid dialogs.
#include "gui/length_dialogs.h"

#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/length_fields.h"
#include "gui/number_boxes.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>


namespace halvora {

TPreDefFormSizeForm::TPreDefFormSizeForm(QWidget* parent, Translation& translation)
    : QDialog(parent), translation_(translation) {
    setObjectName("PreDefFormSizeForm");
    setWindowTitle(tr("Predefined size of form fields"));
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Gives WidthinInch for the first field, then RxSpinEdit1 up to RxSpinEdit11 for the
        // twelfth.
        const std::string name = i == 0 ? "WidthinInch" : i == 1 ? "RxSpinEdit1" : "RxSpinEdit" + std::to_string(i);
        fields_[i] = LengthBox(this, name.c_str(), 4, 0, 100000);
        labels_[i] = new QLabel(this);
        // Even numbers only: Label2 for the first row, Label24 for the twelfth.
        labels_[i]->setObjectName(QString("Label%1").arg(2 * (i + 1)));
        const int row = static_cast<int>(i);
        // The length is passed along with the data, so the text needs no terminating zero.
        grid->addWidget(new QLabel(QString::fromUtf8(kPredefinedSizeLabels[i].data(),
                                                     static_cast<qsizetype>(kPredefinedSizeLabels[i].size())),
                                   this),
                        row, 0);
        grid->addWidget(fields_[i], row, 1);
        grid->addWidget(labels_[i], row, 2);
    }
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
}

// Must run before sizes(), which converts back with the unit kept here and compares with the
// values recorded here.
void TPreDefFormSizeForm::setSizes(const PredefinedSizes& sizes, LengthUnit unit) {
    unit_ = unit;
    shown_ = sizes;
    for (size_t i = 0; i < fields_.size(); ++i) {
        SetLengthField(*fields_[i], labels_[i], translation_, unit, sizes.inches[i]);
        // Read back from the box, not taken from the input, because setValue rounds to the box's
        // decimals. One third of an inch is recorded as 0.3333, the same number an untouched field
        // returns later.
        shownValues_[i] = fields_[i]->value();
    }
}

PredefinedSizes TPreDefFormSizeForm::sizes() const {
    // Starts from the sizes as they were given, so only edited fields are replaced. Comparing
    // doubles exactly works because both numbers come from the same box; a field changed and then
    // set back counts as untouched.
    PredefinedSizes s = shown_;
    for (size_t i = 0; i < fields_.size(); ++i) {
        // A field left as shown keeps its exact size: the shown value is rounded to the decimals.
        if (fields_[i]->value() != shownValues_[i]) s.inches[i] = static_cast<float>(LengthFieldInches(*fields_[i], unit_));
    }
    return s;
}

std::optional<PredefinedSizes> AskPredefinedSizes(QWidget* parent, Translation& translation, LengthUnit unit,
                                                  const PredefinedSizes& current) {
    TPreDefFormSizeForm form(parent, translation);
    form.setSizes(current, unit);
    // Cancelling gives no value, which the caller can tell apart from sizes accepted unchanged.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.sizes();
}

TPositionForm::TPositionForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PositionForm");
    setWindowTitle(tr("Position"));
    PosXEd = LengthBox(this, "PosXEd", 4, -100000, 100000, 0.1);
    PosYEd = LengthBox(this, "PosYEd", 4, -100000, 100000, 0.1);
    // The millimetre limits are the inch limits times 25.4 (100000 inches are 2540000 mm), so
    // neither box cuts off a length the other accepts.
    PosXEDmm = LengthBox(this, "PosXEDmm", 4, -2540000, 2540000);
    PosYEdmm = LengthBox(this, "PosYEdmm", 4, -2540000, 2540000);
    ZoomEd = LengthBox(this, "ZoomEd", 2, 1, 100000, 10);
    ZoomEd->setSuffix(" %");
    // Each pair becomes a child of its inch box and is destroyed with it, so the dialog never
    // deletes it.
    x_ = new LengthPair(PosXEd, PosXEDmm);
    y_ = new LengthPair(PosYEd, PosYEdmm);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Position X:"), this), 0, 0);
    grid->addWidget(PosXEd, 0, 1);
    grid->addWidget(new QLabel(tr("inch"), this), 0, 2);
    grid->addWidget(PosXEDmm, 0, 3);
    grid->addWidget(new QLabel(tr("mm"), this), 0, 4);
    grid->addWidget(new QLabel(tr("Position Y:"), this), 1, 0);
    grid->addWidget(PosYEd, 1, 1);
    grid->addWidget(new QLabel(tr("inch"), this), 1, 2);
    grid->addWidget(PosYEdmm, 1, 3);
    grid->addWidget(new QLabel(tr("mm"), this), 1, 4);
    grid->addWidget(new QLabel(tr("Zoom:"), this), 2, 0);
    grid->addWidget(ZoomEd, 2, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
}

void TPositionForm::setValues(const PositionValues& v) {
    PosXEd->setValue(v.x);
    PosYEd->setValue(v.y);
    // A spin box signals only when its value changes. Following explicitly brings the millimetre
    // box into line even when the new position equals the one already in the inch box.
    x_->followInches();
    y_->followInches();
    ZoomEd->setValue(v.zoom);
}

// Reads the inch boxes alone, so a position typed in millimetres comes back rounded to four
// decimals of an inch: 1 mm gives 0.0394.
PositionValues TPositionForm::values() const { return {PosXEd->value(), PosYEd->value(), ZoomEd->value()}; }

std::optional<PositionValues> AskPosition(QWidget* parent, const PositionValues& current) {
    TPositionForm form(parent);
    return AskValues(form, current);
}

TGridWidthForm::TGridWidthForm(QWidget* parent) : QDialog(parent) {
    setObjectName("GridWidthForm");
    setWindowTitle(tr("Setup grid width for form fields..."));
    GridInEd = LengthBox(this, "GridInEd", 4, 0.0001, 1000, 0.05);
    // The limits match those of the inch box: 0.0001 inch is 0.00254 mm, shown as 0.0025, and 1000
    // inches are 25400 mm. The lower limit above zero keeps the grid width from becoming 0.
    GridEd = LengthBox(this, "GridEd", 4, 0.0025, 25400, 1);
    pair_ = new LengthPair(GridInEd, GridEd);
    auto* grid = new QGridLayout;
    grid->addWidget(GridInEd, 0, 0);
    grid->addWidget(new QLabel(tr("inch"), this), 0, 1);
    grid->addWidget(GridEd, 1, 0);
    grid->addWidget(new QLabel(tr("mm"), this), 1, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
}

void TGridWidthForm::setValues(const GridValues& v) {
    GridInEd->setValue(v.inches);
    // Needed for a width equal to the inch box's present value, such as its minimum 0.0001:
    // setValue then sends no signal and the pair would not run by itself.
    pair_->followInches();
}

GridValues TGridWidthForm::values() const { return {GridInEd->value()}; }

std::optional<GridValues> AskGridWidth(QWidget* parent, const GridValues& current) {
    TGridWidthForm form(parent);
    return AskValues(form, current);
}

TDefaultZoomForm::TDefaultZoomForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DefaultZoomForm");
    setWindowTitle(tr("Set default zoom..."));
    // Without decimals the zoom is a whole percentage, unlike the position dialog's zoom, which
    // has two.
    DefZoomEd = LengthBox(this, "DefZoomEd", 0, 1, 300000, 10);
    DefZoomEd->setSuffix(" %");
    // A starting value for a dialog opened without one; AskDefaultZoom overwrites it.
    DefZoomEd->setValue(100);
    auto* form = new QFormLayout;
    form->addRow(tr("Zoom:"), DefZoomEd);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(OkCancel(this));
}

std::optional<DefaultZoomValues> AskDefaultZoom(QWidget* parent, const DefaultZoomValues& current) {
    TDefaultZoomForm form(parent);
    // The box rounds the zoom and limits it to 1 to 300000, and the result is read from the box. A
    // current zoom of 66.7 is therefore shown as 67 and returned as 67 after OK, even if nobody
    // edits it.
    form.DefZoomEd->setValue(current.zoom);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return DefaultZoomValues{form.DefZoomEd->value()};
}

}  // namespace halvora
