// The editor window: its controls, the hand-over of a picture, the two ways back, zoom, caption
// and placement.
#include "gui/imageeditor/editor_window.h"

#include "foundation/translation.h"
#include "gui/imageeditor/commands/editor_commands.h"
#include "gui/imageeditor/dialogs/add_text_form.h"
#include "gui/imageeditor/dialogs/colour_panel.h"
#include "gui/imageeditor/dialogs/tool_options.h"
#include "gui/imageeditor/image_view.h"
#include "gui/translate_components.h"
#include "imageeditor/hsl_colour.h"
#include "platform/dib/dib_library.h"
#include "platform/scanner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace halvora {

// The frame's operations drive the progress bar at the bottom.
class TDIBMainForm::BarProgress final : public Progress {
public:
    explicit BarProgress(TDIBMainForm& form) : form_(form) {}
    void step(int percent) override {
        // The frame gets this object in the constructor's initialiser list, long before the bar is
        // created, hence the null check. Percentages outside 0 to 100 are pulled to the nearer
        // end.
        if (form_.ShowProzent) form_.ShowProzent->setValue(std::clamp(percent, 0, 100));
    }
    void status(std::u16string_view) override {}
    // The frame's operations cannot be stopped through this object; they run to their end.
    bool cancelled() const override { return false; }

private:
    TDIBMainForm& form_;
};

// The frame's messages go wherever the window's go.
class TDIBMainForm::ForwardSink final : public MessageSink {
public:
    explicit ForwardSink(TDIBMainForm& form) : form_(form) {}
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        // The window is asked for its sink at each message, so no pointer is held here that could
        // go stale when the sink is exchanged.
        form_.messages().show(kind, text, caption);
    }

private:
    TDIBMainForm& form_;
};

namespace {

// The INI format is named explicitly so that the settings go to a file on every platform, the
// Windows registry included among what is avoided. The two names decide where that file lies;
// changing them loses the stored placement. QSettings cannot be copied, so it is handed out by
// pointer, and its destructor writes pending changes.
std::unique_ptr<QSettings> Storage() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vorlund", "Halvora 3");
}

// A white picture of the size at 24 bits.
dib WhitePicture(int32_t width, int32_t height) {
    dib d;
    newdib(d, width, height, 24);
    // All bytes at 255 give white at 24 bits. The cast widens the product before the
    // multiplication, so a large picture does not overflow 32 bits. If newdib gives no pixels, the
    // empty dib is returned and NewWindow skips loading it.
    if (d.poi) std::memset(d.poi, 255, static_cast<size_t>(d.bytew) * height);
    return d;
}

}  // namespace

