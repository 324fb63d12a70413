#include "app/word_lists.h"

#include "foundation/options_file.h"
#include "model/program_state.h"
#include "model/recent_files.h"

#include <optional>

namespace halvora {

namespace {

constexpr char kWordsFileName[] = "words.dat";
constexpr char kUserWordsFileName[] = "wordlist.txt";

}  // namespace

void LoadWordLists(ProgramState& program) {
    std::optional<std::vector<std::string>> words = ReadListFile(program.progpath / kWordsFileName);
    // The spell-check actions are shown only when the program's list was there.
    program.spellcheckactionsvisible = words.has_value();
    program.wortliste = std::move(words).value_or(std::vector<std::string>{});
    for (std::string& word : ReadUserWordList(program)) program.wortliste.push_back(std::move(word));
    program.falscheworter.clear();
}

std::filesystem::path UserWordListFile(const ProgramState& program) {
    return GetProgramDir(false, program.progpath) / kUserWordsFileName;
}

std::vector<std::string> ReadUserWordList(const ProgramState& program) {
    return ReadListFile(UserWordListFile(program)).value_or(std::vector<std::string>{});
}

bool SaveUserWordList(ProgramState& program, const std::vector<std::string>& words) {
    const std::filesystem::path file = GetProgramDir(true, program.progpath) / kUserWordsFileName;
    if (!WriteListFile(file, words)) return false;
    LoadWordLists(program);
    return true;
}

}  // namespace halvora
