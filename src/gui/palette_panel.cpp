// The colour palette, its read-out and the line-width sample.
#include "gui/palette_panel.h"

#include "annotations/line_styles.h"
#include "gui/gui_services.h"
#include "imageeditor/hsl_colour.h"
#include "model/document_state.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace halvora {

namespace {

// The picture of a line-style button: a thick stroke drawn in the style it stands for.
QIcon LineStyleIcon(std::string_view button, int32_t style) {
    // The button name picks what varies: cap, join or, for other names, the dash. Dashes use a pen
    // of 2 because Qt counts dash patterns in pen widths: {4, 2} becomes 8 pixels drawn and 4 left
    // out, which still repeats within the 28-pixel picture. Caps and joins need the thick pen of 6
    // to be told apart.
    QPixmap picture(28, 18);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black, button == "LineDashStyle" ? 2 : 6);
    if (button == "LineCapStyle") {
        pen.setCapStyle(style == 1 ? Qt::RoundCap : style == 2 ? Qt::SquareCap : Qt::FlatCap);
        p.setPen(pen);
        // The line stops 6 and 8 pixels short of the edges, so a round or square cap, which adds
        // half the pen width (3 pixels) at each end, still fits and shows as a longer stroke than
        // the flat one.
        p.drawLine(QPointF(6, 9), QPointF(20, 9));
    } else if (button == "LineJoinStyle") {
        pen.setJoinStyle(style == 1 ? Qt::RoundJoin : style == 2 ? Qt::BevelJoin : Qt::MiterJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(14, 4), QPointF(23, 15)}));
    } else {
        static const QList<qreal> kDashes[] = {{}, {4, 2}, {2, 2}, {6, 2, 2, 2}, {1, 3}};
        // Style 0 and numbers outside the table keep the solid pen; the check also keeps the index
        // inside kDashes.
        if (style > 0 && style < 5) pen.setDashPattern(kDashes[style]);
        p.setPen(pen);
        p.drawLine(QPointF(2, 9), QPointF(26, 9));
    }
    return QIcon(picture);
}

// Colours here carry red in the low byte, the reverse of Qt's own packed RGB: 0x0000FF is pure
// red.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The number is kept as a property beside the style sheet, so the colour can be read back from the
// frame without parsing the style text.
void Fill(QFrame* shape, uint32_t colour) {
    shape->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(ToQColor(colour).name()));
    shape->setProperty("colour", colour);
}

QString Message(DocumentState& doc, int32_t n) { return ToQString(doc.translation.LanguageMessage(n)); }

}  // namespace

// The colour is computed from the position, not read from the picture. Hue runs down and luminance
// to the right, both scaled to 255 with integer division, at full saturation: x = 25, y = 47 gives
// hue 47 * 255 / 95 = 126 and luminance 23 * 255 / 47 = 124. The range check comes first, so
// neither value turns negative or passes 255.
std::optional<uint32_t> PaletteColourAt(int32_t x, int32_t y) {
    if (x < 2 || x > 48 || y < 0 || y > 95) return std::nullopt;
    const RGBColour c = HueSatLumToRGB(y * 255 / 95, 255, (x - 2) * 255 / 47);
    return static_cast<uint32_t>(c.red) | (static_cast<uint32_t>(c.green) << 8) | (static_cast<uint32_t>(c.blue) << 16);
}

// A point is 1/72 inch: 1.5 points at 96 dpi give 2 pixels. Halves go to the even neighbour in the
// default rounding mode, so 2.5 points at 72 dpi also give 2. Very thin lines give 0, which Qt
// draws as a one-pixel line.
int32_t SamplePenWidth(double linewidth, double dpi) {
    return static_cast<int32_t>(std::nearbyint(linewidth * dpi / 72.0));
}

