// Real files whose pages share the first page's resources: an opening that leaves the other pages'
// records to their first use, and then reads them all, holds the records of an opening that reads
// every page, down to the order of the pages each record lists.
#include "corpus_files.h"

#include "pdf/file/page_records_dump.h"

#include "model/document_state.h"
#include "model/page_first_use.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace halvora {
namespace page_records_corpus_test {
namespace {

namespace fs = std::filesystem;
using testing::PageRecordsText;
using testing::RecordsReadAtOpening;

bool AnyPageWaits(const DocumentState& doc) {
    return std::any_of(doc.pages.begin(), doc.pages.end(), [](const TPageRec& p) { return p.recordpending; });
}

TEST(PageRecordsCorpus, PagesReadOnFirstUseHoldWhatTheOpeningWouldHaveRead) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<fs::path> files = integration::CorpusFiles(corpus, 3);
    // The files whose pages all share one resource dictionary (as qpdf reads them) and that have
    // no form are always among them: each must leave its pages and read them back alike, but for
    // those whose first page has records of its own for each page (shadings), which must read every
    // page at the opening, alike too.
    const std::vector<std::string> sharing = {
        "pdfjs/basicapi.pdf", "pdfjs/sizes.pdf", "pdfjs/standard_fonts.pdf",
        "qpdf/qpdf_qtest_qpdf_annotations-no-acroform-with-p.out.pdf", "qpdf/qpdf_qtest_qpdf_deterministic-id-in.pdf",
        "qpdf/qpdf_qtest_qpdf_shared-images-errors-1-3-out.pdf"};
    const std::vector<std::string> readatopening = {"pdfjs/issue840.pdf"};
    const auto named = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const auto* list : {&sharing, &readatopening}) {
        for (const std::string& name : *list) {
            if (std::find(files.begin(), files.end(), corpus / name) == files.end()) files.push_back(corpus / name);
        }
    }
    int waited = 0;
    std::vector<std::string> namedwaited;
    for (const fs::path& file : files) {
        const std::string name = integration::CorpusName(file);
        if (!fs::exists(file)) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        SCOPED_TRACE(name);
        HeadlessServices hs;
        auto doc = std::make_unique<DocumentState>(hs.services());
        if (!openthePDFnow(*doc, file.string())) continue;
        if (AnyPageWaits(*doc)) {
            ++waited;
            if (named(sharing, name)) namedwaited.push_back(name);
            EXPECT_FALSE(named(readatopening, name)) << "pages waited";
        } else if (!named(readatopening, name)) {
            continue;
        }
        EnsureAllPageRecords(*doc);
        HeadlessServices eagerhs;
        auto eager = std::make_unique<DocumentState>(eagerhs.services());
        {
            const RecordsReadAtOpening readall;
            ASSERT_TRUE(openthePDFnow(*eager, file.string()));
        }
        EXPECT_FALSE(AnyPageWaits(*eager));
        EXPECT_EQ(PageRecordsText(*doc), PageRecordsText(*eager));
    }
    for (const std::string& name : sharing) {
        if (!named(namedwaited, name)) ADD_FAILURE() << name << " read every page at the opening";
    }
    std::printf("compared the records of %d files whose pages waited\n", waited);
}

}  // namespace
}  // namespace page_records_corpus_test
}  // namespace halvora
