// The main window's construction, first showing, opening and closing.
#include "gui/main_form.h"
#include "gui/page_exports.h"
#include "gui/page_operations.h"
#include "gui/page_part_commands.h"
#include "gui/search_commands.h"
#include "gui/picture_commands.h"
#include "gui/print_commands.h"

#include "app/command_line.h"
#include "app/first_show.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "edit/gestures/annotation_select.h"
#include "gui/action_catalogue.h"
#include "gui/action_states.h"
#include "gui/document_menu_commands.h"
#include "gui/edit_menu_commands.h"
#include "gui/page_menu_commands.h"
#include "gui/pages_tab.h"
#include "gui/saved_state.h"
#include "gui/annotation_commands.h"
#include "gui/annotation_panel_edits.h"
#include "gui/measure_commands.h"
#include "gui/stamps_menu.h"
#include "gui/colour_picker.h"
#include "gui/creation_tools.h"
#include "gui/cursors.h"
#include "gui/default_application.h"
#include "gui/dropped_files.h"
#include "gui/dropped_pictures.h"
#include "gui/export_commands.h"
#include "gui/text_periphery_commands.h"
#include "gui/word_converter.h"
#include "gui/watermark_window.h"
#include "gui/file_browser.h"
#include "gui/forwarding_commands.h"
#include "gui/object_commands.h"
#include "gui/document_tabs.h"
#include "gui/palette_panel.h"
#include "gui/annotation_panel_commit.h"
#include "gui/page_view_tools.h"
#include "gui/periphery_commands.h"
#include "gui/tool_selection.h"
#include "gui/first_page_hooks.h"
#include "gui/interface_options.h"
#include "gui/rulers.h"
#include "gui/shrink_dialog.h"
#include "gui/small_commands.h"
#include "gui/text_dialog_commands.h"
#include "gui/status_panels.h"
#include "gui/vectoriser_window.h"
#include "gui/viewer_mode.h"
#include "gui/view_commands.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/recent_files.h"
#include "foundation/options_file.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/save_commands.h"

#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// Builds the main window and carries it from its first showing to its closing. The constructor
// creates the document and the page view, then actions, menus, tool bars and tabs, and connects
// commands last, because each stage looks up what earlier ones stored. showEvent queues FirstShow,
// which applies the stored options and carries out the command line. OpenFile and RunDocumentWork
// change the document and then bring view, page tabs, caption and page box back in line with it.
// closeEvent settles unsaved changes before it stores the window's state and closes the document.
std::string FileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Runs a save to file; once it has written the file, "Show PDF file after saving" opens it in the
// application the desktop associates with it.
void SaveAndShow(DocumentState& doc, const std::string& file, const std::function<void()>& save) {
    // The flag outlives a single save, so it is cleared first. Otherwise a save that ends without
    // writing would pass for successful because of an earlier one.
    doc.flags.SaveWasSuccessful = false;
    save();
    if (doc.flags.SaveWasSuccessful && doc.program.options.ShowPDFCheck)
        OpenPDFFileInDefaultApplication(file, doc.flags.donotopeninadobenow);
}

}  // namespace

