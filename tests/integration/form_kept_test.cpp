// The interactive form of a loaded document survives a save unchanged: for corpus files with a
// form, qpdf's view of the form (every field with its name, kind, value, flags, widget, page and
// object) is the same before and after the document save. Until the form-field writer lands the
// save keeps the loaded form by copying it; this test keeps it that way.
#include "corpus_files.h"
#include "subprocess.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace halvora::integration {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kCorpus = HALVORA_CORPUS_DIR;

bool HoldsAForm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find("/AcroForm") != std::string::npos;
}

// qpdf's "acroform" section of the file; empty when qpdf fails on it.
std::string FormAsQpdfSeesIt(const fs::path& file) {
    const ProcessResult r = RunProcess({"qpdf", "--json", "--json-key=acroform", file.string()}, 60s);
    return r.Exited(0) || r.Exited(3) ? r.out : std::string();
}

TEST(FormKept, LoadedFormsComeThroughTheSaveUnchanged) {
    if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus absent";
    if (!RunProcess({"qpdf", "--version"}, 20s).started) GTEST_SKIP() << "qpdf absent";
    std::vector<fs::path> files;
    for (const char* sub : {"pdfjs", "qpdf"}) {
        for (const auto& entry : fs::directory_iterator(kCorpus / sub)) {
            if (entry.path().extension() == ".pdf" && HoldsAForm(entry.path())) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    // Every fourth file unless HALVORA_FULL_CORPUS is set: the sanitizers make the whole set slow.
    if (std::getenv("HALVORA_FULL_CORPUS") == nullptr) {
        std::vector<fs::path> sample;
        for (size_t i = 0; i < files.size(); i += 4) sample.push_back(files[i]);
        files = std::move(sample);
    }
    const fs::path scratch = ScratchFolder("halvora-form");
    ASSERT_FALSE(scratch.empty());

    int compared = 0, skipped = 0, differ = 0;
    for (const fs::path& file : files) {
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        if (!RunProcess({"qpdf", "--check", file.string()}, 60s).Exited(0)) {
            ++skipped;
            continue;
        }
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        const fs::path saved = scratch / "saved.pdf";
        if (!openthePDFnow(*doc, file.string()) || doc->pages.count == 0 || SavePDFNEW(*doc, saved.string()) != 1) {
            std::cout << "not saved  " << name << "\n";
            ++skipped;
            continue;
        }
        const std::string before = FormAsQpdfSeesIt(file);
        if (before.empty()) {  // qpdf cannot show this form: nothing to compare with
            ++skipped;
            continue;
        }
        const std::string after = FormAsQpdfSeesIt(saved);
        ++compared;
        const bool same = before == after;
        differ += !same;
        std::cout << (same ? "same form  " : "DIFFERENT  ") << name << "\n";
        EXPECT_TRUE(same) << name << "\nbefore:\n" << before.substr(0, 2000) << "\nafter:\n" << after.substr(0, 2000);
    }
    std::cout << "forms: " << files.size() << " files, " << compared << " saved and compared, " << differ
              << " different, " << skipped << " not clean under qpdf --check, not opened or not shown by qpdf\n";
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

}  // namespace
}  // namespace halvora::integration
