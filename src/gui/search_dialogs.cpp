// The search dialogs.
#include "gui/search_dialogs.h"

#include "gui/ask_values.h"
#include "gui/folder_edit.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Builds the modal search and replace dialogs and the window that lists search results. An Ask
// function creates its dialog on the stack, hands it to AskValues with the start values and
// returns the user's answer, or nothing after a cancel. The setValues() and values() methods
// translate between the widgets and the plain value structs, and in the text and folder dialogs
// they also drive whether the action button is enabled. The results window works the other way
// round: its owner feeds it rows and hears back through onOpen and onClose. The folder search also
// stores its folder in the window settings, under the key below.
constexpr char kFolderSearchKey[] = "SearchAllFilesForm/DirectoryEdit1";

// Q and U convert between the value structs and the widgets without loss, since QString holds
// UTF-16 itself.
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QLineEdit* edit) { return edit->text().toStdU16String(); }

// The parent owns the edit, so the forms keep plain pointers and delete nothing.
QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The default button that closes its dialog with OK, and Cancel, in one row.
QDialogButtonBox* ActionAndCancel(QDialog* dialog, QPushButton*& action, const QString& caption, const char* name) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    // Written through the reference into the caller's member, which is null until here. Code that
    // enables or renames the button has to run after this call.
    action = buttons->addButton(caption, QDialogButtonBox::AcceptRole);
    action->setObjectName(name);
    action->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// Both kinds create the same member widgets and differ in which of them enter the layout. The
// button comes last, and only then may UpdateButton() run, because it uses ReplaceAllBtn_.
TSearchReplaceForm::TSearchReplaceForm(Kind kind, QWidget* parent) : QDialog(parent) {
    setObjectName(kind == Kind::Text ? "SearchReplaceForm" : "SearchReplaceSourceForm");
    setWindowTitle(tr("Search and Replace"));
    Edit1_ = Edit(this, "Edit1");
    Edit2_ = Edit(this, "Edit2");
    auto* form = new QFormLayout;
    form->addRow(tr("Search text:"), Edit1_);
    Label2_ = new QLabel(tr("Replace text:"), this);
    Label2_->setObjectName("Label2");
    form->addRow(Label2_, Edit2_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    OnlySelectedObjectsCheck_ = new QCheckBox(tr("Only selected objects"), this);
    OnlySelectedObjectsCheck_->setObjectName("OnlySelectedObjectsCheck");
    Label4_ = new QLabel(
        tr("You can use the * character as wildcard character for a number of arbitrary characters."), this);
    Label4_->setObjectName("Label4");
    if (kind == Kind::Text) {
        column->addWidget(new QLabel(tr("You can use the ? character as wildcard character."), this));
        column->addWidget(Label4_);
        column->addWidget(OnlySelectedObjectsCheck_);
    } else {
        // The check box and the hint exist in the source form too, hidden and outside the layout,
        // so setValues() and values() need no null test.
        OnlySelectedObjectsCheck_->hide();
        Label4_->hide();
        auto* help = new QPlainTextEdit(this);
        help->setObjectName("HelpMemo");
        help->setReadOnly(true);
        // In this literal a doubled backslash shows as one on screen, while a single one before n
        // breaks the line. The backslash entry therefore needs four to show the two the user must
        // type.
        help->setPlainText(tr("Use these escapes in the search and replace texts:\n"
                              "\\n  line feed (code 10)\n\\r  carriage return (code 13)\n\\\\  backslash\n"
                              "\\t  tab (code 9)\n\\b  backspace (code 8)\n\\f  form feed (code 12)\n"
                              "\\ddd  the character with the octal code ddd (three digits)"));
        column->addWidget(help);
    }
    column->addWidget(ActionAndCancel(this, ReplaceAllBtn_, tr("Replace all"), "ReplaceAllBtn"));
    connect(Edit1_, &QLineEdit::textChanged, this, &TSearchReplaceForm::UpdateButton);
    // Kept so that setSearchMode(false) can put back the replace wording after a search caption
    // has overwritten it.
    caption_ = windowTitle();
    button_ = ReplaceAllBtn_->text();
    UpdateButton();
}

// Switches the text form between its two uses; the "*" hint and the replace widgets are never
// shown together. Call it for Kind::Text only: in a source form either value would show a widget
// that has no place in the layout.
void TSearchReplaceForm::setSearchMode(bool on, const QString& caption) {
    Edit2_->setVisible(!on);
    Label2_->setVisible(!on);
    OnlySelectedObjectsCheck_->setVisible(!on);
    Label4_->setVisible(on);
    setWindowTitle(on ? caption : caption_);
    ReplaceAllBtn_->setText(on ? caption : button_);
}

// ReplaceAllEnabled() decides from the same values the caller would receive, so the button and the
// answer cannot disagree.
void TSearchReplaceForm::UpdateButton() { ReplaceAllBtn_->setEnabled(ReplaceAllEnabled(values())); }

void TSearchReplaceForm::setValues(const SearchReplaceValues& v) {
    Edit1_->setText(Q(v.search));
    Edit2_->setText(Q(v.replace));
    OnlySelectedObjectsCheck_->setChecked(v.onlyselected);
    // Needed although Edit1_ is connected: textChanged stays silent when the new text equals the
    // old, and when it does fire, the replacement and the check box still hold their former
    // values.
    UpdateButton();
}

// The check box counts only while it is shown, so a tick left in a hidden box cannot limit the
// command to the selection. isVisibleTo(this) is used because isVisible() is false for every child
// until the dialog itself is on screen.
SearchReplaceValues TSearchReplaceForm::values() const {
    return {U(Edit1_), U(Edit2_), OnlySelectedObjectsCheck_->isVisibleTo(this) && OnlySelectedObjectsCheck_->isChecked()};
}

// Hiding the box also makes values() report onlyselected as false.
void TSearchReplaceForm::setFormFieldMode(bool on) { OnlySelectedObjectsCheck_->setVisible(!on); }

void TSearchReplaceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1_->setFocus();
}

