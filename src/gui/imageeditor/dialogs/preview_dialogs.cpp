// The adjustment dialogs with a preview on the picture.
#include "gui/imageeditor/dialogs/preview_dialogs.h"

#include "gui/imageeditor/dialogs/editor_controls.h"
#include "imageeditor/colour_filters.h"
#include "imageeditor/geometry.h"
#include "imageeditor/hsl_colour.h"
#include "imageeditor/image_frame.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace halvora {

// Shows adjustment dialogs whose effect can be tried on the picture itself before it is accepted.
// The base class drives the sequence: Preview puts the saved picture HKdi back, lets the derived
// dialog's Apply change child, and asks for a repaint; OK does the same after saving for undo.
// Derived constructors add their controls to body and then call FinishButtons, while Reset only
// sets controls. Control values are restored at the first show and stored at each close.
PreviewDialog::PreviewDialog(ImageFrame& frame, QWidget* parent, const char* name, const QString& caption)
    : QDialog(parent), child(frame) {
    setObjectName(name);
    setWindowTitle(caption);
    body = new QVBoxLayout(this);
}

// Derived constructors call this after adding their own controls to body, which places the button
// row below them.
void PreviewDialog::FinishButtons() {
    auto* row = new QHBoxLayout;
    auto* ok = EditorButton(this, "OkBitBtn1", tr("&OK"));
    // EditorButton switches auto-default off, so OK has to be named as the button that answers
    // Enter.
    ok->setDefault(true);
    auto* cancel = EditorButton(this, "CancelBitBtn2", tr("&Cancel"));
    auto* reset = EditorButton(this, "BackseTBitBtnXP3", tr("Reset"));
    auto* preview = EditorButton(this, "VschauBitBtn4", tr("Preview"));
    for (QPushButton* b : {ok, cancel, reset, preview}) row->addWidget(b);
    connect(ok, &QPushButton::clicked, this, &PreviewDialog::OkBitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reset runs at the click, when the derived dialog is fully built, so the call reaches that
    // dialog's own version.
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(preview, &QPushButton::clicked, this, &PreviewDialog::Preview);
    body->addLayout(row);
}

// Each preview has to start from the saved picture, or effects would add up: two previews of
// brightness 20 would brighten twice. If either picture has no data, or size or bit depth differ,
// nothing is copied, because the block copy below relies on equal layouts.
void PreviewDialog::RestoreOld() {
    dib& di = child.di;
    if (!di.poi || !HKdi.poi || DibWidth(di) != DibWidth(HKdi) || DibHeight(di) != DibHeight(HKdi) ||
        DibBitCount(di) != DibBitCount(HKdi))
        return;
    // The length is the bytes per row times the rows. Equal width and bit depth were checked
    // above, so the saved pixels fill the same layout.
    std::memcpy(di.poi, HKdi.poi, static_cast<size_t>(di.bytew) * DibHeight(di));
    // Up to 8 bits the pixels are palette indices, so an effect may have changed the colours
    // instead of the pixels. The palette is held twice, in di.pal and in the bitmap header, and
    // both copies are put back.
    if (DibBitCount(di) <= 8) {
        di.pal = HKdi.pal;
        const int colours = DibColorCount(di);
        for (int i = 0; i < colours; ++i) {
            const PALETTEENTRY& e = di.pal.pal[static_cast<size_t>(i)];
            // The two entry types order their bytes differently, with red first in PALETTEENTRY
            // and blue first in RGBQUAD, so the parts are copied by name and not as a block.
            RGBQUAD& q = di.pmi->bmiColors[static_cast<size_t>(i)];
            q.rgbRed = e.peRed;
            q.rgbGreen = e.peGreen;
            q.rgbBlue = e.peBlue;
        }
    }
}

void PreviewDialog::Preview() {
    RestoreOld();
    Apply();
    child.Notify(child.hooks.repaint);
}

void PreviewDialog::OkBitBtn1Click() {
    // An earlier preview may still be in the picture. Putting the saved one back first means that
    // SaveForUndo sees the state before any effect; Preview then applies the final values.
    RestoreOld();
    child.SaveForUndo();
    Preview();
    accept();
}

void PreviewDialog::showEvent(QShowEvent* event) {
    // The stored values are loaded at the first show only, so showing the same dialog again does
    // not discard what the user has set since.
    if (!restored_) RestoreControls(*this, Kept());
    restored_ = true;
    QDialog::showEvent(event);
}

// Cancel passes through here too, so values that were tried and rejected are still offered the
// next time.
void PreviewDialog::done(int result) {
    StoreControls(*this, Kept());
    QDialog::done(result);
}

namespace {

// Adds a slider with a label that shows its number. The label follows valueChanged, so it is also
// right after a restore or a Reset. It serves as the context of the connection, which therefore
// ends when the label is destroyed.
QSlider* Row(QFormLayout* form, QWidget* parent, const char* name, const QString& label, int low, int high, int value) {
    QSlider* bar = EditorSlider(parent, name, low, high, value);
    auto* shown = new QLabel(QString::number(value), parent);
    shown->setMinimumWidth(30);
    QObject::connect(bar, &QSlider::valueChanged, shown, [shown](int v) { shown->setNum(v); });
    auto* line = new QHBoxLayout;
    line->addWidget(bar);
    line->addWidget(shown);
    form->addRow(label, line);
    return bar;
}

}  // namespace

THKForm::THKForm(ImageFrame& frame, QWidget* parent)
    : PreviewDialog(frame, parent, "HKForm", tr("Brightness, contrast and saturation")) {
    auto* form = new QFormLayout;
    TrackBar1 = Row(form, this, "TrackBar1", tr("Brightness:"), -127, 127, 0);
    TrackBar2 = Row(form, this, "TrackBar2", tr("Contrast:"), 0, 200, 100);
    TrackBar3 = Row(form, this, "TrackBar3", tr("Saturation:"), -100, 100, 0);
    body->addLayout(form);
    FinishButtons();
}

// Sets the sliders back to the values they were built with. The picture does not change until
// Preview or OK is pressed.
void THKForm::Reset() {
    TrackBar1->setValue(0);
    TrackBar2->setValue(100);
    TrackBar3->setValue(0);
}

// The three steps run one after the other on the same picture, so contrast works on the brightened
// result and saturation on the result of both. Changing the order can change the outcome.
void THKForm::Apply() {
    Helligkeit(child, TrackBar1->value());
    Kontrast(child, TrackBar2->value());
    Saettigung(child, TrackBar3->value());
}

TColizeForm::TColizeForm(ImageFrame& frame, QWidget* parent)
    : PreviewDialog(frame, parent, "ColizeForm", tr("Colorize...")) {
    auto* form = new QFormLayout;
    TrackBar1 = Row(form, this, "TrackBar1", tr("Color:"), 0, 255, 128);
    TrackBar2 = Row(form, this, "TrackBar2", tr("Saturation:"), 0, 255, 128);
    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFixedSize(40, 40);
    Shape1->setFrameShape(QFrame::Box);
    // A child widget does not normally paint its own background; without this the Window colour
    // set in TrackBar2Change would not show.
    Shape1->setAutoFillBackground(true);
    form->addRow(QString(), Shape1);
    body->addLayout(form);
    FinishButtons();
    connect(TrackBar1, &QSlider::valueChanged, this, &TColizeForm::TrackBar2Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TColizeForm::TrackBar2Change);
    // The sliders received their values before the connections were made, so the first colour has
    // to be set by hand.
    TrackBar2Change();
}

QColor TColizeForm::SwatchColour() const { return Shape1->palette().color(QPalette::Window); }

// Serves both sliders. The luminance is held at 128, the middle of the range, so the swatch shows
// only hue and saturation and not the brightness of any pixel.
void TColizeForm::TrackBar2Change() {
    const RGBColour c = HueSatLumToRGB(TrackBar1->value(), TrackBar2->value(), 128);
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    Shape1->setPalette(p);
}

void TColizeForm::showEvent(QShowEvent* event) {
    // The base class restores the sliders first, so the swatch is then coloured from the restored
    // values.
    PreviewDialog::showEvent(event);
    TrackBar2Change();
}

void TColizeForm::Reset() {
    TrackBar1->setValue(128);
    TrackBar2->setValue(128);
}

void TColizeForm::Apply() { Colorize(child, TrackBar1->value(), TrackBar2->value()); }

TRGBForm::TRGBForm(ImageFrame& frame, QWidget* parent) : PreviewDialog(frame, parent, "RGBForm", tr("Red, green, blue")) {
    auto* form = new QFormLayout;
    TrackBar1 = Row(form, this, "TrackBar1", tr("Red:"), -100, 100, 0);
    TrackBar2 = Row(form, this, "TrackBar2", tr("Green:"), -100, 100, 0);
    TrackBar3 = Row(form, this, "TrackBar3", tr("Blue:"), -100, 100, 0);
    body->addLayout(form);
    FinishButtons();
}

void TRGBForm::Reset() {
    TrackBar1->setValue(0);
    TrackBar2->setValue(0);
    TrackBar3->setValue(0);
}

void TRGBForm::Apply() { RedGreenBlue(child, TrackBar1->value(), TrackBar2->value(), TrackBar3->value()); }

TLightForm::TLightForm(ImageFrame& frame, QWidget* parent)
    : PreviewDialog(frame, parent, "LightForm", tr("Highlight, midtone, shadow")) {
    auto* form = new QFormLayout;
    TrackBar1 = Row(form, this, "TrackBar1", tr("Highlight:"), 0, 255, 255);
    TrackBar2 = Row(form, this, "TrackBar2", tr("Midtone:"), 0, 255, 128);
    TrackBar3 = Row(form, this, "TrackBar3", tr("Shadow:"), 0, 255, 0);
    body->addLayout(form);
    FinishButtons();
}

void TLightForm::Reset() {
    TrackBar1->setValue(255);
    TrackBar2->setValue(128);
    TrackBar3->setValue(0);
}

void TLightForm::Apply() { HighMidShadow(child, TrackBar1->value(), TrackBar2->value(), TrackBar3->value()); }

TGammaForm::TGammaForm(ImageFrame& frame, QWidget* parent)
    : PreviewDialog(frame, parent, "GammaForm", tr("Gamma correction")) {
    auto* form = new QFormLayout;
    // The lower limit of 0.1 keeps a gamma of 0 from reaching Apply.
    GammaEdit = EditorRealSpin(this, "GammaEdit", 0.1, 8.9, 0.1, 1, 1.8);
    form->addRow(tr("Gamma correction:"), GammaEdit);
    body->addLayout(form);
    FinishButtons();
}

// Returns to the starting value 1.8 and not to 1, so a preview after Reset still passes 1.8 to
// Gamma.
void TGammaForm::Reset() { GammaEdit->setValue(1.8); }

void TGammaForm::Apply() { Gamma(child, GammaEdit->value()); }

// Gives the four corners in order around the outline, ready for drawPolygon. The sign of s chooses
// the side that shrinks or the direction of the slant, and s = 0 gives an upright rectangle.
std::array<QPoint, 4> PerspectiveOutline(int W, int H, int s, bool horizontal, bool perspective) {
    if (perspective && horizontal) {
        // For 100 x 80 and s = 50, a = 40 * 50 / 100 = 20: the right side runs from 20 to 59 while
        // the left keeps its full height. A negative s shrinks the left side instead.
        const int a = (H / 2) * (s < 0 ? -s : s) / 100;
        if (s < 0) return {QPoint(0, a), QPoint(W - 1, 0), QPoint(W - 1, H - 1), QPoint(0, H - 1 - a)};
        return {QPoint(W - 1, a), QPoint(0, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1 - a)};
    }
    if (perspective) {
        // The same with the width: 100 x 80 and s = 50 give a = 25, so the bottom edge runs from
        // 25 to 74. A negative s narrows the top edge.
        const int a = (W / 2) * (s < 0 ? -s : s) / 100;
        if (s < 0) return {QPoint(a, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(W - 1 - a, 0)};
        return {QPoint(a, H - 1), QPoint(0, 0), QPoint(W - 1, 0), QPoint(W - 1 - a, H - 1)};
    }
    if (horizontal) {
        // Dividing by 200 gives each edge half of the shift. With W = 100 and s = 50, k is 25: the
        // top edge moves 25 to the right and the bottom edge 25 to the left. Corners may leave the
        // box, where the painter clips them.
        const int k = W * s / 200;
        return {QPoint(k, 0), QPoint(W + k, 0), QPoint(W - k, H - 1), QPoint(-k, H - 1)};
    }
    // For H = 80 and s = 50, k is 20: the left edge moves down by 20 and the right edge up by 20.
    const int k = H * s / 200;
    return {QPoint(0, k), QPoint(0, H + k), QPoint(W - 1, H - k), QPoint(W - 1, -k)};
}

// The "New outline:" box of the perspective dialog.
class PerspectiveOutlineBox final : public QWidget {
public:
    PerspectiveOutlineBox(TPerspForm& form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName("PaintBox1");
        setFixedSize(100, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        // The controls are read afresh at each paint, so the box keeps no state of its own and a
        // plain update() is enough after a change.
        const auto points = PerspectiveOutline(width(), height(), form_.StarkEd2->value(), form_.HorzCheck->isChecked(),
                                               form_.PerspCheck->isChecked());
        painter.setPen(Qt::black);
        painter.drawPolygon(points.data(), static_cast<int>(points.size()));
    }

private:
    TPerspForm& form_;
};

TPerspForm::TPerspForm(ImageFrame& frame, QWidget* parent)
    : PreviewDialog(frame, parent, "PerspForm", tr("Perspective")) {
    auto* strength = new QHBoxLayout;
    strength->addWidget(new QLabel(tr("Strength:"), this));
    StarkED1 = EditorSlider(this, "StarkED1", -100, 100, 50);
    StarkEd2 = EditorSpin(this, "StarkEd2", -100, 100, 50);
    strength->addWidget(StarkED1);
    strength->addWidget(StarkEd2);
    body->addLayout(strength);

    auto* direction = new QGroupBox(this);
    direction->setObjectName("DirectionGroup");
    auto* directionLayout = new QHBoxLayout(direction);
    HorzCheck = EditorRadio(direction, "HorzCheck", tr("Horizontal"), true);
    VertCheck = EditorRadio(direction, "VertCheck", tr("Vertical"), false);
    directionLayout->addWidget(HorzCheck);
    directionLayout->addWidget(VertCheck);
    auto* mode = new QGroupBox(tr("Work mode"), this);
    mode->setObjectName("ModeGroup");
    auto* modeLayout = new QHBoxLayout(mode);
    PerspCheck = EditorRadio(mode, "PerspCheck", tr("Perspective"), true);
    SkewCheck = EditorRadio(mode, "SkewCheck", tr("Skew"), false);
    modeLayout->addWidget(PerspCheck);
    modeLayout->addWidget(SkewCheck);
    body->addWidget(direction);
    body->addWidget(mode);
    body->addWidget(new QLabel(tr("New outline:"), this));
    PaintBox1 = new PerspectiveOutlineBox(*this, this);
    body->addWidget(PaintBox1);
    FinishButtons();

    // Slider and spin box set each other. This does not loop, because setValue with an unchanged
    // value emits no signal.
    connect(StarkED1, &QSlider::valueChanged, StarkEd2, &QSpinBox::setValue);
    connect(StarkEd2, &QSpinBox::valueChanged, StarkED1, &QSlider::setValue);
    // Listening to the spin box alone is enough, as a slider move reaches it through the
    // connection above.
    connect(StarkEd2, &QSpinBox::valueChanged, PaintBox1, qOverload<>(&QWidget::update));
    for (QRadioButton* r : {HorzCheck, VertCheck, PerspCheck, SkewCheck})
        connect(r, &QRadioButton::toggled, PaintBox1, qOverload<>(&QWidget::update));
}

// Sets 0, which leaves the outline undistorted, and not the starting strength of 50. The slider
// follows the spin box.
void TPerspForm::Reset() { StarkEd2->setValue(0); }

void TPerspForm::Apply() {
    // The saved picture HKdi is passed along with child, which the colour dialogs do not do, so it
    // must still be there when Apply runs.
    Perspektive(child, HKdi, StarkEd2->value(), HorzCheck->isChecked(), PerspCheck->isChecked());
}

TWoelbenForm::TWoelbenForm(ImageFrame& frame, QWidget* parent) : PreviewDialog(frame, parent, "WoelbenForm", tr("Curve")) {
    auto* form = new QFormLayout;
    // 0 can be typed; it is taken as 0.01 before use.
    StarkED2 = EditorRealSpin(this, "StarkED2", 0, 10, 0.1, 2, 1.4);
    form->addRow(tr("Strength:"), StarkED2);
    body->addLayout(form);
    auto* note = new QLabel(tr("Note: Values greater than 1 deforms the picture to the outside. Values smaller than 1 "
                               "deforms the picture to the inside."),
                            this);
    note->setObjectName("NoteLabel");
    note->setWordWrap(true);
    body->addWidget(note);
    auto* mode = new QGroupBox(tr("Work mode"), this);
    mode->setObjectName("ModeGroup");
    auto* modeLayout = new QHBoxLayout(mode);
    // One group holds all three buttons, so exactly one direction mode is chosen at a time.
    BothCheck = EditorRadio(mode, "BothCheck", tr("Normal"), true);
    HorzCheck = EditorRadio(mode, "HorzCheck", tr("Horizontal"), false);
    VertCheck = EditorRadio(mode, "VertCheck", tr("Vertical"), false);
    for (QRadioButton* r : {BothCheck, HorzCheck, VertCheck}) modeLayout->addWidget(r);
    body->addWidget(mode);
    FinishButtons();
}

void TWoelbenForm::Reset() { StarkED2->setValue(1.4); }

void TWoelbenForm::Apply() {
    // With two decimals the value is either exactly 0 or at least 0.01, so the comparison is
    // reliable. Writing the replacement into the box also shows it to the user and lets it be
    // stored at the close.
    if (StarkED2->value() == 0) StarkED2->setValue(0.01);
    // The normal mode sets both flags and the other two modes one each, so at least one direction
    // is passed on.
    const bool horizontal = BothCheck->isChecked() || HorzCheck->isChecked();
    const bool vertical = BothCheck->isChecked() || VertCheck->isChecked();
    Woelben(child, HKdi, StarkED2->value(), horizontal, vertical);
}

}  // namespace halvora
