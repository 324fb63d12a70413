// Outside readers that fail on corpus files: they crash, or they do not end within any time limit
// a test gives them. RunProcess does not start a listed reader on its file and hands back the
// failure at once, so no run waits on it; the tests then treat the file as they would after the
// wait. ReaderFailures.ListedReadersStillFail runs each listed reader once and fails when one has
// come to succeed, until its entry goes.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace halvora::integration {

struct ReaderFailure {
    const char* file;    // "folder/file.pdf" of the corpus
    const char* reader;  // the program
    const char* option;  // only runs with this argument fail; nullptr: every run on the file
    bool crashes;        // true: it ends by a signal; false: it does not end
    const char* reason;
};

std::span<const ReaderFailure> ReaderFailures();

// The entry for a run of argv when argv starts a listed reader on its corpus file, else nullptr.
const ReaderFailure* ListedReaderFailure(const std::vector<std::string>& argv);

// Whether `reader` is listed as failing on the corpus file `name` ("folder/file.pdf") in every run.
bool ReaderFailsOn(const std::string& reader, const std::string& name);

}  // namespace halvora::integration
