// "JavaScript..." and "Embedded files...": the lists of the document's scripts and embedded
// files with their buttons, and the small dialogs the script list uses (name, edit, message,
// expiration date). Every change goes straight into the document and marks it modified.
#pragma once

#include "app/dialogs/document_scripts.h"
#include "platform/services.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace halvora {

class TJavaNameForm final : public QDialog {
    Q_OBJECT
public:
    explicit TJavaNameForm(QWidget* parent);
    QLineEdit* Edit1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TEditJavaForm final : public QDialog {
    Q_OBJECT
public:
    explicit TEditJavaForm(QWidget* parent);
    QPlainTextEdit* RichEdit1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TMessageForm final : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent);
    std::vector<std::u16string> lines() const;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TExpirationForm final : public QDialog {
    Q_OBJECT
public:
    explicit TExpirationForm(QWidget* parent);
    QDateEdit* DatePicker = nullptr;
};

// The list dialog of either list.
class TNamedEntriesForm final : public QDialog {
    Q_OBJECT
public:
    TNamedEntriesForm(QWidget* parent, DocumentState& doc, NamedList list);
    // Fills the list with the entries that are new or were read from the file.
    void Refill();
    QTreeWidget* ListView1 = nullptr;
    QPushButton* button(const char* name) const;

    // The file dialogs (replaceable by tests): a name to save to (empty: cancelled), given the
    // proposed name and the filter; a file to open.
    std::function<QString(const QString& proposed, const QString& filter)> askSaveName;
    std::function<QString()> askOpenName;

    void SaveFile();
    void DeleteEntry(bool deleted);
    void AddFile();
    void AddNewJavaScript();
    void EditJavaScript();
    void DisplayMessage();
    void SetExpirationDate();

private:
    // The entry of the selected row; none without a selection.
    std::optional<size_t> SelectedEntry() const;
    // The name dialog with a proposal; none when cancelled, or empty (after saying so).
    std::optional<std::u16string> AskScriptName(const std::u16string& proposed);
    void Message(MessageKind kind, int text, int caption = 0);

    DocumentState& doc_;
    NamedList list_;
};

void ShowJavaScripts(QWidget* parent, DocumentState& doc);
void ShowEmbeddedFiles(QWidget* parent, DocumentState& doc);

}  // namespace halvora
