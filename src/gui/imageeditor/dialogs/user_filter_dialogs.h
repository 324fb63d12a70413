// The list of the user's 5 x 5 kernels ("User-defined filters") with its editing dialog
// ("User-defined filter"). The list is read from the filter file when the dialog is shown and the
// whole list is written back at every close.
#pragma once

#include "imageeditor/convolution.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <vector>

class QLineEdit;
class QListWidget;
class QSpinBox;

namespace halvora {

class MessageSink;
class Translation;

class TFilterEditForm final : public QDialog {
    Q_OBJECT
public:
    TFilterEditForm(MessageSink& messages, QWidget* parent);
    // The kernel's name, divisor, shifting and weights into the fields, and back.
    void Load(const filtertype& filter);
    void Store(filtertype& filter) const;

    QLineEdit* NameEdit;
    QSpinBox* DivEdit;
    QSpinBox* BiasEdit;
    // Field k stands in column k div 5 and row k mod 5 and holds fxmatrix[k / 5][k % 5].
    std::array<QSpinBox*, 25> RxSpinEdit{};

private:
    void OkBtnClick();
    MessageSink& messages_;
};

class TUserFilterForm final : public QDialog {
    Q_OBJECT
public:
    TUserFilterForm(MessageSink& messages, Translation& translation, QWidget* parent);

    std::filesystem::path FileName;
    std::vector<filtertype> filters;
    filtertype choosedf;
    QListWidget* ListBox1;
    // After a close: whether the file was written.
    bool written = false;

    void NewBtnClick();
    void EditBtnClick();
    void DelBtnClick();
    void ApplyBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillListNew();
    bool HasChoice() const;
    MessageSink& messages_;
    Translation& translation_;
};

}  // namespace halvora
