// The editor's colour side panel and palette bar.
#include "gui/imageeditor/dialogs/colour_panel.h"

#include "foundation/translation.h"
#include "gui/gui_services.h"
#include "imageeditor/hsl_colour.h"
#include "imageeditor/image_frame.h"
#include "platform/dib/dib_palette.h"

#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace halvora {

// Lets the user see, pick and swap the frame's two drawing colours, using sample squares and a
// palette bar. The state lives in the frame: col1 and col2 are palette indexes for paletted
// pictures and otherwise colours packed with red in the low byte. A click in the bar or a choice
// made from a sample writes one of them through setcol1 or setcol2, then calls the panel's
// Refresh, which reads both back and resizes the bar. Hovering leaves the frame alone and goes to
// ShowColourInfo, whose timer clears the labels again.
QImage ColourPickerImage() {
    QImage picker(48, 96, QImage::Format_RGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 48; ++x) {
            // Rows 0 to 95 and columns 0 to 47 are stretched to 0 to 255 at full saturation: row
            // 47 gives hue 126, column 24 gives luminance 130.
            const RGBColour c = HueSatLumToRGB(y * 255 / 95, 255, x * 255 / 47);
            picker.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    return picker;
}

// Uses the image's formula, less the 2 pixels by which the bar draws the picker further right. At
// X = 25, Y = 95 the hue is 255 and the luminance 23 * 255 / 47 = 124. The point is not checked
// here, so callers must do that first.
uint32_t PickerColourAt(int X, int Y) {
    const RGBColour c = HueSatLumToRGB(Y * 255 / 95, 255, (X - 2) * 255 / 47);
    return static_cast<uint32_t>(c.red | c.green << 8 | c.blue << 16);
}

namespace {

QFrame* Sample(QWidget* parent, const char* name, const QString& hint) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setToolTip(hint);
    shape->setFixedSize(24, 24);
    shape->setFrameShape(QFrame::Box);
    // Fill sets the palette's window colour, and the frame paints its background with it only when
    // this flag is on.
    shape->setAutoFillBackground(true);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // show nothing.
    shape->setMouseTracking(true);
    return shape;
}

QLabel* InfoLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

void Fill(QFrame* shape, const QColor& colour) {
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
}

// The frame works out how to read the value, so callers pass a palette index or a packed colour
// alike.
QColor ValueColour(const ImageFrame& frame, uint32_t value) {
    int32_t r = 0, g = 0, b = 0;
    frame.GetColorRGB(value, r, g, b);
    return QColor(r, g, b);
}

}  // namespace

