// A tiny file that names one object near the number cap: opening and saving cost what the file
// holds, not a table of millions of entries, through each road of the opening (classic table,
// cross-reference stream, repair by scanning).
#include "prepass_test_support.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace halvora {
namespace {

using namespace prepass_test;

constexpr int32_t kHigh = 8388000;
const std::string kContent = "0 0 m 9 9 l S";

std::string Objects(std::map<int32_t, int64_t>& offsets, const std::string& header) {
    const std::map<int32_t, std::string> bodies = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(kHigh) + " 0 R >>"},
        {kHigh, "<< /Length " + std::to_string(kContent.size()) + " >>\nstream\n" + kContent + "\nendstream"},
    };
    std::string out = header;
    for (const auto& [n, body] : bodies) {
        offsets[n] = static_cast<int64_t>(out.size());
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    return out;
}

std::string Row(int64_t offset) {
    char row[24];
    std::snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(offset));
    return row;
}

std::string ClassicTable() {
    std::map<int32_t, int64_t> at;
    std::string out = Objects(at, "%PDF-1.4\n");
    const size_t xref = out.size();
    out += "xref\n0 4\n0000000000 65535 f \n" + Row(at[1]) + Row(at[2]) + Row(at[3]);
    out += std::to_string(kHigh) + " 1\n" + Row(at[kHigh]);
    out += "trailer\n<< /Size " + std::to_string(kHigh + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
}

std::string CrossReferenceStream() {
    std::map<int32_t, int64_t> at;
    std::string out = Objects(at, "%PDF-1.5\n");
    const int64_t xref = static_cast<int64_t>(out.size());
    std::string rows;
    const auto row = [&rows](int type, int64_t field2, int field3) {
        rows += static_cast<char>(type);
        for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((field2 >> shift) & 0xFF);
        rows += static_cast<char>(field3 >> 8);
        rows += static_cast<char>(field3 & 0xFF);
    };
    row(0, 0, 65535);
    for (const int32_t n : {1, 2, 3, kHigh}) row(1, at[n], 0);
    row(1, xref, 0);
    out += std::to_string(kHigh + 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(kHigh + 2) +
           " /Index [0 4 " + std::to_string(kHigh) + " 2] /W [1 4 2] /Root 1 0 R /Length " +
           std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string WithoutTable() {
    std::map<int32_t, int64_t> at;
    return Objects(at, "%PDF-1.4\n") + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

TEST(NearTheCap, OneHighObjectNumberCostsWhatTheFileHolds) {
    ScratchDir dir;
    const std::pair<const char*, std::string> files[] = {
        {"classic.pdf", ClassicTable()},
        {"stream.pdf", CrossReferenceStream()},
        {"repair.pdf", WithoutTable()},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        WriteBytes(path, Bytes(bytes));

        // The pre-pass alone keeps its object table to the blocks the numbers fall in.
        PassRun run;
        ASSERT_EQ(run.LoadFile(path), 1);
        size_t visited = 0;
        for (const TPrepassObj& obj : run.state.objs) visited += obj.inuse ? 0 : 1;
        EXPECT_LT(visited, 5000u);
        EXPECT_EQ(Text(run.Plain()).find(std::string(1000, '0')), std::string::npos);

        HeadlessServices hs;
        DocumentState doc(hs.services());
        ASSERT_TRUE(openthePDFnow(doc, path));
        ASSERT_EQ(doc.pages.count, 1u);
        ASSERT_TRUE(LoadPageContent(doc, doc.pages[0]));
        const TPageRec& page = doc.pages[0];
        EXPECT_EQ(std::string(page.content.begin(), page.content.begin() + page.contentlen).substr(0, kContent.size()),
                  kContent);
        size_t entries = 0;
        for (const TXRefEntry& e : doc.xref.objs) entries += e.inuse ? 0 : 1;
        EXPECT_LT(entries, 5000u);

        // The save lists the numbers it writes, and the copy reads back with its content.
        const std::string saved = (dir / (std::string("saved-") + name)).string();
        ASSERT_EQ(SavePDFNEW(doc, saved), 1);
        const std::string copy = Text(ReadBytes(saved));
        EXPECT_LT(copy.size(), 20000u);
        EXPECT_NE(copy.find(std::to_string(kHigh) + " 0 obj"), std::string::npos);
        DocumentState back(hs.services());
        ASSERT_TRUE(openthePDFnow(back, saved));
        ASSERT_EQ(back.pages.count, 1u);
        ASSERT_TRUE(LoadPageContent(back, back.pages[0]));
        EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()).substr(0, kContent.size()),
                  kContent);
    }
    // Tables sized by the highest number took seconds here; what the files hold takes milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace halvora
