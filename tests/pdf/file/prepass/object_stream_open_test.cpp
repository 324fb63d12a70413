// Opening a file of cross-reference and object streams: the pre-pass's plain copy is read from
// memory, so the opening needs no temporary folder, and objects that came from an object stream
// keep their mark for saving.
#include "prepass_test_support.h"

#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace halvora {
namespace {

using namespace prepass_test;

const std::string kContent = "0 0 m 40 40 l S";

// Catalog, content and object stream as plain objects; the page tree (2) and the page (3) packed
// in object stream 5; a cross-reference stream (6) lists them all.
std::string StreamsFile() {
    const std::string packed2 = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string packed3 = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 250 150] /Contents 4 0 R >>";
    const std::string header = "2 0 3 " + std::to_string(packed2.size() + 1) + " ";
    const std::string data = packed2 + "\n" + packed3;
    std::map<int, std::string> plain = {
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {4, "<< /Length " + std::to_string(kContent.size()) + " >>\nstream\n" + kContent + "\nendstream"},
        {5, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Length " +
                std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data + "\nendstream"},
    };
    std::string out = "%PDF-1.5\n";
    std::map<int, size_t> offsets;
    for (const auto& [n, body] : plain) {
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xrefAt = out.size();
    offsets[6] = xrefAt;
    std::string rows;
    const auto row = [&](int type, size_t f2, int f3) {
        rows += static_cast<char>(type);
        rows += static_cast<char>((f2 >> 8) & 0xFF);
        rows += static_cast<char>(f2 & 0xFF);
        rows += static_cast<char>(f3);
    };
    row(0, 0, 255);
    row(1, offsets[1], 0);
    row(2, 5, 0);
    row(2, 5, 1);
    row(1, offsets[4], 0);
    row(1, offsets[5], 0);
    row(1, offsets[6], 0);
    out += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 2 1] /Root 1 0 R /Length " + std::to_string(rows.size()) +
           " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return out;
}

// Points TMPDIR somewhere no folder can be made for the test's length.
class TemporaryFolderGone {
public:
    explicit TemporaryFolderGone(const std::string& where) {
        if (const char* v = std::getenv("TMPDIR")) saved_ = v;
        setenv("TMPDIR", where.c_str(), 1);
    }
    ~TemporaryFolderGone() {
        if (saved_) {
            setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TemporaryFolderGone(const TemporaryFolderGone&) = delete;
    TemporaryFolderGone& operator=(const TemporaryFolderGone&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(ObjectStreamOpen, OpensFromMemoryWithoutATemporaryFolderAndMarksPackedObjects) {
    ScratchDir dir;
    const std::string path = (dir / "streams.pdf").string();
    WriteBytes(path, Bytes(StreamsFile()));
    // A plain file where the temporary folder should be: nothing can be created beneath it.
    const std::string notafolder = (dir / "not-a-folder").string();
    WriteBytes(notafolder, Bytes("x"));
    TemporaryFolderGone gone(notafolder);

    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, path));
    EXPECT_TRUE(hs.messages.shown().empty());
    EXPECT_EQ(doc.opening.afilename, path);
    EXPECT_FALSE(doc.flags.modifieddocument);
    ASSERT_EQ(doc.pages.count, 1u);
    EXPECT_EQ(doc.pages[0].mediabox.x2, 250);
    ASSERT_TRUE(LoadPageContent(doc, doc.pages[0]));
    const TPageRec& page = doc.pages[0];
    EXPECT_EQ(std::string(page.content.begin(), page.content.begin() + page.contentlen).substr(0, kContent.size()),
              kContent);
    ASSERT_GT(doc.xref.aobs(), 4);
    for (const int n : {2, 3}) EXPECT_TRUE(doc.xref.objs[static_cast<size_t>(n)].packed) << n;
    for (const int n : {1, 4}) EXPECT_FALSE(doc.xref.objs[static_cast<size_t>(n)].packed) << n;
}

}  // namespace
}  // namespace halvora
