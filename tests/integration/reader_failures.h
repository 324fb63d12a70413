// Outside readers that fail on corpus files: they crash, or they do not end within any time limit
// a test gives them. The list is reader_failures.tsv, which the Python tests read too.
// RunProcess does not start a listed reader on its file and hands back the failure at once, so no
// run waits on it; the tests then treat the file as they would after the wait.
// ReaderFailures.ListedReadersStillFail runs each listed reader once and fails when one has come
// to succeed, until its entry goes.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace halvora::integration {

struct ReaderFailure {
    std::string file;    // "folder/file.pdf" of the corpus
    std::string reader;  // the program
    std::string option;  // only runs with this argument fail; empty: every run on the file
    bool crashes;        // true: it ends by a signal; false: it does not end
    std::string reason;
};

std::span<const ReaderFailure> ReaderFailures();

// The lines of the list that are no entry (empty when every line is one).
std::span<const std::string> ReaderFailureListErrors();

// The entry for a run of argv when argv starts a listed reader on its corpus file, else nullptr.
const ReaderFailure* ListedReaderFailure(const std::vector<std::string>& argv);

// Whether `reader` is listed as failing on the corpus file `name` ("folder/file.pdf") in every run.
bool ReaderFailsOn(const std::string& reader, const std::string& name);

}  // namespace halvora::integration
