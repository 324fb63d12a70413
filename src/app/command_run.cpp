// The command line carried out without the main window.
#include "app/command_run.h"

#include "app/dialogs/document_scripts.h"
#include "app/form_commands.h"
#include "app/replace_commands.h"
#include "edit/objects/page_rotation.h"
#include "edit/objects/picture_maintenance.h"
#include "model/document_state.h"
#include "export/dxf_export.h"
#include "foundation/utf.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/pdfa_save.h"
#include "pdf/writer/save_commands.h"
#include "pdf/writer/shrink_command.h"

#include <filesystem>

namespace halvora {

namespace {

std::u16string Quoted(const std::string& name) {
    std::u16string quoted(u"\"");
    quoted += FromUtf8(name);
    quoted += u'"';
    return quoted;
}

std::u16string ConversionName(const CommandLine& cmd) {
    if (cmd.replace) return u"Replace";
    return FromUtf8(CommandFormName(cmd.form));
}

// Only runs without a display come here for the forms that show the window.
constexpr const char16_t* kNoDisplay =
    u": no display (DISPLAY and WAYLAND_DISPLAY are not set, or the X display cannot be reached)";

int NotAvailable(DocumentState& doc, const std::u16string& text) {
    doc.services().messages.show(MessageKind::Error, text);
    return kExitNotAvailable;
}

int Failed(DocumentState& doc, const std::u16string& text) {
    doc.services().messages.show(MessageKind::Error, text);
    return kExitFailure;
}

// Opens the command's PDF file. A file that does not open, or has no page, ends the command
// with a line that says so after whatever the opening itself reported. No window shows the page
// list, and no command here reads it.
bool OpenForCommand(DocumentState& doc, const CommandLine& cmd, const std::u16string& command) {
    if (!openthePDFnow(doc, cmd.input, PageListRows::Leave)) {
        Failed(doc, command + u": " + Quoted(cmd.input) + u" could not be opened");
        return false;
    }
    if (doc.pages.count == 0) {
        Failed(doc, command + u": " + Quoted(cmd.input) + u" has no pages");
        return false;
    }
    return true;
}

// a.pdf b.dxf: page 1 of the document into the DXF file. The program ends right after, so
// the interpretation keeps no undo state (a compressed copy of the page nobody could go back to)
// and decodes no inline picture (a DXF holds none).
int ExportDxf(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"DXF export")) return kExitFailure;
    doc.view.pageed = 1;
    doc.interp.donotsaveundointerpret = true;
    doc.interp.nopictures = true;
    return DXFExportFile(doc, cmd.target, doc.program.dxfexport).written ? kExitSuccess : kExitFailure;
}

}  // namespace

// DECRYPT: the opened file itself is written again, without encryption, by the document save
// (which replaces it only when the new file is complete).
int DecryptFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"DECRYPT")) return kExitFailure;
    doc.saveoptions.EncryptCheck = false;
    doc.saveoptions.NoEncryptCheck = true;
    return SavePDFNEW(doc, doc.opening.afilename) == 1 ? kExitSuccess : kExitFailure;
}

// SHRINK: the document shrunk with the dialog's defaults (P4 the JPEG 2000 size, P5 the
// resolution percent when given) and saved to P3; the input stays as it was unless it is P3.
int ShrinkFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"SHRINK")) return kExitFailure;
    const bool sound = !doc.xref.alreadyscanned;
    ShrinkSettings settings;
    if (cmd.Jpeg2000ED) settings.Jpeg2000ED = *cmd.Jpeg2000ED;
    if (cmd.ReduceResEd) settings.ReduceResEd = *cmd.ReduceResEd;
    doc.flags.inparamshrink = true;
    // The shrink reopens plain copies of its own: the opened file's security stays the save's.
    const SaveEncryptionOptions security = doc.saveoptions;
    const bool shrunk = ShrinkPDFExecute(doc, settings);
    doc.saveoptions = security;
    doc.flags.inparamshrink = false;
    if (!shrunk) return Failed(doc, u"SHRINK: the pictures of " + Quoted(cmd.input) + u" could not be recompressed");
    doc.opening.afilename = cmd.target;
    if (!SaveWithSecuritySettings(doc, cmd.target, cmd.input)) return kExitFailure;
    if (!KeepSourceWhenSmaller(cmd.input, cmd.target, sound))
        return Failed(doc, u"SHRINK: " + Quoted(cmd.target) + u" could not be written");
    return kExitSuccess;
}

namespace {

// ROTATE: every page turned by 180 degrees (twice "Rotate +90°" on all pages) and the file saved
// over as the Save command saves it (an encrypted file stays encrypted), through a new file
// renamed into place only when complete.
int RotateFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"ROTATE")) return kExitFailure;
    const std::vector<bool> all(doc.pages.count, true);
    RotatePagesLogical(doc, all, 90);
    RotatePagesLogical(doc, all, 90);
    if (!SaveWithSecuritySettings(doc, doc.opening.afilename)) {
        return Failed(doc, u"ROTATE: " + Quoted(cmd.input) + u" could not be saved");
    }
    return kExitSuccess;
}

