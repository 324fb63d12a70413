// The enabled state of the window's commands, from the document they work on.
#include "gui/action_states.h"

#include "gui/main_form.h"
#include "gui/object_commands.h"
#include "gui/selection_state.h"
#include "model/document_state.h"
#include "edit/undo_states.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <array>

namespace halvora {

namespace {

using N = ActionNeed;

constexpr std::array kNeeds = {
    // Edit
    ActionNeedSpec{"EditUndo1", N::Undo},
    ActionNeedSpec{"EditUndogobacktothesavedstate1", N::SavedFile},
    ActionNeedSpec{"EditCopy1", N::Selection},
    ActionNeedSpec{"EditPaste1", N::ObjectClipboard},
    ActionNeedSpec{"PasteinBackBtn", N::ObjectClipboard},
    ActionNeedSpec{"PasteInPlaceBtn", N::ObjectClipboard},
    ActionNeedSpec{"EditDelete1", N::DeletableObjects},
    ActionNeedSpec{"CopytoOtherFile", N::Selection},
    ActionNeedSpec{"PasteFromOtherFile", N::PdfClipboard},
    ActionNeedSpec{"PasteOtherSelect", N::PdfClipboard},
    ActionNeedSpec{"DeleteallexceptSelected", N::Selection},
    ActionNeedSpec{"BringSelectedToTop", N::Selection},
    ActionNeedSpec{"BringSelectedToBack", N::Selection},
    // Selection
    ActionNeedSpec{"SelectAllAction", N::Document},
    ActionNeedSpec{"AlignObjectsLeft", N::Selection},
    ActionNeedSpec{"Alignhorizontalcenters", N::Selection},
    ActionNeedSpec{"AlignObjectsRight", N::Selection},
    ActionNeedSpec{"AlignObjectsTop", N::Selection},
    ActionNeedSpec{"AlignObjectsBottom", N::Selection},
    ActionNeedSpec{"EqualHorizontalSpacesAction", N::Selection},
    ActionNeedSpec{"EqualverticalSpacesAction", N::Selection},
    ActionNeedSpec{"UngroupAction", N::Selection},
    ActionNeedSpec{"SplitIntoLinesAction", N::Selection},
    // Colour and font of the selected objects
    ActionNeedSpec{"ChangeColorAction", N::Selection},
    ActionNeedSpec{"FontAction", N::Selection},
    ActionNeedSpec{"ChangeFontOfAllObjects", N::Document},
    // Pages
    ActionNeedSpec{"DeletePagesAction", N::Document},
    ActionNeedSpec{"RotPagesRightBtn", N::Document},
    ActionNeedSpec{"RotPagesLeftBtn", N::Document},
    ActionNeedSpec{"CropPagesAction", N::Document},
    ActionNeedSpec{"CropAllpagesAction", N::Document},
    ActionNeedSpec{"CropOddBtn", N::Document},
    ActionNeedSpec{"CropEvenBtn", N::Document},
    // Document
    ActionNeedSpec{"ConvertAllTextToVectorBtn", N::Document},
    ActionNeedSpec{"ShowMemPicBtn", N::Document},
    ActionNeedSpec{"Action12", N::Document},
    ActionNeedSpec{"AnalysePDFBtn", N::Document},
    ActionNeedSpec{"CloseBtn", N::Document},
};

bool PdfOnClipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasFormat(kObjectClipboardType) || data->hasFormat(kPdfClipboardType));
}

}  // namespace

std::span<const ActionNeedSpec> ActionNeeds() { return kNeeds; }

void RefreshActionStates(TMainForm& form) {
    DocumentState& doc = form.doc();
    const bool document = doc.pages.count > 0;
    bool selection = false;
    bool deletable = false;
    if (document) {
        // The flags the selection commands keep can lag behind a click; count afresh.
        selection = SelectedObjectCount(doc) > 0;
        deletable = SomethingToDelete(doc);
    }
    const auto met = [&](ActionNeed need) {
        switch (need) {
            case N::Document: return document;
            case N::SavedFile: return document && doc.flags.modifieddocument && !doc.opening.afilename.empty();
            case N::Selection: return selection;
            case N::DeletableObjects: return deletable;
            case N::Undo: return document && UndoPossible(doc);
            case N::ObjectClipboard: return document && doc.copytexte.count > 0;
            case N::PdfClipboard: return document && PdfOnClipboard();
        }
        return false;
    };
    for (const ActionNeedSpec& spec : kNeeds) {
        if (QAction* a = form.action(spec.name)) a->setEnabled(met(spec.need));
    }
}

}  // namespace halvora
