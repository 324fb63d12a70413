// A document state that reads the pages of a small PDF built in memory, step by step as the
// opening does: the page-tree walk, the page objects, the resource dictionaries and the page loop.
#pragma once

#include "model/document_state.h"
#include "classic_pdf_builder.h"
#include "pdf/file/page_content.h"
#include "pdf/file/page_resources.h"
#include "pdf/file/page_tree.h"
#include "pdf/resources/page_resource_pass.h"
#include "platform/headless_services.h"
#include "pdf/file/xref_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora::testing {

class PageReading : public ::testing::Test {
protected:
    // Loads the file and walks the page tree from `root` into page records.
    void ReadPages(const ClassicPdf& pdf, int root = 2) {
        doc.fb.Load(pdf.Bytes());
        doc.catalog.pagessetted = true;
        doc.catalog.pagesobj = root;
        doc.catalog.pagesgen = 0;
        ASSERT_TRUE(findobjstart(doc, root, 0));
        ReadPageTree(doc);
        ReadPageObjects(doc);
    }

    // ReadPages, then everything up to and including the page loop.
    void ReadPagesAndContent(const ClassicPdf& pdf, int root = 2) {
        ReadPages(pdf, root);
        ReadPageResourceDicts(doc);
        ReadPageResourcesAndAnnotations(doc);
    }

    TPageRec& Page(size_t i) { return doc.pages[i]; }

    std::string ContentOf(size_t i) {
        TPageRec& p = doc.pages[i];
        LoadPageContent(doc, p);
        return std::string(p.content.begin(), p.content.end());
    }

    // Where `text` begins in the built file (the first occurrence after `from`).
    static int32_t At(const ClassicPdf& pdf, const std::string& text, size_t from = 0) {
        const size_t p = pdf.text.find(text, from);
        EXPECT_NE(p, std::string::npos) << text;
        return static_cast<int32_t>(p);
    }

    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

// A stream object body: the dictionary (without "<<" ">>"), "stream" LF, the data, LF "endstream".
inline std::string Stream(const std::string& dict, const std::string& data) {
    return "<<" + dict + ">>\nstream\n" + data + "\nendstream";
}

// The same with an exact /Length.
inline std::string StreamWithLength(const std::string& data, const std::string& extra = "") {
    return Stream("/Length " + std::to_string(data.size()) + extra, data);
}

}  // namespace halvora::testing
