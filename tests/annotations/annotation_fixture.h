// Documents with annotations for the tests of annotation reading: a small PDF built in memory
// from numbered objects (1 the catalog, 2 the page tree), written to a private folder and opened
// through the program's opening.
#pragma once

#include "../pdf/file/classic_pdf_builder.h"
#include "annotations/comment_links.h"
#include "model/document_state.h"
#include "pdf/file/open_document.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvora::testing {

// The objects of a file; Bytes() numbers the table after the highest object.
struct PdfObjects {
    std::map<int, std::string> objects;

    PdfObjects& Set(int n, std::string body) {
        objects[n] = std::move(body);
        return *this;
    }
    std::string Bytes(const std::string& header = "%PDF-1.4\n") const {
        ClassicPdf pdf(header);
        std::vector<XRefRow> rows{{0, 'f', 0, 65535}};
        const int last = objects.empty() ? 0 : objects.rbegin()->first;
        for (int n = 1; n <= last; ++n) {
            const auto it = objects.find(n);
            if (it == objects.end()) {
                rows.push_back({n, 'f', 0, 0});
                continue;
            }
            pdf.Obj(n, it->second);
            rows.push_back({n});
        }
        const int64_t x = pdf.XRef(rows, "<< /Size " + std::to_string(last + 1) + " /Root 1 0 R >>");
        pdf.StartXRef(x);
        return pdf.text;
    }
};

// One page (object 3, media box 595 x 842 unless given) whose /Annots are `annots`, with a form
// dictionary when `acroform` is not empty.
inline PdfObjects OnePage(const std::string& annots, const std::string& acroform = "",
                          const std::string& pageextra = "/MediaBox [0 0 595 842]") {
    PdfObjects o;
    o.Set(1, "<< /Type /Catalog /Pages 2 0 R" + (acroform.empty() ? std::string() : " /AcroForm " + acroform) + " >>");
    o.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    o.Set(3, "<< /Type /Page /Parent 2 0 R " + pageextra + " /Annots " + annots + " >>");
    return o;
}

// A stream object body: the dictionary entries, "stream" LF, the data, LF "endstream".
inline std::string Stream(const std::string& dict, const std::string& data) {
    return "<<" + dict + ">>\nstream\n" + data + "\nendstream";
}

class AnnotationFile : public ::testing::Test {
public:
    void SetUp() override {
        const char* base = std::getenv("HALVORA_TEST_TMP");
        std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "annots-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Opens the bytes as `doc`; the opening must read the file.
    void Open(const std::string& bytes) {
        const std::string path = (folder_ / "in.pdf").string();
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(openfilenow(doc, path), kOpenRead);
    }
    void Open(const PdfObjects& o) { Open(o.Bytes()); }

    TDynaArray<TComment>& Comments(uint32_t page = 0) { return doc.pages[page].comments; }
    TComment& Com(uint32_t index, uint32_t page = 0) { return doc.pages[page].comments[index]; }

    HeadlessServices hs;
    DocumentState doc{hs.services()};

private:
    std::filesystem::path folder_;
};

}  // namespace halvora::testing