TMainForm::TMainForm(std::vector<std::string> params, const std::filesystem::path& progpath)
    : messages_(this), prompter_(this) {
    setObjectName("MainForm");
    // Both dialogs must exist before the document is created, because its Services are built by
    // dereferencing these pointers.
    opening_ = new OpeningDialog(this);
    errors_ = new ErrorMessagesForm(this);
    doc_ = std::make_unique<DocumentState>(Services{messages_, *opening_, prompter_, *errors_});
    FormCreate(*doc_, std::move(params), progpath);
    // Undo selects the annotation it restores, as a click would.
    InstallUndoFieldSelection(*doc_);
    pal24dib_ = ColourPickerPicture();
    if (pal24dib_.isNull()) {
        messages_.show(MessageKind::Error, u"Error: Not enough memory to work correcly with this program!!!");
    }

    view_ = new PageView(*doc_, *this, this);
    view_->onPageFollowed = [this] { UpdatePageBox(); };
    view_->onZoomChanged = [this] {
        // Shown only: the box's own change handler must not zoom again.
        const QSignalBlocker quiet(zoomBox_);
        // The cast drops the fraction: a zoom of 66.7 shows as 66. If the box's signal got
        // through, SetZoomKeepingCentre would be called with 66 and the view would lose its exact
        // zoom.
        zoomBox_->setValue(static_cast<int>(doc_->view.zoomed));
    };
    view_->onFirstPagePainted = [this] { FirstPageShown(*this); };
    view_->afterRepaint = [this] { UpdateCaption(); };
    view_->setCursor(ProgramCursor(10));
    view_->onFilesDropped = [this](const std::vector<std::string>& files) { DropFiles(files); };
    // The order of these four calls matters. Menus and bars fetch their entries with action(),
    // which BuildActions fills, and BuildTabs places the toolsBar_ and topPanels_ that
    // BuildToolBars made.
    BuildActions();
    BuildMenus();
    BuildToolBars();
    BuildTabs();
    // The annotation window follows the page view's selection and commits its edits through it.
    ConnectDelayedCommit(*annotationPanel_, pageTools_->commit(), *doc_);
    pageTools_->gestures().routines.AnnotationSelectionChanged = [this] { commentchanged(); };
    // The connecting calls come after the building ones, since they use the actions, menus and
    // panels without testing for null.
    ConnectCommands();
    ConnectPageCommands();
    ConnectPageExports(*this);
    ConnectExportCommands(*this);
    ConnectWordConverter(*this);
    ConnectWatermarkWindow(*this);
    ConnectVectoriser(*this);
    ConnectTextDialogs(*this);
    ConnectCreationTools(*this);
    ConnectTextPeriphery(*this);
    ConnectViewCommands();
    ConnectViewToggles();
    ConnectOptionToggles();
    BuildStatusBar();
    InstallInterfaceLook(*this);
    // Set after BuildStatusBar, which creates the progress panel this callback dereferences.
    opening_->onStep = [this](int percent) { progressPanel_->setPosition(percent); };
    // Cancelling just raises a flag; the running work has to notice it. OpenFile and
    // RunDocumentWork lower it again before they start.
    opening_->onCancel = [this] { doc_->BreakingNow = true; };
    UpdateCaption();
    UpdatePageBox();
    resize(1000, 760);
}

// statusBar() creates the bar on its first call, so ConnectViewToggles can connect to it before
// this method fills it. SetStatusText finds the two labels by the object names given here, so the
// names must match.
void TMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    auto* first = new QLabel(bar);
    first->setObjectName("StatusBarPanel1");
    first->setFixedWidth(350);
    auto* second = new QLabel(bar);
    second->setObjectName("StatusBarPanel2");
    second->setFixedWidth(200);
    progressPanel_ = new ProgressPanel(bar);
    bar->addWidget(first);
    bar->addWidget(second);
    bar->addPermanentWidget(progressPanel_);
}

// The body of the destructor runs before the members are destroyed, so the document is still whole
// while FormDestroy works on it.
TMainForm::~TMainForm() { FormDestroy(*doc_); }

