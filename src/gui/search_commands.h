// The main window's search and replace commands: the searches and replacements in the open
// document, prices, the replacement in all files of a folder, the search in all files of a folder
// tree with its results window, and the split tool's menu command. The dialogs keep their values
// from one use to the next.
#pragma once

#include "edit/text/search_values.h"

#include <QObject>

#include <functional>
#include <optional>

namespace halvora {

class TMainForm;
class TSearchResultForm;

class SearchCommands final : public QObject {
    Q_OBJECT
public:
    explicit SearchCommands(TMainForm& form);

    // The dialogs' answers; tests replace them. Nothing: cancelled.
    std::function<std::optional<std::u16string>(const std::u16string& start)> askSearch;
    std::function<std::optional<SearchReplaceValues>(const SearchReplaceValues& start)> askReplace;
    std::function<std::optional<SearchReplaceValues>(const SearchReplaceValues& start)> askSourceReplace;
    std::function<std::optional<ReplacePricesValues>(const ReplacePricesValues& start)> askPrices;
    std::function<std::optional<BatchSearchValues>(const BatchSearchValues& start)> askBatch;
    std::function<std::optional<FolderSearchValues>(const FolderSearchValues& start)> askFolderSearch;

    void Search(bool again);
    void SearchConnected(bool again);
    void ReplaceInTextObjects();
    void ReplaceConnected();
    void ReplaceInSourceCode();
    void ReplacePrices();
    void ReplaceInFolder();
    void SearchInAllFiles();

    TSearchResultForm& results() { return *results_; }

private:
    // Runs work on the document; a pattern with too many "*" ends it with the standard error box.
    void Run(const std::function<void()>& work);
    // After a search: the view shows the first hit of the page found (0: none, the view goes back
    // to the page it was on before and a message says so).
    void ShowFound(int32_t page, double before);

    TMainForm& form_;
    TSearchResultForm* results_ = nullptr;
    SearchReplaceValues text_, source_;
    ReplacePricesValues prices_;
    BatchSearchValues batch_;
    FolderSearchValues folder_;
};

// Connects the commands to the main window's actions; the object lives as the window's child.
SearchCommands& ConnectSearchCommands(TMainForm& form);

}  // namespace halvora
