// The stamp dialogs: a new picture stamp, a new text stamp, deleting stamps and editing them.
// The add dialogs hand back their values; deleting and editing work on the stamp list itself.
#pragma once

#include "app/dialogs/stamp_values.h"
#include "foundation/length_units.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace halvora {

class Translation;
class TVarenColorComboBox;

// A picture fitted into the box at its top-left; list previews fill the box first.
class StampPreview final : public QWidget {
    Q_OBJECT
public:
    StampPreview(QWidget* parent, bool fill);
    const dib* picture = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fill_;
};

class TAddNewStampForm final : public QDialog {
    Q_OBJECT
public:
    TAddNewStampForm(QWidget* parent, Translation& translation);
    // Sizes in inches, shown in unit.
    void setValues(PictureStampValues values, LengthUnit unit);
    PictureStampValues values() const;
    // A picture file into the dialog; false (after the message) when it cannot be read.
    bool OpenPicture(const QString& file);
    // The picture into a file of the filter's type (index 1 to 13); false when not written.
    bool SavePicture(const QString& file, int filterIndex);

    QDoubleSpinBox* widthed = nullptr;
    QDoubleSpinBox* heighted = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TVarenColorComboBox* TransColorBox = nullptr;
    QSpinBox* TolEd = nullptr;
    QCheckBox* TranspCheck = nullptr;
    QCheckBox* AllPagesCheck = nullptr;
    QLineEdit* Memo1 = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* okbtn = nullptr;
    StampPreview* PaintBox1 = nullptr;

private:
    void SideChanged(bool width);

    Translation& translation_;
    LengthUnit unit_ = LengthUnit::Millimetre;
    dib di_;
    bool inch_ = false;  // set while one size field updates the other
};

class TAddNewTextStampForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddNewTextStampForm(QWidget* parent);
    void setValues(const TextStampValues& values);
    TextStampValues values() const;

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* AddDatetoTextStamp = nullptr;
    QDoubleSpinBox* FontSizeEd = nullptr;
    TVarenColorComboBox* VarenColorComboBox1 = nullptr;
    QDoubleSpinBox* WinkelEd = nullptr;
    QPushButton* okbtn = nullptr;
};

// The list dialogs: the stamps' texts, a preview of the current one and their own button.
class TStampListForm : public QDialog {
    Q_OBJECT
public:
    TStampListForm(QWidget* parent, std::vector<TStamp>& stamps, const QString& title, const QString& button);
    void Refill();
    std::vector<bool> Selected() const;

    QListWidget* ListBox1 = nullptr;
    StampPreview* PaintBox1 = nullptr;
    QPushButton* ActionBtn = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void ShowPreview();
    std::vector<TStamp>& stamps_;
};

class TDeleteStampForm final : public TStampListForm {
    Q_OBJECT
public:
    TDeleteStampForm(QWidget* parent, std::vector<TStamp>& stamps);
    void DeleteSelected();
};

class TEditStampsForm final : public TStampListForm {
    Q_OBJECT
public:
    TEditStampsForm(QWidget* parent, std::vector<TStamp>& stamps, Translation& translation, LengthUnit unit);
    void EditSelected();

    // The edit dialogs' run (replaceable by tests): true when the dialog ended with OK.
    std::function<bool(QDialog&)> run = [](QDialog& d) { return d.exec() == QDialog::Accepted; };

private:
    Translation& translation_;
    LengthUnit unit_;
};

std::optional<PictureStampValues> AskPictureStamp(QWidget* parent, Translation& translation, LengthUnit unit,
                                                  PictureStampValues current);
std::optional<TextStampValues> AskTextStamp(QWidget* parent, const TextStampValues& current = {});
void DeleteStamps(QWidget* parent, std::vector<TStamp>& stamps);
void EditStamps(QWidget* parent, std::vector<TStamp>& stamps, Translation& translation, LengthUnit unit);

}  // namespace halvora
