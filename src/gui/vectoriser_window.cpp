/*
 * Turns a black and white picture into lines and saves them as DXF. A picture comes from a file, a
 * scanner or a page of the open document, goes into model_, and PictureChanged then renews the
 * shown image and its zoom. Recognition, saving and scanning run on the GUI thread between
 * SetWorking(true) and SetWorking(false), while a Sink handles events and passes on the cancel
 * flag. Because events are handled meanwhile, running_ has to keep a second job from starting and
 * the window from closing. Positions of lines and scale are kept in picture pixels; zoom()
 * converts them for the screen.
 */
#include "gui/vectoriser_window.h"

#include "foundation/translation.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/dxf_panel.h"
#include "gui/page_view.h"
#include "gui/vectoriser_dialogs.h"
#include "export/vector_picture.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "platform/scanner.h"
#include "render/page_picture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace halvora {

namespace {

constexpr char kGroup[] = "MirendoForm";

// The model and the picture writer take file names as bytes, so the name is converted to the
// encoding Qt uses for local files.
std::string LocalFile(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The 1-bit picture as an image of its two colours, row for row.
QImage MonoImage(const dib& picture) {
    // No picture, or one of another depth, gives a null image, for which the view draws nothing.
    if (picture.poi == nullptr || DibBitCount(picture) != 1) return {};
    const int32_t w = DibWidth(picture), h = DibHeight(picture);
    QImage image(w, h, QImage::Format_Mono);
    if (image.isNull()) return {};
    // A 0 bit shows black and a 1 bit white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // The bytes that hold one row's pixels: 17 pixels need (17 + 7) / 8 = 3. Rows are copied one
    // at a time because the padding after these bytes may differ between the two pictures, and
    // TopRow hands them out from the top.
    const auto bytes = static_cast<size_t>((w + 7) / 8);
    for (int32_t y = 0; y < h; ++y) std::memcpy(image.scanLine(y), picture.TopRow(y), bytes);
    return image;
}

}  // namespace

// Captions and the cancel request while recognition or a save runs: events are handled every
// 40 ms so that the Cancel button, Escape and repaints work.
class TMirendoForm::Sink final : public RecognitionSink {
public:
    explicit Sink(TMirendoForm& form) : form_(form) { timer_.start(); }
    void caption(int message) override {
        form_.setWindowTitle(ToQString(form_.translation_.LanguageMessage(message)));
        Pump();
    }
    // Called again and again by the running work. A click on Cancel is handled inside Pump and
    // sets globalbreakit, so the same call can already return true. The flag stays set until the
    // next job starts.
    bool cancelled() override {
        if (timer_.elapsed() >= 40) Pump();
        return form_.globalbreakit;
    }
    // Keeps a copy of the line for the view. update() only asks for a repaint, which happens when
    // events are next handled.
    void found(const VecPolyline& line) override {
        form_.found_.push_back(line);
        form_.PaintBox1->update();
    }

private:
    // Handlers of this window can run inside this call, in the middle of a job; those that start
    // or end something must look at running_ first. The clock restarts after the events, so the
    // time spent on them does not count towards the next 40 ms.
    void Pump() {
        QCoreApplication::processEvents();
        timer_.restart();
    }
    TMirendoForm& form_;
    QElapsedTimer timer_;
};

// Created without a parent because the scroll area takes ownership in setWidget. Mouse tracking
// delivers moves with no button held, which the scale line needs between its two clicks.
VectorView::VectorView(TMirendoForm& form) : QWidget(nullptr), form_(form) {
    setObjectName("PaintBox1");
    setMouseTracking(true);
}

// Draws from back to front: the picture or a white ground, then the red lines, or in their place
// the blue scale segment while its second end is being chosen.
void VectorView::paintEvent(QPaintEvent*) {
    const double z = form_.zoom();
    const Vectoriser& model = form_.model_;
    if (model.picture().poi == nullptr) return;
    const QSize size(static_cast<int>(model.width() * z), static_cast<int>(model.height() * z));
    QPainter painter(this);
    if (form_.ViewPicCheck->isChecked())
        painter.drawImage(QRect(QPoint(0, 0), size), form_.image_);
    else
        painter.fillRect(rect(), Qt::white);
    // Picture position to screen pixel, cut to whole pixels: at 150 % the position 10.5 becomes
    // 15.75 and is drawn at 15.
    auto at = [z](double x, double y) { return QPoint(static_cast<int>(x * z), static_cast<int>(y * z)); };
    const bool placing = form_.inscale_ && form_.scalemode_ == 1;
    if (!placing && form_.ShowLinesCheck->isChecked()) {
        painter.setPen(QPen(Qt::red, 1));
        // The model's lines and those reported by the running job. SetWorking empties found_ at
        // both ends of a job, so a finished line is not drawn from both lists.
        const std::vector<VecPolyline>* shown[] = {&model.plines(), &form_.found_};
        for (const std::vector<VecPolyline>* lines : shown) {
            for (const VecPolyline& line : *lines) {
                QPolygon polygon;
                polygon.reserve(static_cast<int>(line.size()));
                for (const VecPoint& p : line) polygon << at(p.x, p.y);
                painter.drawPolyline(polygon);
            }
        }
    }
    if (placing) {
        painter.setPen(QPen(Qt::blue, 2));
        painter.drawLine(at(form_.scalex_, form_.scaley_), at(form_.scalex2_, form_.scaley2_));
    }
}

// Counts only while a scale is being drawn. Dividing by the zoom gives picture pixels: a click at
// 300 with 150 % is position 200. The zoom field starts at 10 %, so the divisor is never zero.
void VectorView::mousePressEvent(QMouseEvent* event) {
    if (!form_.inscale_ || event->button() != Qt::LeftButton) return;
    const double z = form_.zoom();
    form_.ScaleClick(event->position().x() / z, event->position().y() / z);
}

// Lets the free end of the segment follow the mouse once the first end is set.
void VectorView::mouseMoveEvent(QMouseEvent* event) {
    if (!form_.inscale_ || form_.scalemode_ != 1) return;
    const double z = form_.zoom();
    form_.scalex2_ = event->position().x() / z;
    form_.scaley2_ = event->position().y() / z;
    update();
}

TMirendoForm::TMirendoForm(Translation& translation, QWidget* parent)
    : QDialog(parent), translation_(translation), boxes_(std::make_unique<BoxMessageSink>(this)),
      scanner_(MakeScanner()) {
    setObjectName("MirendoForm");
    // A plain pointer to the sink that boxes_ owns; messages go through it, so another sink can be
    // put in its place.
    messages_ = boxes_.get();
    maincap_ = tr("Vorlund Mirendo 3.0");
    setWindowTitle(maincap_);
    // The controls must exist before the stored options are put into them and before ResizeView
    // reads the zoom field.
    BuildControls();
    LoadStoredOptions();
    image_ = MonoImage(model_.picture());
    ResizeView();
    resize(1000, 700);
}

TMirendoForm::~TMirendoForm() = default;

void TMirendoForm::BuildControls() {
    auto* layout = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    PaintBox1 = new VectorView(*this);
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    layout->addWidget(ScrollBox1, 1);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Enter in a number field must not press one of these buttons, some of which start long
        // work.
        b->setAutoDefault(false);
        return b;
    };
    auto spin = [this](const char* name, int low, int high, int step, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(name);
        s->setRange(low, high);
        s->setSingleStep(step);
        s->setValue(value);
        return s;
    };
    auto row = [this](QGridLayout* grid, int r, const QString& label, QWidget* field, const QString& unit = {}) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(field, r, 1);
        if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, this), r, 2);
    };

    OpenPicsBtn = button("OpenPicsBtn", tr("Open picture..."));
    SavePicBtn = button("SavePicBtn", tr("Save picture..."));
    SelectScannerBtn = button("SelectScannerBtn", tr("Select scanner"));
    ScanBtn = button("ScanBtn", tr("Scan..."));
    for (QPushButton* b : {OpenPicsBtn, SavePicBtn, SelectScannerBtn, ScanBtn}) side->addWidget(b);

    auto* grid = new QGridLayout;
    ZoomEd = spin("ZoomEd", 10, 1000, 5, 100);
    row(grid, 0, tr("Zoom:"), ZoomEd, tr("%"));
    SchwellEd = spin("SchwellEd", 1, 99, 1, 50);
    row(grid, 1, tr("Threshold for black/white separation:"), SchwellEd, tr("%"));
    AbwEd = new QDoubleSpinBox(this);
    AbwEd->setObjectName("AbwEd");
    AbwEd->setRange(0, 100);
    AbwEd->setSingleStep(0.1);
    AbwEd->setDecimals(1);
    AbwEd->setValue(1.0);
    row(grid, 2, tr("Deviation form the original in pixels:"), AbwEd);
    grid->addWidget(new QLabel(tr("(greater value=not so excat but fewer lines)"), this), 3, 0, 1, 3);
    SkaleOutEd = spin("SkaleOutEd", 10, 1000, 5, 100);
    row(grid, 4, tr("Scale output:"), SkaleOutEd, tr("%"));
    side->addLayout(grid);

    ShowLinesCheck = new QCheckBox(tr("Show recognized lines"), this);
    ShowLinesCheck->setObjectName("ShowLinesCheck");
    ShowLinesCheck->setChecked(true);
    ViewPicCheck = new QCheckBox(tr("Show original picture"), this);
    ViewPicCheck->setObjectName("ViewPicCheck");
    ViewPicCheck->setChecked(true);
    side->addWidget(ShowLinesCheck);
    side->addWidget(ViewPicCheck);

    ErkennenBtn = button("ErkennenBtn", tr("Recognize outlines"));
    SaveDXFBtn1 = button("SaveDXFBtn1", tr("Save as DXF file..."));
    BitBtnXP2 = button("BitBtnXP2", tr("Recognize mid lines"));
    BitBtnXP3 = button("BitBtnXP3", tr("Save as DXF file..."));
    auto* outlines = new QHBoxLayout;
    outlines->addWidget(ErkennenBtn);
    outlines->addWidget(SaveDXFBtn1);
    auto* midlines = new QHBoxLayout;
    midlines->addWidget(BitBtnXP2);
    midlines->addWidget(BitBtnXP3);
    side->addLayout(outlines);
    side->addLayout(midlines);

    auto* arcs = new QGroupBox(tr("Arc recognition"), this);
    auto* arcGrid = new QGridLayout(arcs);
    KreisBogenCheck = new QCheckBox(tr("Recognize arcs (slow)"), arcs);
    KreisBogenCheck->setObjectName("KreisBogenCheck");
    arcGrid->addWidget(KreisBogenCheck, 0, 0, 1, 2);
    AbweichEd = new QDoubleSpinBox(arcs);
    AbweichEd->setObjectName("AbweichEd");
    AbweichEd->setDecimals(5);
    AbweichEd->setRange(0, 1000000);
    AbweichEd->setValue(1.0);  // pixels of the picture
    row(arcGrid, 1, tr("Maximum deviation from line and arc:"), AbweichEd);
    Test2Ed = spin("Test2Ed", 1, 1000, 1, 100);
    row(arcGrid, 2, tr("Test line on X points:"), Test2Ed);
    TestEd = spin("TestEd", 1, 1000, 1, 100);
    row(arcGrid, 3, tr("Test arc on X points:"), TestEd);
    side->addWidget(arcs);

    DrawScaleBtn = button("DrawScaleBtn", tr("Draw scale into picture (to scale the DXF output)..."));
    BreakBtn = button("BreakBtn", tr("Cancel"));
    BackBtn = button("BackBtn", tr("Return to Halvora"));
    side->addWidget(DrawScaleBtn);
    side->addStretch();
    side->addWidget(BreakBtn);
    side->addWidget(BackBtn);

    // Without a scanning library in this build the scan buttons have nothing to offer.
    SelectScannerBtn->setEnabled(scanner_->available());
    ScanBtn->setEnabled(scanner_->available());

    // Connected after the starting values are set, so building the controls runs none of these
    // handlers.
    connect(ZoomEd, &QSpinBox::valueChanged, this, [this] { ResizeView(); });
    connect(SkaleOutEd, &QSpinBox::valueChanged, this, [this] { PaintBox1->update(); });
    connect(ShowLinesCheck, &QCheckBox::toggled, this, [this] {
        PaintBox1->update();
        StoreOptions();
    });
    connect(ViewPicCheck, &QCheckBox::toggled, this, [this] { PaintBox1->update(); });
    connect(KreisBogenCheck, &QCheckBox::toggled, this, [this] { StoreOptions(); });
    // A new deviation goes to the model at once and the view is drawn again, without a new press
    // of a recognition button.
    connect(AbwEd, &QDoubleSpinBox::valueChanged, this, [this] {
        model_.SetDeviation(AbwEd->value());
        PaintBox1->update();
        StoreOptions();
    });
    connect(OpenPicsBtn, &QPushButton::clicked, this, [this] { OpenPicsBtnClick(); });
    connect(SavePicBtn, &QPushButton::clicked, this, [this] { SavePicBtnClick(); });
    connect(ErkennenBtn, &QPushButton::clicked, this, [this] { Recognise(false); });
    connect(BitBtnXP2, &QPushButton::clicked, this, [this] { Recognise(true); });
    connect(SaveDXFBtn1, &QPushButton::clicked, this, [this] { SaveDXFBtnClick(false); });
    connect(BitBtnXP3, &QPushButton::clicked, this, [this] { SaveDXFBtnClick(true); });
    connect(SelectScannerBtn, &QPushButton::clicked, this, [this] { SelectScannerBtnClick(); });
    connect(ScanBtn, &QPushButton::clicked, this, [this] { ScanBtnClick(); });
    connect(DrawScaleBtn, &QPushButton::clicked, this, [this] { DrawScale(); });
    // Only raises the flag; the running job sees it the next time it asks its sink.
    connect(BreakBtn, &QPushButton::clicked, this, [this] { globalbreakit = true; });
    // During a job this cancels but leaves the window open, since the job's calls are still on the
    // stack and use the form. A further press closes it once the job has ended.
    connect(BackBtn, &QPushButton::clicked, this, [this] {
        globalbreakit = true;
        if (!running_) accept();
    });
}

