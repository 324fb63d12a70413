// Number boxes of the dialogs.
#include "gui/number_boxes.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace halvora {

// Makes number boxes with their range set before any value, so a start value outside it is
// limited.
QDoubleSpinBox* LengthBox(QWidget* parent, const char* name, int decimals, double low, double high, double step) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    // Comes before the range, whose limits are rounded to these decimals: with the default two,
    // 0.0001 would become 0.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    return box;
}

QSpinBox* NumberBox(QWidget* parent, const char* name, int low, int high, int step, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

}  // namespace halvora
