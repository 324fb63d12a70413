/*
 * Puts a text on the page either straight from a stored answer or by running the form's add-text
 * dialog with preset contents. In the second case AddTextClick calls back a lambda that prepares,
 * fills, runs and reads the dialog, while two preview hooks add and take back trial texts. The
 * dialog outlives the call, so whatever is changed on it for one run is undone afterwards.
 */
#include "gui/preset_text.h"

#include "gui/add_text_dialog.h"
#include "gui/main_form.h"
#include "gui/small_controls.h"
#include "gui/text_dialog_commands.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "edit/undo_states.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace halvora {

bool AddPresetText(TMainForm& form, int32_t x, int32_t y, const PresetText& preset, std::optional<NewTextValues>* reuse) {
    DocumentState& doc = form.doc();
    if (reuse && *reuse) {
        const bool added = AddNewTextAtViewPoint(doc, x, y, **reuse);
        if (added) SetStateToModified(doc);
        form.RefreshActiveView();
        return added;
    }
    TAddTextForm& dialog = FormTextDialogs(form).addText();
    dialog.addPreview = [&form, &doc, x, y](const AddTextValues& v) {
        AddNewTextAtViewPoint(doc, x, y, v.answer.values);
        form.RefreshActiveView();
    };
    dialog.removePreview = [&form, &doc] {
        RckgngigmachenbiszumgespeichertenZustand1Click(doc);
        form.RefreshActiveView();
    };
    QCheckBox* justify[] = {dialog.LeftJustifyCheck, dialog.CenterJustifyCheck, dialog.RightJustifyCheck};
    std::optional<NewTextValues> answered;
    const bool added = AddTextClick(
        doc, FormTextDialogs(form).addTextState, x, y,
        [&](const AddTextDialogSetup& setup, bool& previewed) -> std::optional<AddTextAnswer> {
            dialog.Prepare(setup);
            // The presets go in after Prepare(setup), so they have the last word over what it
            // fills in.
            dialog.Memo1->setPlainText(preset.text);
            if (preset.selectall) dialog.Memo1->selectAll();
            if (preset.angle) dialog.WinkelEd->setValue(*preset.angle);
            if (preset.size) dialog.FontSizeEd->setValue(*preset.size);
            if (preset.colour) dialog.VarenColorComboBox1->SetColorValue(*preset.colour);
            for (QCheckBox* c : justify) {
                if (c && preset.hidejustify) c->hide();
            }
            const bool ok = dialog.exec() == QDialog::Accepted;
            for (QCheckBox* c : justify) {
                if (c) c->show();
            }
            previewed = dialog.textpreviewed;
            if (!ok) return std::nullopt;
            AddTextAnswer a = dialog.values().answer;
            answered = a.values;
            // Only the stored copy gets the font number looked up from the chosen item, because a
            // later reuse has no setup list to index. An item outside the list leaves fontnr as
            // the dialog gave it.
            if (a.item >= 0 && static_cast<size_t>(a.item) < setup.items.size()) {
                answered->fontnr = setup.items[static_cast<size_t>(a.item)].fontnr;
            }
            return a;
        });
    // The hooks hold this call's x and y; left in place, a later run could preview at the old
    // point.
    dialog.addPreview = nullptr;
    dialog.removePreview = nullptr;
    if (added) {
        SetStateToModified(doc);
        // Filled only after a successful add, so a cancelled call leaves reuse empty and the next
        // one asks again.
        if (reuse) *reuse = answered;
    }
    form.RefreshActiveView();
    return added;
}

}  // namespace halvora
