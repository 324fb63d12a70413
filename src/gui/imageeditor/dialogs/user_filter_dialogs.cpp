// The user filter list and its editing dialog.
#include "gui/imageeditor/dialogs/user_filter_dialogs.h"

#include "foundation/translation.h"
#include "gui/gui_services.h"
#include "gui/imageeditor/dialogs/editor_controls.h"
#include "imageeditor/filter_kernels.h"
#include "platform/services.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace halvora {

// Manages a list of user-defined filters, each a name, a 5 by 5 integer matrix, a divisor and a
// shift. The list form reads the filters from FileName when it is shown, works on them in memory,
// and writes them back in done, so FileName has to be set before showing. New and Edit open the
// editing form, whose Load and Store move one filter into and out of the controls. List rows and
// elements of filters share their indexes, which is why each change to the vector is followed by
// FillListNew. After closing, the caller finds the selected filter in choosedf and the outcome of
// saving in written.
TFilterEditForm::TFilterEditForm(MessageSink& messages, QWidget* parent) : QDialog(parent), messages_(messages) {
    setObjectName("FilterEditForm");
    setWindowTitle(tr("User-defined filter"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    // Matches the 256 units that Store copies into the name array.
    NameEdit->setMaxLength(256);
    DivEdit = EditorSpin(this, "DivEdit", 1, 255, 1);
    BiasEdit = EditorSpin(this, "BiasEdit", -255, 255, 0);
    form->addRow(tr("Name of the filter:"), NameEdit);
    form->addRow(tr("Divisor:"), DivEdit);
    form->addRow(tr("Shifting:"), BiasEdit);
    column->addLayout(form);
    column->addWidget(new QLabel(tr("Filter matrix:"), this));
    auto* grid = new QGridLayout;
    for (int k = 0; k < 25; ++k) {
        const std::string name = "RxSpinEdit" + std::to_string(k);
        RxSpinEdit[static_cast<size_t>(k)] = EditorSpin(this, name.c_str(), -9999, 9999, 0);
        // The grid fills downwards: k % 5 is the row and k / 5 the column. Field 7 sits in row 2,
        // column 1 and belongs to fxmatrix[1][2], so the first matrix index is the column on
        // screen. Load and Store use the same mapping and must change together with it.
        grid->addWidget(RxSpinEdit[static_cast<size_t>(k)], k % 5, k / 5);
    }
    column->addLayout(grid);
    auto* row = new QHBoxLayout;
    auto* ok = EditorButton(this, "OkBtn", tr("OK"));
    ok->setDefault(true);
    auto* cancel = EditorButton(this, "CancelBtn", tr("&Cancel"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TFilterEditForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFilterEditForm::Load(const filtertype& filter) {
    // The search stops after 256 units, so a name that fills them without a terminator is still
    // read within bounds.
    const auto end = std::find(filter.name, filter.name + 256, u'\0');
    NameEdit->setText(ToQString(std::u16string_view(filter.name, static_cast<size_t>(end - filter.name))));
    // The spin boxes clamp what they are given. A divisor of 0 arrives as 1, and Store would then
    // write the 1 back.
    DivEdit->setValue(filter.fxdiv);
    BiasEdit->setValue(filter.fxbias);
    for (int k = 0; k < 25; ++k) RxSpinEdit[static_cast<size_t>(k)]->setValue(filter.fxmatrix[k / 5][k % 5]);
}

void TFilterEditForm::Store(filtertype& filter) const {
    const std::u16string name = NameEdit->text().toStdU16String().substr(0, 256);
    // Clearing the whole array first ends a short name with zeros and leaves no remains of a
    // longer earlier one.
    std::fill(std::begin(filter.name), std::end(filter.name), u'\0');
    std::copy(name.begin(), name.end(), filter.name);
    filter.fxdiv = DivEdit->value();
    filter.fxbias = BiasEdit->value();
    for (int k = 0; k < 25; ++k) filter.fxmatrix[k / 5][k % 5] = RxSpinEdit[static_cast<size_t>(k)]->value();
}

void TFilterEditForm::OkBtnClick() {
    const bool named = !NameEdit->text().isEmpty();
    const bool divisor = DivEdit->value() != 0;
    // Only this branch closes the dialog; after a message it stays open with the input intact. A
    // name of blanks counts as a name, because the text is not trimmed.
    if (named && divisor) {
        accept();
        return;
    }
    if (!named) messages_.show(MessageKind::Error, u"You must input a name!");
    if (!divisor) messages_.show(MessageKind::Error, u"The division by 0 is not defined!");
}

TUserFilterForm::TUserFilterForm(MessageSink& messages, Translation& translation, QWidget* parent)
    : QDialog(parent), messages_(messages), translation_(translation) {
    setObjectName("UserFilterForm");
    setWindowTitle(tr("User-defined filters"));
    auto* column = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    column->addWidget(ListBox1);
    auto* row = new QHBoxLayout;
    auto* add = EditorButton(this, "NewBtn", tr("New..."));
    auto* edit = EditorButton(this, "EditBtn", tr("Edit..."));
    auto* del = EditorButton(this, "DelBtn", tr("Delete"));
    auto* apply = EditorButton(this, "ApplyBtn", tr("Apply"));
    apply->setDefault(true);
    for (QPushButton* b : {add, edit, del, apply}) row->addWidget(b);
    column->addLayout(row);
    connect(add, &QPushButton::clicked, this, &TUserFilterForm::NewBtnClick);
    connect(edit, &QPushButton::clicked, this, &TUserFilterForm::EditBtnClick);
    connect(del, &QPushButton::clicked, this, &TUserFilterForm::DelBtnClick);
    connect(apply, &QPushButton::clicked, this, &TUserFilterForm::ApplyBtnClick);
}

void TUserFilterForm::keyPressEvent(QKeyEvent* event) {
    // Escape is the delete button's key here; the window's close button cancels.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returning without calling the base class matters, as QDialog turns Escape into reject,
        // which would close the list.
        DelBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TUserFilterForm::showEvent(QShowEvent* event) {
    // Reading at each show is needed because done empties the vector, so one form object can be
    // opened repeatedly.
    filters = ReadUserFilters(FileName);
    FillListNew();
    QDialog::showEvent(event);
}

void TUserFilterForm::FillListNew() {
    ListBox1->clear();
    for (const filtertype& f : filters) {
        const auto end = std::find(f.name, f.name + 257, u'\0');
        ListBox1->addItem(ToQString(std::u16string_view(f.name, static_cast<size_t>(end - f.name))));
    }
    // Rebuilding always moves the selection to the first row, also after adding or editing a
    // filter further down. Apply then takes row 0 unless the user selects another.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

bool TUserFilterForm::HasChoice() const {
    // Qt returns -1 when no row is current. The handlers that index filters test this first, and
    // an empty list fails it too.
    const int row = ListBox1->currentRow();
    return !filters.empty() && row >= 0 && row < static_cast<int>(filters.size());
}

void TUserFilterForm::NewBtnClick() {
    TFilterEditForm edit(messages_, this);
    FinishEditorDialog(edit, translation_);
    edit.Load(filtertype{});
    if (edit.exec() != QDialog::Accepted) return;
    // Starts from a zeroed filter and appends it only after OK, so cancelling leaves the list as
    // it was.
    filtertype f{};
    edit.Store(f);
    filters.push_back(f);
    FillListNew();
}

void TUserFilterForm::EditBtnClick() {
    if (!HasChoice()) return;
    // The row stays valid during exec, because the editing dialog is modal and blocks this list.
    // The element itself is changed only by Store, after OK.
    const auto row = static_cast<size_t>(ListBox1->currentRow());
    TFilterEditForm edit(messages_, this);
    FinishEditorDialog(edit, translation_);
    edit.Load(filters[row]);
    if (edit.exec() != QDialog::Accepted) return;
    edit.Store(filters[row]);
    FillListNew();
}

void TUserFilterForm::DelBtnClick() {
    if (!HasChoice()) return;
    // Text 108 is the caption and 107 the question. Closing the box in another way than Yes keeps
    // the filter.
    const auto answer = QMessageBox::question(this, ToQString(translation_.LanguageMessage(108)),
                                              ToQString(translation_.LanguageMessage(107)),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // This removes the filter from memory only; the file follows when the form closes.
    filters.erase(filters.begin() + ListBox1->currentRow());
    FillListNew();
}

void TUserFilterForm::ApplyBtnClick() {
    if (!HasChoice()) {
        messages_.show(MessageKind::Error, translation_.LanguageMessage(109));
        return;
    }
    // accept leads to done, where the selected filter is copied out.
    accept();
}

void TUserFilterForm::done(int result) {
    // The copy must precede the clear below. It is made on cancel as well, so the caller has to
    // check the dialog result before using choosedf; without a selection the old content stays.
    if (HasChoice()) choosedf = filters[static_cast<size_t>(ListBox1->currentRow())];
    // The whole list is written at every close; a failed write keeps the old file and says so.
    written = WriteUserFilters(FileName, filters);
    if (!written)
        messages_.show(MessageKind::Error,
                       translation_.TranslateText(u"Error while saving the user-defined filters: ") +
                           FileName.u16string());
    // Clearing comes after the write, which would otherwise store an empty list. The form closes
    // even if writing failed, with written left false for the caller.
    filters.clear();
    QDialog::done(result);
}

}  // namespace halvora
