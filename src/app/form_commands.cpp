// Form filling and replacing from the command line.
#include "app/form_commands.h"

#include "annotations/csv_form_fill.h"
#include "annotations/form_calculation.h"
#include "app/command_line.h"
#include "app/command_run.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/save_commands.h"

namespace halvora {

namespace {

int Failed(DocumentState& doc, const std::u16string& text) {
    doc.services().messages.show(MessageKind::Error, text);
    return kExitFailure;
}

bool Open(DocumentState& doc, const CommandLine& cmd, const std::u16string& command) {
    const std::u16string name = u"\"" + FromUtf8(cmd.input) + u"\"";
    if (!openthePDFnow(doc, cmd.input)) {
        Failed(doc, command + u": " + name + u" could not be opened");
        return false;
    }
    if (doc.pages.count == 0) {
        Failed(doc, command + u": " + name + u" has no pages");
        return false;
    }
    return true;
}

int SaveOverInput(DocumentState& doc) {
    return SaveWithSecuritySettings(doc, doc.opening.afilename) ? kExitSuccess : kExitFailure;
}

}  // namespace

int FillFormFromCsv(DocumentState& doc, const CommandLine& cmd) {
    if (!Open(doc, cmd, u"CSV form filling")) return kExitFailure;
    if (!ImportCSVFile(doc, cmd.target)) return kExitFailure;
    CalculateFormFields(doc);
    return SaveOverInput(doc);
}

int ReplaceInFormFields(DocumentState& doc, const CommandLine& cmd) {
    if (!Open(doc, cmd, u"Replace in form fields")) return kExitFailure;
    SearchandReplaceinFormFields(doc, FromUtf8(cmd.replace->search), FromUtf8(cmd.replace->replacement));
    return SaveOverInput(doc);
}

}  // namespace halvora
