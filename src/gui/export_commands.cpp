/*
 * Writes the open document to text, CSV or RTF files and hands a PDF copy to the mail program. The
 * menu actions, connected by name in ConnectExportCommands, first check that there are pages and
 * then ask for a file name; a cancelled dialog ends the command with nothing written. Text, table
 * and RTF exports go through RunExport, which puts the progress display around the work, while
 * form fields are written directly. Mailing asks for no name: it saves to a temporary file and
 * starts an outside program with it.
 */
#include "gui/export_commands.h"

#include "export/csv_fields.h"
#include "export/csv_table.h"
#include "export/rtf_document.h"
#include "export/text_export.h"
#include "foundation/temp_files.h"
#include "gui/word_export_dialog.h"
#include "gui/gui_services.h"
#include "gui/main_form.h"
#include "model/document_state.h"
#include "pdf/writer/document_save.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

namespace halvora {

namespace {

std::optional<std::string> AskSaveName(TMainForm& form, const char* objectname, const QString& filter,
                                       const QString& suffix) {
    QFileDialog dialog(&form, QString(), QString(), filter);
    dialog.setObjectName(objectname);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // Keeps Qt's own dialog, whose default suffix turns "report" into "report.txt" when none was
    // typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Gives the name in the file system's encoding; RunExport turns it back with decodeName.
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

// Runs an export with the progress dialog, repaints the view it changed and opens the written file
// when the option asks for it.
void RunExport(TMainForm& form, const std::string& fname, const std::function<bool()>& work) {
    form.openingDialog().begin();
    const bool written = work();
    // Runs whether or not the export succeeded, so the progress display that begin() opened is
    // closed before the view is refreshed.
    form.openingDialog().finish();
    form.RefreshActiveView();
    if (written && form.doc().program.options.ShowPDFCheck) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(fname.c_str())));
    }
}

void ExportText(TMainForm& form, bool invisible) {
    if (form.doc().pages.count == 0) return;
    const auto fname = AskSaveName(form, "SaveDialog4", QObject::tr("Text files (*.txt)"), "txt");
    if (!fname) return;
    TextLayoutOptions options;
    options.exportinvisible = invisible;
    // The lambda may capture locals by reference because RunExport calls it before it returns.
    RunExport(form, *fname, [&] { return ExportTextFile(form.doc(), *fname, options); });
}

void ExportTable(TMainForm& form) {
    if (form.doc().pages.count == 0) return;
    const auto fname = AskSaveName(form, "SaveDialog5", QObject::tr("CSV files (*.csv)"), "csv");
    if (!fname) return;
    RunExport(form, *fname, [&] { return ExportCsvTable(form.doc(), *fname); });
}

void ExportFields(TMainForm& form) {
    if (form.doc().pages.count == 0) return;
    const auto fname = AskSaveName(form, "SaveDialog5", QObject::tr("CSV files (*.csv)"), "csv");
    // Called without RunExport, so there is no progress display and the file is not opened
    // afterwards.
    if (fname) ExportCSVFile(form.doc(), *fname);
}

void ExportWord(TMainForm& form, bool somepages) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return;
    // Stays empty when no page dialog was asked for, which is how the exporter tells the two
    // commands apart.
    std::optional<std::pair<int32_t, int32_t>> range;
    if (somepages) {
        TExtractToWordForm pages(static_cast<int>(doc.pages.count), &form);
        if (pages.exec() != QDialog::Accepted) return;
        range = std::pair{pages.from(), pages.to()};
    }
    const auto fname = AskSaveName(form, "SaveDialog3", QObject::tr("RTF files (*.rtf)"), "rtf");
    if (!fname) return;
    RunExport(form, *fname, [&] { return ExportRtfFile(doc, *fname, range); });
}

}  // namespace

// Each text is a list entry of its own, so spaces or quotes in a subject do not split it into
// several arguments.
QStringList MailArguments(const QString& subject, const QString& body, const std::string& attachment) {
    return {"--subject", subject, "--body", body, "--attach", QFile::decodeName(attachment.c_str())};
}

// True means that the mail program was started, not that a mail was sent.
bool SendAsEmailAttachment(TMainForm& form) {
    DocumentState& doc = form.doc();
    if (doc.pages.count == 0) return false;
    // The file name without folder and extension: "/docs/report.pdf" gives "report". A document
    // without a name gives an empty stem and takes "email".
    std::string prefix = std::filesystem::path(doc.opening.afilename).stem().string();
    if (prefix.empty()) prefix = "email";
    std::string name;
    try {
        name = MakeTempFileName(prefix, ".pdf");
    } catch (...) {
        return false;
    }
    // Erased at shut-down with the program's other temporary files.
    doc.program.tempfiles.push_back(name);
    // A copy for the mail: the document keeps its own name and modified state.
    const int32_t notrealsave = doc.saveinputs.notrealsave;
    // Set only around the save. The earlier value is put back before the result is tested, so a
    // failed save does not leave it changed.
    doc.saveinputs.notrealsave = 1;
    const bool saved = SavePDFNEW(doc, name) == 1;
    doc.saveinputs.notrealsave = notrealsave;
    if (!saved) return false;
    const TPDFSubjectLineFormOptions& o = doc.program.options.PDFSubjectLineForm;
    // Chooses both texts together: the user's own subject and body, or the translated messages 118
    // and 119.
    const bool own = o.RadioButton2;
    const QString subject = ToQString(own ? o.Edit1 : doc.translation.LanguageMessage(118));
    const QString body = ToQString(own ? o.Edit2 : doc.translation.LanguageMessage(119));
    // Does not wait for the mail program, which may read the file later; that is why the copy is
    // not erased here.
    return QProcess::startDetached("xdg-email", MailArguments(subject, body, name));
}

void ConnectExportCommands(TMainForm& form) {
    const auto on = [&form](const char* name, std::function<void()> run) {
        if (QAction* a = form.action(name)) {
            // Actions connected here are enabled once and for all; the check for an open document
            // is made when the command runs.
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, &form, std::move(run));
        }
    };
    on("FileExportastextfile1", [&form] { ExportText(form, false); });
    on("ExportInvisibleAction", [&form] { ExportText(form, true); });
    on("ExcelExportBtn", [&form] { ExportTable(form); });
    on("ExportFormAsCSV", [&form] { ExportFields(form); });
    on("ExportBtn", [&form] { ExportWord(form, false); });
    on("ExportWord2", [&form] { ExportWord(form, true); });
    on("FileSendasemailattachment1", [&form] { SendAsEmailAttachment(form); });
}

}  // namespace halvora
