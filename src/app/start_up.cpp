// The start-up services of the main window's creation.
#include "app/start_up.h"

#include "model/document_state.h"
#include "model/recent_files.h"
#include "foundation/options_file.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

namespace halvora {

namespace {

constexpr char kWordsFileName[] = "words.dat";
constexpr char kUserWordsFileName[] = "wordlist.txt";

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Minutes to add to local time for universal time, as the clock stands at start-up.
int32_t LocalTimeZoneBias() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

// The correctly spelled words of the program folder, then the user's own words. The spell-check
// actions are shown only when the program's list was there.
void LoadWordLists(ProgramState& program) {
    std::optional<std::vector<std::string>> words = ReadListFile(program.progpath / kWordsFileName);
    program.spellcheckactionsvisible = words.has_value();
    program.wortliste = std::move(words).value_or(std::vector<std::string>{});
    if (auto own = ReadListFile(GetProgramDir(false, program.progpath) / kUserWordsFileName)) {
        for (std::string& word : *own) program.wortliste.push_back(std::move(word));
    }
    program.falscheworter.clear();
}

}  // namespace

bool NoConfig(const ProgramState& program) { return !program.params.empty() && program.params[0] == "-noconfig"; }

void SelectStartFolder(ProgramState& program) {
    while (!program.PrefListBox.empty()) {
        std::error_code error;
        if (std::filesystem::is_directory(program.PrefListBox.front(), error)) {
            program.foldertoselect = program.PrefListBox.front();
            return;
        }
        program.PrefListBox.erase(program.PrefListBox.begin());
        SavePrefFolders(program);
    }
    program.foldertoselect = program.progpath;
}

void FormCreate(DocumentState& doc, std::vector<std::string> params, const std::filesystem::path& progpath) {
    ProgramState& program = doc.program;
    program.params = std::move(params);
    program.lastopen.clear();
    program.ZeigerBtnchecked = true;
    program.timezone.Bias = LocalTimeZoneBias();
    program.starttime = TickCount();
    program.progpath = progpath / "";

    LoadWordLists(program);
    doc.translation.BuildTranslationIndex(program.progpath, doc.services().messages,
                                         GetProgramDir(false, program.progpath));

    if (!NoConfig(program)) {
        ReadPrefFolders(program);
        ReadLastOpenedFiles(program);
    }
    SelectStartFolder(program);

    doc.flags.apppagenr = -1;
    doc.opening.PDFVersionBox = 1;
    program.tempfiles.clear();
    // The CMYK profile beside the program switches the converters to colour management.
    doc.flags.uselcms = doc.colour.SetUp(program.progpath);
}

}  // namespace halvora
