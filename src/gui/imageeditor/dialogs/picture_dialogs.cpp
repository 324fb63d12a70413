// The parameter dialogs of the picture and effect commands.
#include "gui/imageeditor/dialogs/picture_dialogs.h"

#include "gui/dialog_buttons.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "imageeditor/image_frame.h"
#include "platform/dib/dib_palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace halvora {

namespace {

// Builds the parameter dialogs that only collect numbers and choices; none of them writes to a
// picture. Each constructor creates its controls, and the caller reads them from the public
// members once the dialog closes. Several dialogs override showEvent and done to restore and store
// selected controls by name, so a list of names must match the object names set in the
// constructor. Where one field drives another, the change handlers do the arithmetic, with a flag
// against re-entry where the fields drive each other.
QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool on) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

}  // namespace

EditorValuesDialog::EditorValuesDialog(QWidget* parent, const char* name, const QString& caption,
                                       const std::vector<ValueField>& values, const QString& note)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const ValueField& v : values) {
        // The boxes are stored in the order of the given values, so value(i) belongs to entry i of
        // the list the caller passed in.
        fields.push_back(EditorSpin(this, v.name, v.low, v.high, v.value));
        form->addRow(tr(v.label), fields.back());
    }
    column->addLayout(form);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, this);
        label->setObjectName("NoteLabel");
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addWidget(OkCancel(this));
}

// An index past the last field throws std::out_of_range instead of reading beyond the vector.
int EditorValuesDialog::value(size_t i) const { return fields.at(i)->value(); }

QComboBox* EditorColourBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName("ColorBox");
    // The order of these items is a contract with ColourOfChoice, which works on the item's
    // number: 0 and 1 are the frame's own colours, and 2 to 6 index its table of constants.
    box->addItems({QObject::tr("Foreground colour"), QObject::tr("Background colour"), QObject::tr("Black"),
                   QObject::tr("White"), QObject::tr("Red"), QObject::tr("Green"), QObject::tr("Blue")});
    box->setCurrentIndex(1);
    return box;
}

// Red is item 4, so kFixed[2] = 0x0000FF is taken: red 255, green 0, blue 0. Above 8 bits per
// pixel that value is returned as it is; otherwise the three parts go to the palette search and
// the result is an index, not a colour.
uint32_t ColourOfChoice(const ImageFrame& frame, int item) {
    static constexpr uint32_t kFixed[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};  // red in the low byte
    if (item == 0) return frame.col1;
    // This catches item 1 as well as numbers outside the list, such as the -1 a combo box reports
    // without a selection, and keeps item - 2 within the table.
    if (item < 2 || item > 6) return frame.col2;
    const uint32_t rgb = kFixed[item - 2];
    if (DibBitCount(frame.di) > 8) return rgb;
    return static_cast<uint32_t>(NearestPaletteIndex(PaletteOf(frame.di), rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16));
}

TShadowForm::TShadowForm(QWidget* parent, bool trueColour) : QDialog(parent) {
    setObjectName("ShadowForm");
    setWindowTitle(tr("Add shadows"));
    auto* column = new QVBoxLayout(this);
    auto* properties = Group(this, "PropertiesGroup", tr("Properties"));
    auto* form = new QFormLayout(properties);
    ColorBox = EditorColourBox(properties);
    TransEd = EditorSpin(properties, "TransEd", 0, 100, 10);
    BlurEd = EditorSpin(properties, "BlurEd", 0, 100, 10);
    // A disabled spin box still reports its value, here 10, so the value alone does not tell the
    // caller whether the setting applies.
    TransEd->setEnabled(trueColour);
    BlurEd->setEnabled(trueColour);
    form->addRow(tr("Color:"), ColorBox);
    form->addRow(tr("Transparency:"), TransEd);
    form->addRow(tr("Softness:"), BlurEd);
    auto* position = Group(this, "PositionGroup", tr("Position"));
    auto* form2 = new QFormLayout(position);
    HorzEd = EditorSpin(position, "HorzEd", -100, 100, 5);
    VertEd = EditorSpin(position, "VertEd", -100, 100, 5);
    form2->addRow(tr("Horizontal:"), HorzEd);
    form2->addRow(tr("Vertical:"), VertEd);
    column->addWidget(properties);
    column->addWidget(position);
    column->addWidget(OkCancel(this));
}