// Gives null for an unknown name. The connect calls in this file use the result untested, so
// renaming an action means changing its name there and in kOptionChecks too.
QAction* TMainForm::action(std::string_view name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// The key is the caption as the menu was created with it, ampersand included: "&File", not "File".
QMenu* TMainForm::menuAnchor(std::string_view caption) const {
    const auto it = anchors_.find(caption);
    return it == anchors_.end() ? nullptr : it->second;
}

void TMainForm::BuildActions() {
    for (const ActionSpec& spec : ActionCatalogue()) {
        auto* a = new QAction(FromUtf8View(spec.caption), this);
        a->setObjectName(FromUtf8View(spec.name));
        if (!spec.shortcut.empty()) a->setShortcut(QKeySequence(FromUtf8View(spec.shortcut)));
        a->setCheckable(spec.checkable);
        // Nothing is connected to the new action yet, so setting its designed check mark runs no
        // handler.
        a->setChecked(spec.checked);
        a->setEnabled(spec.available);
        // Shortcuts keep working while the menu bar or a tool bar is hidden.
        addAction(a);
        actions_.emplace(std::string(spec.name), a);
    }
    BuildToolActions();
    BuildOptionToggles();
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("ActionMainMenuBar1");
    for (const std::string_view caption : MainMenuCaptions()) {
        QMenu* menu = bar->addMenu(FromUtf8View(caption));
        anchors_.emplace(std::string(caption), menu);
    }
    // The tool menus first: some catalogue commands go into them ("&Text").
    BuildToolMenus();
    for (const ActionSpec& spec : ActionCatalogue()) {
        if (spec.menu.empty()) continue;
        // An entry whose menu caption is unknown is left out of the menus. Its shortcut still
        // works, because BuildActions added the action to the window itself.
        if (QMenu* menu = menuAnchor(spec.menu)) menu->addAction(action(spec.name));
    }
}

// The bars are put into plain panels instead of being handed to addToolBar, so a whole row can be
// shown or hidden through topPanels_. The navigation bar is filled strictly from left to right,
// which is why its actions are added in pieces around the page box and the zoom box.
void TMainForm::BuildToolBars() {
    auto* tools = new QToolBar(tr("Tools"), this);
    tools->setObjectName("ActionMainMenuBar2");
    toolsBar_ = tools;
    auto* pages = new QToolBar(tr("Pages"), this);
    pages->setObjectName("ActionToolBar3");
    auto* nav = new QToolBar(tr("Navigation"), this);
    nav->setObjectName("ActionToolBar4");
    for (const ActionSpec& spec : ActionCatalogue()) {
        // The catalogue's list number picks the bar: 2 goes to the tools, 3 to the pages. Entries
        // with another number get no button from this loop.
        if (spec.list == 2) tools->addAction(action(spec.name));
        if (spec.list == 3) pages->addAction(action(spec.name));
    }
    for (const char* name : {"Action1", "PreviousPageAction"}) nav->addAction(action(name));
    // Panel18 holds the page box.
    auto* panel18 = new QWidget(this);
    panel18->setObjectName("Panel18");
    panel18->setFixedWidth(110);
    pageEdit_ = new QLineEdit(panel18);
    pageEdit_->setObjectName("PageEdit");
    auto* box = new QHBoxLayout(panel18);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(pageEdit_);
    nav->addWidget(panel18);
    for (const char* name : {"NextPageAction", "Action4"}) nav->addAction(action(name));
    nav->addSeparator();
    zoomBox_ = new QSpinBox(this);
    zoomBox_->setObjectName("zoomshowed");
    // The range must come before the value. A new QSpinBox ends at 99, so setValue(100) ahead of
    // this line would be clamped to 99.
    zoomBox_->setRange(1, static_cast<int>(kMaxZoom));
    zoomBox_->setSuffix(" %");
    zoomBox_->setValue(100);
    nav->addWidget(zoomBox_);
    for (const char* name : {"ZoomOutAction", "ZoomInAction", "Zoom100Procent", "Action8", "Action7"})
        nav->addAction(action(name));

    // The tool bar panel (Panel23) above the tool menu panel (Panel1).
    auto* panel23 = new QWidget(this);
    panel23->setObjectName("Panel23");
    auto* row = new QHBoxLayout(panel23);
    row->setContentsMargins(0, 0, 0, 0);
    for (QToolBar* bar : {tools, pages, nav}) row->addWidget(bar);
    row->addStretch();
    auto* panel1 = new QWidget(this);
    panel1->setObjectName("Panel1");
    auto* toolRow = new QHBoxLayout(panel1);
    toolRow->setContentsMargins(4, 0, 0, 0);
    auto* current = new QLabel(tr("Pointer"), panel1);
    current->setObjectName("CurrentToolLabel");
    toolRow->addWidget(current);
    toolRow->addStretch();
    // The positions count: ConnectViewToggles ties ShowToolBar to index 0 and ShowtoolMenuCheck to
    // index 1, and BuildTabs stacks the panels in this order.
    topPanels_ = {panel23, panel1};
}

void TMainForm::BuildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl2");
    auto placeholder = [this](const char* name) {
        auto* w = new QWidget(tabs_);
        w->setObjectName(name);
        return w;
    };
    auto* openTab = placeholder("TabSheet2");
    browser_ = new FileBrowser(doc_->program, openTab);
    auto* openLayout = new QVBoxLayout(openTab);
    openLayout->setContentsMargins(0, 0, 0, 0);
    openLayout->addWidget(browser_);
    // The file is opened first and the edit tab brought forward afterwards, also when the opening
    // failed, since the result is not looked at.
    connect(browser_, &FileBrowser::openRequested, this, [this](const std::string& file) {
        OpenFile(file);
        tabs_->setCurrentIndex(kEditTab);
    });
    // The order of the addTab calls fixes the tab indexes, 0 here and 1 for the page view. The tab
    // constants used with currentIndex() have to agree with it, so a tab put in front of these
    // needs the constants changed.
    tabs_->addTab(openTab, tr("Open PDF file"));
    tabs_->addTab(view_, tr("Edit"));
    BuildPageTabs();
    BuildDocumentTabs();
    tabs_->setCurrentIndex(kEditTab);

    auto* left = new QWidget(this);
    left->setObjectName("LeftToolPanel");
    auto* leftBar = new QToolBar(left);
    leftBar->setOrientation(Qt::Vertical);
    // The left bar repeats the checkable tools of list 2. Both bars hold the same QAction objects,
    // so a tool checked in one shows as checked in the other.
    for (const ActionSpec& spec : ActionCatalogue())
        if (spec.list == 2 && spec.checkable) leftBar->addAction(action(spec.name));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(leftBar);
    leftLayout->addStretch();
    ConnectTools(left, toolsBar_, leftBar);
    auto* right = new QWidget(this);
    right->setObjectName("RightSidePanel");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(palette_);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* panel : topPanels_) column->addWidget(panel);
    // The maker's panel, shown by its option.
    auto* panel7 = new QLabel(QApplication::applicationName(), central);
    panel7->setObjectName("Panel7");
    panel7->hide();
    column->addWidget(panel7);
    auto* middle = new QHBoxLayout();
    middle->addWidget(left);
    // The stretch of 1 gives the tabs the spare width; the side panels keep the width they ask
    // for.
    middle->addWidget(tabs_, 1);
    middle->addWidget(right);
    column->addLayout(middle, 1);
    setCentralWidget(central);
}

