// Page content is decoded when a page is first used, not while the file is opened. Real files are
// opened twice: once with every page decoded up front, in page order, and once letting each use
// decode what it needs. Records, text, content and the save come out the same, and no page is
// decoded that no use asked for.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_document.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace halvora {
namespace {

namespace fs = std::filesystem;

// Multi-page files with text, paths, forms and pictures; one has pages sharing a content stream.
constexpr const char* kFiles[] = {
    "pdfjs/tracemonkey.pdf",
    "qpdf/qpdf_qtest_qpdf_deterministic-id-in.pdf",
    "pdfjs/issue840.pdf",
    "qpdf/qpdf_qtest_qpdf_inline-images.pdf",
    "qpdf/qpdf_qtest_qpdf_append-page-content.pdf",
};

std::string Number(double v) { return std::to_string(v) + " "; }

// What a page's records say: kinds, positions in the content, colours, geometry and text.
std::string Records(DocumentState& doc, int32_t thepage) {
    std::string s;
    for (const ttext& t : doc.texte) {
        if (t.page != thepage) continue;
        s += std::to_string(t.objtyp) + " " + std::to_string(t.streampos) + "-" + std::to_string(t.streamend) + " ";
        s += std::to_string(t.col1) + " " + std::to_string(t.col2) + " " + std::to_string(t.fontnr) + " ";
        s += Number(t.xp) + Number(t.yp) + Number(t.xw) + Number(t.yh) + Number(t.textobj ? t.textobj->wid : 0.0f);
        for (const TPathPoint& p : t.path) s += Number(p.endx) + Number(p.endy);
        if (t.textobj) s += std::string(t.textobj->disptext.begin(), t.textobj->disptext.end());
        s += "\n";
    }
    return s;
}

std::string Content(const TPageRec& page) { return std::string(page.content.begin(), page.content.end()); }

class OpenedTwice : public ::testing::Test {
protected:
    // Opens the file as `upfront`, every page decoded at once, and as `lazy`, nothing decoded.
    bool Open(const fs::path& file) {
        if (openfilenow(upfront, file.string()) != kOpenRead || upfront.pages.count < 2) return false;
        EXPECT_EQ(openfilenow(lazy, file.string()), kOpenRead);
        for (TPageRec& page : upfront.pages) LoadPageContent(upfront, page);
        for (DocumentState* d : {&upfront, &lazy}) d->interp.donotsaveundointerpret = true;
        return lazy.pages.count == upfront.pages.count;
    }

    std::string Interpret(DocumentState& doc, int32_t thepage) {
        TPageRec& page = doc.pages[static_cast<size_t>(thepage - 1)];
        LoadPageContent(doc, page);
        InterPretPage(doc, page.content, page.contentlen, thepage, false, false, nullptr, doc.texte, doc.Ltexte,
                      false, false, 0, 0);
        std::string records = Records(doc, thepage);
        ClearTextList(doc.texte);
        return records;
    }

    static std::vector<uint32_t> Decoded(const DocumentState& doc) {
        std::vector<uint32_t> pages;
        for (uint32_t i = 0; i < doc.pages.count; ++i) {
            if (!doc.pages[i].contentpending) pages.push_back(i + 1);
        }
        return pages;
    }

    HeadlessServices hs1, hs2;
    DocumentState upfront{hs1.services()};
    DocumentState lazy{hs2.services()};
};

TEST_F(OpenedTwice, ALastPageFirstThenEveryPageGiveTheSameRecordsAndContent) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int compared = 0;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        upfront.texte.Clear();
        lazy.texte.Clear();
        if (!Open(corpus / name)) {
            ADD_FAILURE() << name << " did not open with two pages or more";
            continue;
        }
        ++compared;
        const auto last = static_cast<int32_t>(lazy.pages.count);
        // Nothing is decoded by the opening; the last page alone by its interpretation.
        EXPECT_TRUE(Decoded(lazy).empty());
        const std::string lastrecords = Interpret(upfront, last);
        EXPECT_FALSE(lastrecords.empty()) << "the last page gave no records";
        EXPECT_EQ(Interpret(lazy, last), lastrecords);
        EXPECT_EQ(Decoded(lazy), std::vector<uint32_t>{static_cast<uint32_t>(last)});
        for (int32_t n = 1; n <= last; ++n) {
            EXPECT_EQ(Interpret(lazy, n), Interpret(upfront, n)) << "page " << n;
            EXPECT_EQ(Content(lazy.pages[static_cast<size_t>(n - 1)]), Content(upfront.pages[static_cast<size_t>(n - 1)]))
                << "page " << n;
            EXPECT_EQ(lazy.pages[static_cast<size_t>(n - 1)].loaded, upfront.pages[static_cast<size_t>(n - 1)].loaded);
        }
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(kFiles)));
}

TEST_F(OpenedTwice, ASaveOfUnchangedPagesDecodesNothingAndWritesTheSameFile) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int compared = 0;
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        if (!Open(corpus / name)) {
            ADD_FAILURE() << name << " did not open with two pages or more";
            continue;
        }
        ++compared;
        std::string a, b;
        ASSERT_TRUE(SavePDFToMemory(upfront, a));
        ASSERT_TRUE(SavePDFToMemory(lazy, b));
        // Each save has a file identifier of its own, and its time.
        const std::regex id("/ID \\[ <[0-9A-F]*><[0-9A-F]*> \\]");
        const std::regex time("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}|D:[0-9]{14}");
        for (std::string* s : {&a, &b}) *s = std::regex_replace(std::regex_replace(*s, id, "/ID"), time, "time");
        EXPECT_TRUE(Decoded(lazy).empty());
        const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        const size_t first = static_cast<size_t>(at - a.begin());
        EXPECT_EQ(a.size(), b.size());
        EXPECT_EQ(first, a.size()) << "first difference: " << a.substr(first > 40 ? first - 40 : 0, 80) << " | "
                                   << b.substr(first > 40 ? first - 40 : 0, 80);
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(kFiles)));
}

}  // namespace
}  // namespace halvora
