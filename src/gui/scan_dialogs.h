// The dialogs of the scanned-picture commands: the centring settings and the folder-wide
// replacement of one picture by another.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace halvora {

// "Center scanned pictures".
class TCenterScannedForm final : public QDialog {
    Q_OBJECT
public:
    explicit TCenterScannedForm(QWidget* parent = nullptr);
    QSpinBox* TrennED = nullptr;     // "Treshold for black/white separation in %:", 1 to 99
    QCheckBox* CheckBox1 = nullptr;  // ignore columns used only a little
    QCheckBox* CheckBox2 = nullptr;  // "Do not center vertically "
};

// "Search and replace a picture within all files in a given folder...".
class TBatchReplacePicturesForm final : public QDialog {
    Q_OBJECT
public:
    // filter: the picture file dialog's filter, as the add-picture dialog offers it.
    explicit TBatchReplacePicturesForm(const QString& filter, QWidget* parent = nullptr);
    QLineEdit* DirectoryEdit1 = nullptr;  // "Folder with PDF files:"
    QLineEdit* FilenameEdit1 = nullptr;   // "Search picture:"
    QLineEdit* FilenameEdit2 = nullptr;   // "Replace through picture:"
    QSpinBox* TolEd = nullptr;            // 0 = no tolerance, 100 = maximum tolerance
};

}  // namespace halvora
