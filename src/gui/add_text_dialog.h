// The "Add text" dialog: the text, its font, size, angle, colours, fill mode, line space and
// justification; with "Auto preview" the text is added to the page a second after the last change
// and taken away again before the next preview. Its command reads the values after OK.
#pragma once

#include "edit/text/text_dialog_values.h"
#include "gui/text_dialog_parts.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace halvora {

class DocumentState;
class TVarenColorComboBox;

class TAddTextForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddTextForm(DocumentState& doc, QWidget* parent = nullptr);

    // Fills the font list and the text colour as the command sets them up; clears textpreviewed.
    void Prepare(const AddTextDialogSetup& setup);
    AddTextValues values() const;

    // Adds the preview of the present values to the page (the caller knows where); removes the
    // previous preview. Unset: no preview.
    std::function<void(const AddTextValues&)> addPreview;
    std::function<void()> removePreview;
    bool textpreviewed = false;

    void UpdateOk();
    void Rearm();
    void Timer1Timer();
    void RightToLeftCheckClick();

    QPlainTextEdit* Memo1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSpinBox* FontSizeEd = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    TVarenColorComboBox* VarenColorComboBox2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QDoubleSpinBox* LinieEd = nullptr;
    QComboBox* FillModeCombo = nullptr;
    QDoubleSpinBox* LineSpaceEd = nullptr;
    QCheckBox* LeftJustifyCheck = nullptr;
    QCheckBox* CenterJustifyCheck = nullptr;
    QCheckBox* RightJustifyCheck = nullptr;
    QCheckBox* RightToLeftCheck = nullptr;
    QCheckBox* PasteinBackCheck = nullptr;
    NewFontRow fontRow;
    QCheckBox* AutoPreviewCheck = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* BitBtnXP1 = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Justify(QCheckBox* chosen, bool on);
    void LoadStored();
    void Store();

    DocumentState& doc_;
    std::vector<FontBoxItem> items_;
};

// Runs the dialog for the add-text command (the form of AddTextClick's dialog): nullopt on Cancel,
// with previewed telling whether a preview is still on the page.
std::optional<AddTextAnswer> RunAddTextForm(TAddTextForm& form, const AddTextDialogSetup& setup, bool& previewed);

}  // namespace halvora
