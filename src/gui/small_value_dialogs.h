// Small dialogs that collect a few values: the accounting record stamp, a web site address, a
// number of new pages and the stroke and fill opacity.
#pragma once

#include "model/small_dialog_values.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>

// Only pointers to these widgets appear here, so the names suffice; code that calls into a widget
// has to include its Qt header.
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace halvora {

class TVarenColorComboBox;

// The document number, four rows of amount, credit or debit and account, and the font, size and
// colour of the text. setValues and values() convert between these widgets and the plain value
// struct.
class TAccountingRecordForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAccountingRecordForm(QWidget* parent = nullptr);
    void setValues(const AccountingRecordValues& v);
    AccountingRecordValues values() const;
    QLineEdit* documentNumberEdit() const { return DocumentNumberEd_; }
    // Rows run from 0 to 3 and are not checked, here and in the two accessors that take a row
    // below. amountEdit(0) is the widget named "Amount1Ed".
    QLineEdit* amountEdit(int row) const { return amounts_[static_cast<size_t>(row)]; }
    QComboBox* kindBox(int row) const { return kinds_[static_cast<size_t>(row)]; }
    QLineEdit* accountEdit(int row) const { return accounts_[static_cast<size_t>(row)]; }
    QComboBox* fontBox() const { return ComboBox1_; }
    QSpinBox* fontSizeEdit() const { return FontSizeEd_; }
    // Like the other accessors, this returns a child of the dialog: the pointer is valid only as
    // long as the dialog is, and the caller must not delete it.
    TVarenColorComboBox* colourBox() const { return colour_; }


protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* DocumentNumberEd_ = nullptr;
    // The three arrays run in parallel: one index names the widgets of one row.
    std::array<QLineEdit*, 4> amounts_{};
    std::array<QComboBox*, 4> kinds_{};
    std::array<QLineEdit*, 4> accounts_{};
    QComboBox* ComboBox1_ = nullptr;
    QSpinBox* FontSizeEd_ = nullptr;
    TVarenColorComboBox* colour_ = nullptr;
};

// "Enter web site url".
class TEnterURLForm final : public QDialog {
    Q_OBJECT
public:
    explicit TEnterURLForm(QWidget* parent = nullptr);
    // The text can still be read after exec has returned, as long as the dialog itself exists.
    QLineEdit* edit() const { return Edit1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* Edit1_ = nullptr;
};

// "Add a number of new pages": 1 ... 10000.
class TNumberofPagesForm final : public QDialog {
    Q_OBJECT
public:
    explicit TNumberofPagesForm(QWidget* parent = nullptr);
    // The edit is the only way to the number, as this dialog has no values() of its own.
    QSpinBox* edit() const { return RxSpinEdit1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* RxSpinEdit1_ = nullptr;
};

// "Opacity": each edit kept in step with its slider.
class TOpaCityForm final : public QDialog {
    Q_OBJECT
public:
    explicit TOpaCityForm(QWidget* parent = nullptr);
    // Sets the edits only; the sliders move along through their signals.
    void setValues(const OpacityValues& v);
    OpacityValues values() const;
    QSpinBox* strokeEdit() const { return SOpaEd_; }
    QSlider* strokeSlider() const { return TrackBar1_; }
    QSpinBox* fillEdit() const { return FOpaEd_; }
    QSlider* fillSlider() const { return TrackBar2_; }

private:
    // The edits hold the values that values() returns, and the sliders mirror them.
    QSpinBox* SOpaEd_ = nullptr;
    QSlider* TrackBar1_ = nullptr;
    QSpinBox* FOpaEd_ = nullptr;
    QSlider* TrackBar2_ = nullptr;
};

// Start values are passed on every call because no dialog is kept between calls.
std::optional<AccountingRecordValues> AskAccountingRecord(QWidget* parent, const AccountingRecordValues& start);
// The address typed, as typed; nothing when cancelled.
std::optional<std::u16string> AskWebSiteUrl(QWidget* parent);
// The accepted number, or nothing when cancelled.
std::optional<int32_t> AskNumberOfPages(QWidget* parent);
// Both opacities are whole numbers on the dialog's scale of 1 to 100, not fractions of 1.
std::optional<OpacityValues> AskOpacity(QWidget* parent, const OpacityValues& start);

}  // namespace halvora
