// The main window's construction, first showing, opening and closing.
#include "gui/main_form.h"

#include "app/command_line.h"
#include "app/first_show.h"
#include "app/shut_down.h"
#include "app/start_up.h"
#include "gui/action_catalogue.h"
#include "gui/view_commands.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "model/recent_files.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/save_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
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

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

TMainForm::TMainForm(std::vector<std::string> params, const std::filesystem::path& progpath)
    : messages_(this), prompter_(this) {
    setObjectName("MainForm");
    opening_ = new OpeningDialog(this);
    errors_ = new ErrorMessagesForm(this);
    doc_ = std::make_unique<DocumentState>(Services{messages_, *opening_, prompter_, *errors_});
    FormCreate(*doc_, std::move(params), progpath);

    view_ = new PageView(*doc_, *this, this);
    view_->onPageFollowed = [this] { UpdatePageBox(); };
    view_->onZoomChanged = [this] {
        // Shown only: the box's own change handler must not zoom again.
        const QSignalBlocker quiet(zoomBox_);
        zoomBox_->setValue(static_cast<int>(doc_->view.zoomed));
    };
    if (std::getenv("HALVORA_QUIT_AFTER_FIRST_PAGE")) {
        // Measuring the time to the first page: the run ends right after that painting.
        view_->onFirstPagePainted = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    }
    BuildActions();
    BuildMenus();
    BuildToolBars();
    BuildTabs();
    ConnectCommands();
    ConnectViewCommands();
    statusBar()->setObjectName("StatusBar1");
    UpdateCaption();
    UpdatePageBox();
    resize(1000, 760);
}

TMainForm::~TMainForm() { FormDestroy(*doc_); }

QAction* TMainForm::action(std::string_view name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TMainForm::menuAnchor(std::string_view caption) const {
    const auto it = anchors_.find(caption);
    return it == anchors_.end() ? nullptr : it->second;
}

void TMainForm::BuildActions() {
    for (const ActionSpec& spec : ActionCatalogue()) {
        auto* a = new QAction(FromView(spec.caption), this);
        a->setObjectName(FromView(spec.name));
        if (!spec.shortcut.empty()) a->setShortcut(QKeySequence(FromView(spec.shortcut)));
        a->setCheckable(spec.checkable);
        a->setChecked(spec.checked);
        a->setEnabled(spec.available);
        actions_.emplace(std::string(spec.name), a);
    }
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("ActionMainMenuBar1");
    for (const std::string_view caption : MainMenuCaptions()) {
        QMenu* menu = bar->addMenu(FromView(caption));
        anchors_.emplace(std::string(caption), menu);
    }
    for (const ActionSpec& spec : ActionCatalogue()) {
        if (spec.menu.empty()) continue;
        if (QMenu* menu = menuAnchor(spec.menu)) menu->addAction(action(spec.name));
    }
}

void TMainForm::BuildToolBars() {
    auto* tools = addToolBar(tr("Tools"));
    tools->setObjectName("ActionMainMenuBar2");
    auto* pages = addToolBar(tr("Pages"));
    pages->setObjectName("ActionToolBar3");
    auto* nav = addToolBar(tr("Navigation"));
    nav->setObjectName("ActionToolBar4");
    for (const ActionSpec& spec : ActionCatalogue()) {
        if (spec.list == 2) tools->addAction(action(spec.name));
        if (spec.list == 3) pages->addAction(action(spec.name));
    }
    for (const char* name : {"Action1", "PreviousPageAction"}) nav->addAction(action(name));
    pageEdit_ = new QLineEdit(this);
    pageEdit_->setObjectName("PageEdit");
    pageEdit_->setFixedWidth(110);
    nav->addWidget(pageEdit_);
    for (const char* name : {"NextPageAction", "Action4"}) nav->addAction(action(name));
    nav->addSeparator();
    zoomBox_ = new QSpinBox(this);
    zoomBox_->setObjectName("zoomshowed");
    zoomBox_->setRange(1, static_cast<int>(kMaxZoom));
    zoomBox_->setSuffix(" %");
    zoomBox_->setValue(100);
    nav->addWidget(zoomBox_);
    for (const char* name : {"ZoomOutAction", "ZoomInAction", "Zoom100Procent", "Action8", "Action7"})
        nav->addAction(action(name));
}

void TMainForm::BuildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl2");
    auto placeholder = [this](const char* name) {
        auto* w = new QWidget(tabs_);
        w->setObjectName(name);
        return w;
    };
    tabs_->addTab(placeholder("TabSheet2"), tr("Open PDF file"));
    tabs_->addTab(view_, tr("Edit"));
    tabs_->addTab(placeholder("TabSheet1"), tr("Pages"));
    tabs_->addTab(placeholder("TabSheet5"), tr("Bookmarks"));
    tabs_->addTab(placeholder("TabSheet4"), tr("Save PDF file"));
    tabs_->addTab(placeholder("TabSheet6"), tr("Information"));
    tabs_->addTab(placeholder("TabSheet7"), tr("Security"));
    tabs_->setCurrentIndex(kEditTab);
    setCentralWidget(tabs_);
}

