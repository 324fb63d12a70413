/*
 * Runs one modal editing round for a picture of the document. The pixels come either from a page
 * object or from a picture record; both entry points pass them to one helper, which returns an
 * empty dib when there is nothing to put back, so a single test on poi decides whether the
 * document is written. After the editor closes, the view and the caption are refreshed whether or
 * not the picture was replaced.
 */
#include "gui/imageeditor/edit_picture.h"

#include "edit/objects/picture_commands.h"
#include "gui/imageeditor/editor_window.h"
#include "gui/main_form.h"
#include "gui/picture_dialogs.h"
#include "gui/translate_components.h"
#include "model/document_state.h"
#include "platform/dib/dib_depth.h"
#include "platform/services.h"

#include <QPushButton>

namespace halvora {

namespace {

// Shows the editor on a copy of the picture; the edited picture when the user kept the changes.
dib RunEditor(TMainForm& form, const dib& picture) {
    TDIBMainForm& editor = ImageEditor(form);
    editor.NewWindow(MakeDIBCopy(picture), u"NONAME");
    editor.exec();
    // The pixels are moved out of the frame before the reset, so the result no longer depends on
    // what the editor holds.
    dib result = std::move(editor.frame().di);
    editor.ResetForNextUse();
    if (!editor.overtake || result.poi == nullptr) return {};
    return result;
}

}  // namespace

TDIBMainForm& ImageEditor(TMainForm& form) {
    // The lookup relies on the object name DIBMainForm and on the main window being the direct
    // parent; under another name a new editor would be made at each call.
    if (auto* editor = form.findChild<TDIBMainForm*>("DIBMainForm", Qt::FindDirectChildrenOnly)) return *editor;
    auto* editor = new TDIBMainForm(form.doc().translation, form.doc().program.progpath, &form);
    editor->setMessageSink(&form.doc().services().messages);
    TranslateComponents(editor, form.doc().translation);
    return *editor;
}

bool EditPictureInEditor(TMainForm& form, int32_t popupobjnr) {
    DocumentState& doc = form.doc();
    const dib* pixels = EditablePixels(doc, popupobjnr);
    if (pixels == nullptr) {
        form.RefreshActiveView();
        NotDecodedPictureMessage(doc, popupobjnr);
        return false;
    }
    dib edited = RunEditor(form, *pixels);
    const bool back = edited.poi != nullptr && PutPictureBack(doc, popupobjnr, std::move(edited));
    form.RefreshActiveView();
    form.UpdateCaption();
    return back;
}

bool EditPictureRecordInEditor(TMainForm& form, size_t picture) {
    DocumentState& doc = form.doc();
    const dib* pixels = PictureRecordPixels(doc, picture);
    if (pixels == nullptr) {
        // An index beyond the list and a form record both end in false without a message; the
        // message is for an existing picture that yields no pixels.
        if (picture < doc.pictures.bilder.count && !doc.pictures.bilder[picture].isform) PictureNotDecodedMessage(doc);
        return false;
    }
    dib edited = RunEditor(form, *pixels);
    const bool back = edited.poi != nullptr && PutPictureRecordBack(doc, picture, std::move(edited));
    form.RefreshActiveView();
    form.UpdateCaption();
    return back;
}

void ShowPictureCompression(TMainForm& form) {
    TShowPicSizeForm dialog(&form, form.doc());
    dialog.editPicture = [&form](size_t picture) { EditPictureRecordInEditor(form, picture); };
    dialog.EditPicBtn->setEnabled(true);
    TranslateComponents(&dialog, form.doc().translation);
    dialog.exec();
}

}  // namespace halvora
