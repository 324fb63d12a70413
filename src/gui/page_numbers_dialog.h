// The "Page numbers (headers/footers)" dialog: a text with page-number and page-count fields,
// its font and where it starts on each page. Its command reads the values after OK.
#pragma once

#include "edit/text/text_dialog_values.h"
#include "gui/text_dialog_parts.h"

#include <QDialog>

#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace halvora {

class DocumentState;
class TVarenColorComboBox;

class TPageNumbersForm final : public QDialog {
    Q_OBJECT
public:
    explicit TPageNumbersForm(DocumentState& doc, QWidget* parent = nullptr);

    // Fills the font list (resource names) and sets the unit of the two distances.
    void Prepare(const std::vector<std::u16string>& fonts, int32_t selected, LengthUnit unit);
    PageNumbersValues values() const;
    void UpdateOk();
    // Puts tag into the memo at the caret, the caret behind it.
    void InsertTagAtCaret(std::u16string_view tag);

    QTabWidget* tabs = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtnXP1 = nullptr;
    QSpinBox* StartPNoEd = nullptr;
    QCheckBox* UseFirstPageOfSelectionCheck = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSpinBox* FontSizeEd = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    QCheckBox* PasteinBackCheck = nullptr;
    NewFontRow fontRow;
    QRadioButton* TopCheck = nullptr;
    QRadioButton* BottomCheck = nullptr;
    QDoubleSpinBox* StartYEd = nullptr;
    QRadioButton* LeftCheck = nullptr;
    QRadioButton* RightCheck = nullptr;
    QRadioButton* centerCheck = nullptr;
    QDoubleSpinBox* StartXEd = nullptr;
    QLabel* XUnit = nullptr;
    QLabel* YUnit = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadStored();
    void Store();

    DocumentState& doc_;
    LengthUnit unit_ = LengthUnit::Millimetre;
};

// Shows the dialog with the fonts offered; the values on OK.
std::optional<PageNumbersValues> RunPageNumbersForm(TPageNumbersForm& form, const std::vector<std::u16string>& fonts,
                                                    int32_t selected, LengthUnit unit);

}  // namespace halvora
