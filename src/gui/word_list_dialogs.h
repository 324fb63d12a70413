// "Add word to word list" with the command that shows it, and "Highlight keywords".
#pragma once

#include "edit/text/search_values.h"

#include <QDialog>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace halvora {

class MessageSink;
class TMainForm;
class Translation;
class TVarenColorComboBox;

class TAddWordForm final : public QDialog {
    Q_OBJECT
public:
    TAddWordForm(Translation& translation, MessageSink& messages, QWidget* parent = nullptr);

    // The memo holds the personal list, the list the words not recognised.
    void setWords(const std::vector<std::string>& personal, const std::vector<std::string>& unrecognised);
    std::vector<std::string> personalWords() const;
    std::vector<std::string> unrecognisedWords() const;

    void AddWordClick();
    // Moves the selected unrecognised words into the personal list, from the last row up.
    void AddSelectedClick();
    // Load replaces the memo by a text file, Save writes the memo to one; false when the file
    // could not be read or written (a written one shows message 5).
    bool LoadWordList(const QString& file);
    bool SaveWordList(const QString& file);

    QLineEdit* newWordEdit() const { return Edit1_; }
    QPlainTextEdit* memo() const { return Memo1_; }
    QListWidget* list() const { return ListView1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Translation& translation_;
    MessageSink& messages_;
    QLineEdit* Edit1_ = nullptr;
    QPlainTextEdit* Memo1_ = nullptr;
    QListWidget* ListView1_ = nullptr;
};

class THilightContentForm final : public QDialog {
    Q_OBJECT
public:
    explicit THilightContentForm(QWidget* parent = nullptr);
    void setValues(const HighlightKeywords& v);
    HighlightKeywords values() const;
    QLineEdit* keywordEdit(int row) const { return keywords_[static_cast<size_t>(row)]; }
    TVarenColorComboBox* colourBox(int row) const { return colours_[static_cast<size_t>(row)]; }
    QComboBox* kindBox(int row) const { return kinds_[static_cast<size_t>(row)]; }

private:
    std::array<QLineEdit*, 10> keywords_{};
    std::array<TVarenColorComboBox*, 10> colours_{};
    std::array<QComboBox*, 10> kinds_{};
};

std::optional<HighlightKeywords> AskHighlightKeywords(QWidget* parent, const HighlightKeywords& start);

// "Add word to the word list...": the user's list and the words not recognised into the dialog;
// after OK the list is written to the user folder and the word lists are loaded again.
void AddwordActionExecute(TMainForm& form);

}  // namespace halvora
