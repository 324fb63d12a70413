// The word-list and keyword dialogs.
#include "gui/word_list_dialogs.h"

#include "app/word_lists.h"
#include "foundation/atomic_file.h"
#include "foundation/translation.h"
#include "gui/ask_values.h"
#include "gui/dialog_buttons.h"
#include "gui/main_form.h"
#include "gui/small_controls.h"
#include "model/document_state.h"
#include "platform/services.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Qt makes push buttons in a dialog candidates for the Enter key. Switching that off keeps Enter
// in the word field from starting a load or save.
QPushButton* Button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Keeps references to the translation and the message sink, so both must outlive the dialog. The
// edits stay in the widgets; the caller fetches them with personalWords after OK.
TAddWordForm::TAddWordForm(Translation& translation, MessageSink& messages, QWidget* parent)
    : QDialog(parent), translation_(translation), messages_(messages) {
    setObjectName("AddWordForm");
    setWindowTitle(tr("Add word to word list"));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName("Edit1");
    Memo1_ = new QPlainTextEdit(this);
    Memo1_->setObjectName("Memo1");
    Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    ListView1_ = new QListWidget(this);
    ListView1_->setObjectName("ListView1");
    // Several words can be selected at once, which AddSelectedClick then moves together.
    ListView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPushButton* add = Button(this, tr("Add word"), "AddWordBtn");
    QPushButton* addSelected = Button(this, tr("Add selected words to the word list"), "AddSelectedBtn");
    QPushButton* load = Button(this, tr("Load word list from text file..."), "LoadBtn");
    QPushButton* save = Button(this, tr("Save word list to text file..."), "SaveBtn");
    connect(add, &QPushButton::clicked, this, &TAddWordForm::AddWordClick);
    connect(addSelected, &QPushButton::clicked, this, &TAddWordForm::AddSelectedClick);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, windowTitle(), {}, tr("Text files (*.txt)"));
        if (!file.isEmpty()) LoadWordList(file);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // A dialog object is used here because it can carry a default suffix: typing "words" gives
        // words.txt.
        QFileDialog dialog(this, windowTitle(), {}, tr("Text files (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("txt");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveWordList(dialog.selectedFiles().front());
    });

    auto* grid = new QGridLayout(this);
    auto* newWord = new QHBoxLayout;
    newWord->addWidget(new QLabel(tr("New word:"), this));
    newWord->addWidget(Edit1_, 1);
    newWord->addWidget(add);
    grid->addLayout(newWord, 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Your personal word list:"), this), 1, 0);
    grid->addWidget(new QLabel(tr("Not recognized words"), this), 1, 1);
    grid->addWidget(Memo1_, 2, 0);
    grid->addWidget(ListView1_, 2, 1);
    grid->addWidget(load, 3, 0);
    grid->addWidget(addSelected, 3, 1);
    grid->addWidget(save, 4, 0);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK is the only button of the box. Escape or closing the window rejects the dialog, and
    // AddwordActionExecute then saves nothing.
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(ok, 5, 0, 1, 2);
    resize(640, 480);
}

// Replaces the contents of both lists. The personal words become one text with a word on each
// line, the form personalWords splits again.
void TAddWordForm::setWords(const std::vector<std::string>& personal, const std::vector<std::string>& unrecognised) {
    QStringList lines;
    for (const std::string& w : personal) lines << QString::fromStdString(w);
    Memo1_->setPlainText(lines.join('\n'));
    ListView1_->clear();
    for (const std::string& w : unrecognised) ListView1_->addItem(QString::fromStdString(w));
}

// Each line of the memo is one entry, and blank lines are kept: "a", an empty line and "b" give
// three entries, the middle one empty.
std::vector<std::string> TAddWordForm::personalWords() const {
    std::vector<std::string> out;
    const QString text = Memo1_->toPlainText();
    // Splitting an empty text would give one empty string, so an empty memo would otherwise come
    // back as a list with one blank word.
    if (text.isEmpty()) return out;
    for (const QString& line : text.split('\n')) out.push_back(line.toStdString());
    return out;
}

std::vector<std::string> TAddWordForm::unrecognisedWords() const {
    std::vector<std::string> out;
    for (int i = 0; i < ListView1_->count(); ++i) out.push_back(ListView1_->item(i)->text().toStdString());
    return out;
}

// The word is added as a new last line exactly as typed, without trimming or a check for
// duplicates.
void TAddWordForm::AddWordClick() {
    if (!Edit1_->text().isEmpty()) Memo1_->appendPlainText(Edit1_->text());
}