void TMirendoForm::LoadStoredOptions() {
    const auto storage = TMainForm::FormStorage();
    storage->beginGroup(kGroup);
    AbwEd->setValue(storage->value("AbwEd", 1.0).toDouble());
    KreisBogenCheck->setChecked(storage->value("KreisBogenCheck", false).toBool());
    ShowLinesCheck->setChecked(storage->value("ShowLinesCheck", true).toBool());
    storage->endGroup();
    // Set directly as well, because a spin box sends no signal when the stored number equals the
    // one it already shows.
    model_.SetDeviation(AbwEd->value());
}

void TMirendoForm::StoreOptions() const {
    const auto storage = TMainForm::FormStorage();
    storage->beginGroup(kGroup);
    storage->setValue("AbwEd", AbwEd->value());
    storage->setValue("KreisBogenCheck", KreisBogenCheck->isChecked());
    storage->setValue("ShowLinesCheck", ShowLinesCheck->isChecked());
    storage->endGroup();
}

// Copies the fields into the model's settings. OpenPic, UseScannedDib, Recognise and SaveDxfTo
// call it first, so the model works with what the window shows at that moment.
void TMirendoForm::ReadSettings() {
    VectoriserSettings& s = model_.settings;
    model_.SetDeviation(AbwEd->value());
    s.threshold = SchwellEd->value();
    s.scaleOut = SkaleOutEd->value();
    s.arcs = KreisBogenCheck->isChecked();
    s.arcDeviation = AbweichEd->value();
    s.linePoints = Test2Ed->value();
    s.arcPoints = TestEd->value();
}

