// The shrink dialog ("Shrink PDF") and the main window's two commands that rework a whole
// document: "Compress pictures to shrink PDF" and "Repair opened file".
#pragma once

#include "pdf/writer/shrink_command.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace halvora {

class TMainForm;

class TShrinkPDFForm final : public QDialog {
    Q_OBJECT
public:
    explicit TShrinkPDFForm(QWidget* parent);
    // The three compression lists back at their first items; the numbers keep what was entered.
    void ResetLists();
    ShrinkSettings settings() const;

private:
    QComboBox* BWList_ = nullptr;
    QComboBox* PalettePics_ = nullptr;
    QComboBox* TrueColorPics_ = nullptr;
    QSpinBox* ReduceResEd_ = nullptr;
    QCheckBox* LimitCheck_ = nullptr;
    QSpinBox* MaxPixEd_ = nullptr;
    QSpinBox* JpegEd_ = nullptr;
    QSpinBox* Jpeg2000ED_ = nullptr;
};

// Connects the actions "ShrinkPDF" and "RepaitFileAction" of the window. The dialog is made once
// and lives with the window.
void ConnectShrinkAndRepair(TMainForm& form);

}  // namespace halvora
