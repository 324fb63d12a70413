// The start-up services of the main window's creation.
#include "app/start_up.h"

#include "app/word_lists.h"

#include "model/document_state.h"
#include "model/recent_files.h"
#include "foundation/options_file.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

namespace halvora {

namespace {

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

void FormCreate(DocumentState& doc, std::vector<std::string> params, const std::filesystem::path& progpath,
                StartFor start) {
    ProgramState& program = doc.program;
    program.params = std::move(params);
    program.lastopen.clear();
    program.ZeigerBtnchecked = true;
    program.timezone.Bias = LocalTimeZoneBias();
    program.starttime = TickCount();
    program.progpath = progpath / "";

    if (start == StartFor::Window) LoadWordLists(program);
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