// The frame takes references to the forwarding sink, the progress object and the random generator,
// so these are made before it and must outlive it. The rest of the body builds the widgets first,
// then connects the callbacks, and loads a picture last.
TDIBMainForm::TDIBMainForm(Translation& translation, const std::filesystem::path& progpath, QWidget* parent)
    : QDialog(parent),
      translation_(translation),
      progpath_(progpath),
      boxes_(std::make_unique<BoxMessageSink>(this)),
      messages_(boxes_.get()),
      forward_(std::make_unique<ForwardSink>(*this)),
      progress_(std::make_unique<BarProgress>(*this)),
      random_(static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count())),
      frame_(std::make_unique<ImageFrame>(*forward_, *progress_, random_)) {
    setObjectName("DIBMainForm");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromStdU16String(translation_.LanguageMessage(85)));
    // Without tracking, mouseMoveEvent would arrive only while a button is held down.
    setMouseTracking(true);

    scrollBox_ = new TImageScrollBox(*frame_, translation_, this);
    // The panels exist before the tool buttons: the first button's click shows its options.
    colourPanel_ = new EditorColourPanel(*frame_, translation_, this);
    toolOptions_ = new ToolOptionPanel(*frame_, translation_, this);
    RightSidePanel = colourPanel_;
    Panel4 = toolOptions_;
    // The zoom list belongs to the tool options panel; this is a second pointer to it and must not
    // be used once that panel is deleted.
    ZoomBox = toolOptions_->ZoomBox;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("MainMenu1");
    layout->setMenuBar(menuBar_);
    BuildMenus();
    BuildToolBars();

    // The tool bars are found by object name, so these names must match the ones given when the
    // bars are built, and the lookup has to follow BuildToolBars().
    auto* speedPanel = findChild<QToolBar*>("SpeedPanel");
    layout->addWidget(speedPanel);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(findChild<QToolBar*>("SpeedBar1"));
    auto* panel3 = new QWidget(this);
    panel3->setObjectName("Panel3");
    auto* panel3Layout = new QVBoxLayout(panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->addWidget(scrollBox_, 1);
    panel3Layout->addWidget(Panel4);
    middle->addWidget(panel3, 1);
    middle->addWidget(RightSidePanel);
    layout->addLayout(middle, 1);

    auto* speedBar2 = new QToolBar(this);
    speedBar2->setObjectName("SpeedBar2");
    ShowProzent = new QProgressBar(speedBar2);
    ShowProzent->setObjectName("ShowProzent");
    ShowProzent->setRange(0, 100);
    ShowProzent->setValue(0);
    speedBar2->addWidget(ShowProzent);
    layout->addWidget(speedBar2);
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar");
    statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        status_[i] = new QLabel(statusBar);
        status_[i]->setObjectName(i == 0 ? "StatusPanel0" : "StatusPanel1");
        status_[i]->setMinimumWidth(i == 0 ? 250 : 320);
        statusBar->addWidget(status_[i]);
    }
    layout->addWidget(statusBar);
    resize(900, 640);

    // The frame calls back into the window.
    frame_->hooks.updateMenuItems = [this] { UpdateMenuItems(); };
    frame_->hooks.repaint = [this] { Repaint(); };
    frame_->hooks.paletteChanged = [this] { UpdateAllColors(); };
    frame_->hooks.setZoom = [this](int32_t zin, int32_t zout) { SetZoom(zin, zout); };
    scrollBox_->statusText = [this](int panel, const QString& text) { SetStatus(panel, text); };
    // After a gesture the zoom list is matched to the frame. Its signals are blocked meanwhile, so
    // that the new index is not taken for a user's choice and does not start another zoom.
    scrollBox_->gestureDone = [this] {
        UpdateCaption();
        if (ZoomBox->currentIndex() != frame_->ZoomBoxIndex()) {
            const QSignalBlocker block(ZoomBox);
            ZoomBox->setCurrentIndex(frame_->ZoomBoxIndex());
        }
        UpdateMenuItems();
    };
    // The window's own callback is looked up at the moment of the press: it is assigned only
    // later, in WireCommands(), and may be exchanged afterwards.
    scrollBox_->textToolPressed = [this](int32_t X, int32_t Y) {
        if (textToolPressed) textToolPressed(X, Y);
    };
    scrollBox_->pipetteProbe = [this](int32_t x, int32_t y) { ProbeColour(x, y); };
    WireCommands();
    // The queued connection loads the picture from the event loop and not inside the scanner's
    // callback. Queued arguments are copied, and the shared pointer keeps that copy to one and the
    // same dib, whose contents are then moved into the window.
    connect(this, &TDIBMainForm::scannedPicture, this,
            [this](std::shared_ptr<dib> picture) {
                if (picture && picture->poi) NewWindow(std::move(*picture), u"");
            },
            Qt::QueuedConnection);

    // The colour picker for true-colour pictures: hue down, luminance across.
    newdib(pal24dib, 48, 96, 24);
    if (pal24dib.poi == nullptr) {
        messages_->show(MessageKind::Error, translation_.LanguageMessage(132));
    } else {
        for (int32_t y = 0; y < 96; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                // The divisors are the last row and column, so both ends of the range are reached:
                // row 95 gives hue 255, column 0 luminance 0 and column 47 luminance 255.
                const RGBColour c = HueSatLumToRGB(y * 255 / 95, 255, x * 255 / 47);
                // Red goes into the lowest byte, then green, then blue: red 255, green 128, blue 0
                // becomes 0x0080FF.
                setpixel(pal24dib, x, y, static_cast<uint32_t>(c.red | c.green << 8 | c.blue << 16));
            }
        }
    }
    // The clipboard viewer: the paste items follow what the clipboard holds.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateMenuItems(); });
    // Comes last, because loading uses the scroll box, the zoom list, the colour panel and the
    // menus.
    NewWindow(WhitePicture(320, 200), u"NONAME");
}

