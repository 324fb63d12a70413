// The file browser tab.
#include "gui/file_browser.h"

#include "model/program_state.h"
#include "model/recent_files.h"

#include <QFile>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QListView>
#include <QListWidget>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The program state keeps paths as std::string, the widgets as QString. This pair converts with
// the platform's file-name encoding, so a path shown in a widget can be turned back into the name
// on disk.
QString FromFileName(const std::string& name) { return QFile::decodeName(name.c_str()); }
std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

FileBrowser::FileBrowser(ProgramState& program, QWidget* parent) : QWidget(parent), program_(program) {
    setObjectName("TabSheet2Browser");
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath("/");
    files_ = new QFileSystemModel(this);
    // AllDirs exempts folders from the name filters below, so subfolders stay in the list and can
    // be entered; with plain Dirs a folder would need a name such as "x.pdf" to show.
    files_->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    // PDF files and their backup copies; other files are hidden, not greyed.
    files_->setNameFilters({"*.pdf", "*.pdf.~*~"});
    files_->setNameFilterDisables(false);

    tree_ = new QTreeView(this);
    tree_->setObjectName("JamShellTree1");
    tree_->setModel(folders_);
    for (int c = 1; c < folders_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    list_ = new QListView(this);
    list_->setObjectName("JamShellList1");
    list_->setModel(files_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    favourites_ = new QListWidget(this);
    favourites_->setObjectName("PrefListBox");

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(tree_);
    left->addWidget(favourites_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(list_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // setModel gives the view a new selection model, so this connection has to come after it. The
    // index goes through its path because folders_ and files_ are separate models; setRootPath
    // returns the matching index of files_.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QString path = folders_->filePath(index);
        list_->setRootIndex(files_->setRootPath(path));
    });
    connect(list_, &QListView::doubleClicked, this, [this] { openSelected(); });
    connect(favourites_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        selectFolder(ToFileName(item->text()));
    });
    list_->installEventFilter(this);
    favourites_->installEventFilter(this);
    listFavourites();
}

void FileBrowser::listFavourites() {
    favourites_->clear();
    for (const std::string& folder : program_.PrefListBox) favourites_->addItem(FromFileName(folder));
}

void FileBrowser::selectFolder(const std::filesystem::path& folder) {
    const QModelIndex index = folders_->index(FromFileName(folder.string()));
    // A folder the model can't find leaves the tree and the list as they are.
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    // Set here as well, because setCurrentIndex emits no currentChanged when the folder is already
    // current.
    list_->setRootIndex(files_->setRootPath(FromFileName(folder.string())));
}

// Gives an empty path while the tree has no current folder.
std::filesystem::path FileBrowser::selectedFolder() const {
    return ToFileName(folders_->filePath(tree_->currentIndex()));
}

void FileBrowser::openSelected() {
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid()) return;
    const QString path = files_->filePath(index);
    // A folder row is entered in place; it adds no favourite and emits no signal.
    if (files_->isDir(index)) {
        selectFolder(ToFileName(path));
        return;
    }
    std::string folder = ToFileName(files_->fileInfo(index).absolutePath());
    // The favourite gets a closing slash: /home/a/x.pdf gives "/home/a/", while a file directly in
    // "/" keeps the single slash.
    if (folder.empty() || folder.back() != '/') folder += '/';
    AddToPrefFolders(program_, folder);
    listFavourites();
    // Stored before the signal, so a receiver already finds the new name in the program state.
    program_.lastfilename = ToFileName(path);
    emit openRequested(program_.lastfilename);
}

// Sees the key presses of the list and the favourites before those widgets do; returning true
// keeps Enter from being handled there a second time. Enter among the favourites with no current
// item goes on to the base class.
bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The list renames nothing, so Enter always means open.
            if (watched == list_) {
                openSelected();
                return true;
            }
            if (watched == favourites_ && favourites_->currentItem()) {
                selectFolder(ToFileName(favourites_->currentItem()->text()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace halvora