void TMainForm::ConnectCommands() {
    connect(action("FileQuit1"), &QAction::triggered, this, &QWidget::close);
    connect(action("QuitBtn"), &QAction::triggered, this, &QWidget::close);
    connect(action("FileOpen1"), &QAction::triggered, this, [this] {
        if (doc_->opening.inopenfile) return;
        const QString name = QFileDialog::getOpenFileName(this, tr("Open PDF file"), QString(),
                                                          tr("PDF files (*.pdf *.PDF);;All files (*)"));
        if (!name.isEmpty()) OpenFile(FileName(name));
    });
    connect(action("SaveAction"), &QAction::triggered, this, [this] {
        if (doc_->pages.count == 0) return;
        SaveActionExecute(*doc_);
        UpdateCaption();
    });
    connect(action("FileSaveas1"), &QAction::triggered, this, [this] {
        if (doc_->pages.count == 0) return;
        const QString name = QFileDialog::getSaveFileName(this, tr("Save PDF file as"), QString(),
                                                          tr("PDF files (*.pdf *.PDF)"));
        SaveBtnClick(*doc_, FileName(name));
        UpdateCaption();
    });
}

void TMainForm::ConnectViewCommands() {
    DocumentState& d = *doc_;
    PageView& v = *view_;
    const std::pair<const char*, void (*)(DocumentState&, PageView&)> commands[] = {
        {"Action8", ZoomWidthBtnClick},          {"Action7", ZoomHeightBtnClick},
        {"Zoom100Procent", Zoom100ProcentExecute}, {"ZoomInAction", ZoomInClick},
        {"ZoomOutAction", ZoomOutClick},         {"Action1", FirstPage},
        {"PreviousPageAction", PreviousPage},    {"NextPageAction", NextPage},
        {"Action4", LastPage},                   {"ViewRotateview901", RotateViewCounterClockwise},
        {"ViewRotateview902", RotateViewClockwise},
    };
    for (const auto& [name, command] : commands) {
        connect(action(name), &QAction::triggered, this, [&d, &v, command] { command(d, v); });
    }
    connect(pageEdit_, &QLineEdit::returnPressed, this, [this] {
        if (!PageEditEnter(*doc_, *view_, pageEdit_->text())) UpdatePageBox();
    });
    connect(zoomBox_, &QSpinBox::valueChanged, this, [this](int value) { SetZoomKeepingCentre(*doc_, *view_, value); });
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // After the window is on the screen, so the opening shows over it.
    QTimer::singleShot(0, this, [this] { FirstShow(); });
}

void TMainForm::FirstShow() {
    const std::optional<CommandLine> cmd = halvora::FormShow(*doc_);
    if (!cmd) return;
    UpdatePageBox();
    CarryOutCommandLine(*cmd);
}

void TMainForm::CarryOutCommandLine(const CommandLine& cmd) {
    switch (cmd.form) {
        case CommandForm::Open: OpenFile(cmd.input); break;
        case CommandForm::Viewer: OpenFile(cmd.input); break;
        default: break;
    }
}

bool TMainForm::OpenFile(const std::string& name) {
    if (doc_->opening.inopenfile) return false;
    opening_->begin();
    const bool ok = openthePDFnow(*doc_, name);
    opening_->finish();
    view_->DelAllPageBits();
    if (ok) {
        AddToLastOpenedFiles(doc_->program, name);
        doc_->view.pageed = 1;
        view_->horzScrollBar()->setValue(0);
        view_->vertScrollBar()->setValue(0);
    }
    UpdateCaption();
    UpdatePageBox();
    view_->PaintBox1Paint();
    return ok;
}

QString TMainForm::PageBoxText() const {
    const double page = std::isfinite(doc_->view.pageed) ? std::trunc(doc_->view.pageed) : 0;
    return QString::number(static_cast<qint64>(page)) + ' ' +
           ToQString(doc_->translation.LanguageMessage(28)) + QString::number(doc_->pages.count);
}

void TMainForm::UpdatePageBox() {
    if (pageEdit_) pageEdit_->setText(PageBoxText());
}

void TMainForm::UpdateCaption() {
    QString caption = QApplication::applicationName();
    if (!doc_->opening.afilename.empty()) caption += " - " + QFile::decodeName(doc_->opening.afilename.c_str());
    if (doc_->flags.modifieddocument) caption += " *";
    setWindowTitle(caption);
}

void TMainForm::SetStatusText(int panel, const std::u16string& text) {
    if (panel == 0) statusBar()->showMessage(ToQString(text));
}

bool TMainForm::ScrollBoxHasFocus() const { return view_->hasFocus(); }

void TMainForm::closeEvent(QCloseEvent* event) {
    // While a save runs the window cannot close; nothing is asked.
    if (doc_->flags.insavedocument) {
        event->ignore();
        return;
    }
    if (doc_->flags.modifieddocument) {
        const auto answer = QMessageBox::question(this, ToQString(doc_->translation.LanguageMessage(2)),
                                                  ToQString(doc_->translation.LanguageMessage(157)),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            doc_->flags.SaveWasSuccessful = false;
            SaveActionExecute(*doc_);
            UpdateCaption();
            if (!doc_->flags.SaveWasSuccessful) {
                event->ignore();
                return;
            }
        }
    }
    halvora::FormClose(*doc_);
    event->accept();
}

}  // namespace halvora