TDIBMainForm::~TDIBMainForm() {
    // The hooks capture this window, so they are cleared before its parts start to go.
    frame_->hooks = {};
    // The panels read the frame: they go before it does.
    delete colourPanel_;
    // Deleting a child takes it off its parent's list, so QWidget does not delete the panels a
    // second time.
    delete toolOptions_;
    // The scroll box stays a child and is destroyed by the QWidget base, after this class's
    // members are gone. Its callbacks are emptied so that they cannot reach those members.
    scrollBox_->statusText = nullptr;
    scrollBox_->gestureDone = nullptr;
    scrollBox_->pipetteProbe = nullptr;
}

// A null sink brings back the window's own message boxes. A sink passed in is not owned and has to
// live as long as it is set.
void TDIBMainForm::setMessageSink(MessageSink* sink) { messages_ = sink ? sink : boxes_.get(); }

// Made on first use and then kept, so that opening the editor does not wait for a printer and the
// page setup lasts for the life of the window.
QPrinter& TDIBMainForm::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// Made on first use, like the printer, and kept so that the chosen device is still known at the
// next scan.
Scanner& TDIBMainForm::scanner() {
    if (!scanner_) scanner_ = MakeScanner();
    return *scanner_;
}

// An index outside the two panels is pulled to the nearer one: 5 reads panel 1, -1 reads panel 0.
QString TDIBMainForm::statusText(int panel) const { return status_[std::clamp(panel, 0, 1)]->text(); }

void TDIBMainForm::SetStatus(int panel, const QString& text) { status_[std::clamp(panel, 0, 1)]->setText(text); }

// Returns null for a tool that has no button, so callers have to check.
QToolButton* TDIBMainForm::toolButton(FrameTool tool) const {
    const auto it = toolButtons_.find(tool);
    return it == toolButtons_.end() ? nullptr : it->second;
}

void TDIBMainForm::Repaint() { scrollBox_->PictureChanged(); }

// Does what Repaint() does and refreshes the colour panel too, for changes that affect the
// palette.
void TDIBMainForm::UpdateAllColors() {
    scrollBox_->PictureChanged();
    colourPanel_->Refresh();
}

void TDIBMainForm::WireCommands() {
    runCommand = [this](const std::u16string& caption, const std::u16string& menu) {
        // A fresh context is built for each command, so nothing is carried over from one command
        // to the next.
        EditorCommandContext context{*frame_, translation_, this, progpath_, {}};
        return RunEditorCommand(context, caption, menu);
    };
    textToolPressed = [this](int32_t, int32_t) { TextToolPress(*frame_, translation_, this); };
    toolOptions_->onZoomChosen = [this](int32_t zin, int32_t zout) { SetZoom(zin, zout); };
    toolOptions_->askPictureFile = [this]() -> std::filesystem::path {
        const std::optional<QString> file = AskPictureFile();
        // A cancelled file dialog comes back as an empty path. Going through UTF-16 keeps
        // characters outside the local code page.
        return file ? std::filesystem::path(file->toStdU16String()) : std::filesystem::path();
    };
}

