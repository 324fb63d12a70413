// Real files of other programs: every page of a handful of corpus files is interpreted once,
// without a crash or a hang, and every record lies within its page's content.
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/open_document.h"
#include "pdf/file/page_content.h"
#include "platform/headless_services.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace halvora {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {
    "pdfjs/asciihexdecode.pdf",
    "pdfjs/basicapi.pdf",
    "pdfjs/bigboundingbox.pdf",
    "pdfjs/ShowText-ShadingPattern.pdf",
    "pdfjs/IndexedCS_negative_and_high.pdf",
    "pdfjs/issue840.pdf",
    "pdfjs/issue12810.pdf",
    "pdfjs/standard_fonts.pdf",
    "pdfjs/tiling-pattern-box.pdf",
    "qpdf/qpdf_qtest_qpdf_inline-images.pdf",
    "qpdf/examples_qtest_invert-images_out.pdf",
    "qpdf/qpdf_qtest_storage_form.pdf",
};

TEST(InterpreterCorpus, EveryPageOfSomeRealFilesIsInterpreted) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    // Every listed file opens and gives records: a reader that fails or reads nothing fails here.
    int opened = 0;
    for (const char* name : kFiles) {
        const fs::path file = corpus / name;
        SCOPED_TRACE(name);
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        if (openfilenow(doc, file.string()) != kOpenRead || doc.pages.count == 0) {
            ADD_FAILURE() << name << " did not open";
            continue;
        }
        ++opened;
        size_t records = 0;
        for (uint32_t i = 0; i < doc.pages.count; ++i) {
            TPageRec& page = doc.pages[i];
            LoadPageContent(doc, page);
            InterPretPage(doc, page.content, page.contentlen, static_cast<int32_t>(i + 1), false, false, nullptr,
                          doc.texte, doc.Ltexte, false, false, 0, 0);
            for (const ttext& t : doc.texte) {
                if (t.page != static_cast<int32_t>(i + 1)) continue;
                ++records;
                EXPECT_GE(t.streampos, 0);
                EXPECT_LE(t.streamend, page.contentlen + 1);
                // A path's construction starts before its painting operator.
                if (t.objtyp == kObjPath) {
                    EXPECT_LE(t.streamend2, t.streampos + 1);
                }
            }
        }
        EXPECT_GT(records, 0u) << name << ": its pages gave no records";
    }
    EXPECT_EQ(opened, static_cast<int>(std::size(kFiles)));
}

std::string Bytes(const TPageRec& page, int32_t from, int32_t to) {
    if (from < 0 || to > page.contentlen || from > to) return "<outside>";
    return std::string(page.content.begin() + from, page.content.begin() + to);
}

// The bytes at a record's positions are the operators it came from: what editing cuts and
// replaces is exactly that. q and Q markers record no positions.
void ExpectRangeHoldsOperator(const TPageRec& page, const ttext& t) {
    const std::string command(t.textcommand.begin(), t.textcommand.end());
    switch (t.objtyp) {
        case kObjPath: {
            if (IsStateMarker(t)) return;
            const std::string op = command.substr(command.rfind(' ') + 1);
            EXPECT_EQ(Bytes(page, t.streampos, t.streamend), op) << "path at " << t.streampos;
            EXPECT_LE(t.streamend2, t.streampos);
            break;
        }
        case kObjPicture:
            if (t.bildnr == -1) {
                EXPECT_EQ(Bytes(page, t.streampos, t.streampos + 2), "BI");
                EXPECT_EQ(Bytes(page, t.streamend - 2, t.streamend), "EI") << "image at " << t.streampos;
            } else {
                EXPECT_EQ(Bytes(page, t.streampos, t.streampos + static_cast<int32_t>(command.size())), command);
                EXPECT_EQ(Bytes(page, t.streamend - 1, t.streamend + 1), "Do");
            }
            break;
        case kObjBeginText: EXPECT_EQ(Bytes(page, t.streampos, t.streamend), "BT"); break;
        case kObjEndText: EXPECT_EQ(Bytes(page, t.streampos, t.streamend), "ET"); break;
        default: break;
    }
}

