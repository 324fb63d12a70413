/*
 * Connects the main form's actions for objects, pictures and page colours to the functions that
 * change the document. ConnectObjectCommands finds each action by name. Short commands go through
 * Edit, which marks the document as modified and refreshes the view only if the command reports a
 * change; longer work is handed to the form's RunDocumentWork. Copying between files goes through
 * the system clipboard as PDF data, which ClipboardPdf reads back for pasting.
 */
#include "gui/object_commands.h"

#include "app/new_picture.h"
#include "edit/objects/delete_copy_paste.h"
#include "edit/objects/new_shapes.h"
#include "document/object_clipboard.h"
#include "edit/objects/path_editing.h"
#include "edit/objects/picture_commands.h"
#include "edit/objects/property_changes.h"
#include "edit/tools/paste_at_position.h"
#include "gui/forwarding_commands.h"
#include "gui/main_form.h"
#include "gui/palette_panel.h"
#include "gui/picture_dialogs.h"
#include "gui/small_value_dialogs.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace halvora {

bool CopytoOtherFileExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return false;
    const std::optional<std::string> pdf = CopySelectionAsPdf(doc);
    // Returning here leaves the clipboard's present contents alone.
    if (!pdf) return false;
    const QByteArray bytes(pdf->data(), static_cast<qsizetype>(pdf->size()));
    auto* data = new QMimeData;
    // The same bytes are offered under two types: ClipboardPdf looks for the first, and programs
    // that only know PDF can take the second.
    data->setData(kObjectClipboardType, bytes);
    data->setData(kPdfClipboardType, bytes);
    // The clipboard takes ownership of data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
    form.RefreshActiveView();
    return true;
}

QByteArray ClipboardPdf() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return {};
    // The object type is preferred; the PDF type also lets data from other programs be pasted.
    // With neither, the result is empty and the paste stops.
    for (const char* type : {kObjectClipboardType, kPdfClipboardType}) {
        if (data->hasFormat(type)) return data->data(type);
    }
    return {};
}

bool PasteFromOtherFileExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return false;
    const QByteArray pdf = ClipboardPdf();
    if (pdf.isEmpty()) return false;
    bool pasted = false;
    const double page = doc.view.pageed;
    // The work writes to pasted and reads pdf through references to locals, so it has to be
    // finished when RunDocumentWork returns.
    form.RunDocumentWork([&] {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pdf.constData()),
                                             static_cast<size_t>(pdf.size()));
        pasted = PasteFromPdf(doc, bytes);
    });
    // The page being edited is put back before the form is told of the change, so the paste does
    // not move the user to another page. Both steps also run when nothing was pasted.
    doc.view.pageed = page;
    form.documentChangedByPages();
    return pasted;
}

void PasteOtherSelectExecute(TMainForm& form) {
    FollowThePointerAfter(form, [&form](PageGestures& gestures) {
        const bool pasted = PasteFromOtherFileExecute(form);
        // Comes after the paste, so that the selection it works with is the one the paste left
        // behind.
        FollowPointerWithSelection(gestures);
        return pasted;
    });
}

namespace {

// Runs a command on the document and shows the page again when it changed something.
void Edit(TMainForm& form, const std::function<bool(DocumentState&)>& command) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // A command that returns false leaves the modified state, the view and the caption as they
    // were. The state is set first, so the caption is updated from the new one.
    if (command(doc)) {
        SetStateToModified(doc);
        form.RefreshActiveView();
        form.UpdateCaption();
    }
}

// "Add picture to the background...": a picture file, then the pages and the placement.
void AddPicToBackActionExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QString file = QFileDialog::getOpenFileName(&form, QObject::tr("Add picture to the background"), QString(),
                                                      QObject::tr("Pictures (*.bmp *.jpg *.jpeg *.png *.tif *.tiff "
                                                                  "*.gif *.jp2 *.pcx *.tga);;All files (*)"));
    // The name is empty when the file dialog was cancelled.
    if (file.isEmpty()) return;
    BackgroundPictureValues start;
    // The page range offered ends at the last page of the document.
    start.toPage = static_cast<int32_t>(doc.pages.count);
    const std::optional<BackgroundPictureValues> v = AskBackgroundPicture(&form, start);
    if (!v) return;
    const std::string name = QFile::encodeName(file).toStdString();
    // The picture enters the document only after both dialogs were accepted, so cancelling either
    // leaves the document unchanged.
    const std::optional<uint32_t> picture = AddPictureFileNow(doc, name, name, std::nullopt);
    if (!picture) return;
    BackgroundPicture choice;
    choice.allpages = v->allPages;
    choice.frompage = v->fromPage;
    choice.topage = v->toPage;
    choice.opacity = v->opacity;
    choice.inback = v->inBack;
    choice.keepaspect = v->maintainAspect;
    form.RunDocumentWork([&] { AddPicToBack(doc, *picture, choice); });
}

}  // namespace