double TMirendoForm::zoom() const { return ZoomEd->value() / 100.0; }

void TMirendoForm::Message(int number, const QString& suffix) {
    messages_->show(MessageKind::Error, (ToQString(translation_.LanguageMessage(number)) + suffix).toStdU16String());
}

// Takes over the picture. If the model refuses it, the view and zoom are left alone and false is
// returned.
bool TMirendoForm::UseScannedDib(dib picture) {
    ReadSettings();
    if (!model_.UseScannedDib(std::move(picture))) return false;
    PictureChanged();
    return true;
}

// Gives the view the picture's size times the zoom, from which the scroll area works out its bars:
// 2480 pixels at 50 % make a width of 1240.
void TMirendoForm::ResizeView() {
    const double z = zoom();
    PaintBox1->resize(static_cast<int>(model_.width() * z), static_cast<int>(model_.height() * z));
    PaintBox1->update();
}

void TMirendoForm::PictureChanged() {
    image_ = MonoImage(model_.picture());
    // Needed even though FitZoom may follow: if the fitted zoom equals the present one, the field
    // sends no signal and the view would keep the old picture's size.
    ResizeView();
    // The view's width is known once the window is laid out: a picture given before the window
    // shows is fitted when it does.
    fitPending_ = !isVisible();
    if (!fitPending_) FitZoom();
}