TEST(InterpreterCorpus, RecordedPositionsHoldTheOperators) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int opened = 0;
    size_t records = 0;
    for (const char* name : kFiles) {
        const fs::path file = corpus / name;
        SCOPED_TRACE(name);
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        doc.interp.donotsaveundointerpret = true;
        if (openfilenow(doc, file.string()) != kOpenRead) {
            ADD_FAILURE() << name << " did not open";
            continue;
        }
        ++opened;
        for (uint32_t i = 0; i < doc.pages.count && i < 5; ++i) {
            TPageRec& page = doc.pages[i];
            LoadPageContent(doc, page);
            InterPretPage(doc, page.content, page.contentlen, static_cast<int32_t>(i + 1), false, false, nullptr,
                          doc.texte, doc.Ltexte, false, false, 0, 0);
            for (const ttext& t : doc.texte) {
                if (t.page != static_cast<int32_t>(i + 1)) continue;
                ++records;
                ExpectRangeHoldsOperator(page, t);
            }
        }
    }
    EXPECT_EQ(opened, static_cast<int>(std::size(kFiles)));
    EXPECT_GT(records, 0u) << "no records to check";
}

// Fill, stroke and clip paths per page as MuPDF's trace device reports them; empty without mutool.
std::vector<std::array<int, 3>> TracedPathCounts(const fs::path& file) {
    std::vector<std::array<int, 3>> pages;
    const std::string command = "mutool trace '" + file.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return pages;
    std::array<char, 4096> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe)) {
        const std::string text(line.data());
        if (text.find("<page ") != std::string::npos) pages.push_back({0, 0, 0});
        if (pages.empty()) continue;
        if (text.find("<fill_path") != std::string::npos) ++pages.back()[0];
        if (text.find("<stroke_path") != std::string::npos) ++pages.back()[1];
        if (text.find("<clip_path") != std::string::npos) ++pages.back()[2];
    }
    pclose(pipe);
    return pages;
}

// Files whose vector content uses no forms, patterns or clipping text, so that every path MuPDF
// paints comes from a painting operator of the page content.
TEST(InterpreterCorpus, PaintedPathsMatchAnIndependentTrace) {
    const fs::path corpus = HALVORA_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    if (std::system("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mutool is not installed";
    int compared = 0;
    for (const char* name : {"pdfjs/issue840.pdf", "qpdf/examples_qtest_filter-tokens_in.pdf"}) {
        const fs::path file = corpus / name;
        SCOPED_TRACE(name);
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        if (openfilenow(doc, file.string()) != kOpenRead) {
            ADD_FAILURE() << name << " did not open";
            continue;
        }
        const auto traced = TracedPathCounts(file);
        ASSERT_EQ(traced.size(), doc.pages.count);
        ++compared;
        for (uint32_t i = 0; i < doc.pages.count; ++i) {
            TPageRec& page = doc.pages[i];
            const int32_t thepage = static_cast<int32_t>(i + 1);
            LoadPageContent(doc, page);
            InterPretPage(doc, page.content, page.contentlen, thepage, false, false, nullptr, doc.texte, doc.Ltexte,
                          false, false, 0, 0);
            std::array<int, 3> counts{0, 0, 0};
            for (const ttext& t : doc.texte) {
                if (t.page != thepage || t.objtyp != kObjPath || IsStateMarker(t)) continue;
                counts[0] += t.fill != 0 && !t.issh;  // a shading is no path to MuPDF
                counts[1] += t.stroke;
                counts[2] += t.setclip != 0;
            }
            EXPECT_EQ(counts, traced[i]) << "page " << thepage;
        }
    }
    EXPECT_EQ(compared, 2);
}

}  // namespace
}  // namespace halvora
