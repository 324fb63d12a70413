// The parameter dialogs of the picture and effect commands: single-value dialogs (posterize,
// solarize, noise, mosaic), shadows and push buttons, rotation, new size, borders and canvas size.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace halvora {

class ImageFrame;

// One number field of a small dialog.
struct ValueField {
    const char* name;
    const char* label;
    int low, high, value;
};

// A dialog of number fields with an optional note, OK and Cancel.
class EditorValuesDialog final : public QDialog {
    Q_OBJECT
public:
    EditorValuesDialog(QWidget* parent, const char* name, const QString& caption, const std::vector<ValueField>& fields,
                       const QString& note = {});
    int value(size_t i) const;
    std::vector<QSpinBox*> fields;
};

// The colour box of the shadow and push-button dialogs: foreground, background, black, white, red,
// green, blue; "Background colour" is chosen at activation.
QComboBox* EditorColourBox(QWidget* parent);
// The frame colour of the box's choice: col1, col2, or the fixed colour (the nearest palette index
// for pictures of 256 colours or fewer).
uint32_t ColourOfChoice(const ImageFrame& frame, int item);

class TShadowForm final : public QDialog {
    Q_OBJECT
public:
    // Transparency and softness are for true-colour pictures only.
    TShadowForm(QWidget* parent, bool trueColour);
    QComboBox* ColorBox;
    QSpinBox *TransEd, *BlurEd, *HorzEd, *VertEd;
};

class TButtonForm final : public QDialog {
    Q_OBJECT
public:
    explicit TButtonForm(QWidget* parent);
    QComboBox* ColorBox;
    QSpinBox *TransED, *BreitEd;
    QRadioButton *SolidCheck, *TransCheck;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

class TDIBRotateForm final : public QDialog {
    Q_OBJECT
public:
    TDIBRotateForm(QWidget* parent, bool trueColour);
    QRadioButton *RotLeftCheck, *RotRightCheck, *Grad90Check, *Grad180Check, *Grad270Check, *FreiGradCheck;
    QDoubleSpinBox* GradEdit;
    QCheckBox* InterpolCheck;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

class TResizeForm final : public QDialog {
    Q_OBJECT
public:
    TResizeForm(QWidget* parent, int32_t width, int32_t height, bool trueColour);
    QSpinBox *BreitEdit, *HochEdit;
    QCheckBox *SverhCheck, *InterpolCheck;
    int32_t oldxx, oldyy;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BreitEditChange();
    void HochEditChange();
    bool init = false;
};

class TAddBForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAddBForm(QWidget* parent);
    QSpinBox *TopEdit, *BottomEdit, *LeftEdit, *RightEdit;
    QCheckBox* SymCheck;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void EditChange(QSpinBox* changed);
    bool setting_ = false;
};

class TCanvasSForm final : public QDialog {
    Q_OBJECT
public:
    TCanvasSForm(QWidget* parent, int32_t width, int32_t height);
    QSpinBox *BreitEdit, *HochEdit, *TopEdit, *LeftEdit;
    QLabel *OldBreitLabel, *OldHochLabel;
    QCheckBox *ZentHCheck, *ZentVCheck;
    int32_t oldWidth, oldHeight;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BreitEditChange();
    void HochEditChange();
};

}  // namespace halvora