TSearchAllFilesForm::TSearchAllFilesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SearchAllFilesForm");
    setWindowTitle(tr("Search in all files of a folder..."));
    DirectoryEdit1_ = Edit(this, "DirectoryEdit1");
    // Fills in the folder last confirmed; without a stored value the edit stays empty.
    DirectoryEdit1_->setText(TMainForm::FormStorage()->value(kFolderSearchKey).toString());
    Edit1_ = Edit(this, "Edit1");
    auto* form = new QFormLayout(this);
    form->addRow(tr("Folder with PDF files:"), FolderEditRow(this, DirectoryEdit1_));
    form->addRow(tr("Search text:"), Edit1_);
    form->addRow(ActionAndCancel(this, SearchBtn_, tr("Search"), "SearchBtn"));
    SearchBtn_->setEnabled(false);
    // Connected once SearchBtn_ exists, since the lambda uses it on every change of the text.
    connect(Edit1_, &QLineEdit::textChanged, this,
            [this] { SearchBtn_->setEnabled(FolderSearchEnabled(values())); });
}

void TSearchAllFilesForm::setValues(const FolderSearchValues& v) {
    // An empty folder means the caller has none yet, so the one loaded from the settings by the
    // constructor stays.
    if (!v.folder.empty()) DirectoryEdit1_->setText(Q(v.folder));
    Edit1_->setText(Q(v.search));
    // Covers the case where the search text did not change and textChanged therefore did not fire.
    SearchBtn_->setEnabled(FolderSearchEnabled(values()));
}

FolderSearchValues TSearchAllFilesForm::values() const { return {U(DirectoryEdit1_), U(Edit1_)}; }

// The folder edit is created first and would otherwise get the focus, though it is often filled in
// already.
void TSearchAllFilesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1_->setFocus();
}

// Accepting and rejecting both end in done(), so this one place sees the result of either. A
// cancelled dialog leaves the stored folder as it was.
void TSearchAllFilesForm::done(int result) {
    if (result == Accepted) TMainForm::FormStorage()->setValue(kFolderSearchKey, DirectoryEdit1_->text());
    QDialog::done(result);
}

// Unlike the other dialogs it returns no values. The owner sets onClose and onOpen; either may
// stay empty, so both are tested before the call, as an empty std::function throws when called.
TSearchResultForm::TSearchResultForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SearchResultForm");
    setWindowTitle(tr("Search results"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName("ListView1");
    ListView1_->setRootIsDecorated(false);
    ListView1_->setHeaderLabels({tr("File name"), tr("Findspot")});
    ListView1_->header()->resizeSection(0, 300);
    ListView1_->header()->resizeSection(1, 300);
    Label1_ = new QLabel(this);
    Label1_->setObjectName("Label1");
    Label2_ = new QLabel(this);
    Label2_->setObjectName("Label2");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("CloseBtn");
    QPushButton* open = buttons->addButton(tr("Open selected pdf file..."), QDialogButtonBox::ActionRole);
    open->setObjectName("OpenBtn");
    open->setDefault(true);
    // The window is hidden, not destroyed, so its rows and labels last until the owner changes
    // them. It disappears before onClose runs, whatever that callback does.
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        if (onClose) onClose();
    });
    connect(open, &QPushButton::clicked, this, &TSearchResultForm::OpenSelected);
    connect(ListView1_, &QTreeWidget::itemDoubleClicked, this, &TSearchResultForm::OpenSelected);
    auto* column = new QVBoxLayout(this);
    // The stretch of 1 gives all extra height to the list; the labels and buttons keep theirs.
    column->addWidget(ListView1_, 1);
    column->addWidget(Label1_);
    column->addWidget(Label2_);
    column->addWidget(buttons);
    resize(640, 400);
}

