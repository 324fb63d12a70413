// The "Font" dialog (font, size in percent, angle, colour, skews, spacings and scaling for the
// chosen text) and the "Select font" dialog of the annotation panel (one of the document's simple
// fonts by its base-font name).
#pragma once

#include "edit/text/text_dialog_values.h"
#include "gui/text_dialog_parts.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace halvora {

class DocumentState;
class TVarenColorComboBox;

class TFontForm final : public QDialog {
    Q_OBJECT
public:
    explicit TFontForm(DocumentState& doc, QWidget* parent = nullptr);

    void Prepare(const FontDialogSetup& setup);
    // What the "Font" command fills in for run t.
    FontDialogSetup SetupFor(const ttext& t) const;
    FontDialogValues values() const;
    void ComboBox1Change();

    QComboBox* ComboBox1 = nullptr;
    QSpinBox* FontSizeEd = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    QDoubleSpinBox* SWinkEd = nullptr;   // "Skew X"
    QDoubleSpinBox* SWink2Ed = nullptr;  // "Skew Y"
    QDoubleSpinBox* CharSpaceEd = nullptr;
    QDoubleSpinBox* WordSpaceEd = nullptr;
    QDoubleSpinBox* ScaleEd = nullptr;
    NewFontRow fontRow;
    QPushButton* BitBtnXP1 = nullptr;
    QPushButton* OkBtn = nullptr;

private:
    DocumentState& doc_;
    std::vector<FontBoxItem> items_;
};

// Shows the dialog filled for run t; the values on OK.
std::optional<FontDialogValues> RunFontForm(TFontForm& form, const ttext& t);

class TSelectFontForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFontForm(DocumentState& doc, QWidget* parent = nullptr);

    // Refills the list from the document's fonts; selects the entry named basefont when given.
    void FillList(std::u16string_view basefont = {});
    SelectFontValues values() const;
    void ComboBox1Change();
    void NewFontBtnClick();

    QComboBox* ComboBox1 = nullptr;
    QPushButton* NewFontBtn = nullptr;
    QCheckBox* EmbedCheck = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // "Charset for new fonts" of the Add text dialog, which "Add new font..." follows; Latin
    // when none is set.
    const QComboBox* charsetSource = nullptr;

private:
    DocumentState& doc_;
    std::vector<SelectFontItem> items_;
};

// Shows "Select font" with current (a base-font name) chosen when listed; the choice on OK.
std::optional<SelectFontValues> RunSelectFontForm(TSelectFontForm& form, std::u16string_view current);

}  // namespace halvora
