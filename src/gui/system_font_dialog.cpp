/*
 * Lets the user pick an installed font and turns the choice into a font resource of the document.
 * There are two dialogs, Qt's own font dialog and a plain list of TrueType families, and one
 * AddSystemFontNow overload for each. Both overloads run their dialog modally and pass the
 * resulting QFont to AddChosenFont, which joins it with the caller's charset, embedding and
 * encoding controls. Nothing in the document or the caller's list changes unless the dialog is
 * accepted.
 */
#include "gui/system_font_dialog.h"

#include "edit/text/new_font.h"
#include "gui/gui_services.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"

#include "gui/dialog_buttons.h"
#include "render/installed_fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvora {

QFontDialog* NewFontDialog(QWidget* parent) {
    auto* dialog = new QFontDialog(parent);
    dialog->setObjectName("FontDialog1");
    dialog->setOption(QFontDialog::ScalableFonts, true);
    dialog->setOption(QFontDialog::NoButtons, false);
    return dialog;
}

namespace {

// Adds the chosen face as a new font resource and lists it, selected.
void AddChosenFont(DocumentState& doc, const QFont& chosen, const NewFontControls& controls) {
    // Only family, weight and slant are taken from the chosen font; its size is not used. A
    // control that the caller left null counts as switched off.
    NewFontChoice choice;
    choice.face = chosen.family().toStdU16String();
    // Semi-bold weights (600) lie below QFont::Bold (700) and are added as not bold.
    choice.bold = chosen.weight() >= QFont::Bold;
    choice.italic = chosen.italic();
    choice.japanese = controls.charset && controls.charset->currentIndex() == 1;
    choice.embed = controls.embed && controls.embed->isChecked();
    choice.unicode = controls.unicode && controls.unicode->isChecked();
    // The returned number indexes the document's font records, and the resource name is read from
    // there.
    const int32_t nr = AddNewFont(doc, choice);
    if (controls.fonts) {
        controls.fonts->addItem(ToQString(doc.fontrecords.fonts[static_cast<size_t>(nr)].resname));
        controls.fonts->setCurrentIndex(controls.fonts->count() - 1);
    }
}

}  // namespace

TTrueTypeFontDialog::TTrueTypeFontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("TrueTypeFontDialog");
    setWindowTitle(tr("Font"));
    FamilyList = new QListWidget(this);
    FamilyList->setObjectName("FamilyList");
    for (const std::u16string& family : InstalledTrueTypeFamilies()) FamilyList->addItem(ToQString(family));
    BoldCheck = new QCheckBox(tr("Bold"), this);
    BoldCheck->setObjectName("BoldCheck");
    ItalicCheck = new QCheckBox(tr("Italic"), this);
    ItalicCheck->setObjectName("ItalicCheck");
    auto* buttons = OkCancel(this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    OkBtn->setObjectName("OkBtn");
    // OK stays disabled until a row is current; the connection below switches it with the row
    // number, -1 meaning none.
    OkBtn->setEnabled(false);
    auto* style = new QHBoxLayout;
    style->addWidget(BoldCheck);
    style->addWidget(ItalicCheck);
    style->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Font:"), this));
    column->addWidget(FamilyList, 1);
    column->addLayout(style);
    column->addWidget(buttons);
    connect(FamilyList, &QListWidget::currentRowChanged, this, [this](int row) { OkBtn->setEnabled(row >= 0); });
    connect(FamilyList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QFont TTrueTypeFontDialog::selectedFont() const {
    QFont font;
    const QListWidgetItem* item = FamilyList->currentItem();
    font.setFamily(item ? item->text() : QString());
    font.setBold(BoldCheck->isChecked());
    font.setItalic(ItalicCheck->isChecked());
    return font;
}

bool AddSystemFontNow(DocumentState& doc, QFontDialog& dialog, const NewFontControls& controls) {
    if (dialog.exec() != QDialog::Accepted) return false;
    AddChosenFont(doc, dialog.selectedFont(), controls);
    return true;
}

bool AddSystemFontNow(DocumentState& doc, TTrueTypeFontDialog& dialog, const NewFontControls& controls) {
    // Accepting without a current row would pass on an empty family, so it is treated like Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.FamilyList->currentRow() < 0) return false;
    AddChosenFont(doc, dialog.selectedFont(), controls);
    return true;
}

}  // namespace halvora