// Moves the selected words from the right list to the end of the personal list.
void TAddWordForm::AddSelectedClick() {
    // Runs from the end because takeItem shifts the later rows up; going forwards would skip the
    // row after each one taken. The words are thus appended bottom first: with rows 1 and 3
    // selected, row 3 is added before row 1.
    for (int i = ListView1_->count() - 1; i >= 0; --i) {
        if (!ListView1_->item(i)->isSelected()) continue;
        QListWidgetItem* item = ListView1_->takeItem(i);
        Memo1_->appendPlainText(item->text());
        // takeItem hands the item over to the caller, so it must be deleted here, after its text
        // has been used.
        delete item;
    }
}

// Replaces the whole personal list with the file's text, read as UTF-8. If the file can't be
// opened, the list stays unchanged and false is returned without a message.
bool TAddWordForm::LoadWordList(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QString text = QString::fromUtf8(in.readAll());
    text.remove('\r');
    Memo1_->setPlainText(text);
    return true;
}

// Writes the memo as UTF-8 with CR LF line ends, so "a" and "b" on two lines take four bytes.
// LoadWordList removes the CRs again. A failed write shows message 5 with the file name.
bool TAddWordForm::SaveWordList(const QString& file) {
    QString text = Memo1_->toPlainText();
    text.replace('\n', "\r\n");
    // Kept in a variable because the string_view passed below only points into these bytes.
    const QByteArray bytes = text.toUtf8();
    if (WriteFileAtomically(QFile::encodeName(file).toStdString(), std::string_view(bytes.constData(), bytes.size())))
        return true;
    messages_.show(MessageKind::Error, translation_.LanguageMessage(5) + file.toStdU16String());
    return false;
}

void TAddWordForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1_->setFocus();
}

// Builds one row per keyword. The same index in keywords_, colours_ and kinds_ belongs to one row,
// and setValues and values rely on that.
THilightContentForm::THilightContentForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HilightContentForm");
    setWindowTitle(tr("Highlight keywords"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Keyword"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Highlight color"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Kind"), this), 0, 2);
    for (size_t i = 0; i < keywords_.size(); ++i) {
        // Object names count from 1, so index 0 is "Edit1". It also stands in grid row 1, since
        // row 0 holds the headings.
        const QString n = QString::number(i + 1);
        keywords_[i] = new QLineEdit(this);
        keywords_[i]->setObjectName("Edit" + n);
        colours_[i] = new TVarenColorComboBox(this);
        colours_[i]->setObjectName("VarenColorComboBox" + n);
        kinds_[i] = new QComboBox(this);
        kinds_[i]->setObjectName("ComboBox" + n);
        // The order of these entries must match the numeric values of HighlightKind, because
        // setValues and values cast directly between the index and the enum.
        kinds_[i]->addItems({tr("Highlight"), tr("Underline"), tr("Strikeout")});
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(keywords_[i], row, 0);
        grid->addWidget(colours_[i], row, 1);
        grid->addWidget(kinds_[i], row, 2);
    }
    // Must follow the loop, as it writes into the widgets created there.
    setValues(DefaultHighlightKeywords());
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(OkCancel(this));
}

// The loop runs over v and indexes the widget arrays, so v must not have more entries than there
// are rows.
void THilightContentForm::setValues(const HighlightKeywords& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        keywords_[i]->setText(QString::fromStdU16String(v[i].keyword));
        colours_[i]->SetColorValue(v[i].colour);
        kinds_[i]->setCurrentIndex(static_cast<int>(v[i].kind));
    }
}

// Reads the rows back in the same order; a row with an empty keyword is returned too, not left
// out.
HighlightKeywords THilightContentForm::values() const {
    HighlightKeywords v;
    for (size_t i = 0; i < v.size(); ++i) {
        v[i].keyword = keywords_[i]->text().toStdU16String();
        v[i].colour = colours_[i]->ColorValue();
        v[i].kind = static_cast<HighlightKind>(kinds_[i]->currentIndex());
    }
    return v;
}

std::optional<HighlightKeywords> AskHighlightKeywords(QWidget* parent, const HighlightKeywords& start) {
    THilightContentForm dialog(parent);
    return AskValues(dialog, start);
}

// Edits the user's word list in the dialog and writes it only after OK. The unrecognised words are
// just shown there: moving one to the personal list does not change program.falscheworter.
void AddwordActionExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    ProgramState& program = doc.program;
    TAddWordForm dialog(doc.translation, doc.services().messages, &form);
    dialog.setWords(ReadUserWordList(program), program.falscheworter);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog is already closed when saving fails, so the message names the word list file that
    // could not be written.
    if (!SaveUserWordList(program, dialog.personalWords())) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(5) +
                                                             QString::fromStdString(UserWordListFile(program).string())
                                                                 .toStdU16String());
    }
}

}  // namespace halvora
