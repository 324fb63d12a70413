/*
 * Runs the menu commands that act on the whole open document: closing it, two ways of saving it
 * into a new file, the picture and JPEG settings, and turning its text into outlines.
 * ConnectDocumentMenuCommands fills the replaceable dialog callbacks and ties menu actions and two
 * DXF panel buttons to the commands. Each command reaches the document through the form. Whether a
 * save worked is read from one shared flag, doc.flags.SaveWasSuccessful, which has to be cleared
 * before the save and looked at after it.
 */
#include "gui/document_menu_commands.h"

#include "document/reachable_objects.h"
#include "edit/text/text_to_outlines.h"
#include "gui/action_states.h"
#include "gui/dxf_panel.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "gui/picture_dialogs.h"
#include "model/clear_all.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/save_commands.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>

namespace halvora {

namespace {

// A child object of the form that holds just the callbacks, so they live as long as the window and
// handlers may keep references to them.
class DocumentMenuCommands final : public QObject {
public:
    explicit DocumentMenuCommands(TMainForm& form) : QObject(&form) { setObjectName("DocumentMenuCommands"); }
    DocumentMenuDialogs dialogs;
};

QString Text(DocumentState& doc, int n) { return QString::fromStdU16String(doc.translation.LanguageMessage(n)); }

// The save dialog; it proposes no name, so that a copy never lands on the open file by a click.
std::optional<std::string> AskNewFileName(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Save PDF file as"), QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt appends this when the typed name has no suffix: "report" becomes "report.pdf", while
    // "report.bak" stays as typed.
    dialog.setDefaultSuffix("pdf");
    const std::string& name = form.doc().opening.afilename;
    // Starts in the folder of the open file. The stored name is in the file system's encoding,
    // hence decodeName here and encodeName for the result.
    if (!name.empty()) dialog.setDirectory(QFile::decodeName(std::filesystem::path(name).parent_path().c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::optional<int> AskJpegCompression(TMainForm& form, int compression) {
    QDialog dialog(&form);
    dialog.setObjectName("SetJPEGQualForm");
    dialog.setWindowTitle(QObject::tr("Set JPEG compression quality"));
    auto* box = new QSpinBox(&dialog);
    box->setObjectName("CompressEd");
    // The box counts compression while the settings count quality: 0 to 99 here become quality 100
    // down to 1.
    box->setRange(0, 99);
    box->setValue(compression);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QObject::tr("Image compression:"), box);
    layout->addRow(new QLabel(QObject::tr("(0 = best Quality; 100 = smallest file)"), &dialog));
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return box->value();
}

// After the document was replaced or emptied: every view of it again.
void ShowDocumentAgain(TMainForm& form) {
    form.RunDocumentWork([] {});
    RefreshActionStates(form);
}

// "Repair wrong object stream lengths...": one "Save as..." that writes every stream's /Length
// from the data found, then the written file is read again.
void RepairStreamLengths(TMainForm& form, DocumentMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::string> file = dialogs.askSaveName();
    if (!file) return;
    // Applies to this one save and is switched off right after it; left on, it would carry over
    // into later saves.
    doc.saveinputs.RewriteStreamLength = true;
    // A true left over from an earlier save would otherwise pass for the success of this one.
    doc.flags.SaveWasSuccessful = false;
    SaveBtnClick(doc, *file);
    doc.saveinputs.RewriteStreamLength = false;
    // Opening the file replaces the document in memory, so it waits for a save that succeeded and
    // left no change unsaved.
    if (doc.flags.SaveWasSuccessful && !doc.flags.modifieddocument) form.OpenFile(*file);
    form.UpdateCaption();
}

// "Remove all unused objects and save pdf file as...": the objects no reference from the trailer
// reaches are left out of the new file, which is then the open document.
void RemoveUnusedObjectsAndSave(TMainForm& form, DocumentMenuDialogs& dialogs) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const std::optional<std::string> file = dialogs.askSaveName();
    if (!file) return;
    bool written = false;
    form.RunDocumentWork([&] {
        // The set is computed just before the save and emptied within the same work, so a later
        // save does not meet object numbers of this document.
        doc.saveinputs.parsed = ReachableObjects(doc);
        doc.flags.SaveWasSuccessful = false;
        SaveBtnClick(doc, *file);
        written = doc.flags.SaveWasSuccessful;
        doc.saveinputs.parsed.clear();
    });
    if (!written) return;
    // Taken before OpenFile, so the message gives the count of this save whatever the opening does
    // to the state.
    const int32_t removed = doc.saveinputs.removedobjects;
    form.OpenFile(*file);
    doc.services().messages.show(MessageKind::Information,
                                 doc.translation.LanguageMessage(174) + u" " + QString::number(removed).toStdU16String(),
                                 doc.translation.LanguageMessage(175));
}

// "Convert all text objects in vector objects...": every run of every page as outlines; the runs
// a font cannot give outlines for stay text and are named.
void ConvertAllTextToOutlines(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // Declared outside the work, because the counts and the kept runs are needed after it has
    // ended.
    OutlineConversion result;
    form.RunDocumentWork([&] {
        Progress& progress = doc.services().progress;
        ConvertAllTextToVectorBtnExecute(doc, result, [&progress](int32_t page, int32_t pages) {
            // Percent in whole numbers: page 3 of 8 gives 300 / 8 = 37. With 0 pages the division
            // is skipped and 100 is reported.
            progress.step(pages > 0 ? page * 100 / pages : 100);
            return !progress.cancelled();
        });
    });
    // Depends on the number of converted runs, so a document in which nothing was converted is not
    // marked as modified.
    if (result.converted > 0) SetStateToModified(doc);
    form.UpdateCaption();
    if (!result.kept.empty()) {
        std::u16string text = u"Some text could not be converted, its font gives no outlines:";
        // Names at most ten runs, which keeps the message box to a readable height when a whole
        // document uses such a font.
        for (size_t i = 0; i < result.kept.size() && i < 10; ++i)
            text += u"\npage " + QString::number(result.kept[i].page).toStdU16String() + u": " + result.kept[i].text;
        doc.services().messages.show(MessageKind::Warning, text);
    }
    RefreshActionStates(form);
}

}  // namespace

// Creates the holder on first use and finds the same one later, so callbacks set through this
// reference are the ones the commands call. The cast is unchecked: no other direct child of the
// form may carry this name.
DocumentMenuDialogs& DocumentMenuAnswers(TMainForm& form) {
    // The holder has no meta-object of its own; its name finds it.
    auto* commands = static_cast<DocumentMenuCommands*>(form.findChild<QObject*>("DocumentMenuCommands", Qt::FindDirectChildrenOnly));
    if (!commands) commands = new DocumentMenuCommands(form);
    return commands->dialogs;
}

bool CloseBtnExecute(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.flags.modifieddocument) {
        // A negative answer keeps the document open, 0 drops the changes and a positive one saves
        // first. Nothing is emptied before this is settled.
        const int answer = DocumentMenuAnswers(form).askSaveBeforeClose();
        if (answer < 0) return false;
        if (answer > 0) {
            doc.flags.SaveWasSuccessful = false;
            SaveActionExecute(doc);
            form.UpdateCaption();
            if (!doc.flags.SaveWasSuccessful) return false;
        }
    }
    ClearAll(doc);
    // File name, page and modified mark are reset before the views are refreshed, so that these
    // show the empty state.
    doc.opening.afilename.clear();
    doc.view.pageed = 0;
    SetStateToNotModified(doc);
    ShowDocumentAgain(form);
    return true;
}

// Meant to run once per form, since a second call would connect every handler again. It overwrites
// all three callbacks, so replacements have to be set afterwards; the handlers look them up when
// they run.
void ConnectDocumentMenuCommands(TMainForm& form) {
    DocumentMenuDialogs& dialogs = DocumentMenuAnswers(form);
    dialogs.askSaveName = [&form] { return AskNewFileName(form); };
    dialogs.askSaveBeforeClose = [&form] {
        DocumentState& doc = form.doc();
        const auto answer = QMessageBox::question(&form, Text(doc, 156), Text(doc, 157),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    dialogs.askJpegCompression = [&form](int compression) { return AskJpegCompression(form, compression); };
    // An action the form does not have is skipped. The form is the context object, so the
    // connections end with it.
    const auto on = [&form](const char* name, auto work) {
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, work);
    };
    on("CloseBtn", [&form] { CloseBtnExecute(form); });
    on("Action12", [&form, &dialogs] { RepairStreamLengths(form, dialogs); });
    on("AnalysePDFBtn", [&form, &dialogs] { RemoveUnusedObjectsAndSave(form, dialogs); });
    on("ShowMemPicBtn", [&form] {
        if (form.doc().pages.count > 0) ShowPictureCompression(&form, form.doc());
    });
    on("SetJPEGQuality", [&form, &dialogs] {
        DibSettings& settings = form.doc().saveinputs.dibsettings;
        // Converted both ways: quality 75 is shown as compression 25, and choosing 40 stores
        // quality 60. Cancelling leaves the setting alone.
        const std::optional<int> compression = dialogs.askJpegCompression(100 - settings.jpeg_quality);
        if (compression) settings.SetJPEGQual(100 - *compression);
    });
    on("ConvertAllTextToVectorBtn", [&form] { ConvertAllTextToOutlines(form); });
    // The DXF tab's buttons: the picture tool that recognises lines, and the text conversion.
    QPushButton* picture = form.dxfPanel().BitBtn2;
    picture->setEnabled(true);
    QObject::connect(picture, &QPushButton::clicked, &form, [&form] {
        // The edit tab comes to the front before the tool is triggered.
        form.pageControl()->setCurrentIndex(kEditTab);
        if (QAction* tool = form.action("RecognizeDXFAction")) tool->trigger();
    });
    QPushButton* all = form.dxfPanel().BitBtn4;
    all->setEnabled(true);
    QObject::connect(all, &QPushButton::clicked, &form, [&form] { ConvertAllTextToOutlines(form); });
}

}  // namespace halvora
