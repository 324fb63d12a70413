// Building blocks of the image editor's dialogs: named controls (the names key the dictionary,
// the stored values and the tests), the kept values of a dialog in the settings, the translation
// of a dialog made for one use, and its Preview/Reset/OK/Cancel rows.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QDialog;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSettings;
class QSlider;
class QSpinBox;
class QWidget;

namespace halvora {

class Translation;

QSpinBox* EditorSpin(QWidget* parent, const char* name, int low, int high, int value);
QDoubleSpinBox* EditorRealSpin(QWidget* parent, const char* name, double low, double high, double step, int decimals,
                               double value);
// A horizontal track bar without tick marks.
QSlider* EditorSlider(QWidget* parent, const char* name, int low, int high, int value);
QRadioButton* EditorRadio(QWidget* parent, const char* name, const QString& text, bool checked);
QPushButton* EditorButton(QWidget* parent, const char* name, const QString& text);

// The settings the dialogs keep their values in (the program's form storage).
std::unique_ptr<QSettings> EditorStorage();

// The values of the named child controls (spin boxes, track bars, check and radio buttons, combo
// boxes) under the dialog's object name: stored at a close, put back when it is shown.
void StoreControls(const QWidget& dialog, const std::vector<const char*>& names);
void RestoreControls(QWidget& dialog, const std::vector<const char*>& names);

// Texts through the dictionary, the dialog fixed at its size.
void FinishEditorDialog(QDialog& dialog, Translation& translation);

}  // namespace halvora
