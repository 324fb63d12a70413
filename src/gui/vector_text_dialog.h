// The "Add vector text (full unicode support)" dialog: text in any installed TrueType font, which
// its command draws as filled glyph outlines.
#pragma once

#include "edit/text/text_dialog_values.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QPlainTextEdit;
class QSpinBox;

namespace halvora {

class TVarenColorComboBox;

class TAddVectorTextForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddVectorTextForm(QWidget* parent = nullptr);

    AddVectorTextValues values() const;
    void FontComboBox1Change();

    QPlainTextEdit* Memo1 = nullptr;
    QFontComboBox* FontComboBox1 = nullptr;
    QSpinBox* FontSizeEd = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    QCheckBox* BoldCheck = nullptr;
    QCheckBox* ItalicCheck = nullptr;
    QCheckBox* UnderlinedCheck = nullptr;
    QCheckBox* PasteinBackCheck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The values on OK (position left at 0, 0 for the command to set).
std::optional<AddVectorTextValues> RunAddVectorTextForm(TAddVectorTextForm& form);

}  // namespace halvora
