// The outside readers known to fail on corpus files.
#include "reader_failures.h"

#include "test_paths.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace halvora::integration {

namespace {

constexpr char kFieldLoop[] =
    "the form's field tree holds itself among its kids at every level (qpdf warns \"loop detected\"): poppler's "
    "programs walk it when they open the file and never end; qpdf and mutool read it in a second";

constexpr std::array kFailures = {
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_xref-compressed-in-compressed.pdf", "qpdf", "--check", true,
                  "qpdf --check crashes (SIGSEGV) after warning that object stream 81 is not a stream; qpdf --json "
                  "reads the file with warnings"},
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdfinfo", nullptr, false, kFieldLoop},
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdftoppm", nullptr, false, kFieldLoop},
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdftotext", nullptr, false, kFieldLoop},
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdfimages", nullptr, false, kFieldLoop},
    ReaderFailure{"qpdf/qpdf_qtest_qpdf_shared-unnamed-field.pdf", "pdffonts", nullptr, false, kFieldLoop},
};

}  // namespace

std::span<const ReaderFailure> ReaderFailures() { return kFailures; }

const ReaderFailure* ListedReaderFailure(const std::vector<std::string>& argv) {
    if (argv.empty()) return nullptr;
    const std::string reader = std::filesystem::path(argv[0]).filename().string();
    for (const ReaderFailure& f : kFailures) {
        if (reader != f.reader) continue;
        if (f.option != nullptr && std::find(argv.begin() + 1, argv.end(), f.option) == argv.end()) continue;
        // Only the corpus file itself: a copy the test wrote, or a file saved from it, is run.
        const std::string file = (std::filesystem::path(HALVORA_CORPUS_DIR) / f.file).string();
        if (std::find(argv.begin() + 1, argv.end(), file) != argv.end()) return &f;
    }
    return nullptr;
}

bool ReaderFailsOn(const std::string& reader, const std::string& name) {
    return std::any_of(kFailures.begin(), kFailures.end(),
                       [&](const ReaderFailure& f) { return f.option == nullptr && reader == f.reader && name == f.file; });
}

}  // namespace halvora::integration
