// The "Open PDF file" tab: the folder tree, the list of PDF files (and their backup copies) of
// the chosen folder, and the favourite folders. Opening a file from the list makes its folder
// the newest favourite.
#pragma once

#include <QWidget>

#include <filesystem>
#include <string>

class QFileSystemModel;
class QListView;
class QListWidget;
class QTreeView;

namespace halvora {

struct ProgramState;

class FileBrowser final : public QWidget {
    Q_OBJECT
public:
    FileBrowser(ProgramState& program, QWidget* parent);

    // Shows the folder in the tree and its files in the list.
    void selectFolder(const std::filesystem::path& folder);
    std::filesystem::path selectedFolder() const;
    // Refills the favourites from the program's list.
    void listFavourites();

    // Opens the file chosen in the list (the list's double-click and Enter).
    void openSelected();

    QTreeView* tree() const { return tree_; }
    QListView* list() const { return list_; }
    QListWidget* favourites() const { return favourites_; }
    QFileSystemModel* listModel() const { return files_; }

signals:
    void openRequested(const std::string& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProgramState& program_;
    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListView* list_ = nullptr;
    QListWidget* favourites_ = nullptr;
};

}  // namespace halvora
