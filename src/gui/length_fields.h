// Length fields of the dialogs: a spin box pair showing one length in inches and in millimetres,
// where typing into either updates the other once, and single fields in the interface's unit.
#pragma once

#include "foundation/length_units.h"

#include <QObject>

class QDoubleSpinBox;
class QLabel;

namespace halvora {

class LengthPair final : public QObject {
    Q_OBJECT
public:
    // Both boxes stay owned by their dialog; the pair is a child of the inch box.
    LengthPair(QDoubleSpinBox* inches, QDoubleSpinBox* millimetres);

    // The millimetre box from the inch box (as when the dialog is shown).
    void followInches();
    double inches() const;

private:
    void InchesChanged(double value);
    void MillimetresChanged(double value);

    QDoubleSpinBox* inches_;
    QDoubleSpinBox* millimetres_;
    bool inch_ = false;  // set while one box writes the other
};

// A spin box for a length stored in inches, shown in unit (2 decimals and steps of 1 in mm, 4
// decimals and steps of 0.1 in inches), and the label after it.
void SetLengthField(QDoubleSpinBox& box, QLabel* label, Translation& translation, LengthUnit unit, double inches);
double LengthFieldInches(const QDoubleSpinBox& box, LengthUnit unit);

}  // namespace halvora