// Goes through the field, which holds the result within 10 to 1000 % and resizes the view through
// its signal when the number changes.
void TMirendoForm::FitZoom() { ZoomEd->setValue(ZoomToFit(ScrollBox1->viewport()->width(), model_.width())); }

void TMirendoForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fitPending_) {
        fitPending_ = false;
        FitZoom();
    }
}

bool TMirendoForm::OpenPic(const QString& file) {
    ReadSettings();
    if (!model_.OpenPic(LocalFile(file))) {
        Message(123, " " + file + "!");
        return false;
    }
    PictureChanged();
    return true;
}

// Brackets every job. The buttons that could start another one are disabled, while Cancel and
// Return stay usable.
void TMirendoForm::SetWorking(bool working) {
    running_ = working;
    // Swapping with an empty vector gives the memory back, which clear() would not have to do.
    std::vector<VecPolyline>().swap(found_);
    for (QPushButton* b : {ErkennenBtn, BitBtnXP2, SaveDXFBtn1, BitBtnXP3, OpenPicsBtn, SavePicBtn, DrawScaleBtn})
        b->setEnabled(!working);
    for (QPushButton* b : {SelectScannerBtn, ScanBtn}) b->setEnabled(!working && scanner_->available());
    // Cleared only at the start: Escape or Return may have raised the flag while nothing ran, and
    // the new job would stop at once.
    if (working) globalbreakit = false;
}

