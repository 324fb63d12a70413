// The Word-to-PDF converter window and the main window's "Import Word file..." command.
#include "gui/word_converter.h"

#include "foundation/options_file.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/word_preview_box.h"
#include "model/document_state.h"
#include "tools/word/converter_folders.h"
#include "tools/word/word_pdf_output.h"
#include "tools/word/word_reader.h"
#include "pdf/file/open_document.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Paths are byte strings in the converter and QStrings in the widgets. This pair converts with
// Qt's file name encoding in both directions, so a path shown in a list can be turned back into
// the name on disk.
QString FromFileName(const std::string& name) { return QFile::decodeName(name.c_str()); }
std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QLabel* Heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label->setFont(f);
    return label;
}

}  // namespace

// Shows the progress of reading or writing in the status bar for as long as it lives. The
// preview draws without it: a repaint inside a paint would break the drawing.
class TYarrowbyForm::ProgressShown {
public:
    // The callback holds the progress bar itself. It calls repaint(), which draws at once, because
    // reading and writing run in the GUI thread and an update() would wait for the event loop.
    explicit ProgressShown(TYarrowbyForm& form) : form_(form) {
        form_.doc_->SetProStatus = [bar = form_.progress_](int percent) {
            bar->setValue(percent);
            bar->repaint();
        };
    }
    // Unhooks the callback from the document the form holds now, so doc_ must not be replaced
    // while this object lives. openfilenow therefore calls NewDocument before creating it.
    ~ProgressShown() {
        form_.doc_->SetProStatus = nullptr;
        form_.progress_->setValue(0);
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    TYarrowbyForm& form_;
};

// Builds both tabs and the status bar, then connects them. metrics_ is set in the initialiser list
// because NewDocument dereferences it. The preview box does not exist yet at that call, so it is
// given the document separately further down. The favourite folders are not read here but at the
// first showing.
TYarrowbyForm::TYarrowbyForm(Translation& translation, MessageSink& messages, const std::filesystem::path& userdir,
                             const std::filesystem::path& progdir, QWidget* parent)
    : QDialog(parent),
      translation_(translation),
      messages_(messages),
      foldersFile_(userdir / word::kConverterFoldersFile),
      progdir_(progdir),
      metrics_(word::MakeFreeTypeFontMetrics()) {
    setObjectName("TYarrowbyForm");
    setWindowTitle("Vorlund Yarrowby 1.1");
    resize(900, 680);
    NewDocument();

    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl2");

    // First tab: the document in the file system.
    auto* choose = new QWidget(pages_);
    choose->setObjectName("TabSheet2");
    // Two models over the same file system: the tree shows folders only, while the list shows
    // folders and Word files. An index belongs to one model, so a folder passes between the views
    // as a path.
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath("/");
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    // Name filters match in any case: report.DOC is listed too.
    files_->setNameFilters({"*.doc"});
    // Files that don't match the filter are hidden instead of being listed greyed out.
    files_->setNameFilterDisables(false);
    tree_ = new QTreeView(choose);
    tree_->setObjectName("JamShellTree1");
    tree_->setModel(dirs_);
    // Only column 0, the name, stays visible.
    for (int c = 1; c < dirs_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    list_ = new QListView(choose);
    list_->setObjectName("JamShellList1");
    list_->setModel(files_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    prefList_ = new QListWidget(choose);
    prefList_->setObjectName("PrefListBox");
    auto* left = new QWidget(choose);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree_, 3);
    leftLayout->addWidget(new QLabel(tr("Favorite folders:"), left));
    leftLayout->addWidget(prefList_, 1);
    auto* split = new QSplitter(Qt::Horizontal, choose);
    split->addWidget(left);
    split->addWidget(list_);
    auto* chooseLayout = new QVBoxLayout(choose);
    chooseLayout->addWidget(Heading(tr("Select word file - double click on the file you want to convert"), choose));
    chooseLayout->addWidget(split, 1);
    pages_->addTab(choose, tr("Select word file"));

    // Second tab: the preview, the destination and "Convert".
    auto* create = new QWidget(pages_);
    create->setObjectName("TabSheet3");
    scrollBox_ = new QScrollArea(create);
    scrollBox_->setObjectName("ScrollBox1");
    paintBox_ = new WordPreviewBox(scrollBox_, logicalDpiX());
    paintBox_->setDocument(doc_.get());
    destination_ = new QLineEdit(create);
    destination_->setObjectName("FilenameEdit2");
    auto* browse = new QToolButton(create);
    browse->setText("...");
    goBtn_ = new QPushButton(tr("Convert"), create);
    goBtn_->setObjectName("GoBtn");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Destination file:"), create));
    row->addWidget(destination_, 1);
    row->addWidget(browse);
    row->addWidget(goBtn_);
    // What the document holds that the conversion does not show as the document does.
    notReadLabel_ = new QLabel(tr("Not converted as in the document:"), create);
    notRead_ = new QListWidget(create);
    notRead_->setObjectName("NotReadList");
    // Room for about five lines; longer lists scroll, so the preview keeps its space.
    notRead_->setMaximumHeight(notRead_->fontMetrics().height() * 5);
    notReadLabel_->hide();
    notRead_->hide();
    auto* createLayout = new QVBoxLayout(create);
    createLayout->addWidget(Heading(tr("Create PDF file - check content and click on \"Go!\""), create));
    createLayout->addWidget(scrollBox_, 1);
    createLayout->addWidget(notReadLabel_);
    createLayout->addWidget(notRead_);
    createLayout->addLayout(row);
    pages_->addTab(create, tr("Create PDF file"));

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar1");
    progress_ = new QProgressBar(status);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(250);
    status->addPermanentWidget(progress_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(status);

    // setRootPath returns the folder's index in files_, which is the one the list needs; the
    // tree's index comes from dirs_ and would be invalid there.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { list_->setRootIndex(files_->setRootPath(dirs_->filePath(index))); });
    connect(list_, &QListView::doubleClicked, this, [this] { OpenChosenFile(); });
    connect(prefList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { selectFolder(ToFileName(item->text())); });
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, QString(), destination_->text(),
                                                          tr("PDF files (*.pdf)") + ";;" + tr("All files (*.*)"));
        // A cancelled dialog returns an empty name, and the destination already entered is kept.
        if (!name.isEmpty()) destination_->setText(name);
    });
    connect(goBtn_, &QPushButton::clicked, this, [this] { GoBtnClick(); });
    // Both lists send their key presses through eventFilter, which makes Enter act like a
    // double-click.
    list_->installEventFilter(this);
    prefList_->installEventFilter(this);
}

