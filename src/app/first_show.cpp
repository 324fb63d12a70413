// The first showing: options, language, translation pass and the command line.
#include "app/first_show.h"

#include "model/document_state.h"
#include "model/modified_state.h"
#include "app/program_options.h"

namespace halvora {

namespace {

// "language" followed by a number sets the user-interface language; anything else leaves it.
void ApplyLanguageParameter(ProgramState& program) {
    const std::vector<std::string>& p = program.params;
    if (p.size() < 2 || p[0] != "language") return;
    if (const std::optional<int32_t> language = ParseIntegerParameter(p[1])) program.options.languagesetto = *language;
}

}  // namespace

std::optional<CommandLine> FormShow(DocumentState& doc) {
    if (doc.flags.firstshow) return std::nullopt;
    doc.flags.firstshow = true;
    ProgramState& program = doc.program;

    program.options.LinieEd = 1;
    LoadProgramOptions(doc);
    ApplyLanguageParameter(program);

    doc.translation.TranslateAllMessages();
    doc.translation.TranslationLanguage = program.options.languagesetto;

    SetStateToNotModified(doc);
    return ParseCommandLine(program.params, program.progpath);
}

}  // namespace halvora
