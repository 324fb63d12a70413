// The layer, font and page list windows.
#include "gui/document_list_dialogs.h"

#include "document/layer_tree.h"
#include "edit/text/font_list.h"
#include "edit/text/font_saving.h"
#include "gui/dialog_buttons.h"
#include "gui/main_form.h"
#include "model/document_state.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace halvora {

namespace {

// Builds the dialogs for layers, for fonts and for choosing pages to add. The layer and font
// dialogs work on the document itself: their changes apply at once, so closing takes nothing back.
// The page dialog changes no document: setPages fills its rows, the buttons mark them and pages()
// reads the marks back. ShowLayers and ShowFontList run their dialogs modally and refresh the main
// window's view, the first after closing, the second after each deletion.
constexpr int kGroupRole = Qt::UserRole;

QPushButton* Button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them, such as "Delete font".
    b->setAutoDefault(false);
    return b;
}

QTreeWidget* List(QWidget* parent, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName("ListView1");
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    return list;
}

// The item must already be in a tree, since the style that supplies the icon comes from its tree
// widget.
void ShowVisibility(QTreeWidgetItem* item, bool visible) {
    const QStyle* style = item->treeWidget()->style();
    item->setIcon(0, style->standardIcon(visible ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    item->setData(0, Qt::UserRole + 1, visible);
}

// Goes down the layer tree depth first: a null parent makes top-level items, and each new item
// becomes the parent of its children. A node with a negative group gets no icon, only its label.
void AddLayerNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const std::vector<LayerNode>& nodes) {
    for (const LayerNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdU16String(n.label));
        item->setData(0, kGroupRole, n.group);
        if (n.group >= 0) ShowVisibility(item, n.visible);
        AddLayerNodes(tree, item, n.children);
    }
}

QString FontFilter() { return QObject::tr("OpenType font (*.otf);;TrueType font (*.ttf);;CFF type 1 font (*.cff)"); }

QString AskFontFile(QWidget* parent, int filter) {
    QFileDialog dialog(parent, QObject::tr("Save font..."), {}, FontFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The order must match FontFilter(), because one index picks both: 1 gives "ttf" and the
    // TrueType filter. The index must be 0 to 2.
    static const char* const kSuffixes[] = {"otf", "ttf", "cff"};
    dialog.setDefaultSuffix(kSuffixes[filter]);
    dialog.selectNameFilter(FontFilter().split(";;").value(filter));
    // A cancelled dialog gives an empty name, which SaveFontClick takes as "do not save".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace

TLayerForm::TLayerForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("LayerForm");
    setWindowTitle(tr("Layer"));
    TreeView1_ = new QTreeWidget(this);
    TreeView1_->setObjectName("TreeView1");
    TreeView1_->setHeaderHidden(true);
    AddLayerNodes(TreeView1_, nullptr, LayerTree(doc));
    TreeView1_->expandAll();
    QPushButton* visible = Button(this, tr("Make visible"), "VisibleBtn");
    QPushButton* hidden = Button(this, tr("Make unvisible"), "UnvisibleBtn");
    connect(visible, &QPushButton::clicked, this, [this] { MakeVisible(true); });
    connect(hidden, &QPushButton::clicked, this, [this] { MakeVisible(false); });
    auto* row = new QHBoxLayout;
    row->addWidget(visible);
    row->addWidget(hidden);
    auto* column = new QVBoxLayout(this);
    column->addWidget(TreeView1_, 1);
    column->addLayout(row);
    // The buttons act at once; the window only closes.
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(close);
    resize(400, 420);
}

void TLayerForm::MakeVisible(bool visible) {
    QTreeWidgetItem* item = TreeView1_->currentItem();
    if (!item) return;
    const int group = item->data(0, kGroupRole).toInt();
    // The icons change only after the document took the change; otherwise the tree keeps showing
    // the old state.
    if (!SetLayerVisible(doc_, group, visible)) return;
    // A group the order names twice has two nodes: both show its state.
    for (QTreeWidgetItemIterator it(TreeView1_); *it; ++it) {
        if ((*it)->data(0, kGroupRole).toInt() == group) ShowVisibility(*it, visible);
    }
}

TFontListForm::TFontListForm(DocumentState& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setObjectName("FontListForm");
    setWindowTitle(tr("Fonts..."));
    ListView1_ = List(this, {tr("Font"), tr("Base name"), tr("Embedded"), tr("Size"), tr("Kind")});
    // SaveFontClick asks for the name through this member, so another function put here replaces
    // the file dialog.
    askFileName = [this](int filter) { return AskFontFile(this, filter); };
    QPushButton* save = Button(this, tr("Save font..."), "SaveFontBtn");
    QPushButton* remove = Button(this, tr("Delete font"), "DeleteFontBtn");
    connect(save, &QPushButton::clicked, this, &TFontListForm::SaveFontClick);
    connect(remove, &QPushButton::clicked, this, &TFontListForm::DeleteFontClick);
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addWidget(remove);
    row->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ListView1_, 1);
    column->addLayout(row);
    column->addWidget(close);
    resize(640, 420);
    Refill();
}