EditorColourPanel::EditorColourPanel(ImageFrame& f, Translation& t, QWidget* parent)
    : QWidget(parent), frame(f), translation(t) {
    setObjectName("RightSidePanel");
    auto* column = new QVBoxLayout(this);
    auto* panel2 = new QWidget(this);
    panel2->setObjectName("Panel2");
    auto* grid = new QGridLayout(panel2);
    Shape1 = Sample(panel2, "Shape1", tr("Line color:"));
    Shape2 = Sample(panel2, "Shape2", tr("Fill color"));
    ColorChangeBtn = new QPushButton(QStringLiteral("\u21c4"), panel2);
    ColorChangeBtn->setObjectName("ColorChangeBtn");
    ColorChangeBtn->setFixedSize(24, 24);
    grid->addWidget(Shape1, 0, 0);
    grid->addWidget(Shape2, 0, 1);
    grid->addWidget(ColorChangeBtn, 0, 2);
    RedLabel = InfoLabel(panel2, "RedLabel");
    GreenLabel = InfoLabel(panel2, "GreenLabel");
    BlueLabel = InfoLabel(panel2, "BlueLabel");
    IndexLabel = InfoLabel(panel2, "IndexLabel");
    grid->addWidget(RedLabel, 1, 0, 1, 3);
    grid->addWidget(GreenLabel, 2, 0, 1, 3);
    grid->addWidget(BlueLabel, 3, 0, 1, 3);
    grid->addWidget(IndexLabel, 4, 0, 1, 3);
    AColShape = Sample(panel2, "AColShape", QString());
    grid->addWidget(AColShape, 5, 0);
    column->addWidget(panel2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PalScrollBox");
    // The bar's constructor already reads the frame's picture to size itself, so frame must be set
    // by then, as the initialiser list ensures. The bar has no parent until setWidget hands it to
    // the scroll area, which then owns it.
    PalPaintBox = new PaletteBar(*this);
    scroll->setWidget(PalPaintBox);
    scroll->setFixedWidth(72);
    column->addWidget(scroll, 1);

    AColTimer1.setInterval(3000);
    connect(&AColTimer1, &QTimer::timeout, this, &EditorColourPanel::AColTimer1Timer);
    connect(ColorChangeBtn, &QPushButton::clicked, this, &EditorColourPanel::ColorChangeBtnClick);
    // A QFrame has no click signal, so presses and moves on the samples are caught in eventFilter.
    Shape1->installEventFilter(this);
    Shape2->installEventFilter(this);
    // Running the tick by hand gives the labels their "--" text and hides the swatch before
    // anything is hovered.
    AColTimer1Timer();
    Refresh();
}

QString EditorColourPanel::Text(int n) const { return ToQString(translation.LanguageMessage(n)); }

void EditorColourPanel::Refresh() {
    Fill(Shape1, ValueColour(frame, frame.col1));
    Fill(Shape2, ValueColour(frame, frame.col2));
    // The number of colours may have changed with the picture, so the bar is resized before it is
    // repainted.
    PalPaintBox->Fit();
    PalPaintBox->update();
}

void EditorColourPanel::ShowColourInfo(int red, int green, int blue, const QString& indexText) {
    RedLabel->setText(Text(92) + QString::number(red));
    GreenLabel->setText(Text(93) + QString::number(green));
    BlueLabel->setText(Text(94) + QString::number(blue));
    IndexLabel->setText(Text(95) + indexText);
    Fill(AColShape, QColor(red, green, blue));
    AColShape->show();
    // Starting a running timer restarts it, so the three seconds count from the latest hover
    // event.
    AColTimer1.start();
}

void EditorColourPanel::AColTimer1Timer() {
    RedLabel->setText(Text(92) + "--");
    GreenLabel->setText(Text(93) + "--");
    BlueLabel->setText(Text(94) + "--");
    IndexLabel->setText(Text(95) + "--");
    Fill(AColShape, QColor(0x80, 0x80, 0x80));
    AColShape->hide();
    // The timer repeats by default; stopping it here makes it fire once after a hover.
    AColTimer1.stop();
}

void EditorColourPanel::ColorChangeBtnClick() {
    // Both values are read before either is set; otherwise the second setter would get the value
    // just written.
    const uint32_t one = frame.col1, two = frame.col2;
    frame.setcol1(two);
    frame.setcol2(one);
    Refresh();
}

void EditorColourPanel::ChooseSampleColour(bool foreground) {
    const uint32_t value = foreground ? frame.col1 : frame.col2;
    const QColor chosen = QColorDialog::getColor(ValueColour(frame, value), this);
    // Cancelling the colour dialog gives an invalid colour, and the frame stays as it is.
    if (!chosen.isValid()) return;
    uint32_t colour = static_cast<uint32_t>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
    // The sample may then show a somewhat different colour from the chosen one, as only colours of
    // the palette can be used.
    if (frame.Paletted())
        colour = static_cast<uint32_t>(NearestPaletteIndex(PaletteOf(frame.di), static_cast<uint8_t>(chosen.red()),
                                                           static_cast<uint8_t>(chosen.green()),
                                                           static_cast<uint8_t>(chosen.blue())));
    if (foreground) frame.setcol1(colour);
    else frame.setcol2(colour);
    Refresh();
}

bool EditorColourPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool one = watched == Shape1;
    if ((one || watched == Shape2) && event->type() == QEvent::MouseButtonPress) {
        ChooseSampleColour(one);
        // The press is consumed here, while a move is still passed on to the base class after the
        // labels are updated.
        return true;
    }
    if ((one || watched == Shape2) && event->type() == QEvent::MouseMove) {
        const uint32_t value = one ? frame.col1 : frame.col2;
        const QColor c = ValueColour(frame, value);
        const bool paletted = frame.di.poi && DibBitCount(frame.di) < 24;
        ShowColourInfo(c.red(), c.green(), c.blue(), paletted ? " " + QString::number(value) : QString("--"));
    }
    return QWidget::eventFilter(watched, event);
}