void TMainForm::ConnectCommands() {
    // Both quit commands go through close(), so closeEvent can still ask about unsaved changes or
    // refuse.
    connect(action("FileQuit1"), &QAction::triggered, this, &QWidget::close);
    connect(action("QuitBtn"), &QAction::triggered, this, &QWidget::close);
    connect(action("FileOpen1"), &QAction::triggered, this, [this] {
        // OpenFile makes the same test. Making it here as well avoids showing a file dialog whose
        // answer would be dropped.
        if (doc_->opening.inopenfile) return;
        const QString name = QFileDialog::getOpenFileName(this, tr("Open PDF file"), QString(),
                                                          tr("PDF files (*.pdf *.PDF);;All files (*)"));
        if (!name.isEmpty()) OpenFile(FileName(name));
    });
    connect(action("HelpAbouttheprogram1"), &QAction::triggered, this, [this] {
        TAboutBox box(ToQString(doc_->translation.LanguageMessage(3)), this);
        box.exec();
    });
    connect(action("WebBtn"), &QAction::triggered, this,
            [this] { OpenWebAddress(ToQString(doc_->translation.LanguageMessage(3))); });
    connect(action("SaveAction"), &QAction::triggered, this, [this] {
        if (doc_->pages.count == 0) return;
        SaveAndShow(*doc_, doc_->opening.afilename, [this] { SaveActionExecute(*doc_); });
        UpdateCaption();
        ShowSavedState(*this);
    });
    connect(action("FileSaveas1"), &QAction::triggered, this, [this] {
        if (doc_->pages.count == 0) return;
        const QString name = QFileDialog::getSaveFileName(this, tr("Save PDF file as"), QString(),
                                                          tr("PDF files (*.pdf *.PDF)"));
        const std::string file = FileName(name);
        // Capturing file by reference is fine because SaveAndShow calls the save before it returns
        // and does not keep it.
        SaveAndShow(*doc_, file, [this, &file] { SaveBtnClick(*doc_, file); });
        UpdateCaption();
        ShowSavedState(*this);
    });
    ConnectShrinkAndRepair(*this);
    ConnectPictureCommands(*this);
    ConnectSmallCommands(*this);
    ConnectForwardingCommands(*this);
    ConnectObjectCommands(*this);
    new AnnotationCommands(*this);
    new StampsMenu(*this);
    // The panel's edits commit through the page view tools' delayed commit.
    new AnnotationPanelEdits(*annotationPanel_, *this);
    new MeasureCommands(*this);
    ConnectPrintCommands(*this);
    ConnectPageOperations(*this);
    ConnectPagePartCommands(*this);
    ConnectSearchCommands(*this);
    ConnectPeripheryCommands(*this);
    ConnectEditMenuCommands(*this);
    ConnectPageMenuCommands(*this);
    ConnectDocumentMenuCommands(*this);
    // The commands that need a selection, an undo step or a clipboard follow them.
    const auto refresh = [this] { RefreshActionStates(*this); };
    pageTools_->afterInput = refresh;
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, refresh);
    // A refresh just before a menu opens also catches changes that came with neither input in the
    // page view nor a clipboard signal.
    for (const auto& [caption, menu] : anchors_) connect(menu, &QMenu::aboutToShow, this, refresh);
}

