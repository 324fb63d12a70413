// Picture and save-variant commands of the main window. Scans run on a worker thread; every
// finished picture reaches the window thread through a queued call and becomes a page there.
#include "gui/picture_commands.h"

#include "app/scanned_pages.h"
#include "document/picture_maintenance.h"
#include "gui/export_dialogs.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/cmyk_save.h"
#include "pdf/writer/save_commands.h"
#include "platform/dib/dib_open.h"
#include "platform/scanner.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMetaObject>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <memory>

namespace halvora {

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString AskPdfName(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, title, QString(), QObject::tr("PDF files (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void Repaint(TMainForm& form) {
    deinterpretall(form.doc());
    form.view().DelAllPageBits();
    form.view().PaintBox1Paint();
}

void ShowFailures(TMainForm& form, const std::u16string& first, const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::u16string text = first;
    for (const std::string& f : files) text += u"\n" + QString::fromStdString(f).toStdU16String();
    form.doc().services().messages.show(MessageKind::Error, text);
}

// One save variant to a file the user chooses.
void SaveVariant(TMainForm& form, const QString& title, bool (*save)(DocumentState&, const std::string&)) {
    if (form.doc().pages.count == 0) return;
    const QString name = AskPdfName(&form, title);
    if (name.isEmpty()) return;
    save(form.doc(), LocalName(name));
    Repaint(form);
}

void SaveAllPictures(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    TSelectFolderForm folderForm(&form);
    if (folderForm.exec() != QDialog::Accepted) return;
    PictureFolderResult result;
    SaveAllPicturesBtnExecute(doc, LocalName(folderForm.folder().trimmed()),
                              [&result](DocumentState& d, const std::string& folder) { result = SaveAllPicturesin(d, folder); });
    ShowFailures(form, u"These pictures could not be written:", result.failed);
}

void LoadAllPictures(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    const QString folder = QFileDialog::getExistingDirectory(&form, QObject::tr("Folder with the pictures (out0001.bmp ...)"));
    if (folder.isEmpty()) return;
    const PictureFolderResult result = LoadAllPicturesin(doc, LocalName(folder));
    ShowFailures(form, u"These files could not be read:", result.failed);
    Repaint(form);
}

QString OpenFilter() {
    const QStringList parts = QString::fromStdString(GetDIBOpenFilter()).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    return filters.join(";;");
}

void ImportPictures(TMainForm& form) {
    QFileDialog dialog(&form, QObject::tr("Import pictures"), QString(), OpenFilter());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> files;
    for (const QString& f : dialog.selectedFiles()) files.push_back(LocalName(f));
    ImportPicturesExecute(form.doc(), files);
    Repaint(form);
}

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
        labels << QString::fromStdString(devices[i].label + " [" + devices[i].name + "]");
        if (devices[i].name == scanner.chosen()) current = static_cast<int>(i);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(&form, QObject::tr("Select scanner"), QObject::tr("Scanner:"), labels, current, false, &ok);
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
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [cancel] { *cancel = true; });
    ScanSettings settings;
    settings.multiple = form.action("ScanMultipleAtOnceCheck") && form.action("ScanMultipleAtOnceCheck")->isChecked();
    QThread* worker = QThread::create([&form, &scanner, settings, cancel, progress, addPages] {
        std::string error;
        const bool ok = scanner.ScanPictures(
            settings,
            [&form, addPages](dib picture) {
                auto shared = std::make_shared<dib>(std::move(picture));
                QMetaObject::invokeMethod(&form, [&form, shared, addPages] {
                    UseScannedDib(form.doc(), std::move(*shared), addPages);
                    Repaint(form);
                }, Qt::QueuedConnection);
            },
            [progress](int percent) { QMetaObject::invokeMethod(progress, [progress, percent] { progress->setValue(percent); }, Qt::QueuedConnection); },
            error, [cancel] { return cancel->load(); });
        QMetaObject::invokeMethod(&form, [&form, progress, ok, error] {
            progress->deleteLater();
            if (!ok && !error.empty()) form.doc().services().messages.show(MessageKind::Error, QString::fromStdString(error).toStdU16String());
        }, Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->setParent(&form);
    worker->start();
    progress->show();
}

}  // namespace

void ConnectPictureCommands(TMainForm& form) {
    auto bind = [&form](const char* name, auto command) {
        if (QAction* a = form.action(name)) QObject::connect(a, &QAction::triggered, &form, [&form, command] { command(form); });
    };
    bind("MarkAsPDFAcompilantBtn", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save as PDF/A-1b"), MarkAsPDFAcompilantBtnExecute); });
    bind("SaveasCMYKBtn", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save with CMYK colors"), SaveasCMYKBtnExecute); });
    bind("Action19", [](TMainForm& f) { SaveVariant(f, QObject::tr("Save with CMYK pictures"), SavePicturesAsCMYK); });
    bind("SaveandEmbedAllFontsBtn", [](TMainForm& f) {
        SaveVariant(f, QObject::tr("Save with all TrueType fonts embedded"), [](DocumentState& d, const std::string& n) {
            SaveandEmbedAllFontsBtnExecute(d, n);
            return true;
        });
    });
    bind("SaveAllPicturesBtn", SaveAllPictures);
    bind("LoadAllPicturesBtn", LoadAllPictures);
    bind("ImportPictures", ImportPictures);
    bind("PageSelectScanner1", SelectScanner);
    bind("PageScannewpage1", [](TMainForm& f) { ScanPages(f, true); });
    bind("ScanandInsert", [](TMainForm& f) { ScanPages(f, false); });
}

}  // namespace halvora
