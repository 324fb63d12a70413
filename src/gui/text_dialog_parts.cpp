/*
 * Builds the controls that dialogs offering a new font have in common and carries out what they
 * ask for. MakeNewFontRow only creates and names the widgets; placing them and connecting the
 * button is left to the caller. AddNewFontFromRow later takes the same row, so the charset, embed
 * and Unicode boxes are handed over as they stand at that moment.
 */
#include "gui/text_dialog_parts.h"

#include "gui/number_boxes.h"
#include "gui/system_font_dialog.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace halvora {

NewFontRow MakeNewFontRow(QWidget* parent, bool withUnicode) {
    NewFontRow row;
    row.CharSetBox = new QComboBox(parent);
    row.CharSetBox->setObjectName("CharSetBox");
    row.CharSetBox->addItems({QObject::tr("Latin charset"), QObject::tr("Japanese charset")});
    row.EmbedCheck = new QCheckBox(QObject::tr("Embed new fonts"), parent);
    row.EmbedCheck->setObjectName("EmbedCheck");
    // Without the box the pointer stays null and reaches AddSystemFontNow as null.
    if (withUnicode) {
        row.UnicodeCheck = new QCheckBox(QObject::tr("Unicode encoding"), parent);
        row.UnicodeCheck->setObjectName("UnicodeCheck");
    }
    row.NewFontBtn = new QPushButton(QObject::tr("Add new font..."), parent);
    row.NewFontBtn->setObjectName("NewFontBtn");
    return row;
}

bool AddNewFontFromRow(DocumentState& doc, QWidget* parent, const NewFontRow& row, QComboBox* fonts) {
    // The unique_ptr destroys the dialog on return, so repeated use does not pile up dialogs under
    // parent.
    const std::unique_ptr<QFontDialog> dialog(NewFontDialog(parent));
    return AddSystemFontNow(doc, *dialog, {row.CharSetBox, row.EmbedCheck, row.UnicodeCheck, fonts});
}

FontBoxItem NewestFontItem(const DocumentState& doc) {
    // The cast to a signed type comes before the subtraction: three fonts give index 2, and none
    // gives -1, which returns a default item.
    const auto nr = static_cast<int32_t>(doc.fontrecords.fonts.count) - 1;
    if (nr < 0) return {};
    const TPDFFont& f = doc.fontrecords.fonts[static_cast<size_t>(nr)];
    return {nr, f.resname, f.basefont};
}

void ShowMissingCharacters(QWidget* parent) {
    QMessageBox box(QMessageBox::Information, QObject::tr("Missing characters?"),
                    QObject::tr("If characters are missing, change the text to another font: choose \"Font\" in "
                                "the context menu of the text.\n\nFont names that start with six capital letters "
                                "and a \"+\" (such as ABCDEF+Arial) are subsets: they hold only the characters the "
                                "document used, not all characters."),
                    QMessageBox::Ok, parent);
    box.setObjectName("MissingCharactersBox");
    box.exec();
}

QDoubleSpinBox* RealBox(QWidget* parent, const char* name, double low, double high, double value, double step,
                        int decimals) {
    QDoubleSpinBox* box = LengthBox(parent, name, decimals, low, high, step);
    // A QDoubleSpinBox clamps and rounds what it is given, so the value is set after LengthBox has
    // received the range and decimals.
    box->setValue(value);
    return box;
}

}  // namespace halvora