void TMainForm::ConnectViewCommands() {
    DocumentState& d = *doc_;
    PageView& v = *view_;
    // Every command in the table has the same signature, so a new view command needs just a line
    // here, with a name that action() can find.
    const std::pair<const char*, void (*)(DocumentState&, PageView&)> commands[] = {
        {"Action8", ZoomWidthBtnClick},          {"Action7", ZoomHeightBtnClick},
        {"Zoom100Procent", Zoom100ProcentExecute}, {"ZoomInAction", ZoomInClick},
        {"ZoomOutAction", ZoomOutClick},         {"Action1", FirstPage},
        {"PreviousPageAction", PreviousPage},    {"NextPageAction", NextPage},
        {"Action4", LastPage},                   {"ViewRotateview901", RotateViewCounterClockwise},
        {"ViewRotateview902", RotateViewClockwise},
    };
    for (const auto& [name, command] : commands) {
        // The function pointer is copied into the lambda, as the loop variable is gone by the time
        // the action is triggered. d and v refer to the document and the view themselves, not to
        // the local names.
        connect(action(name), &QAction::triggered, this, [&d, &v, run = command] { run(d, v); });
    }
    connect(pageEdit_, &QLineEdit::returnPressed, this, [this] {
        // When the text is not accepted, the box goes back to showing the current page.
        if (!PageEditEnter(*doc_, *view_, pageEdit_->text())) UpdatePageBox();
    });
    // onZoomChanged blocks the box's signals, so this runs for changes made in the box and not for
    // a zoom that the view reports.
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int value) { SetZoomKeepingCentre(*doc_, *view_, value); });
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, for instance after being hidden,
    // but the start-up work must be queued once.
    if (shown_) return;
    shown_ = true;
    // After the window is on the screen, so the opening shows over it.
    QTimer::singleShot(0, this, [this] { FirstShow(); });
}

void TMainForm::FirstShow() {
    if (doc_->flags.firstshow) return;
    // The check marks start as designed; the options file, when there is one, overrides them.
    StoreOptions();
    const std::optional<CommandLine> cmd = halvora::FormShow(*doc_);
    // Without a command line the start ends here: geometry, options and the recent files are left
    // untouched.
    if (!cmd) return;
    // When no geometry has been stored, the window keeps the 1000 by 760 set in the constructor.
    if (const auto storage = FormStorage(); storage->contains("MainForm/geometry"))
        restoreGeometry(storage->value("MainForm/geometry").toByteArray());
    ApplyOptions();
    ShowSettingsAfterOptions();
    ApplyInterfaceOptions(*this);
    UpdatePageBox();
    ListLastOpenedFiles();
    browser_->listFavourites();
    browser_->selectFolder(doc_->program.foldertoselect);
    CarryOutCommandLine(*cmd);
    // Reached with no pages both when no file was asked for and when opening it gave none.
    if (doc_->pages.count == 0) EmptyWindowShown();
}

void TMainForm::CarryOutCommandLine(const CommandLine& cmd) {
    switch (cmd.form) {
        case CommandForm::Open: OpenFile(cmd.input); break;
        case CommandForm::Viewer:
            // Viewer mode is applied before the file is opened, and the zoom to width comes after,
            // when there is a page to measure.
            ApplyViewerMode(*this, cmd.nofilemenu);
            OpenFile(cmd.input);
            ZoomWidthBtnClick(*doc_, *view_);
            ZoomWidthBtnClick(*doc_, *view_);
            break;
        default: break;
    }
}

std::unique_ptr<QSettings> TMainForm::FormStorage() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vorlund", "Halvora 3");
}

// Rebuilds the recent files in the File menu from program.lastopen. It runs at the first showing
// and after each successful opening, so the old entries have to go first or they would pile up.
void TMainForm::ListLastOpenedFiles() {
    for (QAction* a : recentActions_) {
        if (QMenu* file = menuAnchor("&File")) file->removeAction(a);
        // Deletion is deferred because this method can run inside the triggered signal of one of
        // these very actions: a click calls OpenFile, which calls this method. Deleting at once
        // would destroy the sender while it is still emitting.
        a->deleteLater();
    }
    recentActions_.clear();
    QMenu* file = menuAnchor("&File");
    QAction* base = action("Recentlyopenedfiles1");
    if (!file || !base) return;
    // Insert each after the one before, so the menu keeps the list's order.
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(base);
    // Each file is inserted in front of this same item. With the base action at index 4, that is
    // the item that was at index 5, so the files line up between the two in list order. If the
    // base is the last item, before is null and insertAction appends.
    QAction* before = at + 1 < items.size() ? items[at + 1] : nullptr;
    int tag = 1;
    for (const std::string& name : doc_->program.lastopen) {
        QString caption = QFile::decodeName(name.c_str());
        // A single ampersand would be taken for a mnemonic mark, so "R&D.pdf" has to become
        // "R&&D.pdf" to be shown as it is.
        auto* a = new QAction(caption.replace('&', "&&"), this);
        a->setData(tag++);
        // The name is captured by value, because OpenFile updates the list that the loop's
        // reference points into.
        connect(a, &QAction::triggered, this, [this, name] { OpenFile(name); });
        file->insertAction(before, a);
        recentActions_.push_back(a);
    }
}

