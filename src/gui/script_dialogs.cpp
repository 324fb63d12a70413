// The script and embedded-file list dialogs and the script list's small dialogs.
#include "gui/script_dialogs.h"

#include "gui/dialog_buttons.h"
#include "model/document_state.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The length is passed along, so the view needs no terminating zero, and the QString holds its own
// copy of the text.
QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

QPlainTextEdit* PlainText(QWidget* parent, const char* name) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The Tab key types a tab into the text instead of moving to the next widget.
    edit->setTabChangesFocus(false);
    return edit;
}

// Installs the dialog's only layout, so it is called once, after the main widget has been made. An
// empty label leaves out the line above the widget.
void Column(QDialog* dialog, QWidget* main, const QString& label = {}) {
    auto* column = new QVBoxLayout(dialog);
    if (!label.isEmpty()) column->addWidget(new QLabel(label, dialog));
    column->addWidget(main);
    column->addWidget(OkCancel(dialog));
}

// One button of the list dialog. A null handler means that the constructor connects the button
// itself, as for DeleteEntry, whose bool parameter does not fit this pointer type.
struct ButtonSpec {
    const char* name;
    const char* caption;
    void (TNamedEntriesForm::*handler)();
};

}  // namespace

TJavaNameForm::TJavaNameForm(QWidget* parent) : QDialog(parent) {
    setObjectName("JavaNameForm");
    setWindowTitle(tr("JavaScript name"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Column(this, Edit1, tr("Name:"));
}

// The focus is set on showing, after the base class has handled the event, so typing can start
// without a click however the dialog was built.
void TJavaNameForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
}

TEditJavaForm::TEditJavaForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditJavaForm");
    setWindowTitle(tr("Edit JavaScript..."));
    RichEdit1 = PlainText(this, "RichEdit1");
    // The editor takes the tooltip colours of the current palette. Background and text are changed
    // together, so the text stays readable under a dark or light theme.
    QPalette info = RichEdit1->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    RichEdit1->setPalette(info);
    resize(600, 400);
    Column(this, RichEdit1);
}

void TEditJavaForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RichEdit1->setFocus();
}

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent) {
    setObjectName("MessageForm");
    setWindowTitle(tr("Message"));
    Memo1 = PlainText(this, "Memo1");
    Column(this, Memo1, tr("Message:"));
}

// Splits the memo at its line breaks and keeps blank lines: "a", an empty line and "b" give three
// entries. Empty text is handled first, because splitting it would give one empty line instead of
// none.
std::vector<std::u16string> TMessageForm::lines() const {
    std::vector<std::u16string> lines;
    const QString text = Memo1->toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(u'\n')) lines.push_back(line.toStdU16String());
    return lines;
}

void TMessageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Memo1->setFocus();
}

TExpirationForm::TExpirationForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ExpirationForm");
    setWindowTitle(tr("Expiration date"));
    DatePicker = new QDateEdit(QDate::currentDate(), this);
    DatePicker->setObjectName("DateTimePicker1");
    DatePicker->setCalendarPopup(true);
    Column(this, DatePicker);
}

