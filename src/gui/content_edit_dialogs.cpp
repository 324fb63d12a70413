// The content, text-block, text and list-entry editors.
#include "gui/content_edit_dialogs.h"

#include "gui/dialog_buttons.h"
#include "gui/text_dialog_parts.h"
#include "edit/text/memo_search.h"
#include "foundation/row_moves.h"
#include "foundation/translation.h"
#include "platform/services.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace halvora {

namespace {

// The pale "info" background of the editable memos.
void InfoColour(QPlainTextEdit* memo) {
    // Base and text colour are changed as a pair on a copy of the memo's palette; with the base
    // alone, a desktop theme with light text could leave it unreadable on the pale ground.
    QPalette p = memo->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    memo->setPalette(p);
}

const char kContentOverview[] =
    "q / Q  save / restore the graphics state\n"
    "a b c d e f cm  change the coordinate system\n"
    "x y m  move to, x y l  line to, x1 y1 x2 y2 x3 y3 c  curve to, h  close, x y w h re  rectangle\n"
    "S  stroke, f  fill, B  fill and stroke, n  end the path without painting, W n  clip\n"
    "w  line width, r g b RG / rg  stroke / fill colour, g / G  grey, k / K  CMYK\n"
    "BT / ET  begin / end text, /F1 12 Tf  font and size, x y Td  move, a b c d e f Tm  text matrix\n"
    "(text) Tj  show text, [(te) 20 (xt)] TJ  show text with displacements\n"
    "/Im1 Do  paint a picture or form";

const char kBlockTags[] =
    "Each text line may follow a line of tags <name:value> that change the text after them:\n"
    "<deltax:v>  move right by v, <deltay:v>  move down by v\n"
    "<x:v> and <y:v>  the absolute position\n"
    "<fon:/F1>  the font resource, <siz:v>  the font size\n"
    "<col:v>  the fill colour as a number, <rot:v>  the rotation in degrees\n"
    "Text lines without a tag between them form one run of text.";

// "Change content" (accepts) and "&Cancel", the buttons of the editors whose work is a retry.
QDialogButtonBox* ChangeAndCancel(QDialog* dialog) {
    // The box turns the roles into signals: any AcceptRole button raises accepted and any
    // RejectRole button rejected. A button added later with another role, such as the HelpRole
    // button of TEditTextsForm, therefore leaves the dialog open.
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialog::tr("Change content"), QDialogButtonBox::AcceptRole)->setObjectName("ChangeBtn");
    buttons->addButton(QDialog::tr("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName("BreakBtn");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// Makes just the two widgets that the other methods read. The layout, the help memo and the Find
// button come from Build, which a derived constructor has to call because help text and buttons
// differ between the editors.
MemoEditorForm::MemoEditorForm(Translation& translation, MessageSink& messages, QWidget* parent)
    : QDialog(parent), translation_(translation), messages_(messages) {
    Memo1_ = new QPlainTextEdit(this);
    Memo1_->setObjectName("Memo1");
    // Without wrapping, each line of the source stays one line on screen, so long lines are
    // reached with the horizontal scroll bar.
    Memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoColour(Memo1_);
    SearchTextEd_ = new QLineEdit(this);
    SearchTextEd_->setObjectName("SearchTextEd");
}

// Call once per dialog: it installs the dialog's layout, and Qt refuses a second one. The layout
// also makes the dialog the parent of buttons if it is not so already.
void MemoEditorForm::Build(const QString& help, QWidget* buttons) {
    auto* memo2 = new QPlainTextEdit(help, this);
    memo2->setObjectName("Memo2");
    memo2->setReadOnly(true);
    memo2->setMaximumHeight(130);
    auto* find = new QPushButton(tr("Find"), this);
    find->setObjectName("FindBtn");
    connect(find, &QPushButton::clicked, this, &MemoEditorForm::FindBtnClick);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(tr("Search text:"), this));
    search->addWidget(SearchTextEd_, 1);
    search->addWidget(find);
    auto* column = new QVBoxLayout(this);
    // The stretch of 1 gives the edited memo the spare height when the dialog grows; the help memo
    // stays at 130 pixels or less.
    column->addWidget(Memo1_, 1);
    column->addWidget(memo2);
    column->addLayout(search);
    column->addWidget(buttons);
    resize(760, 560);
}

void MemoEditorForm::setText(const QString& text) { Memo1_->setPlainText(text); }

QString MemoEditorForm::text() const { return Memo1_->toPlainText(); }

// Searches the memo from a start that depends on the selection, then selects the hit. With "aa"
// sought in "aaa", a hit at 0 makes the next search start at 1, so overlapping hits are found too.
// An empty search text does nothing, and a miss leaves caret and selection where they were.
void MemoEditorForm::FindBtnClick() {
    const QString needle = SearchTextEd_->text();
    if (needle.isEmpty()) return;
    QTextCursor cursor = Memo1_->textCursor();
    // After a hit the selection starts at it: the next search begins one further.
    const int from = cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position();
    // Both strings are UTF-16 and toPlainText gives one newline for each paragraph break, so an
    // index into this text is also a cursor position and needs no conversion.
    const std::optional<size_t> at =
        FindInMemo(Memo1_->toPlainText().toStdU16String(), needle.toStdU16String(), static_cast<size_t>(from));
    if (!at) {
        messages_.show(MessageKind::Error, translation_.LanguageMessage(71));
        return;
    }
    // The first call drops the old selection and sets the anchor at the hit; the second moves the
    // caret alone to its end. For a hit at 10 with three characters the selection runs from 10 to
    // 13.
    cursor.setPosition(static_cast<int>(*at));
    cursor.setPosition(static_cast<int>(*at) + static_cast<int>(needle.size()), QTextCursor::KeepAnchor);
    // textCursor returned a copy, so the selection shows in the memo only once the cursor is set
    // back. Qt also scrolls to it if it was out of sight.
    Memo1_->setTextCursor(cursor);
    Memo1_->setFocus();
}

TEditContentForm::TEditContentForm(Translation& translation, MessageSink& messages, QWidget* parent)
    : MemoEditorForm(translation, messages, parent) {
    setObjectName("EditContentForm");
    setWindowTitle(tr("Edit page content"));
    // The base constructor has run by now, so Memo1_ and the search field exist when Build puts
    // them into the layout.
    Build(tr(kContentOverview), ChangeAndCancel(this));
}

TEditBlockForm::TEditBlockForm(Translation& translation, MessageSink& messages, QWidget* parent)
    : MemoEditorForm(translation, messages, parent) {
    setObjectName("EditBlockForm");
    setWindowTitle(tr("Edit text block"));
    Build(tr(kBlockTags), OkCancel(this));
}

// Builds a two-column grid whose rows come later from setTexts. The column headings are the
// program's own messages 57 and 58, whereas the title and the buttons go through tr.
TEditTextsForm::TEditTextsForm(Translation& translation, QWidget* parent) : QDialog(parent) {
    setObjectName("EditTextsForm");
    setWindowTitle(tr("Edit text"));
    StringGrid1_ = new QTableWidget(0, 2, this);
    StringGrid1_->setObjectName("StringGrid1");
    StringGrid1_->setHorizontalHeaderLabels({QString::fromStdU16String(translation.LanguageMessage(57)),
                                             QString::fromStdU16String(translation.LanguageMessage(58))});
    StringGrid1_->verticalHeader()->setDefaultSectionSize(24);
    // The viewport is watched rather than the grid, as its width already leaves out the row header
    // and a visible scroll bar. Its first resize also sets the starting column widths.
    StringGrid1_->viewport()->installEventFilter(this);
    QDialogButtonBox* buttons = ChangeAndCancel(this);
    // HelpRole neither accepts nor rejects, so the edits stay open behind the explanation.
    QPushButton* missing = buttons->addButton(tr("Missing characters?"), QDialogButtonBox::HelpRole);
    missing->setObjectName("BitBtnXP1");
    connect(missing, &QPushButton::clicked, this, [this] { ShowMissingCharacters(this); });
    auto* column = new QVBoxLayout(this);
    column->addWidget(StringGrid1_, 1);
    column->addWidget(buttons);
    resize(700, 480);
}

// Both columns start with the same text, so a row the user leaves alone comes back from
// changedTexts as it was. setItem hands the item to the grid, which deletes the one it replaces,
// so this may be called again.
void TEditTextsForm::setTexts(const std::vector<std::u16string>& originals) {
    StringGrid1_->setRowCount(static_cast<int>(originals.size()));
    for (int r = 0; r < StringGrid1_->rowCount(); ++r) {
        const QString text = QString::fromStdU16String(originals[static_cast<size_t>(r)]);
        StringGrid1_->setItem(r, 0, new QTableWidgetItem(text));
        StringGrid1_->setItem(r, 1, new QTableWidgetItem(text));
    }
}

// Gives one string per row in row order, so entry i belongs to originals[i] of setTexts. A cell
// without an item yields an empty string instead of being skipped, which would shift the later
// entries.
std::vector<std::u16string> TEditTextsForm::changedTexts() const {
    std::vector<std::u16string> out;
    for (int r = 0; r < StringGrid1_->rowCount(); ++r) {
        const QTableWidgetItem* item = StringGrid1_->item(r, 1);
        out.push_back(item ? item->text().toStdU16String() : std::u16string());
    }
    return out;
}

bool TEditTextsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1_->viewport() && event->type() == QEvent::Resize) {
        // A viewport 700 pixels wide gives two columns of 340, leaving 20 pixels free so that no
        // horizontal scroll bar is needed.
        const int width = StringGrid1_->viewport()->width() / 2 - 10;
        for (int c = 0; c < 2; ++c) StringGrid1_->setColumnWidth(c, width);
    }
    // The event is passed on, not swallowed, so the grid still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

TEditListForm::TEditListForm(QWidget* parent) : QDialog(parent) {
    setObjectName("EditListForm");
    setWindowTitle(tr("Edit list entries"));
    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName("ListView1");
    ListView1_->setRootIsDecorated(false);
    ListView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1_->setHeaderLabels({tr("Display string"), tr("Text value")});
    ListView1_->header()->resizeSection(0, 300);
    ListView1_->header()->resizeSection(1, 150);
    auto button = [this](const QString& caption, const char* name, void (TEditListForm::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default, so without this Enter could press "Add new
        // entry" or "Delete entries" when OK is meant.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton* add = button(tr("Add new entry"), "AddBtn", &TEditListForm::AddEntry);
    QPushButton* del = button(tr("Delete entries"), "DeleteBtn", &TEditListForm::DeleteSelected);
    auto arrow = [this](Qt::ArrowType type, const char* name, void (TEditListForm::*slot)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(del);
    side->addWidget(arrow(Qt::UpArrow, "UpBtn", &TEditListForm::MoveUp));
    side->addWidget(arrow(Qt::DownArrow, "DownBtn", &TEditListForm::MoveDown));
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(ListView1_, 1);
    row->addLayout(side);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(OkCancel(this));
    resize(600, 400);
}

// Replaces all rows and starts with none selected.
void TEditListForm::setEntries(const std::vector<ListEntry>& entries) {
    Refill(entries, std::vector<bool>(entries.size(), false));
}

// The tree itself is the store of the entries; there is no second list to keep in step. Edits made
// in the cells are therefore in the result, in the order shown.
std::vector<ListEntry> TEditListForm::entries() const {
    std::vector<ListEntry> out;
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1_->topLevelItem(i);
        out.push_back({item->text(0).toStdU16String(), item->text(1).toStdU16String()});
    }
    return out;
}

// One flag per row, index for index with entries(), which is the form the row moves work on.
std::vector<bool> TEditListForm::Selection() const {
    std::vector<bool> selected;
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i) selected.push_back(ListView1_->topLevelItem(i)->isSelected());
    return selected;
}

// Rebuilds the tree from the two lists. clear() deletes the old items, so no item pointer may be
// kept across this call. A selected list shorter than entries leaves the remaining rows
// unselected.
void TEditListForm::Refill(const std::vector<ListEntry>& entries, const std::vector<bool>& selected) {
    ListView1_->clear();
    QTreeWidgetItem* last = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QTreeWidgetItem(ListView1_, {QString::fromStdU16String(entries[i].caption),
                                                      QString::fromStdU16String(entries[i].value)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (i < selected.size() && selected[i]) {
            item->setSelected(true);
            last = item;
        }
    }
    // The moved rows stay in sight.
    if (last) ListView1_->scrollToItem(last);
}

// The new row goes to the end and opens for typing in its first column. It has to be made editable
// first, since editItem opens no editor on an item without that flag.
void TEditListForm::AddEntry() {
    auto* item = new QTreeWidgetItem(ListView1_, {QString(), QString()});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ListView1_->setCurrentItem(item);
    ListView1_->editItem(item, 0);
}

// Common path of delete, up and down: copy rows and flags out, let change alter both, rebuild.
// Both copies must be taken before Refill empties the tree, and change must keep them the same
// length and in step, or the selection would land on other rows.
void TEditListForm::Rearrange(void (*change)(std::vector<ListEntry>&, std::vector<bool>&)) {
    std::vector<ListEntry> rows = entries();
    std::vector<bool> selected = Selection();
    change(rows, selected);
    Refill(rows, selected);
}

void TEditListForm::DeleteSelected() { Rearrange(&DeleteSelectedRows<ListEntry>); }
void TEditListForm::MoveUp() { Rearrange(&MoveSelectedRowsUp<ListEntry>); }
void TEditListForm::MoveDown() { Rearrange(&MoveSelectedRowsDown<ListEntry>); }

}  // namespace halvora
