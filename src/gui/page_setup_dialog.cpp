// The page setup dialog and its preview.
#include "gui/page_setup_dialog.h"

#include "gui/dialog_buttons.h"
#include "gui/length_fields.h"
#include "gui/number_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

namespace {

QRect Rect(const PreviewRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

PageSetupPreviewBox::PageSetupPreviewBox(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox1");
    setMinimumSize(240, 240);
}

// Asks for the geometry on each paint instead of storing it, so the preview follows the fields,
// the printer and the box size. Without a geometry only the background is drawn.
void PageSetupPreviewBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const std::optional<PageSetupPreview> g = geometry ? geometry() : std::nullopt;
    if (!g) return;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(Rect(g->paper));
    // Without a picture, or when it would have no area, the paper stays blank.
    if (picture.isNull() || g->picture.width <= 0 || g->picture.height <= 0) return;
    // Set only after the paper is drawn, so that the clip cuts the page picture and not the
    // paper's outline.
    p.setClipRect(Rect(g->clip));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(Rect(g->picture), picture);
}

TPageSetupForm::TPageSetupForm(QWidget* parent, QPrinter& printer) : QDialog(parent), printer_(printer) {
    setObjectName("PageSetupForm");
    setWindowTitle(tr("Page setup"));
    DPIEd = LengthBox(this, "DPIEd", 0, 1, 100000);
    DPIEd->setSuffix(tr(" DPI"));
    UsePhysicalResCheck = new QCheckBox(tr("Use physical resolution"), this);
    UsePhysicalResCheck->setObjectName("UsePhysicalResCheck");
    ScaleMode = new QComboBox(this);
    ScaleMode->setObjectName("ScaleMode");
    // The order must match PrintScaleMode, because setValues and values cast between the enum and
    // the list index.
    ScaleMode->addItems({tr("Use percent value to scale "), tr("Scale to fit page for all pages"),
                         tr("Scale to fit page for large pages")});
    ZoomEd = LengthBox(this, "ZoomEd", 0, 1, 100000, 10);
    ZoomEd->setSuffix(" %");
    MoveXEd = LengthBox(this, "MoveXEd", 2, -100000, 100000, 10);
    MoveYEd = LengthBox(this, "MoveYEd", 2, -100000, 100000, 10);
    MarginXEd = LengthBox(this, "MarginXEd", 2, 0, 100000, 10);
    MarginYEd = LengthBox(this, "MarginYEd", 2, 0, 100000, 10);
    PaintBox1 = new PageSetupPreviewBox(this);
    // Evaluated when the box paints, so it reads whatever the fields hold at that moment.
    PaintBox1->geometry = [this] { return previewGeometry(); };
    PrinterSetupBtn = new QPushButton(tr("Printer setup..."), this);
    PrinterSetupBtn->setObjectName("PrinterSetupBtn");
    DefaultBtn = new QPushButton(tr("Default settings"), this);
    DefaultBtn->setObjectName("DefaultBtn");

    auto* form = new QFormLayout;
    form->addRow(tr("Resolution:"), DPIEd);
    form->addRow(UsePhysicalResCheck);
    form->addRow(tr("Scale mode:"), ScaleMode);
    form->addRow(tr("Scale:"), ZoomEd);
    auto* moves = new QGridLayout;
    moves->addWidget(new QLabel(tr("Move"), this), 0, 1);
    moves->addWidget(new QLabel(tr("Margin"), this), 0, 2);
    moves->addWidget(new QLabel(tr("X (mm):"), this), 1, 0);
    moves->addWidget(MoveXEd, 1, 1);
    moves->addWidget(MarginXEd, 1, 2);
    moves->addWidget(new QLabel(tr("Y (mm):"), this), 2, 0);
    moves->addWidget(MoveYEd, 2, 1);
    moves->addWidget(MarginYEd, 2, 2);
    form->addRow(moves);
    form->addRow(PrinterSetupBtn);
    form->addRow(DefaultBtn);
    auto* row = new QHBoxLayout;
    row->addLayout(form);
    row->addWidget(PaintBox1, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(OkCancel(this));

    // Filled before the signals are connected, so the starting values do not trigger the repaint
    // handler.
    setValues(PageSetupValues{});
    auto repaint = [this] { PaintBox1->update(); };
    connect(ScaleMode, &QComboBox::currentIndexChanged, this, repaint);
    for (QDoubleSpinBox* box : {ZoomEd, MoveXEd, MoveYEd, MarginXEd, MarginYEd}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, repaint);
    }
    connect(DefaultBtn, &QPushButton::clicked, this, &TPageSetupForm::DefaultBtnClick);
    connect(PrinterSetupBtn, &QPushButton::clicked, this, &TPageSetupForm::PrinterSetupBtnClick);
}

TPageSetupForm::~TPageSetupForm() = default;

// Stores the page size for previewGeometry and the picture for the box. Until this is called the
// size is 0 x 0 and the picture null.
void TPageSetupForm::setPage(double widthInches, double heightInches, const QImage& picture) {
    pw_ = widthInches;
    ph_ = heightInches;
    PaintBox1->picture = picture;
    PaintBox1->update();
}

// Each field that really changes emits its signal and asks for a repaint, but update() only
// schedules one, so Qt merges them into a single paint.
void TPageSetupForm::setValues(const PageSetupValues& v) {
    DPIEd->setValue(v.dpi);
    UsePhysicalResCheck->setChecked(v.usePhysicalResolution);
    ScaleMode->setCurrentIndex(static_cast<int>(v.scaleMode));
    ZoomEd->setValue(v.scale);
    MoveXEd->setValue(v.moveX);
    MoveYEd->setValue(v.moveY);
    MarginXEd->setValue(v.marginX);
    MarginYEd->setValue(v.marginY);
}

PageSetupValues TPageSetupForm::values() const {
    PageSetupValues v;
    v.dpi = DPIEd->value();
    v.usePhysicalResolution = UsePhysicalResCheck->isChecked();
    v.scaleMode = static_cast<PrintScaleMode>(ScaleMode->currentIndex());
    v.scale = ZoomEd->value();
    v.moveX = MoveXEd->value();
    v.moveY = MoveYEd->value();
    v.marginX = MarginXEd->value();
    v.marginY = MarginYEd->value();
    return v;
}

// Read from the printer on each call, so a new paper or resolution shows at the next paint. The
// full rectangle is the whole sheet including its margins: upright A4 at 300 dpi is about 2480 x
// 3508 pixels.
PrinterPage TPageSetupForm::printerPage() const {
    const int dpi = printer_.resolution();
    const QRect paper = printer_.pageLayout().fullRectPixels(dpi);
    return {dpi, paper.width(), paper.height()};
}

// Combines the box's present size, the printer's sheet, the page size from setPage and the current
// fields. It changes nothing, so it may run inside a paint.
std::optional<PageSetupPreview> TPageSetupForm::previewGeometry() const {
    return PageSetupPreviewGeometry(PaintBox1->width(), PaintBox1->height(), printerPage(), pw_, ph_, values());
}

// Replaces all the fields, including the resolution, and leaves the printer's own settings alone.
void TPageSetupForm::DefaultBtnClick() { setValues(PageSetupValues{}); }

// The dialog works directly on the caller's printer, not on the values this form returns. The
// preview is repainted whatever the result, since printerPage reads the printer again.
void TPageSetupForm::PrinterSetupBtnClick() {
    QPrintDialog dialog(&printer_, this);
    dialog.exec();
    PaintBox1->update();
}

std::optional<PageSetupValues> AskPageSetup(QWidget* parent, QPrinter& printer, const PageSetupValues& current,
                                            double widthInches, double heightInches, const QImage& picture) {
    // The form lives only for this call. The values go in before it is shown, and a result other
    // than Accepted gives nullopt, so the caller can keep its current values.
    TPageSetupForm form(parent, printer);
    form.setValues(current);
    form.setPage(widthInches, heightInches, picture);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.values();
}

}  // namespace halvora