TButtonForm::TButtonForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ButtonForm");
    setWindowTitle(tr("Create push button"));
    auto* column = new QVBoxLayout(this);
    auto* properties = Group(this, "PropertiesGroup", tr("Properties"));
    auto* form = new QFormLayout(properties);
    ColorBox = EditorColourBox(properties);
    TransED = EditorSpin(properties, "TransED", 0, 100, 10);
    BreitEd = EditorSpin(properties, "BreitEd", 0, 100, 10);
    // Both radio buttons have the same parent, and Qt makes such siblings exclusive: checking one
    // clears the other.
    SolidCheck = EditorRadio(properties, "SolidCheck", tr("Fixed border"), true);
    TransCheck = EditorRadio(properties, "TransCheck", tr("Transparent border"), false);
    form->addRow(tr("Color:"), ColorBox);
    form->addRow(tr("Transparency:"), TransED);
    form->addRow(tr("Border width:"), BreitEd);
    form->addRow(SolidCheck);
    form->addRow(TransCheck);
    column->addWidget(properties);
    column->addWidget(OkCancel(this));
}

// Only the border style comes back from the settings. The colour, transparency and border width of
// a new dialog start from the constructor's values.
void TButtonForm::showEvent(QShowEvent* event) {
    RestoreControls(*this, {"SolidCheck", "TransCheck"});
    QDialog::showEvent(event);
}

// Accepting and rejecting both end in done, so the choice is stored after Cancel as well.
void TButtonForm::done(int result) {
    StoreControls(*this, {"SolidCheck", "TransCheck"});
    QDialog::done(result);
}

namespace {
// One list serves both showEvent and done, so the two cannot drift apart. A control added to the
// dialog is remembered only when its object name is entered here.
const std::vector<const char*> kRotateKept{"RotLeftCheck", "RotRightCheck", "Grad90Check", "Grad180Check",
                                           "Grad270Check", "FreiGradCheck", "GradEdit", "InterpolCheck"};
}

TDIBRotateForm::TDIBRotateForm(QWidget* parent, bool trueColour) : QDialog(parent) {
    setObjectName("DIBRotateForm");
    setWindowTitle(tr("Rotate picture..."));
    auto* column = new QVBoxLayout(this);
    // Direction and angle have a group box each because radio buttons are exclusive per parent;
    // under one parent, choosing an angle would clear the direction.
    auto* direction = Group(this, "DirectionGroup", tr("Direction"));
    auto* d = new QHBoxLayout(direction);
    RotLeftCheck = EditorRadio(direction, "RotLeftCheck", tr("Left"), true);
    RotRightCheck = EditorRadio(direction, "RotRightCheck", tr("Right"), false);
    d->addWidget(RotLeftCheck);
    d->addWidget(RotRightCheck);
    auto* angle = Group(this, "AngleGroup", tr("Angle in degrees"));
    auto* a = new QVBoxLayout(angle);
    Grad90Check = EditorRadio(angle, "Grad90Check", tr("90"), false);
    Grad180Check = EditorRadio(angle, "Grad180Check", tr("180"), false);
    Grad270Check = EditorRadio(angle, "Grad270Check", tr("270"), false);
    FreiGradCheck = EditorRadio(angle, "FreiGradCheck", tr("Freely:"), true);
    // The limits leave out 0 and 360 degrees, at which nothing would turn. The arrows move by a
    // whole degree, while two decimals can be typed.
    GradEdit = EditorRealSpin(angle, "GradEdit", 0.01, 359.99, 1, 2, 45);
    auto* free = new QHBoxLayout;
    free->addWidget(FreiGradCheck);
    free->addWidget(GradEdit);
    a->addWidget(Grad90Check);
    a->addWidget(Grad180Check);
    a->addWidget(Grad270Check);
    a->addLayout(free);
    InterpolCheck = Check(this, "InterpolCheck", tr("Interpolate colors"), false);
    InterpolCheck->setEnabled(trueColour);
    InterpolCheck->hide();
    column->addWidget(direction);
    column->addWidget(angle);
    column->addWidget(InterpolCheck);
    column->addWidget(OkCancel(this));
}

void TDIBRotateForm::showEvent(QShowEvent* event) {
    RestoreControls(*this, kRotateKept);
    QDialog::showEvent(event);
}

void TDIBRotateForm::done(int result) {
    StoreControls(*this, kRotateKept);
    QDialog::done(result);
}

