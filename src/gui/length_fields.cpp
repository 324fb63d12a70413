// The inch and millimetre spin box pair and single length fields.
#include "gui/length_fields.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QString>

namespace halvora {

LengthPair::LengthPair(QDoubleSpinBox* inches, QDoubleSpinBox* millimetres)
    : QObject(inches), inches_(inches), millimetres_(millimetres) {
    connect(inches_, &QDoubleSpinBox::valueChanged, this, &LengthPair::InchesChanged);
    connect(millimetres_, &QDoubleSpinBox::valueChanged, this, &LengthPair::MillimetresChanged);
}

// Calls the handler directly, so it works even when the inch box has not changed and sent no
// signal.
void LengthPair::followInches() { InchesChanged(inches_->value()); }

double LengthPair::inches() const { return inches_->value(); }

void LengthPair::InchesChanged(double value) {
    // setValue signals before it returns, so the other handler runs while the flag is set and
    // stops here. Otherwise a typed 1 mm would become 0.0394 inch and, with four decimals, be
    // written back as 1.0008 mm.
    if (inch_) return;
    inch_ = true;
    millimetres_->setValue(MillimetresFromInches(value));
    inch_ = false;
}

void LengthPair::MillimetresChanged(double value) {
    if (inch_) return;
    inch_ = true;
    inches_->setValue(InchesFromMillimetres(value));
    inch_ = false;
}

void SetLengthField(QDoubleSpinBox& box, QLabel* label, Translation& translation, LengthUnit unit, double inches) {
    // Hundredths of a millimetre, ten-thousandths of an inch.
    box.setDecimals(unit == LengthUnit::Inch ? 4 : 2);
    box.setSingleStep(unit == LengthUnit::Inch ? 0.1 : 1);
    // Comes after setDecimals, because the box rounds the value to the decimals in force at that
    // moment.
    box.setValue(ShownLength(inches, unit));
    // The label is optional; null leaves the unit unshown.
    if (label) label->setText(QString::fromStdU16String(LengthUnitLabel(translation, unit)));
}

double LengthFieldInches(const QDoubleSpinBox& box, LengthUnit unit) { return InchesFromShown(box.value(), unit); }

}  // namespace halvora