void ConnectObjectCommands(TMainForm& form) {
    auto connectAction = [&form](const char* name, auto work) {
        // A name the form does not know is skipped. With the form as context the connection ends
        // with it, so the form reference held by a slot does not outlive the form.
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    auto connectEdit = [&](const char* name, bool (*command)(DocumentState&)) {
        // The function pointer is copied into the slot, because the locals here are gone when the
        // action fires.
        connectAction(name, [&form, command] { Edit(form, command); });
    };
    connectAction("CopytoOtherFile", [&form] { CopytoOtherFileExecute(form); });
    connectAction("PasteFromOtherFile", [&form] { PasteFromOtherFileExecute(form); });
    connectAction("PasteOtherSelect", [&form] { PasteOtherSelectExecute(form); });
    connectEdit("DeleteallexceptSelected", Remainonlyselection);
    connectEdit("BringSelectedToTop", BringSelectedToTopExecute);
    connectEdit("BringSelectedToBack", BringSelectedToBackExecute);
    connectAction("DelLinesWithColorAction", [&form] {
        // The result is fixed to true, so a run on a document with pages counts as a change. The
        // command for filled objects below works the same way.
        Edit(form, [](DocumentState& doc) {
            DelLinesWithColorActionExecute(doc);
            return true;
        });
    });
    connectAction("DelFilledObjectsBtn", [&form] {
        Edit(form, [](DocumentState& doc) {
            DelFilledObjectsBtnExecute(doc);
            return true;
        });
    });
    connectEdit("UngroupAction", UngroupActionExecute);
    connectEdit("SplitIntoLinesAction", SplitIntoLinesActionExecute);
    connectEdit("UngroupAllAction", UngroupAllActionExecute);
    connectAction("OpaCityBtn", [&form] {
        DocumentState& doc = form.doc();
        const std::optional<OpacityValues> v =
            AskOpacity(&form, {doc.objectedit.SOpa, doc.objectedit.FOpa});
        // Only OK changes the values and the selected objects.
        if (!v) return;
        // SetOpaCity receives only the document, so the new values must be stored there before it
        // runs.
        doc.objectedit.SOpa = v->stroke;
        doc.objectedit.FOpa = v->fill;
        Edit(form, SetOpaCity);
    });
    // The fill modes of the selected paths: only border, filled, filled with border.
    constexpr std::pair<const char*, int32_t> kFillModes[] = {{"BorderCheck", 0}, {"FilledCheck", 1}, {"FilledBorderCheck", 2}};
    for (const auto& [name, mode] : kFillModes) {
        // Each slot gets its own copy of the mode, as the loop variable does not live until the
        // click: "FilledCheck" keeps 1.
        connectAction(name, [&form, mode = mode] {
            Edit(form, [mode](DocumentState& doc) { return SetObjectsFillMode(doc, mode); });
        });
    }
    // A colour picked in the palette goes to the selected objects: the line colour (text too) or
    // the fill colour.
    form.palettePanel().applyToObjects = [&form](uint32_t line, uint32_t fill, bool lineonly) {
        // The last two arguments are opposites, so one pick changes either the line colour or the
        // fill colour, not both.
        Edit(form, [=](DocumentState& doc) { return SetColor1(doc, line, fill, lineonly, !lineonly); });
    };
    connectEdit("SetPageBackground", SetPageBackgroundExecute);
    connectEdit("SetForeGroundBtn", SetForeGroundBtnExecute);
    connectAction("ConvertToBlackWhite", [&form] {
        DocumentState& doc = form.doc();
        if (doc.pages.count == 0) return;
        // The last threshold, in percent (50 at first).
        const int last = std::clamp(static_cast<int>(std::lround(doc.objectedit.toblackwhitetreshold * 100.0 / 255)), 1, 99);
        // The stored threshold runs to 255: 128 gives 50 percent, while 0 and 255 are limited to 1
        // and 99 to fit the range of the dialog.
        bool ok = false;
        const int percent = QInputDialog::getInt(&form, QObject::tr("Convert to black/white"),
                                                 QObject::tr("Treshold for black/white separation in %:"), last, 1, 99,
                                                 1, &ok);
        if (!ok) return;
        // The percentage goes to the conversion as entered; the scaling to 255 is not done here.
        form.RunDocumentWork([&doc, percent] { ConvertToBlackWhiteExecute(doc, percent); });
    });
    // The conversions do not pass through Edit, so the test for an empty document is made here.
    connectAction("ConvertToCMYK", [&form] {
        if (form.doc().pages.count > 0) form.RunDocumentWork([&form] { ConvertToCMYKExecute(form.doc()); });
    });
    connectAction("ConvertToRGB", [&form] {
        if (form.doc().pages.count > 0) form.RunDocumentWork([&form] { ConvertToRGBExecute(form.doc()); });
    });
    connectAction("AddPicToBackAction", [&form] { AddPicToBackActionExecute(form); });
    connectAction("AddPrintMarksCheck", [&form] {
        if (form.doc().pages.count > 0) {
            form.RunDocumentWork([&form] { AddPrintMarksCheckExecute(form.doc(), ShapeLineStyle{}); });
        }
    });
}

}  // namespace halvora