// doc_ is destroyed with the members, before the QWidget base deletes the child widgets, so the
// preview box outlives the document it points to.
TYarrowbyForm::~TYarrowbyForm() {
    // The preview must not draw a document that is gone.
    paintBox_->setDocument(nullptr);
}

// Replaces the model and at once points the preview to the new one, since the assignment has freed
// the old. paintBox_ is still null when the constructor calls this.
void TYarrowbyForm::NewDocument() {
    doc_ = std::make_unique<word::WordDocument>(*metrics_, logicalDpiX());
    if (paintBox_) paintBox_->setDocument(doc_.get());
}

// Only the first showing loads the favourites and picks a folder. Later show events, for instance
// after the window was minimised, leave the user's current folder alone.
void TYarrowbyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Folders gone since they were used are left out, not written back.
    folders_ = word::OpenFavoriteFolders(foldersFile_);
    word::DropMissingFolders(folders_);
    ListFavourites();
    // Starts in the first favourite, or in the program folder when none is left.
    selectFolder(folders_.empty() ? progdir_ : std::filesystem::path(folders_.front()));
}

void TYarrowbyForm::ListFavourites() {
    prefList_->clear();
    for (const std::string& folder : folders_) prefList_->addItem(FromFileName(folder));
}

// Moves the tree and the list to the folder together. A path the model can't find gives an invalid
// index, and both views stay where they were.
void TYarrowbyForm::selectFolder(const std::filesystem::path& folder) {
    const QModelIndex index = dirs_->index(FromFileName(folder.string()));
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    // Set here as well as through the tree's currentChanged, because that signal is not sent when
    // the folder is already the tree's current one.
    list_->setRootIndex(files_->setRootPath(FromFileName(folder.string())));
}