TResizeForm::TResizeForm(QWidget* parent, int32_t width, int32_t height, bool trueColour)
    : QDialog(parent), oldxx(width), oldyy(height) {
    setObjectName("ResizeForm");
    setWindowTitle(tr("Change size"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A size outside 1 to 32767 is clamped in the box, while oldxx and oldyy keep the numbers
    // passed in, and the ratio is computed from those.
    BreitEdit = EditorSpin(this, "BreitEdit", 1, 32767, width);
    HochEdit = EditorSpin(this, "HochEdit", 1, 32767, height);
    form->addRow(tr("New width:"), BreitEdit);
    form->addRow(tr("New height:"), HochEdit);
    SverhCheck = Check(this, "SverhCheck", tr("Maintain aspect ratio"), true);
    InterpolCheck = Check(this, "InterpolCheck", tr("Interpolate colors"), true);
    InterpolCheck->setEnabled(trueColour);
    column->addLayout(form);
    column->addWidget(SverhCheck);
    column->addWidget(InterpolCheck);
    column->addWidget(OkCancel(this));
    // The signals are connected after the start values are set, so building the dialog does not
    // trigger a recalculation.
    connect(BreitEdit, &QSpinBox::valueChanged, this, &TResizeForm::BreitEditChange);
    connect(HochEdit, &QSpinBox::valueChanged, this, &TResizeForm::HochEditChange);
    // The clicked signal comes from the user and not from setChecked, so restoring the tick leaves
    // the sizes alone. Clicking it on adapts the height to the current width.
    connect(SverhCheck, &QCheckBox::clicked, this, &TResizeForm::BreitEditChange);
}

// The ratio is taken from the original size, not from the fields, so rounding does not build up
// over several changes. For 800 x 600, a new width of 400 gives 400 * 0.75 = 300. The result is
// cut, not rounded, and a 0 is raised to 1 by the box's lower limit. A zero original width leaves
// the height as it is, which avoids the division.
void TResizeForm::BreitEditChange() {
    if (init || !SverhCheck->isChecked() || oldxx <= 0) return;
    init = true;  // the height's own change is not passed back
    // Without the flag the cut height would overwrite the typed width: for 100 x 10, width 57
    // gives height 5, and that would send back width 50.
    HochEdit->setValue(static_cast<int>(std::trunc(BreitEdit->value() * (static_cast<double>(oldyy) / oldxx))));
    init = false;
}

// The mirror of BreitEditChange, with the inverse ratio: for 800 x 600, a new height of 300 gives
// a width of 400. It shares the init flag, so whichever field the user changes leads and the other
// follows once.
void TResizeForm::HochEditChange() {
    if (init || !SverhCheck->isChecked() || oldyy <= 0) return;
    init = true;
    BreitEdit->setValue(static_cast<int>(std::trunc(HochEdit->value() * (static_cast<double>(oldxx) / oldyy))));
    init = false;
}

void TResizeForm::showEvent(QShowEvent* event) {
    init = true;
    // Only the two ticks are kept. Width and height belong to the picture the dialog was made for
    // and stay as constructed.
    RestoreControls(*this, {"SverhCheck", "InterpolCheck"});
    init = false;
    QDialog::showEvent(event);
}

void TResizeForm::done(int result) {
    StoreControls(*this, {"SverhCheck", "InterpolCheck"});
    QDialog::done(result);
}

TAddBForm::TAddBForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddBForm");
    setWindowTitle(tr("Add border"));
    auto* column = new QVBoxLayout(this);
    auto* group = Group(this, "SizeGroup", tr("Border size"));
    auto* form = new QFormLayout(group);
    TopEdit = EditorSpin(group, "TopEdit", 0, 16000, 0);
    BottomEdit = EditorSpin(group, "BottomEdit", 0, 16000, 0);
    LeftEdit = EditorSpin(group, "LeftEdit", 0, 16000, 0);
    RightEdit = EditorSpin(group, "RightEdit", 0, 16000, 0);
    form->addRow(tr("Top:"), TopEdit);
    form->addRow(tr("Bottom:"), BottomEdit);
    form->addRow(tr("Left:"), LeftEdit);
    form->addRow(tr("Right:"), RightEdit);
    SymCheck = Check(group, "SymCheck", tr("Symmetrically"), false);
    form->addRow(SymCheck);
    column->addWidget(group);
    column->addWidget(OkCancel(this));
    // Each connection captures its own box, so the handler knows which of the four the user
    // changed.
    for (QSpinBox* edit : {TopEdit, BottomEdit, LeftEdit, RightEdit})
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { EditChange(edit); });
}