// Rows stand in the order of FontListRows, and saving and deleting pass the row's index to the
// document routines. Sorting or filtering the list here would make them act on another font.
void TFontListForm::Refill() {
    ListView1_->clear();
    for (const FontListRow& r : FontListRows(doc_)) {
        new QTreeWidgetItem(ListView1_, {QString::fromStdU16String(r.resname), QString::fromStdU16String(r.basefont),
                                         r.embedded ? tr("Yes") : tr("No"),
                                         r.embedded ? QString::number(r.kbytes) + " KB" : QString(),
                                         QString::fromStdString(r.kind)});
    }
}

int TFontListForm::SelectedRow() const {
    const QTreeWidgetItem* item = ListView1_->currentItem();
    // An item can be current without being selected, so both are checked; -1 tells the callers to
    // do nothing.
    if (!item || !item->isSelected()) return -1;
    return ListView1_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
}

void TFontListForm::SaveFontClick() {
    const int row = SelectedRow();
    // Checked before the file dialog opens, so nobody is asked for a name when there is no font
    // program to write.
    if (row < 0 || SavableFontProgram(doc_, row).empty()) return;
    const QString file = askFileName(static_cast<int>(ProposedFontFileType(doc_, row)));
    if (file.isEmpty()) return;
    SaveFontProgram(doc_, row, QFile::encodeName(file).toStdString());
}

void TFontListForm::DeleteFontClick() {
    const int row = SelectedRow();
    if (row < 0 || !DeleteFont(doc_, row)) return;
    // The list is rebuilt first, because a deletion can shift the indexes of the rows after it;
    // only then is the owner told.
    Refill();
    if (onDeleted) onDeleted();
}

TAddOnlySomeForm::TAddOnlySomeForm(Translation& translation, QWidget* parent) : QDialog(parent) {
    setObjectName("AddOnlySomeForm");
    setWindowTitle(tr("Add only some pages of a pdf file..."));
    ListView1_ = List(this, {tr("Page no."), tr("State")});
    ListView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // These two texts are also the stored state: pages() counts a row as deleted when its second
    // column equals deletedText_. They must differ, and must be set before setPages fills the
    // rows.
    deletedText_ = QString::fromStdU16String(translation.LanguageMessage(51));
    keptText_ = QString::fromStdU16String(translation.LanguageMessage(30));
    connect(ListView1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // The temporary object only serves to turn the row into a page number, so its list of
        // flags stays empty. theoldnum_ is read at the click, so a value set later by setPages
        // counts.
        if (onShowPage) onShowPage(AddOnlySomePages{{}, theoldnum_}.PageOfRow(ListView1_->indexOfTopLevelItem(item)));
    });
    QPushButton* remove = Button(this, tr("Remove pages"), "RemoveBtn");
    QPushButton* restore = Button(this, tr("Restore pages"), "RestoreBtn");
    QPushButton* more = Button(this, tr("Ok, and add more..."), "MoreBtn");
    connect(remove, &QPushButton::clicked, this, [this] { MarkSelected(true); });
    connect(restore, &QPushButton::clicked, this, [this] { MarkSelected(false); });
    // Closes the dialog with kAddMore as the result of exec(); the marks stay in the rows, so
    // pages() can still be read.
    connect(more, &QPushButton::clicked, this, [this] { done(kAddMore); });
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {remove, restore, more}) row->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ListView1_, 1);
    column->addLayout(row);
    column->addWidget(OkCancel(this));
    resize(380, 460);
}

// Replaces all rows, one for each flag: {false, true} gives row 1 with the kept text and row 2
// with the deleted text, and pages() turns them back into the same flags.
void TAddOnlySomeForm::setPages(const AddOnlySomePages& pages) {
    theoldnum_ = pages.theoldnum;
    ListView1_->clear();
    for (size_t i = 0; i < pages.deleted.size(); ++i)
        new QTreeWidgetItem(ListView1_, {QString::number(i + 1), pages.deleted[i] ? deletedText_ : keptText_});
}

AddOnlySomePages TAddOnlySomeForm::pages() const {
    AddOnlySomePages p;
    p.theoldnum = theoldnum_;
    for (int i = 0; i < ListView1_->topLevelItemCount(); ++i)
        p.deleted.push_back(ListView1_->topLevelItem(i)->text(1) == deletedText_);
    return p;
}

// Rewrites the state of every selected row, whatever it was before; with nothing selected nothing
// changes.
void TAddOnlySomeForm::MarkSelected(bool deleted) {
    for (QTreeWidgetItem* item : ListView1_->selectedItems()) item->setText(1, deleted ? deletedText_ : keptText_);
}

void ShowLayers(TMainForm& form) {
    TLayerForm dialog(form.doc(), &form);
    dialog.exec();
    // The groups' flags change the painting of every page.
    form.RefreshActiveView();
}

void ShowFontList(TMainForm& form) {
    TFontListForm dialog(form.doc(), &form);
    // Refreshes while the list is still open. Capturing form by reference holds because exec()
    // returns before this function ends.
    dialog.onDeleted = [&form] { form.RefreshActiveView(); };
    dialog.exec();
}

}  // namespace halvora