// A folder is entered and a file is converted. Opening a file also records its folder as a
// favourite before the document is read, so the folder is passed on even if reading fails.
void TYarrowbyForm::OpenChosenFile() {
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid()) return;
    if (files_->isDir(index)) {
        selectFolder(ToFileName(files_->filePath(index)));
        return;
    }
    std::string folder = ToFileName(files_->fileInfo(index).absolutePath());
    // Folders are recorded with a closing slash: "/home/docs" becomes "/home/docs/", while the
    // root "/" stays as it is.
    if (folder.empty() || folder.back() != '/') folder += '/';
    word::AddToPrefFolders(folders_, folder, foldersFile_);
    // The list box holds copies of the folder names, so it is refilled after folders_ may have
    // changed.
    ListFavourites();
    openfilenow(ToFileName(files_->filePath(index)));
}

// Proposes the PDF name, reads the file into a fresh model, lists what was not converted and
// switches to the preview tab. The result of reading is not tested, so the tab is shown in either
// case.
void TYarrowbyForm::openfilenow(const std::string& fname) {
    destination_->setText(FromFileName(word::PdfNameFor(fname)));
    // Each document gets a model of its own.
    NewDocument();
    {
        // The scope ends the progress display before the preview is scheduled, so that drawing
        // runs without the callback.
        ProgressShown shown(*this);
        word::OpenWordFile(*doc_, fname, messages_);
    }
    notRead_->clear();
    for (const std::string& note : doc_->notread) notRead_->addItem(QString::fromStdString(note));
    notReadLabel_->setVisible(!doc_->notread.empty());
    notRead_->setVisible(!doc_->notread.empty());
    pages_->setCurrentIndex(1);
    paintBox_->schedule();
}

// Surrounding blanks are cut off, so a field holding only spaces counts as empty in GoBtnClick.
std::string TYarrowbyForm::destination() const { return ToFileName(destination_->text().trimmed()); }
void TYarrowbyForm::setDestination(const std::string& file) { destination_->setText(FromFileName(file)); }

// Needs a destination name; without one it shows message 138 and writes nothing. The window closes
// with Accepted only after the file was written, and FileImportWordfile1Click relies on that to
// open it.
void TYarrowbyForm::GoBtnClick() {
    const std::string name = destination();
    if (name.empty()) {
        messages_.show(MessageKind::Information, translation_.LanguageMessage(138));
        return;
    }
    // Tables get their widths from the preview's first drawing, which may not have happened yet.
    paintBox_->Relayout();
    bool written = false;
    {
        // The scope unhooks the progress callback before accept() closes the window.
        ProgressShown shown(*this);
        written = word::SavePDFFile(*doc_, name, messages_, translation_);
    }
    if (written) accept();  // otherwise message 5 named the file and the window stays
}

// Returning true uses up the Enter key, so it does not travel on to QDialog, which would press a
// default button with it. Without a current favourite, and for other keys, the event takes its
// normal way.
bool TYarrowbyForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == list_) {
                OpenChosenFile();
                return true;
            }
            if (watched == prefList_ && prefList_->currentItem()) {
                selectFolder(ToFileName(prefList_->currentItem()->text()));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the converter modally. The destination is read from the dialog after exec(), which works
// because the converter is a local object that is only hidden by then.
void FileImportWordfile1Click(TMainForm& form) {
    DocumentState& doc = form.doc();
    TYarrowbyForm converter(doc.translation, doc.services().messages, GetProgramDir(true, doc.program.progpath),
                            doc.program.progpath, &form);
    converter.pageControl()->setCurrentIndex(0);
    if (converter.exec() == QDialog::Accepted) form.OpenFile(converter.destination());
}

// Shows and enables the menu action, or does nothing if the form has none by that name. Each call
// adds another connection, so a second call for the same form would open the converter twice per
// click. With the form as context, the connection ends when the form does.
void ConnectWordConverter(TMainForm& form) {
    if (QAction* a = form.action("FileImportWordfile1")) {
        a->setVisible(true);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &form, [&form] { FileImportWordfile1Click(form); });
    }
}

}  // namespace halvora
