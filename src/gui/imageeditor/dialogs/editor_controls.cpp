// Building blocks of the image editor's dialogs.
#include "gui/imageeditor/dialogs/editor_controls.h"

#include "gui/translate_components.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

namespace halvora {

// Makes the small input controls that the editor dialogs share, and carries their values from one
// use of a dialog to the next. The object name given at creation ties it together: StoreControls
// and RestoreControls look a control up by that name, and Key builds the storage key from it. Both
// walk a list of names supplied by the dialog and choose how to read or write from the control's
// class.
QSpinBox* EditorSpin(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QDoubleSpinBox* EditorRealSpin(QWidget* parent, const char* name, double low, double high, double step, int decimals,
                               double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    // The decimals come first because the box rounds its limits and value to the current
    // precision, which is two places by default.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QSlider* EditorSlider(QWidget* parent, const char* name, int low, int high, int value) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(low, high);
    bar->setValue(value);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setMinimumWidth(200);
    return bar;
}

QRadioButton* EditorRadio(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    radio->setChecked(checked);
    return radio;
}

QPushButton* EditorButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

std::unique_ptr<QSettings> EditorStorage() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vorlund", "Halvora 3");
}

namespace {

// For the dialog ResizeForm and the control SverhCheck this gives
// "ImageEditor/ResizeForm/SverhCheck", so renaming either one loses the value stored before.
QString Key(const QWidget& dialog, const char* name) {
    return "ImageEditor/" + dialog.objectName() + "/" + QString::fromLatin1(name);
}

}  // namespace

void StoreControls(const QWidget& dialog, const std::vector<const char*>& names) {
    auto storage = EditorStorage();
    for (const char* name : names) {
        // The search covers nested children too, so controls inside group boxes are found. An
        // unknown name gives null, every cast below fails, and nothing is written.
        QObject* control = dialog.findChild<QObject*>(name);
        const QString key = Key(dialog, name);
        if (auto* spin = qobject_cast<QSpinBox*>(control)) storage->setValue(key, spin->value());
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) storage->setValue(key, real->value());
        else if (auto* slider = qobject_cast<QSlider*>(control)) storage->setValue(key, slider->value());
        else if (auto* combo = qobject_cast<QComboBox*>(control)) storage->setValue(key, combo->currentIndex());
        else if (auto* button = qobject_cast<QAbstractButton*>(control)) storage->setValue(key, button->isChecked());
    }
}

void RestoreControls(QWidget& dialog, const std::vector<const char*>& names) {
    auto storage = EditorStorage();
    for (const char* name : names) {
        QObject* control = dialog.findChild<QObject*>(name);
        const QString key = Key(dialog, name);
        // A control never stored before keeps the value its constructor gave it.
        if (!storage->contains(key)) continue;
        const QVariant value = storage->value(key);
        // The box clamps the value to its own range and signals a change, so connected slots run
        // during a restore.
        if (auto* spin = qobject_cast<QSpinBox*>(control)) spin->setValue(value.toInt());
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(control)) real->setValue(value.toDouble());
        else if (auto* slider = qobject_cast<QSlider*>(control)) slider->setValue(value.toInt());
        else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const int index = value.toInt();
            // A stored index can be outside a list that has since become shorter; the current
            // choice then stays.
            if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A radio button that was off is turned off by its partner's restore.
            if (value.toBool() || !qobject_cast<QRadioButton*>(button)) button->setChecked(value.toBool());
        }
    }
}

void FinishEditorDialog(QDialog& dialog, Translation& translation) {
    TranslateComponents(&dialog, translation);
    if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace halvora
