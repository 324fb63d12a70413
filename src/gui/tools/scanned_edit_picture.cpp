/*
 * Runs one round of scanned-page editing on a page picture: the editor is shown modally, and its
 * flattened page goes back into the document if the user accepts. Both cycles first check that the
 * picture may be edited and then share one routine; they differ in the zoom and in what a refusal
 * does. The editor is found again by its object name, so the same window serves later rounds.
 */
#include "gui/tools/scanned_edit_picture.h"

#include "edit/objects/picture_commands.h"
#include "foundation/options_file.h"
#include "gui/imageeditor/edit_picture.h"
#include "gui/main_form.h"
#include "gui/tools/scanned_window.h"
#include "gui/translate_components.h"
#include "model/document_state.h"
#include "platform/dib/dib_depth.h"

#include <QGuiApplication>
#include <QTabWidget>

#include <algorithm>

namespace halvora {

namespace {

// Shows the editor on a copy of the picture; true when the page came back into the document.
bool RunScannedEditor(TMainForm& form, int32_t popupobjnr, bool fitZoom) {
    DocumentState& doc = form.doc();
    const dib* pixels = EditablePixels(doc, popupobjnr);
    if (pixels == nullptr) {
        PictureNotDecodedMessage(doc);
        return false;
    }
    TScannedForm& editor = ScannedEditor(form);
    const int32_t width = DibWidth(*pixels);
    // The editor is handed a copy to own, so a rejected round leaves the document's pixels as they
    // were.
    editor.OpenFromdib(MakeDIBCopy(*pixels));
    // A width of 0 would divide by zero, so the zoom then stays. An editor 900 wide and a picture
    // 1200 wide give 90000 / 1200 = 75.
    if (fitZoom && width > 0) editor.SetZoom(std::clamp(static_cast<int>(100LL * editor.width() / width), 10, 300));
    editor.PageControl1->setCurrentIndex(1);
    bool back = false;
    if (editor.exec() == QDialog::Accepted) {
        dib result = editor.GetResultAsDIB();
        back = result.poi != nullptr && PutPictureBack(doc, popupobjnr, std::move(result));
    }
    // Done whatever the outcome, so the mark also goes after a cancelled round.
    if (popupobjnr >= 0 && static_cast<size_t>(popupobjnr) < doc.texte.count)
        doc.texte[static_cast<size_t>(popupobjnr)].highlighted = false;
    form.RefreshActiveView();
    form.UpdateCaption();
    return back;
}

}  // namespace

TScannedForm& ScannedEditor(TMainForm& form) {
    // The name must match the one set in TScannedForm's constructor, or each call would make
    // another editor.
    if (auto* editor = form.findChild<TScannedForm*>("ScannedForm", Qt::FindDirectChildrenOnly)) return *editor;
    DocumentState& doc = form.doc();
    auto* editor = new TScannedForm(doc.translation, doc.program.progpath, GetProgramDir(true, doc.program.progpath),
                                    &form);
    editor->setMessageSink(&doc.services().messages);
    TranslateComponents(editor, doc.translation);
    return *editor;
}

bool EditScannedPictureText(TMainForm& form, int32_t popupobjnr) {
    if (!EditablePicture(form.doc(), popupobjnr)) return false;
    RunScannedEditor(form, popupobjnr, true);
    return true;
}

bool EditPictureInScannedEditor(TMainForm& form, int32_t popupobjnr) {
    if (!EditablePicture(form.doc(), popupobjnr)) {
        form.RefreshActiveView();
        NotDecodedPictureMessage(form.doc(), popupobjnr);
        return false;
    }
    return RunScannedEditor(form, popupobjnr, false);
}

void EditPicBtnClick(TMainForm& form, int32_t popupobjnr) {
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
        EditPictureInScannedEditor(form, popupobjnr);
        return;
    }
    EditPictureInEditor(form, popupobjnr);
}

}  // namespace halvora
