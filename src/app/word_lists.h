// The spelling word lists: the program's "words.dat" and the user's own "wordlist.txt", which is
// read from and written to the per-user folder only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace halvora {

struct ProgramState;

// Fills the correctly spelled words from the program's list and the user's list, and forgets the
// misspelled ones.
void LoadWordLists(ProgramState& program);

// "wordlist.txt" in the per-user folder.
std::filesystem::path UserWordListFile(const ProgramState& program);

// The user's own words, one a line; empty when there is no list yet.
std::vector<std::string> ReadUserWordList(const ProgramState& program);

// Replaces the user's list (creating the per-user folder when needed) and loads the word lists
// again. False when the file cannot be written; the old list is kept then.
bool SaveUserWordList(ProgramState& program, const std::vector<std::string>& words);

}  // namespace halvora
