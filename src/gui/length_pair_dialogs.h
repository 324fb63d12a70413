// The dialogs with millimetre and inch pairs: the crop box margins and the spaces between
// duplicated form fields. Both hand over inches.
#pragma once

#include "model/small_dialog_values.h"

#include <QDialog>

#include <array>
#include <optional>

class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

namespace halvora {

class LengthPair;

// "Edit crop box": left, top, right and bottom margins.
class TCropForm final : public QDialog {
    Q_OBJECT
public:
    explicit TCropForm(QWidget* parent = nullptr);
    void setValues(const CropBoxValues& v);
    CropBoxValues values() const;
    // Margin i (left, top, right, bottom) in millimetres and inches.
    QDoubleSpinBox* millimetreEdit(int i) const { return mm_[static_cast<size_t>(i)]; }
    QDoubleSpinBox* inchEdit(int i) const { return inch_[static_cast<size_t>(i)]; }
    QRadioButton* allPages() const { return Allpages_; }

private:
    std::array<QDoubleSpinBox*, 4> mm_{};
    std::array<QDoubleSpinBox*, 4> inch_{};
    QRadioButton* ThisPage_ = nullptr;
    QRadioButton* Allpages_ = nullptr;
};

// "Duplicate fields": the number of copies and the spaces between them; kept in the window
// settings after OK.
class TDuplicateForm final : public QDialog {
    Q_OBJECT
public:
    explicit TDuplicateForm(QWidget* parent = nullptr);
    void setValues(const DuplicateFieldsValues& v);
    DuplicateFieldsValues values() const;
    QSpinBox* copiesEdit() const { return NumEd_; }
    QDoubleSpinBox* inchEdit(int i) const { return i == 0 ? XabstEd_ : YAbstEd_; }
    QDoubleSpinBox* millimetreEdit(int i) const { return i == 0 ? RxSpinEdit1_ : RxSpinEdit2_; }

    static DuplicateFieldsValues Stored();
    static void Store(const DuplicateFieldsValues& v);

private:
    QSpinBox* NumEd_ = nullptr;
    QDoubleSpinBox* XabstEd_ = nullptr;
    QDoubleSpinBox* YAbstEd_ = nullptr;
    QDoubleSpinBox* RxSpinEdit1_ = nullptr;
    QDoubleSpinBox* RxSpinEdit2_ = nullptr;
};

std::optional<CropBoxValues> AskCropBox(QWidget* parent, const CropBoxValues& start);
// Starts from the stored values and stores the new ones after OK.
std::optional<DuplicateFieldsValues> AskDuplicateFields(QWidget* parent);

}  // namespace halvora