// Returns what the model reports, and false if another job is running. SetWorking(false) drops the
// provisional lines, and the repaint after it shows the model's own. Running out of memory is
// reported only when the controls are usable again.
bool TMirendoForm::Recognise(bool midlines) {
    if (running_) return false;
    ReadSettings();
    SetWorking(true);
    PaintBox1->update();
    Sink sink(*this);
    const bool finished = model_.Recognise(midlines, sink);
    SetWorking(false);
    PaintBox1->update();
    if (model_.outOfMemory()) Message(132, {});
    return finished;
}

// Settings are read again, so a changed output scale counts for this save. True means the file was
// written; of the other results, only an unwritable file and lack of memory show a message.
bool TMirendoForm::SaveDxfTo(bool midlines, const QString& file) {
    if (running_) return false;
    ReadSettings();
    SetWorking(true);
    Sink sink(*this);
    const VectorSaveReport report = model_.SaveDxf(midlines, LocalFile(file), sink);
    SetWorking(false);
    PaintBox1->update();
    // The sink has put progress texts into the title; this brings the window's own name back.
    setWindowTitle(maincap_);
    if (report.result == VectorSaveResult::CannotWrite) Message(124, " " + file);
    if (report.result == VectorSaveResult::OutOfMemory) Message(132, {});
    return report.result == VectorSaveResult::Written;
}

