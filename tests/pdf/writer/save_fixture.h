// Documents for the save tests: a small PDF built in memory, written to a private folder, opened
// by the program, saved and read back through a second document.
#pragma once

#include "../file/classic_pdf_builder.h"
#include "model/document_state.h"
#include "pdf/file/open_document.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace halvora::testing {

class SaveFixture : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/halvora-writer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A complete file: objects 1..n in order, table and trailer with /Root 1 0 R.
    static std::string Finish(ClassicPdf& pdf, int n, const std::string& trailerExtra = {}) {
        const int64_t x = pdf.XRef(AllRows(n), "<< /Size " + std::to_string(n + 1) + " /Root 1 0 R" + trailerExtra + " >>");
        pdf.StartXRef(x);
        return pdf.text;
    }

    // Opens bytes as the document `doc` (written to a file first, as the program opens files).
    void Open(DocumentState& d, const std::string& bytes, const std::string& name = "in.pdf") {
        WriteFile(Path(name), bytes);
        ASSERT_EQ(openfilenow(d, Path(name)), kOpenRead);
    }

    // Saves doc to memory and opens the result in `back`.
    std::string SaveAndReopen() {
        std::string saved;
        EXPECT_TRUE(SavePDFToMemory(doc, saved));
        WriteFile(Path("saved.pdf"), saved);
        EXPECT_EQ(openfilenow(back, Path("saved.pdf")), kOpenRead);
        return saved;
    }

    std::filesystem::path folder;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    HeadlessServices hs2;
    DocumentState back{hs2.services()};
};

inline std::string StreamObj(const std::string& data, const std::string& extra = {}) {
    return "<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace halvora::testing