// Builds the same dialog for both lists; the list chosen here decides the title, the buttons and,
// through list_, which entries the methods work on. The document is held by reference and must
// outlive the dialog.
TNamedEntriesForm::TNamedEntriesForm(QWidget* parent, DocumentState& doc, NamedList list)
    : QDialog(parent), doc_(doc), list_(list) {
    const bool scripts = list == NamedList::Scripts;
    setObjectName(scripts ? "JavaScriptForm" : "EmbeddedForm");
    setWindowTitle(scripts ? tr("JavaScript...") : tr("Embedded files..."));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({tr("Name"), tr("Size"), tr("State")});
    ListView1->setColumnWidth(0, 200);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(2, 200);
    ListView1->setMinimumWidth(560);

    // Both lists have save, delete, add and undelete buttons; the further ones create or edit
    // scripts and exist only for the script list.
    std::vector<ButtonSpec> specs = {{"SaveBtn", "Save file...", &TNamedEntriesForm::SaveFile}};
    if (scripts) {
        specs.insert(specs.end(), {{"DeleteBtn", "Delete JavaScript", nullptr},
                                   {"AddBtn", "Add JavaScript file...", &TNamedEntriesForm::AddFile},
                                   {"UndeleteBtn", "Undelete JavaScript", nullptr},
                                   {"AddNewBtn", "Add new JavaScript...", &TNamedEntriesForm::AddNewJavaScript},
                                   {"EditBtn", "Edit JavaScript...", &TNamedEntriesForm::EditJavaScript},
                                   {"MessageBtn", "Display message when opening the pdf file...",
                                    &TNamedEntriesForm::DisplayMessage},
                                   {"ExpirationBtn", "Set expiration date for the pdf file...",
                                    &TNamedEntriesForm::SetExpirationDate}});
    } else {
        specs.insert(specs.end(), {{"DeleteBtn", "Delete file", nullptr},
                                   {"AddBtn", "Add file...", &TNamedEntriesForm::AddFile},
                                   {"UndeleteBtn", "Undelete file", nullptr}});
    }
    auto* buttons = new QGridLayout;
    // Lays the buttons out in two columns, row by row: index 3 goes to row 1, column 1, counted
    // from zero.
    for (size_t i = 0; i < specs.size(); ++i) {
        auto* b = new QPushButton(tr(specs[i].caption), this);
        b->setObjectName(specs[i].name);
        buttons->addWidget(b, static_cast<int>(i / 2), static_cast<int>(i % 2));
        if (specs[i].handler) connect(b, &QPushButton::clicked, this, specs[i].handler);
    }
    // The buttons are found by object name, so this has to follow the loop that creates them. One
    // method serves both, with true to delete and false to undelete.
    connect(button("DeleteBtn"), &QPushButton::clicked, this, [this] { DeleteEntry(true); });
    connect(button("UndeleteBtn"), &QPushButton::clicked, this, [this] { DeleteEntry(false); });
    // A double click selects the row first, so EditJavaScript finds its entry the same way as it
    // does from the button.
    if (scripts) connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TNamedEntriesForm::EditJavaScript);
    auto* back = new QPushButton(tr("Back..."), this);
    back->setObjectName("BackBtn");
    // Enter triggers this button. It only closes the dialog: changes were made in the document at
    // once, and there is nothing to apply or take back here.
    back->setDefault(true);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->addWidget(ListView1);
    column->addLayout(buttons);
    column->addWidget(back, 0, Qt::AlignRight);

    // The dialogs are reached through these two function members, so SaveFile and AddFile can run
    // with other functions in their place. An empty string stands for cancelling in both.
    askSaveName = [this](const QString& proposed, const QString& filter) {
        // "*.txt|*.txt" as a file dialog filter.
        const QString pattern = filter.section(u'|', 0, 0);
        // The part before the bar becomes both description and pattern: "*.txt|*.txt" turns into
        // "*.txt (*.txt)". Without a pattern the dialog gets no filter.
        QFileDialog dialog(this, tr("Save file..."), proposed, pattern.isEmpty() ? QString() : pattern + " (" + pattern + ")");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets that of the proposed name, for instance "notes"
        // becomes "notes.txt" when "a.txt" was proposed.
        dialog.setDefaultSuffix(QFileInfo(proposed).suffix());
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles()[0]
                                                                                        : QString();
    };
    askOpenName = [this] { return QFileDialog::getOpenFileName(this, tr("Open"), {}, tr("All files (*)")); };
    // Comes last because it needs the finished list widget.
    Refill();
}

QPushButton* TNamedEntriesForm::button(const char* name) const { return findChild<QPushButton*>(name); }

// Rebuilds all rows from the document, which also drops the selection; after adding or editing,
// the user has to select again. Painting is held back meanwhile so that the half-filled list is
// not drawn.
void TNamedEntriesForm::Refill() {
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    for (const NamedEntryRow& row : ListedEntries(doc_, list_)) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, Q(row.name));
        item->setText(1, QString::number(row.size));
        item->setText(2, Q(doc_.translation.LanguageMessage(row.deleted ? 51 : 30)));
        // The row keeps the entry's index in the document's list. The row number could not serve
        // for that, since entries that are not listed would shift it.
        item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(row.entry));
    }
    ListView1->setUpdatesEnabled(true);
}

// The list can have a current item that is not selected, so both are checked. The stored index is
// compared with the present count before callers use it to reach into the document.
std::optional<size_t> TNamedEntriesForm::SelectedEntry() const {
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) return std::nullopt;
    const size_t entry = item->data(0, Qt::UserRole).toULongLong();
    if (entry >= EntriesOf(doc_, list_).count) return std::nullopt;
    return entry;
}

// A caption number of 0 stands for no caption and gives an empty string instead of a message
// lookup.
void TNamedEntriesForm::Message(MessageKind kind, int text, int caption) {
    doc_.services().messages.show(kind, doc_.translation.LanguageMessage(text),
                                  caption ? doc_.translation.LanguageMessage(caption) : std::u16string());
}

// Does nothing without a selection or when the save dialog is cancelled. The document is only
// read; a failed write is reported with the chosen file name after the message text.
void TNamedEntriesForm::SaveFile() {
    const std::optional<size_t> entry = SelectedEntry();
    if (!entry) return;
    const TNamedStream& s = EntriesOf(doc_, list_)[*entry];
    const std::u16string proposed = ProposedSaveName(s.name);
    const QString file = askSaveName(Q(proposed), Q(SaveFilter(SaveExtension(list_, s.name))));
    if (file.isEmpty()) return;
    if (!SaveEntry(list_, s, file.toStdString())) {
        doc_.services().messages.show(MessageKind::Error,
                                      doc_.translation.LanguageMessage(5) + file.toStdU16String());
    }
}

