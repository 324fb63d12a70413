// The Word-to-PDF converter window: a Word 97-2003 document is picked in a folder tree and file
// list (with favourite folders), checked in the page preview, and "Convert" writes the PDF file
// that the main window then opens.
#pragma once

#include "foundation/translation.h"
#include "platform/services.h"
#include "tools/word/word_document.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeView;

namespace halvora {

class TMainForm;
class WordPreviewBox;

class TYarrowbyForm final : public QDialog {
public:
    // userdir holds "folders.dat"; progdir is shown when no favourite folder exists.
    TYarrowbyForm(Translation& translation, MessageSink& messages, const std::filesystem::path& userdir,
                  const std::filesystem::path& progdir, QWidget* parent = nullptr);
    ~TYarrowbyForm() override;

    // Reads the document into a new model, proposes its PDF name and shows the preview tab.
    void openfilenow(const std::string& fname);
    // "Convert": writes the PDF file and closes with OK, or keeps the window open with a message.
    void GoBtnClick();
    // Opens the file (or folder) chosen in the file list, as a double-click or Enter does.
    void OpenChosenFile();

    std::string destination() const;
    void setDestination(const std::string& file);
    const std::vector<std::string>& favourites() const { return folders_; }
    word::WordDocument& document() { return *doc_; }
    QTabWidget* pageControl() const { return pages_; }
    QTreeView* folderTree() const { return tree_; }
    QListView* fileList() const { return list_; }
    QFileSystemModel* fileModel() const { return files_; }
    QListWidget* favouriteList() const { return prefList_; }
    // What the document holds that the conversion leaves out or shows otherwise; hidden when empty.
    QListWidget* notReadList() const { return notRead_; }
    QScrollArea* scrollBox() const { return scrollBox_; }
    WordPreviewBox* paintBox() const { return paintBox_; }
    void selectFolder(const std::filesystem::path& folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ProgressShown;
    void NewDocument();
    void ListFavourites();

    Translation& translation_;
    MessageSink& messages_;
    std::filesystem::path foldersFile_, progdir_;
    std::vector<std::string> folders_;
    std::unique_ptr<word::FontMetrics> metrics_;
    std::unique_ptr<word::WordDocument> doc_;
    QTabWidget* pages_ = nullptr;
    QFileSystemModel* dirs_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListView* list_ = nullptr;
    QListWidget* prefList_ = nullptr;
    QListWidget* notRead_ = nullptr;
    QLabel* notReadLabel_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    WordPreviewBox* paintBox_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QPushButton* goBtn_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool shown_ = false;
};

// "Import Word file...": runs the converter and opens the PDF file it wrote.
void FileImportWordfile1Click(TMainForm& form);
void ConnectWordConverter(TMainForm& form);

}  // namespace halvora
