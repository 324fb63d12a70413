// The search dialogs: search and replace (text, form fields, content source), the search in all
// files of a folder with its results window, and the replace in all files of a folder.
#pragma once

#include "edit/text/search_values.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace halvora {

class TMainForm;

// "Search and Replace". The source form explains the escapes of the content search instead of
// the wildcards and has no "Only selected objects".
class TSearchReplaceForm final : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Text, Source };
    explicit TSearchReplaceForm(Kind kind, QWidget* parent = nullptr);

    void setValues(const SearchReplaceValues& v);
    SearchReplaceValues values() const;
    // The form-field search hides "Only selected objects"; false shows it again.
    void setFormFieldMode(bool on);
    // The searches: no replacement text and no "Only selected objects", the caption and the button
    // say `caption`, and the "*" hint shows. The replacements hide that hint: they know no "*".
    void setSearchMode(bool on, const QString& caption = {});

    QLineEdit* searchEdit() const { return Edit1_; }
    QLineEdit* replaceEdit() const { return Edit2_; }
    QCheckBox* onlySelected() const { return OnlySelectedObjectsCheck_; }
    QPushButton* replaceAllButton() const { return ReplaceAllBtn_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButton();

    QLineEdit* Edit1_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label4_ = nullptr;
    QCheckBox* OnlySelectedObjectsCheck_ = nullptr;
    QPushButton* ReplaceAllBtn_ = nullptr;
    QString caption_, button_;
};

// "Replace prices...".
class TReplacePricesForm final : public QDialog {
    Q_OBJECT
public:
    explicit TReplacePricesForm(QWidget* parent = nullptr);
    void setValues(const ReplacePricesValues& v);
    ReplacePricesValues values() const;

private:
    QRadioButton* RadioButton1_ = nullptr;
    QRadioButton* UseComma_ = nullptr;
    QDoubleSpinBox* PriceMultEd_ = nullptr;
    QCheckBox* OnlySelectedObjectsCheck_ = nullptr;
};

// "Search in all files of a folder...". The folder is kept in the window settings.
class TSearchAllFilesForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSearchAllFilesForm(QWidget* parent = nullptr);
    void setValues(const FolderSearchValues& v);
    FolderSearchValues values() const;
    QLineEdit* folderEdit() const { return DirectoryEdit1_; }
    QLineEdit* searchEdit() const { return Edit1_; }
    QPushButton* searchButton() const { return SearchBtn_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLineEdit* DirectoryEdit1_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    QPushButton* SearchBtn_ = nullptr;
};

// "Search results" (stays on top): one row per hit, filled while the search runs.
class TSearchResultForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSearchResultForm(QWidget* parent = nullptr);
    void clear();
    void addResult(const QString& file, const QString& findspot);
    void setInfo(const QString& first, const QString& second);
    QTreeWidget* list() const { return ListView1_; }

    // "Close": the running search stops.
    std::function<void()> onClose;
    // "Open selected pdf file..." and a double-click: the row's file.
    std::function<void(const QString& file)> onOpen;

private:
    void OpenSelected();

    QTreeWidget* ListView1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
};

// "Search and replace within all files in a given folder...".
class TBatchSearchForm final : public QDialog {
    Q_OBJECT
public:
    explicit TBatchSearchForm(QWidget* parent = nullptr);
    void setValues(const BatchSearchValues& v);
    BatchSearchValues values() const;
    QLineEdit* searchEdit(int pair) const { return search_[static_cast<size_t>(pair)]; }
    QLineEdit* replaceEdit(int pair) const { return replace_[static_cast<size_t>(pair)]; }
    QPushButton* replaceAllButton() const { return ReplaceAllBtn_; }

private:
    QLineEdit* DirectoryEdit1_ = nullptr;
    std::array<QLineEdit*, 3> search_{};
    std::array<QLineEdit*, 3> replace_{};
    QPushButton* ReplaceAllBtn_ = nullptr;
};

// The search-and-replace dialog for form fields and comments; nothing without pages.
std::optional<SearchReplaceValues> AskFormFieldReplace(TMainForm& form);
// The dialogs shown modally, starting from the values the command kept; nothing when cancelled.
std::optional<SearchReplaceValues> AskTextReplace(QWidget* parent, const SearchReplaceValues& start);
// The text search: the search text after "Search", nothing when cancelled; caption: message 139.
std::optional<std::u16string> AskTextSearch(QWidget* parent, const std::u16string& start, const QString& caption);
std::optional<ReplacePricesValues> AskReplacePrices(QWidget* parent, const ReplacePricesValues& start);
std::optional<SearchReplaceValues> AskSourceReplace(QWidget* parent, const SearchReplaceValues& start);
std::optional<FolderSearchValues> AskFolderSearch(QWidget* parent, const FolderSearchValues& start);
std::optional<BatchSearchValues> AskBatchReplace(QWidget* parent, const BatchSearchValues& start);

}  // namespace halvora