// With the symmetry box ticked, setting the top to 20 puts 20 into the bottom, left and right
// fields too. Ticking the box alone levels nothing; the next change of a field does.
void TAddBForm::EditChange(QSpinBox* changed) {
    if (setting_ || !SymCheck->isChecked()) return;
    // The assignments below emit change signals themselves, and the flag keeps each of them from
    // starting a round of its own.
    setting_ = true;
    for (QSpinBox* edit : {TopEdit, BottomEdit, LeftEdit, RightEdit})
        if (edit != changed) edit->setValue(changed->value());
    setting_ = false;
}

void TAddBForm::showEvent(QShowEvent* event) {
    RestoreControls(*this, {"SymCheck"});
    QDialog::showEvent(event);
}

void TAddBForm::done(int result) {
    StoreControls(*this, {"SymCheck"});
    QDialog::done(result);
}

TCanvasSForm::TCanvasSForm(QWidget* parent, int32_t width, int32_t height)
    : QDialog(parent), oldWidth(width), oldHeight(height) {
    setObjectName("CanvasSForm");
    setWindowTitle(tr("Modify canvas size"));
    auto* column = new QVBoxLayout(this);
    auto* size = Group(this, "SizeGroup", tr("Size"));
    auto* form = new QFormLayout(size);
    // The canvas fields start at 320 x 200 or more, even for a smaller picture, while oldWidth and
    // oldHeight keep the real size for the centring.
    BreitEdit = EditorSpin(size, "BreitEdit", 320, 32767, width);
    HochEdit = EditorSpin(size, "HochEdit", 200, 32767, height);
    OldBreitLabel = new QLabel(QString::number(width), size);
    OldBreitLabel->setObjectName("OldBreitLabel");
    OldHochLabel = new QLabel(QString::number(height), size);
    OldHochLabel->setObjectName("OldHochLabel");
    form->addRow(tr("New width:"), BreitEdit);
    form->addRow(tr("New height:"), HochEdit);
    form->addRow(tr("Old width:"), OldBreitLabel);
    form->addRow(tr("Old height:"), OldHochLabel);
    auto* place = Group(this, "PlaceGroup", QString());
    auto* form2 = new QFormLayout(place);
    TopEdit = EditorSpin(place, "TopEdit", -16000, 16000, 0);
    LeftEdit = EditorSpin(place, "LeftEdit", -16000, 16000, 0);
    ZentHCheck = Check(place, "ZentHCheck", tr("Center horizontal"), true);
    ZentVCheck = Check(place, "ZentVCheck", tr("Center vertically"), true);
    form2->addRow(tr("Top:"), TopEdit);
    form2->addRow(tr("Left:"), LeftEdit);
    form2->addRow(ZentHCheck);
    form2->addRow(ZentVCheck);
    column->addWidget(size);
    column->addWidget(place);
    column->addWidget(OkCancel(this));
    connect(BreitEdit, &QSpinBox::valueChanged, this, &TCanvasSForm::BreitEditChange);
    connect(HochEdit, &QSpinBox::valueChanged, this, &TCanvasSForm::HochEditChange);
}

// The left offset is half of the added width, and negative when the canvas shrinks: from 800 to
// 600 gives -100. Halves go to the even number in the default rounding mode, so 201 extra pixels
// give 100 and 203 give 102. Without the tick the typed offset stays.
void TCanvasSForm::BreitEditChange() {
    if (ZentHCheck->isChecked())
        LeftEdit->setValue(static_cast<int>(std::nearbyint((BreitEdit->value() - oldWidth) / 2.0)));
}

// Works as BreitEditChange does, for the height: growing from 600 to 700 sets the top offset to
// 50.
void TCanvasSForm::HochEditChange() {
    if (ZentVCheck->isChecked())
        TopEdit->setValue(static_cast<int>(std::nearbyint((HochEdit->value() - oldHeight) / 2.0)));
}

void TCanvasSForm::showEvent(QShowEvent* event) {
    RestoreControls(*this, {"ZentHCheck", "ZentVCheck"});
    // Both handlers are called by hand because restoring a tick does not run them, and because the
    // size may have been raised to the minimum before they were connected. A picture 100 wide
    // starts with a canvas of 320 and so needs the offset 110.
    BreitEditChange();
    HochEditChange();
    QDialog::showEvent(event);
}

void TCanvasSForm::done(int result) {
    StoreControls(*this, {"ZentHCheck", "ZentVCheck"});
    QDialog::done(result);
}

}  // namespace halvora
