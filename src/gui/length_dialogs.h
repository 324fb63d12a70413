// The small length dialogs: "Predefined size of form fields...", "Position" and "Setup grid width
// for form fields...". Each shows its values struct and hands it back after OK.
#pragma once

#include "app/dialogs/length_dialogs.h"

#include <QDialog>

#include <array>
#include <optional>

class QDoubleSpinBox;
class QLabel;

namespace halvora {

class LengthPair;
class Translation;

class TPreDefFormSizeForm final : public QDialog {
    Q_OBJECT
public:
    TPreDefFormSizeForm(QWidget* parent, Translation& translation);
    // Shows the sizes in unit (millimetres or inches) with the unit after each field.
    void setSizes(const PredefinedSizes& sizes, LengthUnit unit);
    PredefinedSizes sizes() const;
    QDoubleSpinBox* field(size_t i) const { return fields_[i]; }
    QLabel* unitLabel(size_t i) const { return labels_[i]; }

private:
    Translation& translation_;
    LengthUnit unit_ = LengthUnit::Millimetre;
    PredefinedSizes shown_;
    std::array<double, 12> shownValues_{};  // the fields' values as set, rounded to their decimals
    std::array<QDoubleSpinBox*, 12> fields_{};
    std::array<QLabel*, 12> labels_{};
};
std::optional<PredefinedSizes> AskPredefinedSizes(QWidget* parent, Translation& translation, LengthUnit unit,
                                                  const PredefinedSizes& current);

class TPositionForm final : public QDialog {
    Q_OBJECT
public:
    explicit TPositionForm(QWidget* parent);
    void setValues(const PositionValues& values);
    PositionValues values() const;
    QDoubleSpinBox* PosXEd = nullptr;
    QDoubleSpinBox* PosYEd = nullptr;
    QDoubleSpinBox* PosXEDmm = nullptr;
    QDoubleSpinBox* PosYEdmm = nullptr;
    QDoubleSpinBox* ZoomEd = nullptr;

private:
    LengthPair* x_ = nullptr;
    LengthPair* y_ = nullptr;
};
std::optional<PositionValues> AskPosition(QWidget* parent, const PositionValues& current);

class TGridWidthForm final : public QDialog {
    Q_OBJECT
public:
    explicit TGridWidthForm(QWidget* parent);
    void setValues(const GridValues& values);
    GridValues values() const;
    QDoubleSpinBox* GridInEd = nullptr;
    QDoubleSpinBox* GridEd = nullptr;

private:
    LengthPair* pair_ = nullptr;
};
std::optional<GridValues> AskGridWidth(QWidget* parent, const GridValues& current);

class TDefaultZoomForm final : public QDialog {
    Q_OBJECT
public:
    explicit TDefaultZoomForm(QWidget* parent);
    QDoubleSpinBox* DefZoomEd = nullptr;
};
std::optional<DefaultZoomValues> AskDefaultZoom(QWidget* parent, const DefaultZoomValues& current);

}  // namespace halvora