// The palette picture, stretched from 48 to 50 pixels at x = 2.
class PaletteBox final : public QWidget {
public:
    PaletteBox(PalettePanel& panel, const QImage& picture, QWidget* parent)
        : QWidget(parent), panel_(panel), picture_(picture) {
        setObjectName("PalPaintBox");
        setFixedSize(52, 96);
        // Without tracking, Qt sends move events only while a button is held, and the read-out
        // would not follow a hovering mouse.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(2, 0, 50, 96), picture_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        panel_.PalPaintBoxMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        panel_.PalPaintBoxMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    PalettePanel& panel_;
    // Borrowed, not copied: the image handed to the panel's constructor must outlive this widget.
    const QImage& picture_;
};

class SampleBox final : public QWidget {
public:
    SampleBox(PalettePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setObjectName("PaintBox4");
        setFixedSize(65, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Counts real paints, not requests; Qt may merge several update() calls into one paint.
        ++panel_.samplePaints_;
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QPen pen(ToQColor(panel_.lineColour()));
        pen.setWidth(panel_.samplePenWidth());
        p.setPen(pen);
        const int x = width() / 2, y = height() / 2;
        // A line one pixel long with the pen's default square cap shows as a blob about as thick
        // as the line width. Colour and width are asked from the panel at each paint, so update()
        // is enough after a change.
        p.drawLine(x, y, x + 1, y + 1);
    }

private:
    PalettePanel& panel_;
};

PalettePanel::PalettePanel(DocumentState& doc, const QImage& pal24dib, QWidget* parent)
    : QWidget(parent), doc_(doc) {
    setObjectName("PalettePanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    shape1_ = new QFrame(this);
    shape1_->setObjectName("Shape1");
    shape1_->setToolTip(tr("Line color:"));
    shape2_ = new QFrame(this);
    shape2_->setObjectName("Shape2");
    shape2_->setToolTip(tr("Fill color"));
    for (QFrame* shape : {shape1_, shape2_}) {
        shape->setFixedSize(52, 20);
        column->addWidget(shape);
    }
    palette_ = new PaletteBox(*this, pal24dib, this);
    column->addWidget(palette_);
    red_ = new QLabel(this);
    red_->setObjectName("RedLabel");
    green_ = new QLabel(this);
    green_->setObjectName("GreenLabel");
    blue_ = new QLabel(this);
    blue_->setObjectName("BlueLabel");
    acolShape_ = new QFrame(this);
    acolShape_->setObjectName("AColShape");
    acolShape_->setFixedSize(41, 9);
    for (QWidget* w : {static_cast<QWidget*>(red_), static_cast<QWidget*>(green_), static_cast<QWidget*>(blue_),
                       static_cast<QWidget*>(acolShape_)})
        column->addWidget(w);
    red_->setText("R --");
    green_->setText("G --");
    blue_->setText("B --");
    Fill(acolShape_, 0x808080);
    acolShape_->hide();
    linieEd_ = new QDoubleSpinBox(this);
    linieEd_->setObjectName("LinieEd");
    linieEd_->setRange(0.01, 500);
    linieEd_->setDecimals(2);
    // Set before valueChanged is connected further down, so this starting value does not overwrite
    // the width in the options.
    linieEd_->setValue(1);
    linieEd_->setToolTip(QString::fromStdString(LineWidthHint(1)));
    column->addWidget(linieEd_);
    // The line-style buttons show their style and step to the next one.
    auto* styles = new QHBoxLayout;
    const struct {
        const char* name;
        const char* hint;
        int32_t count;
        int32_t LineStyles::*style;
    } buttons[] = {{"LineCapStyle", "Line cap style", kLineCaps, &LineStyles::cap},
                   {"LineJoinStyle", "Line join style", kLineJoins, &LineStyles::join},
                   {"LineDashStyle", "Line dash style", kLineDashes, &LineStyles::dash}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(b.name);
        button->setToolTip(tr(b.hint));
        button->setIcon(LineStyleIcon(b.name, lineStyles_.*b.style));
        // b is captured by value because the table is local to the constructor, while the click
        // comes later. The member pointer in it selects which field of lineStyles_ the button
        // changes, so one handler serves cap, join and dash.
        connect(button, &QToolButton::clicked, this, [this, button, b] {
            int32_t& style = lineStyles_.*b.style;
            style = NextLineStyle(style, b.count);
            button->setIcon(LineStyleIcon(b.name, style));
        });
        styles->addWidget(button);
    }
    column->addLayout(styles);
    sample_ = new SampleBox(*this, this);
    column->addWidget(sample_);
    column->addStretch();
    // Connected only after sample_ exists, since the handler repaints it. The option, the hint and
    // the sample follow each change; only the call to applyLineWidth is held back by the flag
    // ShowColours sets.
    connect(linieEd_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        doc_.program.options.LinieEd = value;
        linieEd_->setToolTip(QString::fromStdString(LineWidthHint(value)));
        PaintSample();
        if (!setlineednochange_ && applyLineWidth) applyLineWidth(value);
    });
    timer_.setInterval(3000);
    connect(&timer_, &QTimer::timeout, this, [this] { AColTimer1Timer(); });
    ShowColours();
}

QWidget* PalettePanel::palette() const { return palette_; }

uint32_t PalettePanel::lineColour() const { return doc_.objectedit.Shape1; }
uint32_t PalettePanel::fillColour() const { return doc_.objectedit.Shape2; }
double PalettePanel::lineWidth() const { return linieEd_->value(); }

// Falls back to the widget's own resolution while no viewDpi is set.
int32_t PalettePanel::samplePenWidth() const {
    return SamplePenWidth(lineWidth(), viewDpi ? viewDpi() : logicalDpiX());
}

void PalettePanel::ShowColours() {
    Fill(shape1_, doc_.objectedit.Shape1);
    Fill(shape2_, doc_.objectedit.Shape2);
    // setValue emits valueChanged at once, so the flag has to be up around the call; otherwise
    // showing a stored width would apply it to the selected objects.
    setlineednochange_ = true;
    linieEd_->setValue(doc_.program.options.LinieEd);
    setlineednochange_ = false;
    // Needed even after setValue, which emits nothing when the width is unchanged although the
    // line colour may be new.
    PaintSample();
}

void PalettePanel::PaintSample() { sample_->update(); }

// Left sets the line colour, right the fill colour; another button only repaints the sample. The
// document state is written before the callbacks run, so they already find the new colour there.
void PalettePanel::PalPaintBoxMouseDown(Qt::MouseButton button, int32_t x, int32_t y) {
    const std::optional<uint32_t> colour = PaletteColourAt(x, y);
    if (!colour) return;
    if (button == Qt::LeftButton) {
        doc_.objectedit.Shape1 = *colour;
        doc_.program.options.shape1colorsetto = static_cast<int32_t>(*colour);
        Fill(shape1_, *colour);
        // Marked text takes precedence: when the callback reports that it coloured characters, the
        // selected objects are left alone. A fill colour goes to the objects without asking for
        // marked text.
        const bool marked = applyToMarkedText && applyToMarkedText(*colour);
        if (!marked && applyToObjects) applyToObjects(*colour, doc_.objectedit.Shape2, true);
    } else if (button == Qt::RightButton) {
        doc_.objectedit.Shape2 = *colour;
        doc_.program.options.shape2colorsetto = static_cast<int32_t>(*colour);
        Fill(shape2_, *colour);
        if (applyToObjects) applyToObjects(doc_.objectedit.Shape1, *colour, false);
    }
    PaintSample();
}

// Off the palette the last read-out stays until the timer clears it. The colour 0x0080FF reads as
// red 255, green 128, blue 0.
void PalettePanel::PalPaintBoxMouseMove(int32_t x, int32_t y) {
    const std::optional<uint32_t> colour = PaletteColourAt(x, y);
    if (!colour) return;
    red_->setText(Message(doc_, 92) + QString::number(*colour & 0xFF));
    green_->setText(Message(doc_, 93) + QString::number((*colour >> 8) & 0xFF));
    blue_->setText(Message(doc_, 94) + QString::number((*colour >> 16) & 0xFF));
    Fill(acolShape_, *colour);
    acolShape_->show();
    // A running timer is not restarted: the read-out goes 3 s after it appeared.
    if (!timer_.isActive()) timer_.start();
}

void PalettePanel::AColTimer1Timer() {
    red_->setText(Message(doc_, 92) + "--");
    green_->setText(Message(doc_, 93) + "--");
    blue_->setText(Message(doc_, 94) + "--");
    Fill(acolShape_, 0x808080);
    acolShape_->hide();
    // The timer repeats by itself, so it is stopped here; the next move over the palette finds it
    // inactive and starts it again.
    timer_.stop();
}

}  // namespace halvora
