// The outside readers known to fail on corpus files, read from reader_failures.tsv.
#include "reader_failures.h"

#include "test_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace halvora::integration {

namespace {

// One reading of the list. A line that is neither empty nor a # comment lands in exactly one of
// the two vectors; a file that cannot be read leaves its own message in errors.
struct List {
    std::vector<ReaderFailure> failures;
    std::vector<std::string> errors;
};

const List& TheList() {
    // Filled on the first call, which C++ makes safe when several threads arrive at once, and
    // constant afterwards, so the spans and pointers handed out below stay valid while tests run.
    static const List list = [] {
        List l;
        const std::filesystem::path file = std::filesystem::path(HALVORA_TESTS_DIR) / "integration" / "reader_failures.tsv";
        std::ifstream in(file);
        if (!in) l.errors.push_back(file.string() + " cannot be read");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> fields;
            std::istringstream cut(line);
            // A tab at the end of a line yields no last empty field: "a, b, -, crashes" plus a
            // closing tab gives four fields and is refused below.
            for (std::string field; std::getline(cut, field, '\t');) fields.push_back(field);
            if (fields.size() != 5 || (fields[3] != "crashes" && fields[3] != "hangs") || fields[0].empty() ||
                fields[1].empty() || fields[4].empty()) {
                l.errors.push_back(line);
                continue;
            }
            l.failures.push_back({fields[0], fields[1], fields[2] == "-" ? "" : fields[2], fields[3] == "crashes", fields[4]});
        }
        return l;
    }();
    return list;
}

}  // namespace

std::span<const ReaderFailure> ReaderFailures() { return TheList().failures; }

std::span<const std::string> ReaderFailureListErrors() { return TheList().errors; }

const ReaderFailure* ListedReaderFailure(const std::vector<std::string>& argv) {
    if (argv.empty()) return nullptr;
    const std::string reader = std::filesystem::path(argv[0]).filename().string();
    for (const ReaderFailure& f : TheList().failures) {
        if (reader != f.reader) continue;
        // The option has to be a whole argument: an entry for "-r" does not match "-r10".
        if (!f.option.empty() && std::find(argv.begin() + 1, argv.end(), f.option) == argv.end()) continue;
        // Only the corpus file itself: a copy the test wrote, or a file saved from it, is run.
        const std::string file = (std::filesystem::path(HALVORA_CORPUS_DIR) / f.file).string();
        // Paths are compared as text, so a relative or otherwise spelled path to the same file
        // finds no entry.
        if (std::find(argv.begin() + 1, argv.end(), file) != argv.end()) return &f;
    }
    return nullptr;
}

bool ReaderFailsOn(const std::string& reader, const std::string& name) {
    const std::span<const ReaderFailure> all = ReaderFailures();
    return std::any_of(all.begin(), all.end(),
                       [&](const ReaderFailure& f) { return f.option.empty() && reader == f.reader && name == f.file; });
}

}  // namespace halvora::integration
