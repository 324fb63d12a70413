// The Add picture dialog: the user picks a picture already used on the current page or loads a new
// one (optionally with a transparent colour) into the document, and sets how it is placed. The
// main window's picture command reads the settings after OK.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace halvora {

class DocumentState;
class TVarenColorComboBox;

class TAddPicForm final : public QDialog {
    Q_OBJECT
public:
    TAddPicForm(DocumentState& doc, QWidget* parent = nullptr);

    // Lists the pictures that can be placed on the current page: new ones and those the page uses.
    void FillPictureList();
    void NewPicBtnClick();
    void AddTransPicBtnClick();
    void ComboBox1Change();

    // Picks the picture file; a file dialog unless replaced (tests).
    std::function<QString()> chooseFile;

    QComboBox* ComboBox1 = nullptr;
    QPushButton* OkBtn = nullptr;
    TVarenColorComboBox* TransColorBox = nullptr;
    QSpinBox* TolEd = nullptr;
    QSpinBox* PicOpaCityEd = nullptr;
    QSpinBox* WinkelEd = nullptr;
    QCheckBox* SverHCheck = nullptr;
    QCheckBox* PasteinBackCheck = nullptr;
    QCheckBox* AddToAllPagesCheck = nullptr;
    QCheckBox* AddinOriginalsizeCheck = nullptr;
    QDoubleSpinBox* ResEd = nullptr;
    QSpinBox* StartPageEd = nullptr;
    QSpinBox* EveryxPageEd = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddFromFile(bool transparent);
    void UpdateOk();

    DocumentState& doc_;
    QWidget* PaintBox1 = nullptr;
};

}  // namespace halvora
