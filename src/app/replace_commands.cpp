// Replacing text from the command line.
#include "app/replace_commands.h"

#include "app/command_line.h"
#include "app/command_run.h"
#include "pdf/content/content_splice.h"
#include "edit/text/search_replace.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/save_commands.h"

#include <string>

namespace halvora {

namespace {

int Failed(DocumentState& doc, const std::u16string& text) {
    doc.services().messages.show(MessageKind::Error, text);
    return kExitFailure;
}

std::u16string Quoted(const std::string& name) { return u"\"" + FromUtf8(name) + u"\""; }

// Every page must be decodable: a replacement that passed over a page would be reported done.
bool AllPagesDecoded(DocumentState& doc, const std::u16string& name) {
    for (int32_t p = 1; p <= static_cast<int32_t>(doc.pages.count); ++p) {
        if (PageToEdit(doc, p, false) == nullptr) {
            Failed(doc, u"Replace: the content of page " + FromUtf8(std::to_string(p)) + u" of " + name +
                            u" could not be decoded");
            return false;
        }
    }
    return true;
}

}  // namespace

int ReplaceFromCommandLine(DocumentState& doc, const CommandLine& cmd) {
    const std::u16string name = Quoted(cmd.input);
    if (!openthePDFnow(doc, cmd.input)) return Failed(doc, u"Replace: " + name + u" could not be opened");
    if (doc.pages.count == 0) return Failed(doc, u"Replace: " + name + u" has no pages");
    if (!AllPagesDecoded(doc, name)) return kExitFailure;
    // Nothing from the file is painted; the program ends after the save.
    doc.interp.donotsaveundointerpret = true;
    ReplaceSettings settings;
    settings.search = FromUtf8(cmd.replace->search);
    settings.replacement = FromUtf8(cmd.replace->replacement);
    int32_t replaced = 0;
    try {
        switch (cmd.replace->where) {
            case ReplaceWhere::Text: replaced = SearchandReplacewithinTextObjects(doc, settings); break;
            case ReplaceWhere::TextFlow: replaced = SearchandReplacewithTextFlow(doc, settings); break;
            default: replaced = SearchandReplacewithinsourcecode(doc, settings.search, settings.replacement).replaced; break;
        }
    } catch (const WildcardError& e) {
        return Failed(doc, u"Replace: " + FromUtf8(e.what()));
    }
    if (replaced == 0) {
        doc.services().messages.show(MessageKind::Information,
                                     u"Replace: nothing matched in " + name + u"; the file was not written");
        return kExitNothingReplaced;
    }
    if (!SaveWithSecuritySettings(doc, doc.opening.afilename)) return Failed(doc, u"Replace: " + name + u" could not be saved");
    return kExitSuccess;
}

}  // namespace halvora