void TMainForm::ShowSpellErrorsCheckExecute(bool on) {
    doc_->viewoptions.ShowSpellErrorsCheck = on;
    if (on) {
        messages_.show(MessageKind::Information, doc_->translation.LanguageMessage(196),
                       doc_->translation.LanguageMessage(195));
    }
    Redraw();
}

void TMainForm::Redraw() {
    view_->DelAllPageBits();
    // The page view is the edit tab's own widget, so there is nothing visible to paint while
    // another tab is in front.
    if (tabs_->currentIndex() == kEditTab) view_->PaintBox1Paint();
}

void TMainForm::ConnectViewToggles() {
    ViewOptions& vo = doc_->viewoptions;
    const std::pair<const char*, bool*> redraws[] = {
        {"ShowShadingCheck", &vo.ShowShadingCheck},
        {"ShowTransparentCheck", &vo.ShowTransparentCheck},
        {"ShowVertexesCheck", &vo.ShowVertexesCheck},
    };
    for (const auto& [name, option] : redraws) {
        // These connections use toggled, not triggered, so they also answer to ApplyOptions, which
        // changes the marks from code. The option pointer leads into the document's view options,
        // so it stays good as long as doc_ does.
        connect(action(name), &QAction::toggled, this, [this, option = option](bool on) {
            *option = on;
            Redraw();
        });
    }
    const std::pair<const char*, QWidget*> panels[] = {
        {"ShowStatusBarCheck", statusBar()},
        {"ShowToolBar", topPanels_[0]},
        {"ShowtoolMenuCheck", topPanels_[1]},
    };
    for (const auto& [name, panel] : panels) {
        connect(action(name), &QAction::toggled, panel, &QWidget::setVisible);
    }
    connect(action("ShowErrorMessagesCheck"), &QAction::toggled, errors_, &QWidget::setVisible);
    // Shown only when the word list was loaded at start-up.
    for (const char* name : {"ShowSpellErrorsCheck", "AddwordAction"})
        action(name)->setVisible(doc_->program.spellcheckactionsvisible);
    // Here triggered is used, which comes from the user and not from setChecked(), so a mark set
    // by code does not bring up the message.
    connect(action("ShowSpellErrorsCheck"), &QAction::triggered, this,
            [this](bool on) { ShowSpellErrorsCheckExecute(on); });
    connect(action("Rulers1"), &QAction::toggled, this, [this](bool on) {
        view_->setRulersVisible(on);
        // The units are worked out at each toggle, so a language changed in between is taken into
        // account.
        view_->setRulerUnits(RulerIsMetric(doc_->translation.TranslationLanguage, doc_->program.options.LanguageEnglish2));
        view_->PaintBox1Paint();
    });
}