// Deletes the row items as well, so no item pointer may be kept across this call.
void TSearchResultForm::clear() { ListView1_->clear(); }

void TSearchResultForm::addResult(const QString& file, const QString& findspot) {
    // The tree passed as parent takes ownership and appends the row, so the result of new needs no
    // variable.
    new QTreeWidgetItem(ListView1_, {file, findspot});
}

void TSearchResultForm::setInfo(const QString& first, const QString& second) {
    Label1_->setText(first);
    Label2_->setText(second);
}

// Serves the button and the double-click alike, and does nothing without a current row. Column 0
// is handed on unchanged, so addResult() must be given a file text that onOpen can use.
void TSearchResultForm::OpenSelected() {
    const QTreeWidgetItem* item = ListView1_->currentItem();
    if (item && onOpen) onOpen(item->text(0));
}

TBatchSearchForm::TBatchSearchForm(QWidget* parent) : QDialog(parent) {
    setObjectName("BatchSearchForm");
    setWindowTitle(tr("Search and replace within all files in a given folder..."));
    DirectoryEdit1_ = Edit(this, "DirectoryEdit1");
    auto* form = new QFormLayout(this);
    form->addRow(tr("Folder with PDF files:"), FolderEditRow(this, DirectoryEdit1_));
    // The edits keep their names from top to bottom: Edit1/Edit2, Edit4/Edit3, Edit6/Edit5.
    static constexpr std::array<std::pair<const char*, const char*>, 3> kNames = {
        {{"Edit1", "Edit2"}, {"Edit4", "Edit3"}, {"Edit6", "Edit5"}}};
    // Pair i keeps search and replacement at the same index, whatever the widget names say: for i
    // = 1 the search edit is "Edit4" and the replace edit "Edit3".
    for (size_t i = 0; i < kNames.size(); ++i) {
        search_[i] = Edit(this, kNames[i].first);
        replace_[i] = Edit(this, kNames[i].second);
        form->addRow(tr("Search text:"), search_[i]);
        form->addRow(tr("Replace text:"), replace_[i]);
        // ReplaceAllBtn_ is still null while this loop runs. Setting a search text before the
        // button row is added would call the lambda through that null pointer.
        connect(search_[i], &QLineEdit::textChanged, this,
                [this] { ReplaceAllBtn_->setEnabled(BatchReplaceEnabled(values())); });
    }
    form->addRow(ActionAndCancel(this, ReplaceAllBtn_, tr("Replace all"), "ReplaceAllBtn"));
    ReplaceAllBtn_->setEnabled(false);
}

void TBatchSearchForm::setValues(const BatchSearchValues& v) {
    DirectoryEdit1_->setText(Q(v.folder));
    for (size_t i = 0; i < search_.size(); ++i) {
        search_[i]->setText(Q(v.search[i]));
        replace_[i]->setText(Q(v.replace[i]));
    }
    // While the loop fills the edits, the lambda sees half old and half new pairs; this last call
    // judges the complete set.
    ReplaceAllBtn_->setEnabled(BatchReplaceEnabled(values()));
}

BatchSearchValues TBatchSearchForm::values() const {
    BatchSearchValues v;
    v.folder = U(DirectoryEdit1_);
    for (size_t i = 0; i < search_.size(); ++i) {
        v.search[i] = U(search_[i]);
        v.replace[i] = U(replace_[i]);
    }
    return v;
}

// Without pages no dialog appears, and the caller gets the same empty answer as after a cancel.
// Each call starts with blank fields, as no start values are passed in.
std::optional<SearchReplaceValues> AskFormFieldReplace(TMainForm& form) {
    if (form.doc().pages.count == 0) return std::nullopt;
    TSearchReplaceForm dialog(TSearchReplaceForm::Kind::Text, &form);
    dialog.setFormFieldMode(true);
    // Set directly on the button, so a later setSearchMode() would overwrite it.
    dialog.replaceAllButton()->setText(QString::fromStdU16String(form.doc().translation.LanguageMessage(140)));
    return AskValues(dialog, SearchReplaceValues{});
}

