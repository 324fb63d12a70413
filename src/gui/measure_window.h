// The "Measure" tool window: the results of the measuring tools, the scale between page and
// real units, the digits shown and the line colour, kept in the window settings.
#pragma once

#include "model/small_dialog_values.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QSpinBox;

namespace halvora {

class TMeasureForm final : public QWidget {
    Q_OBJECT
public:
    explicit TMeasureForm(QWidget* parent = nullptr);
    void setValues(const MeasureValues& v);
    MeasureValues values() const;
    // The results: distance, area and perimeter lines.
    void setResults(const QString& label1, const QString& label4, const QString& label5);
    QString resultText(int label) const;
    // Writes the scale, units, digits and colour to the window settings / reads them back.
    void Store() const;
    void Restore();

    QDoubleSpinBox* scaleEdit(int i) const { return i == 0 ? RxSpinEdit1_ : RxSpinEdit2_; }
    QComboBox* unitBox(int i) const { return i == 0 ? ComboBox1_ : ComboBox2_; }
    QSpinBox* digitsEdit() const { return DigitsEd_; }

    // A scale, unit or digits change: the measurement is computed again.
    std::function<void()> onChanged;
    // A click on the colour swatch: the line colour picker.
    std::function<void()> onPickColour;
    // "Add area and perimeter as comment...".
    std::function<void()> onAddComment;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();

    QLabel* Label1_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLabel* Label5_ = nullptr;
    QFrame* Shape1_ = nullptr;
    QDoubleSpinBox* RxSpinEdit1_ = nullptr;
    QDoubleSpinBox* RxSpinEdit2_ = nullptr;
    QComboBox* ComboBox1_ = nullptr;
    QComboBox* ComboBox2_ = nullptr;
    QSpinBox* DigitsEd_ = nullptr;
    uint32_t linecolour_ = 0xFF0000;
};

}  // namespace halvora
