// "Add pages...": the folder tree, the PDF files of the chosen folder and the favourite folders;
// the chosen files' pages are appended by the caller. The tree's width and the favourites'
// height are kept in the options.
#pragma once

#include "app/dialogs/link_values.h"

#include <QDialog>

#include <optional>

namespace halvora {

class FileBrowser;
struct ProgramState;
struct TAddPagesFormOptions;

class TAddPagesForm final : public QDialog {
    Q_OBJECT
public:
    TAddPagesForm(QWidget* parent, ProgramState& program, TAddPagesFormOptions& options);
    ~TAddPagesForm() override;
    // The files selected in the list, or the file double-clicked.
    AddPagesValues values() const;
    FileBrowser* browser() const { return browser_; }
    // The tree's width and the favourites' height as shown, into the options.
    void StoreSizes() const;

private:
    FileBrowser* browser_ = nullptr;
    TAddPagesFormOptions& options_;
    std::optional<std::string> opened_;
};

std::optional<AddPagesValues> AskPagesToAdd(QWidget* parent, ProgramState& program, TAddPagesFormOptions& options);

}  // namespace halvora