PaletteBar::PaletteBar(EditorColourPanel& panel) : QWidget(nullptr), panel_(panel), picker_(ColourPickerImage()) {
    setObjectName("PalPaintBox");
    setMouseTracking(true);
    Fit();
}

int PaletteBar::ColourCount() const {
    const dib& d = panel_.frame.di;
    // The cap keeps the shift within an int: 4 bits give 16 colours, 8 bits 256, and 32 bits count
    // as 1 << 24. More than 256 switches the bar to the picker.
    return d.poi ? 1 << std::min(DibBitCount(d), 24) : 0;
}

void PaletteBar::Fit() {
    const int n = ColourCount();
    // Palette rows hold two cells and are 12 pixels apart: 16 colours need 8 rows and 101 pixels,
    // 256 need 1541, and without a picture 5 remain.
    if (n > 256) setFixedSize(52, 96);
    else setFixedSize(29, (n / 2) * 12 + 5);
}

int PaletteBar::CellAt(int X, int Y) const {
    const int n = ColourCount();
    if (n > 256) return -1;
    // A cell answers to 11 pixels each way, which leaves a gap of one. X = 20, Y = 30 lies in
    // column 1 (17 to 27) and row 2 (29 to 39), giving cell 5; X = 16 falls between the columns.
    for (int i = 0; i < n / 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (X >= j * 12 + 5 && X <= j * 12 + 15 && Y >= i * 12 + 5 && Y <= i * 12 + 15) return 2 * i + j;
    return -1;
}

void PaletteBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int n = ColourCount();
    if (n > 256) {
        // The picker is 48 pixels wide and is stretched to 50, hence the smooth scaling.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(2, 0, 50, 96), picker_);
        return;
    }
    painter.setPen(Qt::black);
    for (int i = 0; i < n / 2; ++i)
        for (int j = 0; j < 2; ++j) {
            painter.setBrush(ValueColour(panel_.frame, static_cast<uint32_t>(2 * i + j)));
            painter.drawRect(j * 12 + 5, i * 12 + 5, 9, 9);  // 10 x 10 with the outline
        }
}

void PaletteBar::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    const QPoint p = event->position().toPoint();
    uint32_t colour = 0;
    if (ColourCount() > 256) {
        if (p.x() < 2 || p.x() > 48 || p.y() < 0 || p.y() > 95) return;
        colour = PickerColourAt(p.x(), p.y());
    } else {
        const int cell = CellAt(p.x(), p.y());
        if (cell < 0) return;
        colour = static_cast<uint32_t>(cell);
    }
    // The left button sets the foreground, the right one the background; other buttons were turned
    // away at the top.
    if (button == Qt::LeftButton) panel_.frame.setcol1(colour);
    else panel_.frame.setcol2(colour);
    panel_.Refresh();
}

void PaletteBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (ColourCount() > 256) {
        if (p.x() < 2 || p.x() > 48 || p.y() < 0 || p.y() > 95) return;
        const uint32_t c = PickerColourAt(p.x(), p.y());
        // Nothing is packed above the blue byte, so the shift alone isolates it.
        panel_.ShowColourInfo(c & 0xFF, (c >> 8) & 0xFF, c >> 16, "--");
        return;
    }
    const int cell = CellAt(p.x(), p.y());
    // Between cells the last colour shown simply stays until the timer ticks.
    if (cell < 0) return;
    const QColor c = ValueColour(panel_.frame, static_cast<uint32_t>(cell));
    panel_.ShowColourInfo(c.red(), c.green(), c.blue(), " " + QString::number(cell));
}

}  // namespace halvora