// JAVASCRIPT: the script file becomes a document script named after it, and the opened file is
// saved over (through a temporary file in its folder, so a failure leaves it as it was).
int AddScriptToFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"JAVASCRIPT")) return kExitFailure;
    if (!AddJavaScript(doc, cmd.target)) {
        return Failed(doc, u"JAVASCRIPT: the script " + Quoted(cmd.target) + u" could not be read");
    }
    return SaveWithSecuritySettings(doc, doc.opening.afilename) ? kExitSuccess : kExitFailure;
}

// Names every file of a folder-wide picture step that failed; the run then ends with status 1.
int FailedFiles(DocumentState& doc, const std::u16string& command, const PictureFolderResult& r) {
    for (const std::string& file : r.failed) Failed(doc, command + u": " + Quoted(file) + u" failed");
    return kExitFailure;
}

// PDFA1: the document converted and written to the output as PDF/A-1b; the input stays as it
// was. Whatever keeps the file from passing is named and nothing is written.
int PdfaFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"PDFA1")) return kExitFailure;
    return ConvertAndSavePDFA(doc, cmd.target).written ? kExitSuccess : kExitFailure;
}

// WRITEALLPICS: every picture into the folder as out0001.bmp ...; the folder is made as the
// menu command makes it. Nothing is saved.
int WriteAllPicsFile(DocumentState& doc, const CommandLine& cmd) {
    if (!OpenForCommand(doc, cmd, u"WRITEALLPICS")) return kExitFailure;
    PictureFolderResult result;
    const bool handed = SaveAllPicturesBtnExecute(doc, cmd.target, [&result](DocumentState& d, const std::string& folder) {
        result = SaveAllPicturesin(d, folder);
    });
    if (!handed) return kExitFailure;
    return result.ok() ? kExitSuccess : FailedFiles(doc, u"WRITEALLPICS: the picture could not be written to", result);
}

// READALLPICS: the pictures replaced from the folder's BMP files and the file saved over. A
// missing folder or a present file that cannot be read saves nothing.
int ReadAllPicsFile(DocumentState& doc, const CommandLine& cmd) {
    std::error_code ec;
    if (!std::filesystem::is_directory(cmd.target, ec)) {
        return Failed(doc, u"READALLPICS: the folder " + Quoted(cmd.target) + u" does not exist");
    }
    if (!OpenForCommand(doc, cmd, u"READALLPICS")) return kExitFailure;
    const PictureFolderResult result = LoadAllPicturesin(doc, cmd.target);
    if (!result.ok()) return FailedFiles(doc, u"READALLPICS: the picture could not be read from", result);
    if (!SaveWithSecuritySettings(doc, doc.opening.afilename)) {
        return Failed(doc, u"READALLPICS: " + Quoted(cmd.input) + u" could not be saved");
    }
    return kExitSuccess;
}

}  // namespace

int CarryOutWithoutWindow(DocumentState& doc, const CommandLine& cmd,
                          const std::function<int(DocumentState&, const CommandLine&)>& print) {
    if ((cmd.form == CommandForm::Print || cmd.form == CommandForm::PrintTo) && print) return print(doc, cmd);
    if (cmd.form == CommandForm::JavaScript && !cmd.replace) return AddScriptToFile(doc, cmd);
    if (cmd.form == CommandForm::Decrypt) return DecryptFile(doc, cmd);
    if (cmd.form == CommandForm::Rotate) return RotateFile(doc, cmd);
    if (cmd.form == CommandForm::Shrink) return ShrinkFile(doc, cmd);
    if (cmd.form == CommandForm::PDFA1) return PdfaFile(doc, cmd);
    if (cmd.form == CommandForm::WriteAllPics) return WriteAllPicsFile(doc, cmd);
    if (cmd.form == CommandForm::ReadAllPics) return ReadAllPicsFile(doc, cmd);
    if (cmd.form == CommandForm::ExportDXF && !cmd.replace) return ExportDxf(doc, cmd);
    if (cmd.form == CommandForm::ImportCSV) return FillFormFromCsv(doc, cmd);
    if (cmd.replace && cmd.replace->where == ReplaceWhere::FormFields) return ReplaceInFormFields(doc, cmd);
    if (cmd.replace) return ReplaceFromCommandLine(doc, cmd);
    // "-noconfig" alone: the start-up was all that was asked for.
    if (doc.program.params.size() == 1 && doc.program.params.front() == "-noconfig") return kExitSuccess;
    if (cmd.EndsProgram()) {
        // No conversion's subsystem is part of this build yet.
        return NotAvailable(doc, u"the command-line conversion " + ConversionName(cmd) + u" of " + Quoted(cmd.input) +
                                     u" is not available in this build");
    }
    switch (cmd.form) {
        case CommandForm::Open:
            return Failed(doc, u"opening " + Quoted(cmd.input) + u" needs the main window" + kNoDisplay);
        case CommandForm::Viewer:
            return Failed(doc, u"the VIEWER form for " + Quoted(cmd.input) + u" needs the main window" + kNoDisplay);
        default:
            return Failed(doc, std::u16string(u"the main window is not available") + kNoDisplay);
    }
}

}  // namespace halvora