// The check marks that the options file keeps.
struct OptionCheck {
    const char* action;
    // A pointer to member lets one table serve both directions: o.*c.field is written by
    // StoreOptions and read by ApplyOptions.
    bool TOptions::*field;
};
// Each name must belong to an existing action, since both loops use the result of action() without
// testing it. A mark that should last from one run to the next through these loops needs a line
// here.
constexpr OptionCheck kOptionChecks[] = {
    {"Rulers1", &TOptions::Rulers1},
    {"ShowErrorMessagesCheck", &TOptions::ShowErrorMessagesCheck},
    {"ShowStatusBarCheck", &TOptions::ShowStatusBarCheck},
    {"ShowToolBar", &TOptions::ShowToolBar},
    {"ShowtoolMenuCheck", &TOptions::ShowtoolMenuCheck},
    {"ShowShadingCheck", &TOptions::ShowShadingCheck},
    {"ShowTransparentCheck", &TOptions::ShowTransparentCheck},
    {"ShowVertexesCheck", &TOptions::ShowVertexesCheck},
    {"ShowSplash", &TOptions::ShowSplash},
    {"HintToDivideFormXobjects", &TOptions::HintToDivideFormXobjects},
    {"AnsichtVORLUNDLeiste1", &TOptions::AnsichtVORLUNDLeiste1},
    {"AddArialCheck", &TOptions::AddArialCheck},
    {"CompressAsJPEGCheck", &TOptions::CompressAsJPEGCheck},
    {"ShowNetWorkCheck", &TOptions::ShowNetWorkCheck},
    {"DonotFillonStartUp", &TOptions::DonotFillonStartUp},
    {"EmbedallnewfontsCheck", &TOptions::EmbedallnewfontsCheck},
    {"DonotUseGDIPlusCheck", &TOptions::DonotUseGDIPlusCheck},
    {"NeverShowBorderCheck", &TOptions::NeverShowBorderCheck},
    {"streifenbilder", &TOptions::streifenbilder},
    {"ShowPageSizeDialogCheck", &TOptions::ShowPageSizeDialogCheck},
    {"SaveUndoAfterEveryCharCheck", &TOptions::SaveUndoAfterEveryCharCheck},
    {"UseCMYK", &TOptions::UseCMYK},
    {"UseFormGridCheck", &TOptions::UseFormGridCheck},
    {"CreateBackupCopyCheck", &TOptions::CreateBackupCopyCheck},
};

void TMainForm::ApplyOptions() {
    TOptions& o = doc_->program.options;
    for (const OptionCheck& c : kOptionChecks) {
        QAction* a = action(c.action);
        a->setChecked(o.*c.field);
        // setChecked() emits toggled itself when the mark changes, so the handlers then run twice.
        // With a mark on and false stored, they get toggled(false) from the line above and again
        // from here, so a handler must bear being repeated with the same value.
        emit a->toggled(o.*c.field);  // the panels follow the stored state also when it is unchanged
    }
}

// The reverse of ApplyOptions. FirstShow calls it to record the designed marks before the options
// are applied, and closeEvent calls it to record the marks as the user left them.
void TMainForm::StoreOptions() {
    TOptions& o = doc_->program.options;
    for (const OptionCheck& c : kOptionChecks) o.*c.field = action(c.action)->isChecked();
    StoreInterfaceOptions(*this);
}

bool TMainForm::OpenFile(const std::string& name) {
    // A request that arrives while another file is being opened is refused before anything is
    // touched, so the running opening keeps its progress display and its cancel flag.
    if (doc_->opening.inopenfile) return false;
    opening_->begin();
    doc_->BreakingNow = false;
    // The count tells whether openthePDFnow has already explained a failure. If it goes from 3 to
    // 4, the general message below is left out; if it stays at 3, the user would otherwise see
    // nothing at all.
    const int shownBefore = messages_.shownCount();
    const bool ok = openthePDFnow(*doc_, name);
    opening_->finish();
    view_->DelAllPageBits();
    if (!ok && messages_.shownCount() == shownBefore) {
        messages_.show(MessageKind::Error, u"The file could not be opened: " +
                                               QFile::decodeName(name.c_str()).toStdU16String());
    }
    // Only a successful opening enters the recent list and goes back to page 1 with both scroll
    // bars at 0. The refresh further down follows a failure too, so the window shows whatever the
    // document then holds.
    if (ok) {
        AddToLastOpenedFiles(doc_->program, name);
        ListLastOpenedFiles();
        doc_->view.pageed = 1;
        view_->horzScrollBar()->setValue(0);
        view_->vertScrollBar()->setValue(0);
    }
    docTabs_->LoadFromDocument();
    RefillPageTabs();
    UpdateCaption();
    UpdatePageBox();
    view_->PaintBox1Paint();
    return ok;
}

// Runs a longer change to the document with the progress display, then refreshes the window.
// Unlike OpenFile, it leaves the scroll bars and the recent files alone and keeps the current page
// where it can.
void TMainForm::RunDocumentWork(const std::function<void()>& work) {
    opening_->begin();
    doc_->BreakingNow = false;
    work();
    opening_->finish();
    view_->DelAllPageBits();
    double& page = doc_->view.pageed;
    // Written as a negated range so that a NaN page, which fails every comparison, is replaced
    // too. On page 7 of 10, work that leaves 5 pages goes to page 1; work that leaves none gives
    // 0.
    if (!(page >= 1 && page <= doc_->pages.count)) page = doc_->pages.count > 0 ? 1 : 0;
    RefillPageTabs();
    UpdateCaption();
    UpdatePageBox();
    view_->PaintBox1Paint();
}

