// The colour depth dialogs and the palette editor.
#include "gui/imageeditor/dialogs/depth_dialogs.h"

#include "foundation/translation.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_services.h"
#include "gui/imageeditor/dialogs/editor_controls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

namespace {

// Builds two forms for reducing the number of colours and one for editing a palette. The reduction
// forms touch no picture; they enable and limit their controls to fit the target depth and offer
// the choice through Method and Merge. In the palette editor a squares widget draws the form's pal
// and sends mouse positions through EntryAt, then on to EditEntry for a press or EntryInfo for a
// hover. Painting and hit testing each work out the grid from the widget's width, so the two have
// to be changed together.
QGroupBox* Group(QWidget* parent, const char* name, const QString& title, QVBoxLayout*& layout) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    // The layout goes back through the reference. The constructors reuse one pointer for group
    // after group, so a group's controls must be added before the next group is made.
    layout = new QVBoxLayout(group);
    return group;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool on) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

}  // namespace

TDepthDownForm::TDepthDownForm(QWidget* parent, int nbpp) : QDialog(parent) {
    setObjectName("DepthDownForm");
    setWindowTitle(tr("Reduce number of colors..."));
    auto* column = new QVBoxLayout(this);
    QVBoxLayout* l = nullptr;
    QGroupBox* palette = Group(this, "PaletteGroup", tr("Palette"), l);
    OptPalCheck = EditorRadio(palette, "OptPalCheck", tr("Optimized palette"), true);
    StdPalCheck = EditorRadio(palette, "StdPalCheck", tr("Normal palette"), false);
    l->addWidget(OptPalCheck);
    l->addWidget(StdPalCheck);
    QGroupBox* method = Group(this, "MethodGroup", tr("Method"), l);
    NearCheck = EditorRadio(method, "NearCheck", tr("Best fiting in color"), false);
    DitherCheck = EditorRadio(method, "DitherCheck", tr("Dithering"), false);
    FSErrCheck = EditorRadio(method, "FSErrCheck", tr("Floyd Steinberg dithering"), true);
    l->addWidget(NearCheck);
    l->addWidget(DitherCheck);
    l->addWidget(FSErrCheck);
    QGroupBox* options = Group(this, "OptionsGroup", tr("Options"), l);
    WinColCheck = Check(options, "WinColCheck", tr("Merge with windows colors"), true);
    l->addWidget(WinColCheck);
    for (QWidget* w : {static_cast<QWidget*>(palette), static_cast<QWidget*>(method), static_cast<QWidget*>(options)})
        column->addWidget(w);
    column->addWidget(OkCancel(this));

    // To256 has to be set before OptPalCheckClick, which reads it. That call is made by hand
    // because clicked is not emitted for the initial state.
    To256 = nbpp == 8;
    // With nbpp at 1 both choices are locked, and the optimized palette set above stays selected.
    OptPalCheck->setEnabled(nbpp != 1);
    StdPalCheck->setEnabled(nbpp != 1);
    OptPalCheckClick();
    connect(OptPalCheck, &QRadioButton::clicked, this, &TDepthDownForm::OptPalCheckClick);
    connect(StdPalCheck, &QRadioButton::clicked, this, &TDepthDownForm::OptPalCheckClick);
}

void TDepthDownForm::OptPalCheckClick() {
    // Plain dithering goes with the normal palette and merging with the optimized one, both only
    // at 8 bits. A form opened with nbpp 8 therefore starts with dithering disabled and merging
    // enabled; at 4 bits both are disabled.
    DitherCheck->setEnabled(StdPalCheck->isChecked() && To256);
    WinColCheck->setEnabled(OptPalCheck->isChecked() && To256);
    // A disabled radio button can still be checked, and Method would go on returning 2, so the
    // choice moves to Floyd Steinberg.
    if (!DitherCheck->isEnabled() && DitherCheck->isChecked()) FSErrCheck->setChecked(true);
}

// 2 stands for dithering, 1 for Floyd Steinberg and 0 for the nearest colour.
int TDepthDownForm::Method() const { return DitherCheck->isChecked() ? 2 : FSErrCheck->isChecked() ? 1 : 0; }

// The box keeps its tick while disabled, so the enabled state has to be tested as well.
bool TDepthDownForm::Merge() const { return WinColCheck->isEnabled() && WinColCheck->isChecked(); }

TFreeDepthForm::TFreeDepthForm(QWidget* parent, int bits) : QDialog(parent) {
    setObjectName("FreeDepthForm");
    setWindowTitle(tr("Reduce number of colors..."));
    auto* column = new QVBoxLayout(this);
    QVBoxLayout* l = nullptr;
    QGroupBox* palette = Group(this, "PaletteGroup", tr("Palette"), l);
    auto* label = new QLabel(tr("Number of colours:"), palette);
    // The upper limit is 16 when bits is 8 and 256 otherwise.
    NumColEd = EditorSpin(palette, "NumColEd", 2, bits == 8 ? 16 : 256, 64);
    l->addWidget(label);
    l->addWidget(NumColEd);
    QGroupBox* method = Group(this, "MethodGroup", tr("Method"), l);
    NearCheck = EditorRadio(method, "NearCheck", tr("Best fiting color"), false);
    FSErrCheck = EditorRadio(method, "FSErrCheck", tr("Floyd Steinberg dithering"), true);
    l->addWidget(NearCheck);
    l->addWidget(FSErrCheck);
    QGroupBox* options = Group(this, "OptionsGroup", tr("Options"), l);
    WinColCheck = Check(options, "WinColCheck", tr("Merge with windows colors"), true);
    // With bits at 8 merging is off and Merge returns false, so the lowest number stays 2; a
    // minimum of 22 would exceed the limit of 16.
    WinColCheck->setEnabled(bits != 8);
    l->addWidget(WinColCheck);
    for (QWidget* w : {static_cast<QWidget*>(palette), static_cast<QWidget*>(method), static_cast<QWidget*>(options)})
        column->addWidget(w);
    column->addWidget(OkCancel(this));
    connect(WinColCheck, &QCheckBox::clicked, this, &TFreeDepthForm::WinColCheckClick);
}

