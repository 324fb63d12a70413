// The editors of raw content: a page's content source, a text block with its tags, the texts of
// the text objects side by side, and the entries of a list or combo box field.
#pragma once

#include "edit/text/search_values.h"

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace halvora {

class MessageSink;
class Translation;

// The memo with a "Search text:" field and "Find" that both editors of content text share.
class MemoEditorForm : public QDialog {
    Q_OBJECT
public:
    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit* memo() const { return Memo1_; }
    QLineEdit* searchEdit() const { return SearchTextEd_; }

    // Selects the next occurrence of the search text after the caret (or the selection's start);
    // message 71 when there is none.
    void FindBtnClick();

protected:
    MemoEditorForm(Translation& translation, MessageSink& messages, QWidget* parent);
    // Lays out the memo, the help memo and the search row above buttons.
    void Build(const QString& help, QWidget* buttons);

    QPlainTextEdit* Memo1_ = nullptr;

private:
    Translation& translation_;
    MessageSink& messages_;
    QLineEdit* SearchTextEd_ = nullptr;
};

// "Edit page content": "Change content" accepts; then the memo's lines become the content.
class TEditContentForm final : public MemoEditorForm {
    Q_OBJECT
public:
    TEditContentForm(Translation& translation, MessageSink& messages, QWidget* parent = nullptr);
};

// "Edit text block": the block text with its tags.
class TEditBlockForm final : public MemoEditorForm {
    Q_OBJECT
public:
    TEditBlockForm(Translation& translation, MessageSink& messages, QWidget* parent = nullptr);
};

// "Edit text": original and changed text of every text object, one row each.
class TEditTextsForm final : public QDialog {
    Q_OBJECT
public:
    TEditTextsForm(Translation& translation, QWidget* parent = nullptr);
    void setTexts(const std::vector<std::u16string>& originals);
    // The second column, row by row.
    std::vector<std::u16string> changedTexts() const;
    QTableWidget* grid() const { return StringGrid1_; }


protected:
    // The grid's resizes: both columns take half its width less 10 pixels.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* StringGrid1_ = nullptr;
};

// "Edit list entries": caption and value rows that can be added, deleted and moved.
class TEditListForm final : public QDialog {
    Q_OBJECT
public:
    explicit TEditListForm(QWidget* parent = nullptr);
    void setEntries(const std::vector<ListEntry>& entries);
    std::vector<ListEntry> entries() const;
    QTreeWidget* list() const { return ListView1_; }

    void AddEntry();
    void DeleteSelected();
    void MoveUp();
    void MoveDown();

private:
    std::vector<bool> Selection() const;
    void Rearrange(void (*change)(std::vector<ListEntry>&, std::vector<bool>&));
    void Refill(const std::vector<ListEntry>& entries, const std::vector<bool>& selected);

    QTreeWidget* ListView1_ = nullptr;
};

}  // namespace halvora
