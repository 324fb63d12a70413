#include "gui/system_font_dialog.h"

#include "edit/text/new_font.h"
#include "gui/gui_services.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>

namespace halvora {

QFontDialog* NewFontDialog(QWidget* parent) {
    auto* dialog = new QFontDialog(parent);
    dialog->setObjectName("FontDialog1");
    dialog->setOption(QFontDialog::ScalableFonts, true);
    dialog->setOption(QFontDialog::NoButtons, false);
    return dialog;
}

bool AddSystemFontNow(DocumentState& doc, QFontDialog& dialog, const NewFontControls& controls) {
    if (dialog.exec() != QDialog::Accepted) return false;
    const QFont chosen = dialog.selectedFont();
    NewFontChoice choice;
    choice.face = chosen.family().toStdU16String();
    choice.bold = chosen.weight() >= QFont::Bold;
    choice.italic = chosen.italic();
    choice.japanese = controls.charset && controls.charset->currentIndex() == 1;
    choice.embed = controls.embed && controls.embed->isChecked();
    choice.unicode = controls.unicode && controls.unicode->isChecked();
    const int32_t nr = AddNewFont(doc, choice);
    if (controls.fonts) {
        controls.fonts->addItem(ToQString(doc.fontrecords.fonts[static_cast<size_t>(nr)].resname));
        controls.fonts->setCurrentIndex(controls.fonts->count() - 1);
    }
    return true;
}

}  // namespace halvora