QString TMainForm::PageBoxText() const {
    // The page is a double: 3.7 shows as 3. NaN and infinity become 0 first, because converting
    // them to an integer is undefined.
    const double page = std::isfinite(doc_->view.pageed) ? std::trunc(doc_->view.pageed) : 0;
    return QString::number(static_cast<qint64>(page)) + ' ' +
           ToQString(doc_->translation.LanguageMessage(28)) + QString::number(doc_->pages.count);
}

void TMainForm::UpdatePageBox() {
    // The box does not exist until BuildToolBars has run, so a call before that skips it.
    if (pageEdit_) pageEdit_->setText(PageBoxText());
    // The page list follows the page the view moved to; a selection made in the list itself
    // stays until then.
    const double page = doc_->view.pageed;
    // 0 stands for no valid page: an empty document, a number out of range or one that is not
    // finite.
    const int32_t current = std::isfinite(page) && page >= 1 && page <= doc_->pages.count ? static_cast<int32_t>(page) : 0;
    constexpr char kFollowed[] = "followedPage";
    // The last page followed is kept as a dynamic property of the window, which reads as 0 until
    // it is set. While the page list is in front, the property is left alone too, so the first
    // call after leaving that tab still sees the difference and catches up.
    if (pagesTab_ && current != property(kFollowed).toInt() && tabs_->currentIndex() != kPagesTab) {
        setProperty(kFollowed, current);
        pagesTab_->FollowPage(current);
    }
}


// Besides setting the title, this refreshes the action states. It also runs after every repaint of
// the page view, through afterRepaint, so it should stay cheap and must not itself cause a
// repaint.
void TMainForm::UpdateCaption() {
    // "Title - [plan.pdf*]" while modified, "Title - [plan.pdf]" otherwise, the title alone without a file.
    QString caption = QApplication::applicationName();
    if (!doc_->opening.afilename.empty()) {
        const QString name = QFile::decodeName(std::filesystem::path(doc_->opening.afilename).filename().c_str());
        caption += " - [" + name + (doc_->flags.modifieddocument ? "*]" : "]");
    }
    setWindowTitle(caption);
    RefreshActionStates(*this);
}

void TMainForm::SetStatusText(int panel, const std::u16string& text) {
    const char* names[] = {"StatusBarPanel1", "StatusBarPanel2"};
    // The range test must stand before names[panel]; other panel numbers are ignored.
    if (panel < 0 || panel > 1) return;
    if (auto* label = statusBar()->findChild<QLabel*>(names[panel])) label->setText(ToQString(text));
}

bool TMainForm::ScrollBoxHasFocus() const { return view_->hasFocus(); }

void TMainForm::closeEvent(QCloseEvent* event) {
    // While a save runs the window cannot close; nothing is asked.
    if (doc_->flags.insavedocument) {
        event->ignore();
        return;
    }
    // No goes straight on to closing and drops the changes; Cancel leaves everything as it was.
    // Yes closes the window only if the save reports success.
    if (doc_->flags.modifieddocument) {
        const auto answer = QMessageBox::question(this, ToQString(doc_->translation.LanguageMessage(2)),
                                                  ToQString(doc_->translation.LanguageMessage(157)),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            // Cleared for the same reason as in SaveAndShow: a failed or abandoned save must keep
            // the window open, not lose the changes on the strength of an earlier success.
            doc_->flags.SaveWasSuccessful = false;
            SaveActionExecute(*doc_);
            UpdateCaption();
            if (!doc_->flags.SaveWasSuccessful) {
                event->ignore();
                return;
            }
        }
    }
    // The settings object is a temporary that is destroyed at the end of this statement, and
    // QSettings writes out pending changes when it is destroyed. This point is reached just when
    // the window really closes, so a refused close stores nothing.
    FormStorage()->setValue("MainForm/geometry", saveGeometry());
    StoreOptions();
    halvora::FormClose(*doc_);
    StoreDxfExportForm();
    event->accept();
}

}  // namespace halvora

namespace halvora {

// Called through the page view's onFilesDropped. Dropped PDF files go to AddPagesList and not to
// OpenFile, so a drop changes neither the recent files nor the current file through that path.
void TMainForm::DropFiles(const std::vector<std::string>& files) {
    const DroppedFiles dropped = SortDroppedFiles(files);
    // Pictures first: the PDF files' pages are appended after every file was looked at.
    PlaceDroppedPictures(*this, dropped.pictures);
    AddPagesList(*this, dropped.pdfs);
}

}  // namespace halvora
