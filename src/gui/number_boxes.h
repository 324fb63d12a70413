// The number boxes of the dialogs, named for the dictionary and the tests.
#pragma once

class QDoubleSpinBox;
class QSpinBox;
class QWidget;

namespace halvora {

QDoubleSpinBox* LengthBox(QWidget* parent, const char* name, int decimals, double low, double high, double step = 1);
QSpinBox* NumberBox(QWidget* parent, const char* name, int low, int high, int step, int value);

}  // namespace halvora