void TMirendoForm::SaveDXFBtnClick(bool midlines) {
    QFileDialog dialog(this, tr("Save as DXF file"), QString(), tr("DXF files (*.dxf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no ending: "plan" becomes "plan.dxf".
    dialog.setDefaultSuffix("dxf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveDxfTo(midlines, dialog.selectedFiles().front());
}

bool TMirendoForm::SavePictureTo(const QString& file, int filter) {
    // The filter number counts from 1: 2 is JPG, 3 is PNG, and anything else, 0 included, is BMP.
    // The ending of the file name plays no part.
    const DibFileType type = filter == 2 ? DibFileType::Jpg : filter == 3 ? DibFileType::Png : DibFileType::Bmp;
    if (SaveDib(model_.picture(), LocalFile(file), static_cast<int32_t>(type))) return true;
    Message(124, " " + file);
    return false;
}

void TMirendoForm::SavePicBtnClick() {
    const QStringList filters{tr("BMP files (*.bmp)"), tr("JPG files (*.jpg)"), tr("PNG files (*.png)")};
    QFileDialog dialog(this, tr("Save picture"), QString(), filters.join(";;"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    // Keeps the ending in step with the filter: with PNG chosen, "scan" becomes "scan.png". The
    // order of the suffixes must match that of the filters.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        static const char* const suffixes[] = {"bmp", "jpg", "png"};
        const auto i = filters.indexOf(f);
        if (i >= 0) dialog.setDefaultSuffix(suffixes[i]);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // indexOf counts from 0, SavePictureTo from 1: the JPG filter has index 1 and is passed as 2.
    // A filter that is not found gives -1 + 1 = 0 and so BMP.
    SavePictureTo(dialog.selectedFiles().front(), static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);
}

void TMirendoForm::OpenPicsBtnClick() {
    // The filter of the add-picture dialog.
    const QString filter = ToQString(translation_.LanguageMessage(67)) +
                           " (*.bmp *.jpg *.jpeg *.png *.tif *.tiff *.gif *.pcx *.tga *.jp2 *.lbm *.iff *.rle *.dib);;" +
                           ToQString(translation_.LanguageMessage(68)) + " (*)";
    const QStringList files = QFileDialog::getOpenFileNames(this, ToQString(translation_.LanguageMessage(90)), QString(),
                                                            filter, nullptr, QFileDialog::DontUseNativeDialog);
    for (const QString& file : files) OpenPic(file);  // the last one stays
}

// Only arms the view; the segment comes from the clicks that follow. Starting at 0 also discards a
// segment that was half drawn.
void TMirendoForm::DrawScale() {
    inscale_ = true;
    scalemode_ = 0;
}

// scalemode_ counts the clicks. The first sets both ends to the same point, from which the second
// end follows the mouse; the next fixes it and asks for the length. Whenever that fails, the count
// goes back to 1, so the first end is kept and the next click tries again.
void TMirendoForm::ScaleClick(double x, double y) {
    ++scalemode_;
    if (scalemode_ == 1) {
        scalex_ = scalex2_ = x;
        scaley_ = scaley2_ = y;
        return;
    }
    scalex2_ = x;
    scaley2_ = y;
    TScaleDXFForm dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        scalemode_ = 1;  // the next click places the second end again
        return;
    }
    // A segment whose ends coincide cannot give a scale whatever length was entered, so the
    // model's answer decides whether drawing ends.
    if (!model_.SetScale(scalex_, scaley_, scalex2_, scaley2_, dialog.value())) {
        messages_->show(MessageKind::Warning,
                        translation_.TranslateText(u"The scale segment has no length. Click its second end again."));
        scalemode_ = 1;
        return;
    }
    inscale_ = false;
    PaintBox1->update();
}

void TMirendoForm::SelectScannerBtnClick() {
    const std::vector<ScannerDevice> devices = scanner_->Devices();
    if (devices.empty()) {
        messages_->show(MessageKind::Information, translation_.TranslateText(u"No scanner found."));
        return;
    }
    QStringList names;
    int current = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        names << QString::fromStdString(devices[i].label);
        // Preselects the scanner in use; if it is not in the list, the first entry is offered.
        if (devices[i].name == scanner_->chosen()) current = static_cast<int>(i);
    }
    bool ok = false;
    const QString picked = QInputDialog::getItem(this, tr("Select scanner"), tr("Scanner:"), names, current, false, &ok);
    // The list is not editable, so an accepted text is one of the names and its index leads back
    // to the device.
    if (ok) scanner_->Choose(devices[static_cast<size_t>(names.indexOf(picked))].name);
}

void TMirendoForm::ScanBtnClick() {
    if (running_) return;
    SetWorking(true);
    Sink sink(*this);
    dib picture;
    std::string error;
    // The scanner asks the sink through this callback, which also keeps the window responsive
    // during the scan.
    const bool scanned = scanner_->Scan(picture, error, [&sink] { return sink.cancelled(); });
    SetWorking(false);
    setWindowTitle(maincap_);
    // The job is over before the picture is handed on, so the new picture meets a usable window. A
    // scan that gives neither a picture nor an error text ends without a message.
    if (scanned) {
        UseScannedDib(std::move(picture));
    } else if (!error.empty()) {
        messages_->show(MessageKind::Error, QString::fromStdString(error).toStdU16String());
    }
}

// Closing the window from its title bar comes here as well, through the dialog's close event.
void TMirendoForm::reject() {
    // Escape cancels running work; it closes the window only when nothing runs.
    globalbreakit = true;
    if (!running_) QDialog::reject();
}

void ExportalsDXFDatei1Click(TMainForm& form, dib picture) {
    // The window is made once and found again by the object name its constructor sets, so the
    // fields keep their numbers between uses. The main form is its parent and deletes it.
    auto* window = form.findChild<TMirendoForm*>("MirendoForm");
    if (window == nullptr) window = new TMirendoForm(form.doc().translation, &form);
    // Given before exec(), so the window is not visible yet and the zoom is fitted when it shows.
    window->UseScannedDib(std::move(picture));
    window->exec();
}

// Paints the current page at a chosen resolution and opens the vectoriser with the picture.
// Nothing happens for an empty document or when the resolution dialog is cancelled.
void ConverttoPicExportasDXFActionExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    TBitmapResolutionSimpleForm resolution(&form);
    if (resolution.exec() != QDialog::Accepted) return;
    const double dpi = form.view().dpi();
    // The chosen resolution expressed for a view of the given dpi: 200 DPI with a view at 96 gives
    // 200 * 72 / 96 = 150.
    const double zoom = resolution.resolution() * 72.0 / dpi;
    const double page = std::nearbyint(doc.view.pageed);
    dib picture;
    // The tests run from left to right: a page number that is not finite or lies outside 1 to the
    // page count never reaches the cast or the painting.
    if (std::isfinite(page) && page >= 1 && page <= static_cast<double>(doc.pages.count) &&
        PaintPageToDib(doc, form, static_cast<int32_t>(page), zoom, dpi, picture))
        ExportalsDXFDatei1Click(form, std::move(picture));
    // Runs whether or not a picture was made, and only after the modal window has closed; the main
    // view is then drawn afresh.
    deinterpretall(doc);
    form.view().DelAllPageBits();
    form.view().PaintBox1Paint();
}

// Enables the menu action, if the form has one, and the panel's button, and leads both to the same
// command. Call it once for a form: a second call would connect them again and one click would run
// the command twice.
void ConnectVectoriser(TMainForm& form) {
    if (QAction* convert = form.action("ConverttoPicExportasDXFAction")) {
        convert->setEnabled(true);
        QObject::connect(convert, &QAction::triggered, &form, [&form] { ConverttoPicExportasDXFActionExecute(form); });
    }
    QPushButton* button = form.dxfPanel().BitBtn3;
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, &form, [&form] { ConverttoPicExportasDXFActionExecute(form); });
}

}  // namespace halvora
