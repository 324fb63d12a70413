// Picture and save-variant commands of the main window. Scans run on a worker thread; every
// finished picture reaches the window thread through a queued call and becomes a page there.
#include "gui/picture_commands.h"

#include "app/scanned_pages.h"
#include "edit/objects/picture_maintenance.h"
#include "document/picture_replace.h"
#include "gui/export_dialogs.h"
#include "gui/main_form.h"
#include "gui/page_view.h"
#include "gui/scan_dialogs.h"
#include "gui/web_capture.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/cmyk_save.h"
#include "pdf/writer/save_commands.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_open.h"
#include "platform/scanner.h"
#include "render/image_only_save.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QSpinBox>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>

namespace halvora {

namespace {

// Carries the main window's picture, scan and save-variant actions from the menu to the document
// code. ConnectPictureCommands binds action names to the handlers here; a handler typically checks
// that there is something to work on, asks for names or settings, and only then touches the
// document. Longer jobs go through form.RunDocumentWork, whose lambdas capture locals by reference
// and whose results are read right after the call, so the work must be over when it returns. Scans
// are the exception: they run on their own thread and come back through queued calls. File names
// leave Qt as bytes in the local file encoding.
std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Returns an empty string when the dialog is cancelled, which callers take as "do nothing". The
// default suffix completes a name typed without one, so "report" comes back as "report.pdf".
QString AskPdfName(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, title, QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// The paint has to come last: run before the two calls above it, it could still show what was kept
// from before the change.
void Repaint(TMainForm& form) {
    deinterpretall(form.doc());
    form.view().DelAllPageBits();
    form.view().PaintBox1Paint();
}

// Puts the failed names into one message box, one per line under the heading in first, so two
// failures make a text of three lines. An empty list shows nothing, which lets callers pass their
// result on without a test.
void ShowFailures(TMainForm& form, const std::u16string& first, const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::u16string text = first;
    for (const std::string& f : files) text += u"\n" + QString::fromStdString(f).toStdU16String();
    form.doc().services().messages.show(MessageKind::Error, text);
}

// One save variant to a file the user chooses.
void SaveVariant(TMainForm& form, const QString& title, bool (*save)(DocumentState&, const std::string&)) {
    // The page count is tested before the file dialog, so an empty document ends the command
    // without a question.
    if (form.doc().pages.count == 0) return;
    const QString name = AskPdfName(&form, title);
    if (name.isEmpty()) return;
    save(form.doc(), LocalName(name));
    // Runs whatever save returned, so the window is rebuilt from the document after a failed
    // attempt as well.
    Repaint(form);
}

// Writes the document's pictures into a folder the user picks and then names the ones that failed.
void SaveAllPictures(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    TSelectFolderForm folderForm(&form);
    if (folderForm.exec() != QDialog::Accepted) return;
    // Filled by the callback below, which hands the result out through this reference. If the
    // callback is never called, the list of failures stays empty and no message appears.
    PictureFolderResult result;
    SaveAllPicturesBtnExecute(doc, LocalName(folderForm.folder().trimmed()),
                              [&result](DocumentState& d, const std::string& folder) { result = SaveAllPicturesin(d, folder); });
    ShowFailures(form, u"These pictures could not be written:", result.failed);
}

// Counterpart of SaveAllPictures: reads the pictures of a folder back into the document. The
// repaint follows even when some files failed, because the others may already have changed pages.
void LoadAllPictures(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QString folder = QFileDialog::getExistingDirectory(&form, QObject::tr("Folder with the pictures (out0001.bmp ...)"));
    if (folder.isEmpty()) return;
    const PictureFolderResult result = LoadAllPicturesin(doc, LocalName(folder));
    ShowFailures(form, u"These files could not be read:", result.failed);
    Repaint(form);
}

// Turns a filter of the form "text|pattern|text|pattern" into Qt's form, which joins the entries
// with ";;". Only the texts are kept, so they must carry their patterns in brackets, where Qt
// looks for them: "BMP (*.bmp)|*.bmp|All (*.*)|*.*" becomes "BMP (*.bmp);;All (*.*)".
QString OpenFilter() {
    const QStringList parts = QString::fromStdString(GetDIBOpenFilter()).split('|');
    QStringList filters;
    // Steps over text and pattern together. The test on i + 1 drops a last piece without a
    // partner, such as the empty one that a closing "|" leaves behind.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters.join(";;");
}

// Several files can be chosen at once; they are passed on as one list, in the order the dialog
// returns them, within a single piece of document work.
void ImportPictures(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Import pictures"), QString(), OpenFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> files;
    for (const QString& f : dialog.selectedFiles()) files.push_back(LocalName(f));
    form.RunDocumentWork([&] { ImportPicturesExecute(form.doc(), files); });
}

// "Save PDF file and convert content into images..." and its inverted and PDF/A forms.
void SaveImagePdf(TMainForm& form, bool inverted, bool pdfa) {
    DocumentState& doc = form.doc();
    TBitmapResolution dialog(&form);
    if (dialog.exec() != QDialog::Accepted || doc.pages.count == 0) return;
    const QString name = AskPdfName(&form, QObject::tr("Save PDF file as"));
    if (name.isEmpty()) return;
    const PagePictureOptions chosen = dialog.options();
    // The dialog's choices are copied field by field, while inverted and pdfa come from the menu
    // entry and are not asked for.
    ImagePdfSettings settings;
    settings.resolution = static_cast<int32_t>(chosen.resolution);
    settings.compression = static_cast<int32_t>(chosen.compression);
    settings.allPages = chosen.allpages;
    settings.frompage = chosen.frompage;
    settings.topage = chosen.topage;
    settings.inverted = inverted;
    settings.pdfa = pdfa;
    const std::string file = LocalName(name);
    // Starts as Failed, so that the finished file is opened below only if the work really reported
    // Written.
    ImagePdfResult result = ImagePdfResult::Failed;
    form.RunDocumentWork([&] { result = SaveAsImagePdf(doc, form, file, settings, form.view().dpi()); });
    if (result == ImagePdfResult::Written && doc.program.options.ShowPDFCheck)
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

// The bytes of the clipboard's picture as a BMP file: the offered "image/bmp" data as it is, or
// another offered picture written as BMP. Empty when the clipboard holds no picture.
QByteArray ClipboardBmp() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return {};
    // BMP data is preferred as offered, since it needs no decoding and encoding again. The
    // conversion below is for programs that offer a picture only in some other form.
    if (data->hasFormat("image/bmp")) return data->data("image/bmp");
    if (!data->hasImage()) return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    QByteArray bmp;
    QBuffer buffer(&bmp);
    // The tests run in order: a null image never opens the buffer, and a failed save returns an
    // empty array instead of the half-written bytes in bmp.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return {};
    return bmp;
}

// "Paste picture from other program".
void PastePictureFromClipboard(TMainForm& form) {
    const QByteArray bmp = ClipboardBmp();
    if (bmp.isEmpty()) return;
    // The span only borrows the bytes of bmp, so bmp has to stay alive and unchanged until this
    // call returns.
    dib picture = ClipboardPicture(std::span(reinterpret_cast<const uint8_t*>(bmp.constData()), static_cast<size_t>(bmp.size())));
    DocumentState& doc = form.doc();
    // A null poi marks a dib without a picture, here clipboard bytes that could not be read. It is
    // checked before the document work starts, so the document stays untouched.
    if (picture.poi == nullptr) {
        doc.services().messages.show(MessageKind::Error, u"The picture on the clipboard could not be read.");
        return;
    }
    // The picture is moved out inside the lambda, so this work can run only once.
    form.RunDocumentWork([&] {
        InsertDibIntoPDF(doc, std::move(picture), doc.view.zoomed, form.view().dpi(), form.view().paintBox()->height());
    });
}

// "Center scanned pictures".
void CenterScanned(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    TCenterScannedForm dialog(&form);
    if (dialog.exec() != QDialog::Accepted) return;
    // Carries the dialog's controls over into named options; TrennED holds the percentage and the
    // two check boxes the switches.
    CentreOptions options;
    options.percent = dialog.TrennED->value();
    options.ignoreThin = dialog.CheckBox1->isChecked();
    options.noVertical = dialog.CheckBox2->isChecked();
    form.RunDocumentWork([&] { CenterScannedBtnExecute(doc, options); });
}

// A picture file for the folder replacement, or message 186 with its name.
bool OpenReplacementPicture(DocumentState& doc, const QString& name, dib& picture) {
    // Success is judged by poi alone, as for the clipboard picture. The caller's dib is filled in
    // place and stays the caller's.
    OpenDib(picture, LocalName(name), kOpenByContent);
    if (picture.poi != nullptr) return true;
    doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(186) + u" " + name.toStdU16String());
    return false;
}

// The batch's own messages (a file that does not open) go to the error-messages window: the
// files that failed are named together at the end instead of a box each.
class LoggedMessages final : public MessageSink {
public:
    explicit LoggedMessages(MessageLog& log) : log_(log) {}
    void show(MessageKind, std::u16string_view text, std::u16string_view) override { log_.append(text); }

private:
    MessageLog& log_;
};

// "Search and replace a picture within all files in a given folder...".
void SearchRepPicture(TMainForm& form) {
    DocumentState& doc = form.doc();
    // The open document may be one of the files: it is offered for saving first.
    if (doc.flags.modifieddocument) {
        // A negative answer leaves the command, 1 saves first, and any other answer goes on
        // without saving.
        const int answer = doc.services().prompter.askYesNoCancel(doc.translation.LanguageMessage(157),
                                                                   doc.translation.LanguageMessage(82));
        if (answer < 0) return;
        if (answer == 1) {
            // Cleared first, because a true left over from an earlier save would hide that this
            // one failed or was cancelled. The flag is tested as soon as trigger() returns, so the
            // save has to be finished by then.
            doc.flags.SaveWasSuccessful = false;
            form.action("SaveAction")->trigger();
            if (!doc.flags.SaveWasSuccessful) return;
        }
    }
    TBatchReplacePicturesForm dialog(OpenFilter(), &form);
    const auto storage = TMainForm::FormStorage();
    // The group stays open while the dialog runs and is closed once below, before the test on ok,
    // so that a cancelled dialog does not leave later settings inside it.
    storage->beginGroup("BatchReplacePicturesForm");
    dialog.DirectoryEdit1->setText(storage->value("DirectoryEdit1").toString());
    dialog.FilenameEdit1->setText(storage->value("FilenameEdit1").toString());
    dialog.FilenameEdit2->setText(storage->value("FilenameEdit2").toString());
    dialog.TolEd->setValue(storage->value("TolEd", 0).toInt());
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Only accepted entries are stored; after a cancel the next dialog starts with the earlier
    // ones again.
    if (ok) {
        storage->setValue("DirectoryEdit1", dialog.DirectoryEdit1->text());
        storage->setValue("FilenameEdit1", dialog.FilenameEdit1->text());
        storage->setValue("FilenameEdit2", dialog.FilenameEdit2->text());
        storage->setValue("TolEd", dialog.TolEd->value());
    }
    storage->endGroup();
    if (!ok) {
        form.view().PaintBox1Paint();
        return;
    }
    dib search, replacement;
    // The second picture is opened only if the first one was, so the user gets at most one message
    // here.
    if (!OpenReplacementPicture(doc, dialog.FilenameEdit1->text(), search) ||
        !OpenReplacementPicture(doc, dialog.FilenameEdit2->text(), replacement))
        return;
    // Applies to the search picture only; the replacement is passed on as it was opened.
    DepthUpTo(search, 24);
    FolderReplaceResult result;
    LoggedMessages logged(doc.services().log);
    // The batch uses the document's own progress, prompter and log; only the message sink is
    // exchanged for logged. Both locals outlive the work below, which refers to them.
    const Services batch = doc.services();
    form.RunDocumentWork([&] {
        result = ReplacePictureInFolder(Services{logged, batch.progress, batch.prompter, batch.log},
                                        LocalName(dialog.DirectoryEdit1->text()), search, replacement, dialog.TolEd->value());
    });
    ShowFailures(form, u"These files could not be opened or written and were left as they were:", result.failed);
    // The open file was rewritten: show it as it is now.
    const std::string open = doc.opening.afilename;
    // Compares names as exact strings, so the open file is recognised only if the batch lists it
    // with the same spelling. A document without a file name is skipped.
    if (!open.empty() && std::find(result.changed.begin(), result.changed.end(), open) != result.changed.end())
        form.OpenFile(open);
}

// Created on first use and kept until the program ends, so the scanner chosen in SelectScanner is
// still set in ScanPages, and the worker thread can hold a plain reference.
Scanner& TheScanner() {
    static const std::unique_ptr<Scanner> scanner = MakeScanner();
    return *scanner;
}

void SelectScanner(TMainForm& form) {
    Scanner& scanner = TheScanner();
    const std::vector<ScannerDevice> devices = scanner.Devices();
    if (devices.empty()) {
        form.doc().services().messages.show(MessageKind::Error, u"No scanner found.");
        return;
    }
    QStringList labels;
    int current = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        // The device name in brackets keeps two devices with the same label apart; without it the
        // search by text below would find the first one for both.
        labels << QString::fromStdString(devices[i].label + " [" + devices[i].name + "]");
        // Preselects the device in use. If that one is no longer connected, current stays 0 and
        // the first device is offered.
        if (devices[i].name == scanner.chosen()) current = static_cast<int>(i);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(&form, QObject::tr("Select scanner"), QObject::tr("Scanner:"), labels, current, false, &ok);
    // labels and devices are filled in the same order, so the position in one is valid in the
    // other. The list is not editable, hence the chosen text is one of the labels.
    if (ok) scanner.Choose(devices[static_cast<size_t>(labels.indexOf(chosen))].name);
}

// Scans on a worker thread; pictures become pages on the window thread as they arrive.
void ScanPages(TMainForm& form, bool addPages) {
    Scanner& scanner = TheScanner();
    if (!scanner.available()) {
        form.doc().services().messages.show(MessageKind::Error, u"No scanning library in this build.");
        return;
    }
    auto* progress = new QProgressDialog(QObject::tr("Scanning..."), QObject::tr("Cancel"), 0, 100, &form);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Shared by the dialog and the worker, so it lives until both have let go of it. It is atomic
    // because the window thread sets it while the scan reads it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [cancel] { *cancel = true; });
    ScanSettings settings;
    // The option counts as off when the window has no such action.
    settings.multiple = form.action("ScanMultipleAtOnceCheck") && form.action("ScanMultipleAtOnceCheck")->isChecked();
    // Runs off the window thread, so it must not touch the form, the document or the dialog
    // directly; it only queues calls to them. The settings are read beforehand and captured by
    // value for the same reason.
    QThread* worker = QThread::create([&form, &scanner, settings, cancel, progress, addPages] {
        std::string error;
        const bool ok = scanner.ScanPictures(
            settings,
            [&form, addPages](dib picture) {
                // The shared pointer lets the queued lambda be copied without copying the picture,
                // which is moved out once the page is made.
                auto shared = std::make_shared<dib>(std::move(picture));
                QMetaObject::invokeMethod(&form, [&form, shared, addPages] {
                    UseScannedDib(form.doc(), std::move(*shared), addPages);
                    Repaint(form);
                }, Qt::QueuedConnection);
            },
            [progress](int percent) { QMetaObject::invokeMethod(progress, [progress, percent] { progress->setValue(percent); }, Qt::QueuedConnection); },
            error, [cancel] { return cancel->load(); });
        // Queued after the pictures to the same receiver, so their pages exist before the dialog
        // goes and an error is shown. A scan that fails without a text ends silently.
        QMetaObject::invokeMethod(&form, [&form, progress, ok, error] {
            progress->deleteLater();
            if (!ok && !error.empty()) form.doc().services().messages.show(MessageKind::Error, QString::fromStdString(error).toStdU16String());
        }, Qt::QueuedConnection);
    });
    // The thread object removes itself after its run; the parent set below ties it to the form
    // until then.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->setParent(&form);
    worker->start();
    progress->show();
}

}  // namespace

// Call it once per window, after the actions exist: a second call would connect the commands again
// and run them twice for one click.
void ConnectPictureCommands(TMainForm& form) {
    auto bind = [&form](const char* name, auto command) {
        // An action the window does not have is passed over without a message. The command is
        // copied into the connection, so it does not depend on this function's locals.
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, [&form, command] { command(form); });
    };
    bind("MarkAsPDFAcompilantBtn", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save as PDF/A-1b"), MarkAsPDFAcompilantBtnExecute); });
    bind("SaveasCMYKBtn", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save with CMYK colors"), SaveasCMYKBtnExecute); });
    bind("Action19", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save with CMYK pictures"), SavePicturesAsCMYK); });
    // SaveVariant expects a function that returns bool, so the call is wrapped and reports true.
    // The inner lambda must not capture anything, or it would no longer convert to a function
    // pointer.
    bind("SaveandEmbedAllFontsBtn", [](TMainForm& f) {
        SaveVariant(f, QObject::tr("Save with all TrueType fonts embedded"), [](DocumentState& d, const std::string& n) {
            SaveandEmbedAllFontsBtnExecute(d, n);
            return true;
        });
    });
    // The flags are inverted and then pdfa; the three entries share one dialog and differ only in
    // these.
    bind("SaveasImagePDFAction", [](TMainForm& f) { SaveImagePdf(f, false, false); });
    bind("Action17", [](TMainForm& f) { SaveImagePdf(f, true, false); });
    bind("SaveasPDFa", [](TMainForm& f) { SaveImagePdf(f, false, true); });
    bind("SaveAllPicturesBtn", SaveAllPictures);
    bind("LoadAllPicturesBtn", LoadAllPictures);
    bind("ImportPictures", ImportPictures);
    bind("PastePictureFromClipboard", PastePictureFromClipboard);
    bind("CenterScannedBtn", CenterScanned);
    bind("SearchRepPictureBtn", SearchRepPicture);
    bind("InsertWebsite", InsertWebsiteExecute);
    bind("PageSelectScanner1", SelectScanner);
    // Both entries run the same scan; addPages is the only difference and reaches UseScannedDib
    // with each picture.
    bind("PageScannewpage1", [](TMainForm& f) { ScanPages(f, true); });
    bind("ScanandInsert", [](TMainForm& f) { ScanPages(f, false); });
}

}  // namespace halvora
