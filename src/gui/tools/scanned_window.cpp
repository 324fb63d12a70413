/*
 * Wraps controls, menus and dialogs around page_, which holds the scanned page. A command changes
 * page_ and then calls Repaint, which brings the caption, the two separation pictures and the edit
 * view up to date. Pictures enter through OpenFromdib, whether from a file, a scanner or the
 * calling code, and leave through GetResultAsDIB, an export or a project file. Opening, scanning,
 * rendering again and closing without a return first ask about unsaved work through AskToSave. The
 * mouse side works on the same flags, such as textinsertmode and bildeinf, which the commands here
 * reset.
 */
#include "gui/tools/scanned_window.h"

#include "foundation/translation.h"
#include "foundation/utf.h"
#include "gui/gui_services.h"
#include "gui/small_controls.h"
#include "gui/status_panels.h"
#include "gui/tools/scanned_typed_text.h"
#include "platform/dib/dib_library.h"
#include "platform/scanner.h"
#include "tools/scanned/page_blits.h"
#include "tools/scanned/sca_file.h"
#include "tools/scanned/scanned_export.h"
#include "tools/scanned/scanned_options.h"
#include "tools/scanned/scanned_texts.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

namespace halvora {

namespace {

const QString kCaption = QStringLiteral("Vorlund Bransel 1.0");

// Converts a 24-bit dib for painting, swapping blue and red because RGB888 has red first. An empty
// dib or another depth gives a null image, which callers have to expect.
QImage ToImage(const dib& d) {
    if (d.poi == nullptr || DibBitCount(d) != 24) return {};
    QImage image(DibWidth(d), DibHeight(d), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* s = d.TopRow(y);
        uchar* t = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            t[3 * x] = s[3 * x + 2];
            t[3 * x + 1] = s[3 * x + 1];
            t[3 * x + 2] = s[3 * x];
        }
    }
    return image;
}

// Takes the low 32 bits of the clock's ticks, so two windows normally start with different values.
uint32_t Seed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

// The model keeps one sink for its life; the window may be given another later.
class TScannedForm::Forward final : public MessageSink {
public:
    explicit Forward(TScannedForm& form) : form_(form) {}
    void show(MessageKind kind, std::u16string_view text, std::u16string_view caption) override {
        // messages_ is read at each call, so page_ can hold this object from the start although
        // messages_ is set later, in the constructor's body.
        form_.messages_->show(kind, text, caption);
    }

private:
    TScannedForm& form_;
};

TScannedForm::TScannedForm(Translation& translation, std::filesystem::path progpath, std::filesystem::path dataFolder,
                           QWidget* parent)
    : QDialog(parent),
      translation_(translation),
      progpath_(std::move(progpath)),
      optionsFile_(std::move(dataFolder) / kScannedOptionsFileName),
      boxes_(std::make_unique<BoxMessageSink>(this)),
      questions_(std::make_unique<DialogPrompter>(this)),
      scanner_(MakeScanner()),
      forward_(std::make_unique<Forward>(*this)),
      page_(*forward_, Seed()) {
    setObjectName("ScannedForm");
    setWindowTitle(kCaption);
    messages_ = boxes_.get();
    prompter_ = questions_.get();
    // The options must be loaded before BuildMenus, which takes the check marks from them.
    // BuildControls must also come first, because it makes the menu bar that BuildMenus fills.
    page_.options = LoadScannedOptions(optionsFile_);
    BuildControls();
    BuildMenus();
    resize(900, 650);
}

TScannedForm::~TScannedForm() = default;

// A null sink brings back the window's own message boxes, so messages_ is not null after the
// constructor.
void TScannedForm::setMessageSink(MessageSink* sink) { messages_ = sink ? sink : boxes_.get(); }
// Takes over the scanner and switches the two buttons to match. The menu entries stay enabled;
// SelectScanner and ScanNow test the scanner themselves.
void TScannedForm::setScanner(std::unique_ptr<Scanner> scanner) {
    scanner_ = std::move(scanner);
    const bool on = scanner_ && scanner_->available();
    for (QPushButton* b : {ScanNowBtn, SelectScannerBtn}) b->setEnabled(on);
}

void TScannedForm::Message(MessageKind kind, const std::u16string& text) { messages_->show(kind, text); }

// Builds the window from top to bottom: menu bar, tools, zoom and text settings, then the two
// tabs. Start values are set before the signals are connected, because the connected code calls
// Repaint, which needs the paint boxes made near the end.
void TScannedForm::BuildControls() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    menus = new QMenuBar(this);
    top->addWidget(menus);
    auto* bar = new QToolBar(this);
    bar->setObjectName("ActionManager1");
    top->addWidget(bar);
    tools = new QActionGroup(this);
    tools->setExclusive(true);
    auto tool = [&](const char* name, const QString& caption) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        tools->addAction(a);
        // triggered comes from the user's choice and not from setChecked, so checking the pointer
        // below does not run ToolChosen in a half-built window.
        connect(a, &QAction::triggered, this, [this] { ToolChosen(); });
        return a;
    };
    tool("Zeiger1", tr("Pointer"))->setChecked(true);
    tool("Hand1", tr("Hand"));
    tool("Zoom1", tr("Zoom"));
    tool("TextEinfgen1", tr("Add text"));
    tool("Bildeinfgen1", tr("Add picture"));
    QAction* back = bar->addAction(tr("Return to Halvora"));
    back->setObjectName("ReturntoHalvora1");
    connect(back, &QAction::triggered, this, [this] { ReturnToHalvora(); });

    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(tr("Zoom:"), panel));
    ZoomEd = new QSpinBox(panel);
    ZoomEd->setObjectName("ZoomEd");
    // ZoomAt and SetZoom clamp to the same 10 to 300; a change of the range has to be made there
    // too.
    ZoomEd->setRange(10, 300);
    ZoomEd->setSingleStep(10);
    ZoomEd->setValue(100);
    row->addWidget(ZoomEd);
    row->addWidget(new QLabel("%", panel));
    FontComboBox1 = new QFontComboBox(panel);
    FontComboBox1->setObjectName("FontComboBox1");
    FontComboBox1->setCurrentFont(QFont("Arial"));
    row->addWidget(FontComboBox1);
    row->addWidget(new QLabel(tr("Font size:"), panel));
    FontSizeEd = new QSpinBox(panel);
    FontSizeEd->setObjectName("FontSizeEd");
    FontSizeEd->setRange(1, 1000);
    FontSizeEd->setValue(24);
    row->addWidget(FontSizeEd);
    FettCheck = new QCheckBox(tr("Bold"), panel);
    FettCheck->setObjectName("FettCheck");
    UnderLineCheck = new QCheckBox(tr("Underlined"), panel);
    UnderLineCheck->setObjectName("UnderLineCheck");
    row->addWidget(FettCheck);
    row->addWidget(UnderLineCheck);
    VarenColorComboBox1 = new TVarenColorComboBox(panel);
    VarenColorComboBox1->setObjectName("VarenColorComboBox1");
    row->addWidget(VarenColorComboBox1);
    row->addStretch(1);
    top->addWidget(panel);
    // The zoom lives in the spin box and in page_. Drawing and mouse code read the copy in page_,
    // so it is set before the repaint.
    connect(ZoomEd, &QSpinBox::valueChanged, this, [this](int z) {
        page_.ZoomEd = z;
        Repaint();
    });
    // The text settings are repainted at once because PaintEdit draws the text being typed with
    // them.
    for (QCheckBox* c : {FettCheck, UnderLineCheck}) connect(c, &QCheckBox::toggled, this, [this] { Repaint(); });
    connect(FontSizeEd, &QSpinBox::valueChanged, this, [this] { Repaint(); });
    connect(FontComboBox1, &QFontComboBox::currentFontChanged, this, [this] { Repaint(); });
    connect(VarenColorComboBox1, &TVarenColorComboBox::colourChanged, this, [this] { Repaint(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    top->addWidget(PageControl1, 1);

    auto* first = new QWidget(PageControl1);
    first->setObjectName("TabSheet1");
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->addWidget(new QLabel(tr("Value to separate text and background (1% - 99%):"), first));
    auto* values = new QHBoxLayout;
    auto spin = [&](const char* name, const QString& label, int value) {
        values->addWidget(new QLabel(label, first));
        auto* s = new QSpinBox(first);
        s->setObjectName(name);
        s->setRange(1, 99);
        s->setValue(value);
        values->addWidget(s);
        return s;
    };
    // A change of these two values does nothing by itself. They are copied into page_ when a
    // picture is opened or when the user asks to render again.
    SchwellEd = spin("SchwellEd", tr("Background:"), 10);
    SchwellWert2Ed = spin("SchwellWert2Ed", tr("Text:"), 50);
    values->addStretch(1);
    firstLayout->addLayout(values);
    firstLayout->addWidget(new QLabel(tr("Choose the values so that on the left side only the background is visible and "
                                         "on the right side only the text is visible."),
                                      first));
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, first);
        b->setObjectName(name);
        // Buttons in a dialog are auto-default, so Enter could press one of them. Here Enter
        // finishes the typed text.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OpenBtn = button("OpenBtn", tr("Open picture..."));
    RenderBlackWhiteBtn = button("RenderBlackWhiteBtn", tr("Render again with new values"));
    ScanNowBtn = button("ScanNow", tr("Scan..."));
    SelectScannerBtn = button("SelectScanner", tr("Select scanner..."));
    EditBtn = button("EditBtn", tr("Edit document..."));
    buttons->addStretch(1);
    firstLayout->addLayout(buttons);
    auto* split = new QSplitter(first);
    ScrollBox1 = new QScrollArea(split);
    ScrollBox1->setObjectName("ScrollBox1");
    // Made without a parent; setWidget hands the box to the scroll area, which then owns it.
    PaintBox1 = new ScannedPictureBox(*this, false);
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox2 = new QScrollArea(split);
    ScrollBox2->setObjectName("ScrollBox2");
    PaintBox2 = new ScannedPictureBox(*this, true);
    ScrollBox2->setWidget(PaintBox2);
    firstLayout->addWidget(split, 1);
    PageControl1->addTab(first, tr("Open/scan document"));

    ScrollBox3 = new QScrollArea(PageControl1);
    ScrollBox3->setObjectName("ScrollBox3");
    ScrollBox3->setBackgroundRole(QPalette::Dark);
    PaintBox3 = new ScannedEditView(*this);
    ScrollBox3->setWidget(PaintBox3);
    PageControl1->addTab(ScrollBox3, tr("Edit"));
    // The edit tab is chosen before the signal is connected, so no focus is set while the window
    // is being built.
    PageControl1->setCurrentIndex(1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        // Gives the edit view the keyboard, so that typing and arrow keys work without a click
        // into it.
        if (i == 1) PaintBox3->setFocus();
    });

    connect(OpenBtn, &QPushButton::clicked, this, [this] {
        // Asked before the file dialog, so a cancel here leaves both the page and the file choice
        // alone.
        if (!AskToSave()) return;
        const auto file = askPictureFile ? askPictureFile()
                                         : std::optional<QString>(QFileDialog::getOpenFileName(this, tr("Open picture...")));
        if (file && !file->isEmpty()) OpenPic(*file);
    });
    connect(RenderBlackWhiteBtn, &QPushButton::clicked, this, [this] { RenderAgain(); });
    connect(ScanNowBtn, &QPushButton::clicked, this, [this] { ScanNow(); });
    connect(SelectScannerBtn, &QPushButton::clicked, this, [this] { SelectScanner(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { PageControl1->setCurrentIndex(1); });
    const bool scanning = scanner_ && scanner_->available();
    ScanNowBtn->setEnabled(scanning);
    SelectScannerBtn->setEnabled(scanning);
}

// Makes a menu entry that is also an action of the dialog, so its shortcut works in the whole
// window. The object name is the key by which action finds the entry later.
QAction* TScannedForm::AddAction(QMenu* menu, const char* name, const QString& caption, const QString& shortcut,
                                 std::function<void()> run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
}

void TScannedForm::BuildMenus() {
    QMenu* file = menus->addMenu(tr("File"));
    // Goes through the button, so the question about unsaved work and the file choice exist in one
    // place.
    AddAction(file, "DateiNew1", tr("Create new project from picture..."), "Ctrl+N", [this] { OpenBtn->click(); });
    AddAction(file, "DateiOpen1", tr("Open..."), "Ctrl+O", [this] { OpenProject(); });
    AddAction(file, "DateiSave1", tr("Save"), "Ctrl+S", [this] { SaveFile(); });
    AddAction(file, "DateiSaveas1", tr("Save as..."), "", [this] { SaveAs(); });
    file->addSeparator();
    AddAction(file, "DateiExportaspicture1", tr("Export as picture..."), "", [this] { ExportPicture(false); });
    AddAction(file, "DateiExportasblackwhitepicture1", tr("Export as black/white picture"), "",
              [this] { ExportPicture(true); });
    file->addSeparator();
    AddAction(file, "DateiSelectscanner1", tr("Select scanner"), "", [this] { SelectScanner(); });
    AddAction(file, "DateiScandocumentandcreatenewproject1", tr("Scan document and create new project..."), "",
              [this] { ScanNow(); });
    file->addSeparator();
    AddAction(file, "FileReturntoHalvora1", tr("Return to Halvora"), "Ctrl+R", [this] { ReturnToHalvora(); });
    AddAction(file, "DateiExit1", tr("Exit"), "", [this] { close(); });

    QMenu* edit = menus->addMenu(tr("Edit"));
    AddAction(edit, "EditUndo1", tr("Undo"), "Ctrl+Z", [this] { Undo(); });
    AddAction(edit, "EditCopy1", tr("Copy"), "Ctrl+C", [this] { Copy(); });
    AddAction(edit, "EditPaste1", tr("Paste"), "Ctrl+V", [this] { PasteShifted(); });
    AddAction(edit, "EditDelete1", tr("Delete"), "", [this] { DeleteSelection(); });
    AddAction(edit, "EditSelectall1", tr("Select all"), "Ctrl+A", [this] {
        page_.SelectAll();
        Repaint();
    });
    AddAction(edit, "EditSelectnothing1", tr("Select nothing"), "", [this] {
        page_.SelectNothing();
        Repaint();
    });
    AddAction(edit, "EditInvertselection1", tr("Invert selection"), "", [this] {
        page_.InvertSelection();
        Repaint();
    });
    AddAction(edit, "EditAddobjectstothebackground1", tr("Add objects to the background"), "", [this] {
        page_.AddToBackground();
        // DeSelectAll also ends a text insertion, which page_ knows nothing of.
        DeSelectAll();
        Repaint();
    });
    AddAction(edit, "EditFreeobjectionfromthebackground1", tr("Free objects from the background"), "", [this] {
        page_.FreeFromBackground();
        Repaint();
    });
    AddAction(edit, "BearbeitenNachvorne1", tr("To the front"), "Ctrl+F", [this] {
        page_.ToFront();
        Repaint();
    });
    AddAction(edit, "BearbeitenNachhinten1", tr("To the back"), "Ctrl+B", [this] {
        page_.ToBack();
        Repaint();
    });

    QMenu* rotate = menus->addMenu(tr("Rotate"));
    AddAction(rotate, "RotateLeft", tr("Rotate left"), "", [this] { RotateLeft(); });
    AddAction(rotate, "RotateRight", tr("Rotate right"), "", [this] { RotateRight(); });

    QMenu* options = menus->addMenu(tr("Options"));
    // The check mark is set with setChecked, which does not send triggered, so building the menu
    // does not write the options file.
    auto option = [&](const char* name, const QString& caption, bool on) {
        QAction* a = AddAction(options, name, caption, "", [this] { OptionsChanged(); });
        a->setCheckable(true);
        a->setChecked(on);
    };
    option("OptionsWaitforsecondmouseclickwhenaddingapicture1", tr("Wait for second mouse click when adding a picture"),
           page_.options.waitForSecondClick);
    option("OptionsHidebackground1", tr("Hide background"), page_.options.hideBackground);
    option("OptionsDonotbufferdrawingoperations1", tr("Do not buffer drawing operations"), page_.options.noBuffer);

    QMenu* help = menus->addMenu(tr("Help"));
    AddAction(help, "HelpHelp1", tr("Help"), "", [this] {
        // Our own HTML page in the program's folder, opened by the desktop; nothing is run.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString((progpath_ / "scanned.htm").string())));
    });
    AddAction(help, "HelpAbout1", tr("About..."), "", [this] {
        TAboutBox box(ToQString(translation_.LanguageMessage(3)), this);
        box.exec();
    });
}

// Searches the whole tree below the window, since menu entries are children of their menus. An
// unknown name gives null.
QAction* TScannedForm::action(const char* name) const { return findChild<QAction*>(name); }

// Compares the checked tool's object name, so the names in BuildControls and those used by the
// mouse code must stay the same. The tool group is exclusive, so at most one name matches.
bool TScannedForm::ToolIs(const char* name) const {
    QAction* a = tools->checkedAction();
    return a && a->objectName() == name;
}

// Reads the three options afresh, whichever one was clicked, and saves them at once. The names
// must be those given in BuildMenus, because the actions found are used directly.
void TScannedForm::OptionsChanged() {
    page_.options.waitForSecondClick = action("OptionsWaitforsecondmouseclickwhenaddingapicture1")->isChecked();
    page_.options.hideBackground = action("OptionsHidebackground1")->isChecked();
    page_.options.noBuffer = action("OptionsDonotbufferdrawingoperations1")->isChecked();
    Repaint();
    SaveScannedOptions(page_.options, optionsFile_);
}

// Drops what the previous tool left unfinished. Without the reset, a frame waiting for its second
// click would still follow the mouse under the new tool.
void TScannedForm::ToolChosen() {
    DeSelectAll();
    bildeinfmode = 0;
    bildeinf = false;
    Repaint();
}

// Ends typing as well as the selection, so that keys act on objects again. Use this and not
// page_.DeSelectAll where a text insertion may be running.
void TScannedForm::DeSelectAll() {
    page_.DeSelectAll();
    textinsertmode = false;
}

// Puts a star before the closing bracket while there are unsaved changes. A page without a file
// name is shown as unbenannt.sca; afilename itself stays empty, so SaveFile still asks for a name.
void TScannedForm::UpdateCaption() {
    const QString name = page_.afilename.empty() ? QStringLiteral("unbenannt.sca") : QString::fromStdString(page_.afilename);
    setWindowTitle(kCaption + " - [" + name + (page_.changed ? "*]" : "]"));
}

// The common last step of the commands that change the page. The separation pictures are shown at
// full size, the edit view at the zoom. RenderView runs before the update so that the paint event
// finds the new bit.
void TScannedForm::Repaint() {
    UpdateCaption();
    for (QWidget* w : {static_cast<QWidget*>(PaintBox1), static_cast<QWidget*>(PaintBox2)}) {
        w->resize(page_.width(), page_.height());
        w->update();
    }
    RenderView();
    PaintBox3->update();
}

void TScannedForm::RenderView() {
    const int z = page_.ZoomEd;
    // At least one pixel each way, so an empty page or a small zoom still gives a view that can be
    // made.
    const int w = std::max(1, ViewLength(page_.width(), z)), h = std::max(1, ViewLength(page_.height(), z));
    if (PaintBox3->size() != QSize(w, h)) PaintBox3->resize(w, h);
    dib view;
    // bit is replaced when the drawing succeeds; otherwise the last picture stays on show.
    if (DrawPage(view, w, h, page_.dibk, page_.options.hideBackground, page_.charobjs, z)) bit = ToImage(view);
}

// The spin box sends no signal when its value stays the same, so page_ is set and the repaint made
// here in either case.
void TScannedForm::SetZoom(int zoom) {
    ZoomEd->setValue(std::clamp(zoom, 10, 300));
    page_.ZoomEd = ZoomEd->value();
    Repaint();
}

// Takes over the picture as the new page. The separation values are copied into page_ beforehand,
// so that they are in place when it receives the picture. The selection is dropped and the window
// redrawn even when page_ refuses the picture.
bool TScannedForm::OpenFromdib(dib picture) {
    page_.SchwellEd = SchwellEd->value();
    page_.SchwellWert2Ed = SchwellWert2Ed->value();
    const bool ok = page_.OpenFromdib(std::move(picture));
    DeSelectAll();
    Repaint();
    return ok;
}

// Text that was typed but not finished with Enter is not part of the result: it is held in thetext
// and reaches page_ through AddTheText.
dib TScannedForm::GetResultAsDIB() {
    DeSelectAll();
    return page_.GetResultAsDIB();
}

bool TScannedForm::OpenPic(const QString& file) {
    dib picture;
    OpenDib(picture, file.toStdString(), kOpenByContent);
    // A file that gives no picture and a picture that page_ refuses end in the same message. If
    // decoding fails, the current page is untouched.
    if (picture.poi == nullptr || !OpenFromdib(std::move(picture))) {
        Message(MessageKind::Error, ScannedText(123) + file.toStdU16String() + u"!");
        return false;
    }
    return true;
}

void TScannedForm::RenderAgain() {
    // Asked before the new values are copied, so a cancel leaves page_ with its old ones.
    if (!AskToSave()) return;
    page_.SchwellEd = SchwellEd->value();
    page_.SchwellWert2Ed = SchwellWert2Ed->value();
    page_.RenderAll();
    DeSelectAll();
    Repaint();
}

void TScannedForm::RotateLeft() {
    page_.RotateLeft();
    Repaint();
}

void TScannedForm::RotateRight() {
    page_.RotateRight();
    Repaint();
}

// True means the caller may go on. An unchanged page passes without a question, a negative answer
// (cancel) stops, 0 (no) goes on without saving, and yes goes on if SaveFile succeeds. Cancelling
// the file dialog therefore also stops the caller.
bool TScannedForm::AskToSave() {
    if (!page_.changed) return true;
    const int answer = prompter_->askYesNoCancel(ScannedText(130), ScannedText(131));
    if (answer < 0) return false;
    return answer == 0 || SaveFile();
}

// Writes to the known file, or asks for one the first time. False when the dialog is cancelled or
// the file cannot be written.
bool TScannedForm::SaveFile() {
    if (page_.afilename.empty()) {
        const auto file = askProjectFile ? askProjectFile(true, "Bransel files (*.sca)")
                                         : std::optional<QString>(QFileDialog::getSaveFileName(
                                               this, tr("Save as..."), {}, "Bransel files (*.sca)"));
        if (!file || file->isEmpty()) return false;
        QString name = *file;
        // The ending is added when it is missing in either case: page becomes page.sca, while
        // page.SCA stays.
        if (!name.endsWith(".sca", Qt::CaseInsensitive)) name += ".sca";
        page_.afilename = name.toStdString();
    }
    const bool ok = SaveTheFile(page_);
    UpdateCaption();
    return ok;
}

// Asks for a file even when one is known; the chosen name becomes the page's name for later saves.
void TScannedForm::SaveAs() {
    const auto file = askProjectFile ? askProjectFile(true, "Bransel files (*.sca)")
                                     : std::optional<QString>(QFileDialog::getSaveFileName(this, tr("Save as..."), {},
                                                                                           "Bransel files (*.sca)"));
    if (!file || file->isEmpty()) return;
    QString name = *file;
    if (!name.endsWith(".sca", Qt::CaseInsensitive)) name += ".sca";
    page_.afilename = name.toStdString();
    SaveTheFile(page_);
    UpdateCaption();
}

// Loads a project after the question about unsaved work. Selection and typing end even when no
// file is chosen, but the controls take new values when loading succeeds.
bool TScannedForm::OpenProject() {
    if (!AskToSave()) return false;
    const auto file = askProjectFile ? askProjectFile(false, "Bransel files (*.sca)")
                                     : std::optional<QString>(QFileDialog::getOpenFileName(this, tr("Open..."), {},
                                                                                           "Bransel files (*.sca)"));
    bool ok = false;
    if (file && !file->isEmpty()) {
        ok = OpenScaFile(page_, file->toStdString());
        if (ok) {
            // Without the blocker the new zoom would already start a repaint here; the one at the
            // end is enough.
            const QSignalBlocker block(ZoomEd);
            SchwellEd->setValue(page_.SchwellEd);
            SchwellWert2Ed->setValue(page_.SchwellWert2Ed);
            ZoomEd->setValue(page_.ZoomEd);
        }
    }
    DeSelectAll();
    Repaint();
    return ok;
}

// Writes the page to a picture file, after the selection and any typing have ended. askExportFile,
// when set, stands in for the dialog and gives the file and the format number.
void TScannedForm::ExportPicture(bool blackWhite) {
    DeSelectAll();
    std::optional<std::pair<QString, int>> target;
    if (askExportFile) {
        target = askExportFile();
    } else {
        QString filter;
        const QString filters = QString::fromStdString(GetDIBSaveFilter());
        const QString file = QFileDialog::getSaveFileName(this, tr("Export as picture..."), {}, filters, &filter);
        if (!file.isEmpty()) {
            const QStringList entries = filters.split(";;");
            // The format number counts from 1 in the order of the filter list: the second entry
            // has index 1 and gives 2. A filter that is not found has index -1 and gives 0.
            target = std::pair<QString, int>(file, static_cast<int>(entries.indexOf(filter)) + 1);
        }
    }
    if (!target) return;
    // The namespace is needed because the method of the same name hides the free function.
    halvora::ExportPicture(page_, target->first.toStdString(), target->second, blackWhite);
    Repaint();
}

void TScannedForm::SelectScanner() {
    if (!scanner_ || !scanner_->available()) return;
    const std::vector<ScannerDevice> devices = scanner_->Devices();
    if (devices.empty()) {
        Message(MessageKind::Information, translation_.TranslateText(u"No scanner found."));
        return;
    }
    QStringList names;
    // A device without a label is listed by its name.
    for (const ScannerDevice& d : devices) names << QString::fromStdString(d.label.empty() ? d.name : d.label);
    bool ok = false;
    const QString picked = QInputDialog::getItem(this, tr("Select scanner"), tr("Scanner:"), names, 0, false, &ok);
    // The list cannot be edited, so picked is one of names. names and devices run in the same
    // order, so the index fits both.
    if (ok) scanner_->Choose(devices[static_cast<size_t>(names.indexOf(picked))].name);
}

void TScannedForm::ScanNow() {
    // The question about unsaved work comes last, so the user is not asked when there is nothing
    // to scan with.
    if (!scanner_ || !scanner_->available() || !AskToSave()) return;
    std::string error;
    // Each picture comes back through the event loop, as the scanner's message would.
    scanner_->ScanPictures(
        ScanSettings{}, [this](dib picture) {
            // A lambda's captures are const unless it is mutable, so a picture captured by value
            // could not be moved out again. The shared pointer keeps it alive until the queued
            // call runs. With this as the context, Qt drops the call if the window is gone by
            // then.
            auto held = std::make_shared<dib>(std::move(picture));
            QMetaObject::invokeMethod(this, [this, held] { ScannedPictureArrived(std::move(*held)); },
                                      Qt::QueuedConnection);
        },
        [](int) {}, error, [] { return false; });
    if (!error.empty()) Message(MessageKind::Error, FromUtf8(error));
}

// An empty picture is ignored and the current page stays.
void TScannedForm::ScannedPictureArrived(dib picture) {
    if (picture.poi == nullptr) return;
    OpenFromdib(std::move(picture));
}

void TScannedForm::ReturnToHalvora() {
    // Set before accept, so that a close event on the way passes closeEvent without the question
    // about saving.
    canreturnnow = true;
    accept();
}

void TScannedForm::Undo() {
    // Redraws when something was restored; with nothing to undo the window stays as it is.
    if (page_.ReStoreFromUndo()) Repaint();
}

void TScannedForm::Copy() { page_.Copy(); }

void TScannedForm::PasteShifted() {
    page_.Paste();
    // Typing ends, so that the arrow keys and Delete go to the objects and not to the text.
    textinsertmode = false;
    Repaint();
}

void TScannedForm::PasteAtPopup() {
    // The position is the right click that opened the context menu, in view pixels.
    page_.PasteAt(popupx, popupy);
    textinsertmode = false;
    Repaint();
}

void TScannedForm::DeleteSelection() {
    page_.DeleteSelection();
    Repaint();
}

// Turns the typed text into page objects: it is drawn on two page-sized pictures, mask and
// colours, and page_ makes objects from them. Whatever the outcome, the text is emptied and typing
// ends, so the next click with the text tool starts anew.
void TScannedForm::AddTheText() {
    const int z = page_.ZoomEd;
    // Works back from the view's size to picture pixels: a view 1500 wide at zoom 150 gives 1000.
    // The 64-bit product keeps a large view from overflowing.
    const int w = static_cast<int>(int64_t{bit.width()} * 100 / z), h = static_cast<int>(int64_t{bit.height()} * 100 / z);
    TypedTextStyle style;
    style.family = FontComboBox1->currentFont().family().toStdU16String();
    style.cellHeight = FontSizeEd->value();
    style.bold = FettCheck->isChecked();
    style.underline = UnderLineCheck->isChecked();
    const uint32_t rgb = VarenColorComboBox1->ColorValue();
    // Swaps red and blue, as TypedTextStyle wants red in the low byte: 0xFF8000 becomes 0x0080FF.
    style.colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    dib mask, colours;
    // ziehx and ziehy are picture pixels here, as PressEdit stored them for the text tool, and so
    // fit the size w x h.
    if (DrawTypedText(thetext, style, ziehx, ziehy, w, h, mask, colours)) {
        page_.AddTextObjects(mask, colours);
    } else {
        page_.SaveForUndo();
        Message(MessageKind::Error, ScannedText(132));
    }
    thetext.clear();
    textinsertmode = false;
    PaintBox3->setFocus();
    Repaint();
}

// A return goes through without a question; other ways of closing ask first, and a cancel keeps
// the window open.
void TScannedForm::closeEvent(QCloseEvent* event) {
    if (canreturnnow || AskToSave()) {
        event->accept();
        // The result is set to Rejected, so RunScannedEditor does not put the page back into the
        // document.
        if (!canreturnnow) setResult(QDialog::Rejected);
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

void TScannedForm::showEvent(QShowEvent* event) {
    // The window is kept and shown again. Without this reset, the close box would skip the
    // question about unsaved work after the first return.
    canreturnnow = false;
    if (!thefirst_) {
        thefirst_ = true;
        // The first show starts with no rotation and an unchanged page, also when the picture was
        // loaded before the window appeared.
        page_.rotation = 0;
        page_.SetUnChanged();
    }
    Repaint();
    QDialog::showEvent(event);
}

// Handles the keys of the edit tab, which the edit view passes on to this method. While text is
// typed the keys build thetext; otherwise Delete and the arrows act on the selection. Other keys
// go to QDialog.
void TScannedForm::keyPressEvent(QKeyEvent* event) {
    // The editor closes only by its commands and the close box, which ask about unsaved work.
    if (event->key() == Qt::Key_Escape) return;
    if (PageControl1->currentIndex() != 1) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (textinsertmode) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            AddTheText();
        } else if (event->key() == Qt::Key_Backspace) {
            if (!thetext.empty()) thetext.pop_back();
            PaintBox3->update();
        } else if (!event->text().isEmpty() && event->text().at(0).unicode() > 31) {
            thetext += event->text().toStdU16String();
            PaintBox3->update();
        } else {
            QDialog::keyPressEvent(event);
        }
        // Leaves here in each typing case, so an arrow key does not move objects while text is
        // being typed.
        return;
    }
    // An arrow key moves the selection by 1, with Ctrl by 10.
    const int step = (event->modifiers() & Qt::ControlModifier) ? 10 : 1;
    switch (event->key()) {
    // Returns at once because DeleteSelection repaints itself; the arrow keys share the Repaint
    // below.
    case Qt::Key_Delete: DeleteSelection(); return;
    case Qt::Key_Left: page_.MoveSelection(-step, 0); break;
    case Qt::Key_Right: page_.MoveSelection(step, 0); break;
    case Qt::Key_Up: page_.MoveSelection(0, -step); break;
    case Qt::Key_Down: page_.MoveSelection(0, step); break;
    default: QDialog::keyPressEvent(event); return;
    }
    Repaint();
}

// One class serves both sides of the first tab: text_ chooses between the page's text picture and
// its background. The object name follows the same choice.
ScannedPictureBox::ScannedPictureBox(TScannedForm& form, bool text) : QWidget(nullptr), form_(form), text_(text) {
    setObjectName(text ? "PaintBox2" : "PaintBox1");
}

void ScannedPictureBox::paintEvent(QPaintEvent*) {
    // Read from page_ at each paint, so after a change Repaint has just to resize and update the
    // box.
    const dib& d = text_ ? form_.page().ditext : form_.page().dibk;
    const QImage image = ToImage(d);
    // Before a picture is opened there is nothing to draw, and the box stays empty.
    if (image.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image);
}

}  // namespace halvora