void TFreeDepthForm::WinColCheckClick() {
    // Merged with the 20 fixed colours, fewer than 22 would leave no colour of the picture's own.
    const int lowest = Merge() ? 22 : 2;
    // Raising the minimum also lifts a smaller value: 10 becomes 22 when merging is ticked.
    // Unticking lowers the limit again but leaves the value at 22.
    NumColEd->setMinimum(lowest);
}

int TFreeDepthForm::Method() const { return FSErrCheck->isChecked() ? 1 : 0; }

bool TFreeDepthForm::Merge() const { return WinColCheck->isEnabled() && WinColCheck->isChecked(); }

// A tick set by code emits no clicked signal, so the minimum is worked out again after the
// controls are restored. The number of colours is not among the restored controls.
void TFreeDepthForm::showEvent(QShowEvent* event) {
    RestoreControls(*this, {"NearCheck", "FSErrCheck", "WinColCheck"});
    WinColCheckClick();
    QDialog::showEvent(event);
}

// Cancel also ends here, so the choices are stored whichever way the form closes. The names must
// match those in showEvent.
void TFreeDepthForm::done(int result) {
    StoreControls(*this, {"NearCheck", "FSErrCheck", "WinColCheck"});
    QDialog::done(result);
}

// The palette editor's squares: 15 x 15 pixels on an 18-pixel grid, row by row.
class PaletteSquares final : public QWidget {
public:
    PaletteSquares(TPaleditForm& form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName("PaintBox1");
        // 200 / 18 gives the 11 columns, and 256 entries then need 24 rows, hence the height.
        setFixedSize(200, 24 * 18);  // 11 squares a row
        // Tracking lets mouseMoveEvent show an entry's values without a button being held.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int columns = std::max(1, width() / 18);
        // The second bound keeps the index below 256 even if num is larger.
        for (int i = 0; i < form_.pal.num && i < 256; ++i) {
            const PALETTEENTRY& e = form_.pal.pal[static_cast<size_t>(i)];
            // With 11 columns, entry 25 lies in column 3 and row 2, so its square starts at (54,
            // 36).
            const QRect square((i % columns) * 18, (i / columns) * 18, 15, 15);
            painter.fillRect(square, QColor(e.peRed, e.peGreen, e.peBlue));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const int i = form_.EntryAt(event->position().toPoint().x(), event->position().toPoint().y());
        if (i >= 0) form_.EditEntry(i);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int i = form_.EntryAt(event->position().toPoint().x(), event->position().toPoint().y());
        // Between the squares the text of the last entry hovered is left standing.
        if (i >= 0) form_.InfoLabel->setText(form_.EntryInfo(i));
    }

private:
    TPaleditForm& form_;
};

TPaleditForm::TPaleditForm(QWidget* parent, Translation& translation, const LPAL& palette)
    : QDialog(parent), pal(palette), translation_(translation) {
    setObjectName("PaleditForm");
    setWindowTitle(tr("Edit color palette"));
    auto* column = new QVBoxLayout(this);
    PaintBox1 = new PaletteSquares(*this, this);
    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName("InfoLabel");
    column->addWidget(PaintBox1);
    column->addWidget(InfoLabel);
    column->addWidget(OkCancel(this));
}

int TPaleditForm::EntryAt(int x, int y) const {
    // This must be the same column count as in paintEvent, or a click would reach a different
    // entry from the one drawn there.
    const int columns = std::max(1, PaintBox1->width() / 18);
    for (int i = 0; i < pal.num && i < 256; ++i) {
        const int left = (i % columns) * 18, top = (i / columns) * 18;
        // The far edges count as well, so a square answers to 16 pixels each way, one more than is
        // painted. Point (60, 40) lies within 54 to 69 and 36 to 51 and gives entry 25.
        if (x >= left && x <= left + 15 && y >= top && y <= top + 15) return i;
    }
    return -1;
}

// The index is not checked, so i must be a valid entry; the squares pass on only results of
// EntryAt that are not negative.
QString TPaleditForm::EntryInfo(int i) const {
    const PALETTEENTRY& e = pal.pal[static_cast<size_t>(i)];
    auto text = [this](int n) { return ToQString(translation_.LanguageMessage(n)); };
    return text(95) + ":" + QString::number(i) + " ; " + text(92) + ": " + QString::number(e.peRed) + " " + text(93) +
           ":" + QString::number(e.peGreen) + " " + text(94) + ":" + QString::number(e.peBlue);
}

// A chosen colour goes into pal at once, not when the form is accepted, so pal holds the edits
// even after Cancel. The index must be valid, as for EntryInfo.
void TPaleditForm::EditEntry(int i) {
    PALETTEENTRY& e = pal.pal[static_cast<size_t>(i)];
    const QColor chosen = QColorDialog::getColor(QColor(e.peRed, e.peGreen, e.peBlue), this);
    // A cancelled colour dialog returns an invalid colour, and the entry keeps its old one.
    if (!chosen.isValid()) return;
    e.peRed = static_cast<uint8_t>(chosen.red());
    e.peGreen = static_cast<uint8_t>(chosen.green());
    e.peBlue = static_cast<uint8_t>(chosen.blue());
    PaintBox1->update();
}

}  // namespace halvora
