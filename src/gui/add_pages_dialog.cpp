// The add pages dialog.
#include "gui/add_pages_dialog.h"

#include "foundation/options_file.h"
#include "gui/file_browser.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

TAddPagesForm::TAddPagesForm(QWidget* parent, ProgramState& program, TAddPagesFormOptions& options)
    : QDialog(parent), options_(options) {
    setObjectName("AddPagesForm");
    setWindowTitle(tr("Add pages..."));
    browser_ = new FileBrowser(program, this);
    browser_->listFavourites();
    browser_->list()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    browser_->tree()->setMinimumWidth(std::max(options.JamShellTree1Width, 50));
    browser_->favourites()->setMaximumHeight(std::max(options.PrefListBoxHeight, 30));
    // A file opened in the list (double-click or Enter) ends the dialog with it; a folder
    // opens in the list instead.
    connect(browser_, &FileBrowser::openRequested, this, [this](const std::string& file) {
        opened_ = file;
        accept();
    });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Add pages..."), QDialogButtonBox::AcceptRole)->setObjectName("OkBtn");
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(browser_, 1);
    column->addWidget(buttons);
    resize(760, 520);
}

TAddPagesForm::~TAddPagesForm() = default;

void TAddPagesForm::StoreSizes() const {
    options_.JamShellTree1Width = browser_->tree()->width();
    options_.PrefListBoxHeight = browser_->favourites()->height();
}

AddPagesValues TAddPagesForm::values() const {
    AddPagesValues v;
    if (opened_) {
        v.files.push_back(*opened_);
        return v;
    }
    QModelIndexList rows = browser_->list()->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (!browser_->listModel()->isDir(index)) v.files.push_back(browser_->listModel()->filePath(index).toStdString());
    }
    return v;
}

std::optional<AddPagesValues> AskPagesToAdd(QWidget* parent, ProgramState& program, TAddPagesFormOptions& options) {
    TAddPagesForm form(parent, program, options);
    const bool ok = form.exec() == QDialog::Accepted;
    form.StoreSizes();
    if (!ok) return std::nullopt;
    AddPagesValues v = form.values();
    if (v.files.empty()) return std::nullopt;
    return v;
}

}  // namespace halvora
