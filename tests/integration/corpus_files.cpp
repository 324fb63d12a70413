// Helpers the corpus tests share.
#include "corpus_files.h"

#include "subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>

namespace halvora::integration {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The corpus README's table: every encrypted file whose user password is known.
const std::map<std::string, std::string> kPasswords = {
    {"qpdf/compare-for-test_qtest_compare_diff-data-enc.pdf", ""},
    {"qpdf/compare-for-test_qtest_compare_enc1.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_V4-aes.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_V4-clearmeta.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_enc-R2,V1,O=master.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_enc-R2,V1.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_enc-R3,V2,U=view,O=master.pdf", "view"},
    {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,O=master.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=view,attachments,cleartext-metadata.pdf", "view"},
    {"qpdf/qpdf_qtest_qpdf_enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "wwwww"},
    {"qpdf/qpdf_qtest_qpdf_encrypted-with-images.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_metadata-crypt-filter.pdf", ""},
    {"qpdf/qpdf_qtest_qpdf_unfilterable-with-crypt.pdf", "attachment"},
};

// These texts are copied into the map below while the program starts, so they must stay defined
// above it.
const std::string kNoPassword = "encrypted; its user password is not known (qpdf asks for it too)";
const std::string kNoPages = "has no pages (qpdf --show-npages says 0)";
const std::string kNotPdf = "no PDF file: no header, no objects (qpdf cannot open it either)";
const std::string kBeyondRepair = "damaged beyond repair: qpdf cannot open it either";
const std::string kNoPagesDamaged = "damaged; what is left has no pages (qpdf reads none either)";

// The keys have the form CorpusName gives. Only the presence of a key decides whether a file may
// stay closed; the reason is there for the reader.
const std::map<std::string, std::string> kDoNotOpen = {
    {"qpdf/examples_qtest_bookmarks_3.pdf", kNotPdf},
    {"qpdf/examples_qtest_extend-c-api_bad.pdf", kNotPdf},
    {"qpdf/qpdf_qtest_qpdf_bad1.pdf", kNotPdf},
    {"qpdf/qpdf_qtest_qpdf_issue-99b.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-100.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-101.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-141b.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-146.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-147.pdf",
     "damaged, with an /Encrypt entry: qpdf finds no valid password, mutool finds no page tree"},
    {"qpdf/qpdf_qtest_qpdf_issue-150.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-263.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_issue-120.pdf", kNoPagesDamaged},
    {"qpdf/qpdf_qtest_qpdf_issue-143.pdf", kNoPagesDamaged},
    {"pdfjs/issue15590.pdf", kNoPagesDamaged},
    {"pdfjs/REDHAT-1531897-0.pdf", kBeyondRepair},
    {"pdfjs/encrypted-attachment.pdf", kBeyondRepair},
    {"qpdf/qpdf_qtest_qpdf_c-empty.pdf", kNoPages},
    {"qpdf/qpdf_qtest_qpdf_empty.pdf", kNoPages},
    {"qpdf/qpdf_qtest_qpdf_filter-on-write-out.pdf", kNoPages},
    {"qpdf/qpdf_qtest_qpdf_c-r4.pdf", kNoPassword},
    {"qpdf/qpdf_qtest_qpdf_c-r5-in.pdf", kNoPassword},
    {"qpdf/qpdf_qtest_qpdf_c-r6-in.pdf", kNoPassword},
    {"qpdf/qpdf_qtest_qpdf_job-json-encrypt-40.pdf", kNoPassword},
    {"qpdf/qpdf_qtest_qpdf_short-O-U.pdf", kNoPassword},
    {"pdfjs/bug1782186.pdf", kNoPassword},
    {"pdfjs/issue19484_1.pdf", kNoPassword},
    {"pdfjs/issue19484_2.pdf", kNoPassword},
    {"pdfjs/issue21579.pdf", kNoPassword},
    {"pdfjs/issue3371.pdf", kNoPassword},
    {"pdfjs/issue6010_1.pdf", kNoPassword},
    {"pdfjs/issue6010_2.pdf", kNoPassword},
    {"pdfjs/pr6531_1.pdf", kNoPassword},
    {"pdfjs/print_protection.pdf", kNoPassword},
    {"pdfjs/saslprep-r6.pdf", kNoPassword},
};

}  // namespace

// Keeps only the last folder, so the name does not depend on where the corpus lies:
// /data/corpus/qpdf/a.pdf becomes "qpdf/a.pdf".
std::string CorpusName(const fs::path& file) {
    return file.parent_path().filename().string() + "/" + file.filename().string();
}

// Callers must tell nothing from "": an empty password is a known one and is still handed to the
// tools.
std::optional<std::string> CorpusPassword(const std::string& name) {
    const auto it = kPasswords.find(name);
    if (it == kPasswords.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string>& FilesThatDoNotOpen() { return kDoNotOpen; }

// ADD_FAILURE records the failure without ending the test, so the caller decides how to go on and
// the remaining files are still examined.
bool NotOpeningIsKnown(const std::string& name, const std::string& what) {
    if (kDoNotOpen.count(name) != 0) return true;
    ADD_FAILURE() << name << ": " << what << " did not open, and the file is not listed as one that does not open";
    return false;
}

bool MutoolNeverEnds(const std::string& name) { return name == "pdfjs/ContentStreamCycleType3insideType3.pdf"; }

std::vector<std::string> WithPassword(std::vector<std::string> args, const std::optional<std::string>& password,
                                      const std::string& option) {
    // Works on its own copy of the arguments: {"tool", "a.pdf"} with "-p" and "view" becomes
    // {"tool", "-p", "view", "a.pdf"}. An empty password is inserted too, and an empty list stays
    // empty because it has no program name to insert after.
    if (password && !args.empty()) args.insert(args.begin() + 1, {option, *password});
    return args;
}

std::vector<fs::path> CorpusFiles(const fs::path& corpus, size_t every) {
    std::vector<fs::path> files;
    for (const char* folder : {"qpdf", "pdfjs"}) {
        const fs::path dir = corpus / folder;
        // A corpus with only one of the two folders still gives files; with neither, the list is
        // empty.
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() == ".pdf") files.push_back(e.path());
        }
    }
    // The order of a directory listing is unspecified. Sorting comes before sampling so that the
    // same seed picks the same files on each machine.
    std::sort(files.begin(), files.end());
    return SampleOf(files, every);
}

unsigned long long CorpusSeed() {
    // The environment is read once, on the first call, and C++ makes this safe when several
    // threads arrive together. Text that does not start with a number gives 0, like an unset
    // variable.
    static const unsigned long long seed = [] {
        const char* given = std::getenv("HALVORA_CORPUS_SEED");
        return given != nullptr && *given != '\0' ? std::strtoull(given, nullptr, 10) : 0ull;
    }();
    return seed;
}

std::vector<fs::path> SampleOf(const std::vector<fs::path>& files, size_t every) {
    // Only the presence of the variable counts, so even an empty value selects the whole corpus.
    if (std::getenv("HALVORA_FULL_CORPUS") != nullptr) return files;
    return SeededSample(files, every);
}

std::vector<fs::path> SeededSample(const std::vector<fs::path>& files, size_t every) {
    // Besides taking all files for 1, this keeps 0 away from the division by every below.
    if (every <= 1) return files;
    // With every at 6 and a seed of 8 the offset is 2, and the files at 2, 8, 14 and so on are
    // taken. Seeds that differ by a multiple of every give the same sample, and a list shorter
    // than the offset gives an empty one.
    const size_t offset = static_cast<size_t>(CorpusSeed() % every);
    std::vector<fs::path> sample;
    for (size_t i = offset; i < files.size(); i += every) sample.push_back(files[i]);
    // Shared by all calls, so that the lines of samples drawn from different threads do not mix.
    static std::mutex printing;
    const std::lock_guard lock(printing);
    std::cout << "corpus sample: one file in " << every << " of " << files.size() << " from index " << offset
              << ", " << sample.size() << " files (HALVORA_CORPUS_SEED=" << CorpusSeed() << " replays it)\n";
    return sample;
}

unsigned CorpusWorkers() {
    const char* given = std::getenv("HALVORA_TEST_WORKERS");
    // An unset variable, 0 or text without a number all give 0, which selects the number of cores
    // below.
    const unsigned long asked = given != nullptr ? std::strtoul(given, nullptr, 10) : 0;
    // The limit of 256 is applied before the value is narrowed to unsigned. hardware_concurrency
    // may return 0 when it cannot tell, and the outer max then still gives two.
    return std::max(2u, asked > 0 ? static_cast<unsigned>(std::min(asked, 256ul)) : std::thread::hardware_concurrency());
}

std::string ProgramPath() {
    std::error_code ec;
    // Linux keeps a link to the running executable here. A test at build/tests/name leads to
    // build/halvora, two levels up, whatever the current folder is. If the link cannot be read,
    // self is empty and the result is just "halvora".
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "halvora").string();
}

bool ToolPresent(const std::string& tool) {
    // The exit code does not matter, since some tools reject both options though they are
    // installed; it is enough that the process started. The second attempt is made only when the
    // first did not start.
    return RunProcess({tool, "--version"}, 20s).started || RunProcess({tool, "-v"}, 20s).started;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path ScratchFolder(const std::string& prefix) {
    const char* base = std::getenv("HALVORA_TEST_TMP");
    const fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
    std::error_code ec;
    // An error is not looked at here: if the parent is missing afterwards, mkdtemp fails and the
    // result is empty.
    fs::create_directories(parent, ec);
    // mkdtemp wants six X at the end and overwrites them in place with the name it chose, so the
    // pattern must be a string of our own that can be changed. The folder is made for the current
    // user alone.
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace halvora::integration