void TDIBMainForm::ProbeColour(int32_t x, int32_t y) {
    const dib& d = frame_->di;
    // The pointer may be beyond the picture, so the position is checked before getpixel reads
    // memory.
    if (d.poi == nullptr || x < 0 || y < 0 || x >= DibWidth(d) || y >= DibHeight(d)) return;
    const uint32_t value = getpixel(d, x, y);
    int32_t red = 0, green = 0, blue = 0;
    frame_->GetColorRGB(value, red, green, blue);
    // For a palette picture the raw pixel value is shown beside its colour; a true-colour picture
    // has no such index and shows dashes.
    colourPanel_->ShowColourInfo(red, green, blue, frame_->Paletted() ? " " + QString::number(value) : QString("--"));
}

void TDIBMainForm::UpdateCaption() {
    setWindowTitle(QString::fromStdU16String(frame_->Caption(translation_.LanguageMessage(85))));
}

void TDIBMainForm::LoadIntoFrame(dib picture, const std::u16string& name) {
    // Tool, stroke and capture are dropped before the picture is exchanged, so that a
    // half-finished action cannot go on in the new one. This happens even when LoadPicture then
    // refuses the picture, in which case view and caption stay as they are.
    frame_->PaintZeug = kPaintNone;
    frame_->inPaint = false;
    frame_->Capture = false;
    if (!frame_->LoadPicture(std::move(picture), name)) return;
    frame_->view.h = frame_->view.v = 0;
    scrollBox_->SyncFromFrame();
    // The list only follows the frame here; with signals on, it would ask for a zoom as if the
    // user had chosen one.
    const QSignalBlocker block(ZoomBox);
    ZoomBox->setCurrentIndex(frame_->ZoomBoxIndex());
    UpdateCaption();
}

void TDIBMainForm::NewWindow(dib picture, const std::u16string& name, bool setname) {
    (void)setname;
    // An empty dib leaves the current picture in place, while colours and menus are still
    // refreshed.
    if (picture.poi != nullptr) LoadIntoFrame(std::move(picture), name);
    UpdateAllColors();
    UpdateMenuItems();
}

void TDIBMainForm::ResetForNextUse() {
    frame_->PaintZeug = kPaintNone;
    frame_->inPaint = false;
    LoadIntoFrame(WhitePicture(320, 200), u"NONAME");
    // Cleared after loading, so that the blank picture counts as unchanged whatever the load did
    // to the flag. The caption is then built again from the final state.
    frame_->changed = false;
    cansave = false;
    SaveFilename.clear();
    UpdateCaption();
    UpdateMenuItems();
}

void TDIBMainForm::SetZoom(int32_t zin, int32_t zout) {
    zin = std::clamp(zin, 1, 16);
    // Only one of the two factors may exceed 1, and enlargement wins: a request for 4 and 3
    // becomes 4 and 1.
    zout = zin > 1 ? 1 : std::clamp(zout, 1, 16);
    ImageFrame& f = *frame_;
    scrollBox_->SyncToFrame();
    // The list runs from the largest enlargement to the strongest reduction: 16:1 is entry 0, 2:1
    // entry 14, 1:1 entry 15, 1:2 entry 16 and 1:16 entry 30. The order of the entries in ZoomBox
    // must agree with this.
    const int32_t index = zin >= 2 ? 16 - zin : zout < 2 ? 15 : zout + 14;
    if (ZoomBox->currentIndex() != index) {
        const QSignalBlocker block(ZoomBox);
        ZoomBox->setCurrentIndex(index);
    }
    // The picture point in the middle of the view stays there; a centre beyond the picture is
    // taken as its last column or row.
    int32_t cx = (f.view.h + f.view.clientWidth / 2) * f.zoomout / f.zoomin;
    int32_t cy = (f.view.v + f.view.clientHeight / 2) * f.zoomout / f.zoomin;
    cx = std::clamp(cx, 0, std::max(0, DibWidth(f.di) - 1));
    cy = std::clamp(cy, 0, std::max(0, DibHeight(f.di) - 1));
    // The old factors are needed for the centre above, so they are replaced only now. With view.h
    // 100, a client width of 400 and 2:1, the centre is point (100 + 200) / 2 = 150; at 4:1 the
    // view moves to 150 * 4 - 200 = 400.
    f.zoomin = zin;
    f.zoomout = zout;
    f.view.h = cx * f.zoomin / f.zoomout - f.view.clientWidth / 2;
    f.view.v = cy * f.zoomin / f.zoomout - f.view.clientHeight / 2;
    // Keeps the view inside the zoomed picture. When the picture is smaller than the view, the
    // upper limit is 0 and the picture starts at the edge.
    f.view.h = std::clamp(f.view.h, 0, std::max(0, f.PaintBoxWidth() - f.view.clientWidth));
    f.view.v = std::clamp(f.view.v, 0, std::max(0, f.PaintBoxHeight() - f.view.clientHeight));
    scrollBox_->SyncFromFrame();
    UpdateCaption();
    UpdateMenuItems();
}