std::optional<SearchReplaceValues> AskTextReplace(QWidget* parent, const SearchReplaceValues& start) {
    TSearchReplaceForm dialog(TSearchReplaceForm::Kind::Text, parent);
    // Not redundant: the constructor leaves the "*" hint visible, and this call hides it.
    dialog.setSearchMode(false);
    return AskValues(dialog, start);
}

std::optional<std::u16string> AskTextSearch(QWidget* parent, const std::u16string& start, const QString& caption) {
    TSearchReplaceForm dialog(TSearchReplaceForm::Kind::Text, parent);
    dialog.setSearchMode(true, caption);
    // The replacement is a mere filler here, as its edit is hidden in search mode and only the
    // search text is returned.
    const std::optional<SearchReplaceValues> v = AskValues(dialog, SearchReplaceValues{start, {}, false});
    if (!v) return std::nullopt;
    return v->search;
}

TReplacePricesForm::TReplacePricesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ReplacePricesForm");
    setWindowTitle(tr("Replace prices"));
    // Radio buttons with the same parent exclude each other, so exactly one separator is chosen
    // from here on.
    RadioButton1_ = new QRadioButton(tr("use point as decimal separator"), this);
    RadioButton1_->setObjectName("RadioButton1");
    RadioButton1_->setChecked(true);
    UseComma_ = new QRadioButton(tr("use comma as decimal separator"), this);
    UseComma_->setObjectName("UseComma");
    PriceMultEd_ = new QDoubleSpinBox(this);
    PriceMultEd_->setObjectName("PriceMultEd");
    // The range comes before the value: it lifts the spin box's initial 0 to 0.01, and the factor
    // 1 set below then leaves prices unchanged by default.
    PriceMultEd_->setRange(0.01, 100);
    PriceMultEd_->setSingleStep(0.1);
    PriceMultEd_->setDecimals(2);
    PriceMultEd_->setValue(1);
    OnlySelectedObjectsCheck_ = new QCheckBox(tr("Only selected objects"), this);
    OnlySelectedObjectsCheck_->setObjectName("OnlySelectedObjectsCheck");
    auto* explanation = new QLabel(tr("Every price needs to be in a separate text object and it needs two decimals "
                                      "after the decimal separator. For example: 19.00 or 19,00"),
                                   this);
    explanation->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(tr("Price multiplicator:"), PriceMultEd_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(explanation);
    column->addWidget(RadioButton1_);
    column->addWidget(UseComma_);
    column->addLayout(form);
    column->addWidget(OnlySelectedObjectsCheck_);
    column->addWidget(buttons);
}

// Checks the wanted button instead of unchecking the other, since an exclusive group does not let
// its checked button be cleared. The spin box forces the factor into its range: 0 becomes 0.01 and
// 250 becomes 100.
void TReplacePricesForm::setValues(const ReplacePricesValues& v) {
    (v.usecomma ? UseComma_ : RadioButton1_)->setChecked(true);
    PriceMultEd_->setValue(v.factor);
    OnlySelectedObjectsCheck_->setChecked(v.onlyselected);
}

ReplacePricesValues TReplacePricesForm::values() const {
    return {UseComma_->isChecked(), PriceMultEd_->value(), OnlySelectedObjectsCheck_->isChecked()};
}

std::optional<ReplacePricesValues> AskReplacePrices(QWidget* parent, const ReplacePricesValues& start) {
    TReplacePricesForm dialog(parent);
    return AskValues(dialog, start);
}

std::optional<SearchReplaceValues> AskSourceReplace(QWidget* parent, const SearchReplaceValues& start) {
    TSearchReplaceForm dialog(TSearchReplaceForm::Kind::Source, parent);
    return AskValues(dialog, start);
}

std::optional<FolderSearchValues> AskFolderSearch(QWidget* parent, const FolderSearchValues& start) {
    TSearchAllFilesForm dialog(parent);
    return AskValues(dialog, start);
}

// This form does not store its folder in the settings; it is remembered only as long as the caller
// keeps the returned values.
std::optional<BatchSearchValues> AskBatchReplace(QWidget* parent, const BatchSearchValues& start) {
    TBatchSearchForm dialog(parent);
    return AskValues(dialog, start);
}

}  // namespace halvora