// Sets or clears the mark and leaves the entry in the list, which is why it can be undeleted. Only
// the state cell is rewritten instead of calling Refill, so the row stays selected and the other
// button can be used right away.
void TNamedEntriesForm::DeleteEntry(bool deleted) {
    const std::optional<size_t> entry = SelectedEntry();
    if (!entry) return;
    SetDeleted(doc_, list_, *entry, deleted);
    ListView1->currentItem()->setText(2, Q(doc_.translation.LanguageMessage(deleted ? 51 : 30)));
}

// Callers stop on an empty result without a message of their own, because an empty name has
// already been reported here and cancelling needs none.
std::optional<std::u16string> TNamedEntriesForm::AskScriptName(const std::u16string& proposed) {
    TJavaNameForm form(this);
    form.Edit1->setText(Q(proposed));
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    const std::u16string name = form.Edit1->text().toStdU16String();
    if (name.empty()) {
        Message(MessageKind::Error, 188, 189);
        return std::nullopt;
    }
    return name;
}

// The file is read before a name is asked for, so an unreadable file ends the command early. An
// embedded file takes its name from the path; for a script that name is only the proposal.
void TNamedEntriesForm::AddFile() {
    const QString file = askOpenName();
    if (file.isEmpty()) return;
    const std::optional<std::string> bytes = ReadEntryFile(file.toStdString());
    if (!bytes) {
        doc_.services().messages.show(MessageKind::Error, u"The file could not be read: " + file.toStdU16String());
        return;
    }
    if (list_ == NamedList::EmbeddedFiles) {
        AddEmbeddedFile(doc_, EntryNameOf(file.toStdString()), *bytes);
    } else {
        const std::optional<std::u16string> name = AskScriptName(EntryNameOf(file.toStdString()));
        if (!name) return;
        AddScript(doc_, *name, ScriptFileText(*bytes));
    }
    Refill();
}

// Adds a script with empty text; its content is entered afterwards through EditJavaScript.
void TNamedEntriesForm::AddNewJavaScript() {
    const std::optional<std::u16string> name = AskScriptName({});
    if (!name) return;
    AddScript(doc_, *name, {});
    Refill();
}

// The check for the script list matters because the index is used directly on the document's
// scripts, while SelectedEntry checks it against whichever list is shown. The editor is modal, so
// the selected entry cannot be changed from this dialog while it is open.
void TNamedEntriesForm::EditJavaScript() {
    const std::optional<size_t> entry = SelectedEntry();
    if (!entry || list_ != NamedList::Scripts) return;
    TEditJavaForm form(this);
    form.RichEdit1->setPlainText(Q(ScriptText(doc_.nametrees.java[*entry])));
    if (form.exec() != QDialog::Accepted) return;
    SetScriptText(doc_, *entry, form.RichEdit1->toPlainText().toStdU16String());
    Refill();
}

// The script is added only once both dialogs have been accepted, so cancelling either leaves the
// document as it was. An empty message is accepted.
void TNamedEntriesForm::DisplayMessage() {
    const std::optional<std::u16string> name = AskScriptName({});
    if (!name) return;
    TMessageForm message(this);
    if (message.exec() != QDialog::Accepted) return;
    AddScript(doc_, *name, AlertScript(MessageText(message.lines())));
    Refill();
}

// Asks for name, message and date in turn and adds the script only after the last one, so
// cancelling at any step changes nothing. The message dialog stays alive on the stack, as its
// lines are read at the end.
void TNamedEntriesForm::SetExpirationDate() {
    const std::optional<std::u16string> name = AskScriptName({});
    if (!name) return;
    TMessageForm message(this);
    if (message.exec() != QDialog::Accepted) return;
    TExpirationForm date(this);
    date.DatePicker->setDate(QDate::currentDate());
    if (date.exec() != QDialog::Accepted) return;
    const QDate d = date.DatePicker->date();
    AddScript(doc_, *name, ExpirationScript(d.year(), d.month(), d.day(), MessageText(message.lines())));
    Refill();
}

// Returns only when the dialog is closed, so the reference to the document has to stay valid just
// for this call.
void ShowJavaScripts(QWidget* parent, DocumentState& doc) {
    TNamedEntriesForm form(parent, doc, NamedList::Scripts);
    form.exec();
}

void ShowEmbeddedFiles(QWidget* parent, DocumentState& doc) {
    TNamedEntriesForm form(parent, doc, NamedList::EmbeddedFiles);
    form.exec();
}

}  // namespace halvora