void TDIBMainForm::UseChanges() {
    // Set before closing, since the caller learns the outcome from this flag. QDialog handles a
    // close by calling reject(), so the dialog's result code is Rejected on this way out as well.
    overtake = true;
    close();
}

void TDIBMainForm::DontUseChanges() {
    QMessageBox box(QMessageBox::Information, QString::fromStdU16String(translation_.LanguageMessage(2)),
                    QString::fromStdU16String(translation_.LanguageMessage(1)),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    // Anything but OK keeps the editor open with the picture untouched.
    if (box.exec() != QMessageBox::Ok) return;
    overtake = false;
    close();
}

// True means the caller may go on and replace or drop the picture. Answering No returns true with
// the changed flag still set.
bool TDIBMainForm::AskSaveChanges() {
    if (!frame_->changed) return true;
    QMessageBox box(QMessageBox::Critical, QString::fromStdU16String(translation_.LanguageMessage(85)),
                    QString::fromStdU16String(translation_.LanguageMessage(106)),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    SaveFile();
    // The flag decides and not a result of SaveFile(): if it is still set after the save, the
    // caller is told to stop.
    return !frame_->changed;
}

void TDIBMainForm::Undo() {
    if (frame_->CanUndo <= 0) return;
    frame_->LoadFromUndo();
    // The scroll box takes over the frame's restored state before it is painted again.
    scrollBox_->SyncFromFrame();
    Repaint();
    UpdateCaption();
}

void TDIBMainForm::RestorePlacement() {
    const auto s = Storage();
    // On the first run nothing is stored, and the size set in the constructor stands.
    if (s->contains("DIBMainForm/geometry")) restoreGeometry(s->value("DIBMainForm/geometry").toByteArray());
}

void TDIBMainForm::StorePlacement() { Storage()->setValue("DIBMainForm/geometry", saveGeometry()); }

bool TDIBMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Tips from menus and tool buttons arrive here as events and go to the left panel; an
        // empty tip clears it. Returning true keeps the event from travelling on to a parent
        // window.
        SetStatus(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TDIBMainForm::showEvent(QShowEvent* event) {
    // Only "use changes" puts the picture back: every other way out of this showing does not.
    overtake = false;
    // The stored placement is applied at the first showing only, so a reused window stays where
    // the user last left it.
    if (!Introshowed) {
        Introshowed = true;
        RestorePlacement();
    }
    QDialog::showEvent(event);
    // The view's state goes to the frame first and then comes back, so that both agree once the
    // window has its real size.
    scrollBox_->SyncToFrame();
    scrollBox_->SyncFromFrame();
    UpdateCaption();
    UpdateMenuItems();
}

void TDIBMainForm::closeEvent(QCloseEvent* event) {
    StorePlacement();
    QDialog::closeEvent(event);
}

void TDIBMainForm::reject() {
    // Escape and the title bar leave without the changes.
    StorePlacement();
    QDialog::reject();
}

void TDIBMainForm::mouseMoveEvent(QMouseEvent* event) {
    // Reached for moves over the window itself, and puts the general text back into the right
    // panel.
    SetStatus(1, QString::fromStdU16String(translation_.LanguageMessage(105)));
    QDialog::mouseMoveEvent(event);
}

}  // namespace halvora
