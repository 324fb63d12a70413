// A file that keeps its objects in object streams is saved as compactly as it was read: those
// objects go into object streams again and the table becomes a cross-reference stream; a file of
// classic objects keeps its classic table.
#include "save_fixture.h"

#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/object_streams_writer.h"

#include <algorithm>

namespace halvora::testing {
namespace {

// One page with `count` link annotations; the catalog, the page tree, the page and the
// annotations lie in one compressed object stream, the content stream is a classic object.
std::string ObjectStreamFile(int count) {
    const int stream = count + 5, table = count + 6;
    std::string offsets, bodies, annots;
    std::vector<int> members{1, 2, 3};
    for (int n = 5; n < count + 5; ++n) members.push_back(n);
    for (int n = 5; n < count + 5; ++n) annots += std::to_string(n) + " 0 R ";
    for (const int n : members) {
        std::string body;
        if (n == 1) body = "<< /Type /Catalog /Pages 2 0 R >>";
        if (n == 2) body = "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>";
        if (n == 3) body = "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Contents 4 0 R /Annots [ " + annots + "] >>";
        if (n >= 5) {
            body = "<< /Type /Annot /Subtype /Link /Rect [ 10 " + std::to_string(n) +
                   " 20 30 ] /Border [ 0 0 0 ] /A << /S /URI /URI (https://example.com/" + std::to_string(n) + ") >> >>";
        }
        offsets += std::to_string(n) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
    }
    const std::string packed = ZlibCompress(offsets + bodies);
    ClassicPdf pdf("%PDF-1.5\n");
    pdf.Obj(4, StreamObj("0 0 m 100 100 l S"));
    pdf.Obj(stream, "<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " +
                        std::to_string(offsets.size()) + " /Filter /FlateDecode /Length " + std::to_string(packed.size()) +
                        " >>\nstream\n" + packed + "\nendstream");
    // Rows of W [1 4 2] for 0 .. table.
    std::string rows;
    auto row = [&rows](int type, int64_t field2, int field3) {
        rows += static_cast<char>(type);
        for (int i = 3; i >= 0; --i) rows += static_cast<char>((field2 >> (8 * i)) & 0xFF);
        rows += static_cast<char>((field3 >> 8) & 0xFF);
        rows += static_cast<char>(field3 & 0xFF);
    };
    const int64_t tablepos = static_cast<int64_t>(pdf.text.size());
    for (int n = 0; n <= table; ++n) {
        const auto member = std::find(members.begin(), members.end(), n);
        if (n == 0) {
            row(0, 0, 65535);
        } else if (member != members.end()) {
            row(2, stream, static_cast<int>(member - members.begin()));
        } else if (n == table) {
            row(1, tablepos, 0);
        } else {
            row(1, pdf.at[n], 0);
        }
    }
    pdf.Obj(table, "<< /Type /XRef /Size " + std::to_string(table + 1) + " /W [ 1 4 2 ] /Root 1 0 R /Length " +
                       std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream");
    pdf.StartXRef(tablepos);
    return pdf.text;
}

class ObjectStreamsSave : public SaveFixture {};

TEST_F(ObjectStreamsSave, PackedObjectsAreWrittenOnceIntoObjectStreams) {
    const std::string original = ObjectStreamFile(400);
    WriteFile(Path("packed.pdf"), original);
    ASSERT_TRUE(openthePDFnow(doc, Path("packed.pdf")));
    ASSERT_EQ(doc.pages.count, 1u);
    ASSERT_EQ(doc.pages[0].comments.count, 400u);
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    // Written as plain objects the 400 annotations alone take four times the original's bytes.
    EXPECT_LT(saved.size(), 2 * original.size()) << "original " << original.size() << ", saved " << saved.size();
    EXPECT_EQ(saved.substr(0, 9), "%PDF-1.5\r");
    EXPECT_EQ(saved.find("/Subtype /Link"), std::string::npos) << "an annotation was written outside the object streams";
    EXPECT_EQ(saved.find("trailer"), std::string::npos);
    EXPECT_NE(saved.find("/Type /XRef"), std::string::npos);
    EXPECT_NE(saved.find("/Root 1 0 R"), std::string::npos);
    // The content stream stays a classic object, copied as it was.
    EXPECT_NE(saved.find("4 0 obj\r<< /Length 17 >>\nstream\n0 0 m 100 100 l S\nendstream"), std::string::npos);

    WriteFile(Path("saved.pdf"), saved);
    ASSERT_TRUE(openthePDFnow(back, Path("saved.pdf")));
    ASSERT_EQ(back.pages.count, 1u);
    ASSERT_EQ(back.pages[0].comments.count, 400u);
    EXPECT_EQ(back.pages[0].comments[399].comobj, 404);
    ASSERT_TRUE(LoadPageContent(back, back.pages[0]));
    EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()), "0 0 m 100 100 l S\n");
    // Saved again, nothing is unpacked or doubled on the way (the annotations unpacked would add
    // some 30 KB): the file grows by the two form fonts every save writes, about 1.5 KB.
    std::string again;
    ASSERT_TRUE(SavePDFToMemory(back, again));
    EXPECT_LT(again.size(), saved.size() + 2048);
}

TEST_F(ObjectStreamsSave, ClassicFileKeepsItsClassicTable) {
    ClassicPdf pdf("%PDF-1.4\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
    const std::string original = Finish(pdf, 4);
    WriteFile(Path("classic.pdf"), original);
    ASSERT_TRUE(openthePDFnow(doc, Path("classic.pdf")));
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_NE(saved.find("\rxref\r"), std::string::npos);
    EXPECT_NE(saved.find("\ntrailer\r<<"), std::string::npos);
    EXPECT_EQ(saved.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(saved.find("/XRef"), std::string::npos);
}

TEST(XRefStreamRows, TypesWidthsAndSubsections) {
    // Entry 0, an object at byte 70000 (three bytes), a gap, then two objects in stream 9 at
    // indices 0 and 300 (two bytes).
    const std::vector<TNewXRefEntry> table{
        {0, 0, 65535, false, 0}, {1, 70000, 0, true, 0}, {5, 0, 0, true, 9}, {6, 300, 0, true, 9}};
    const XRefStreamRows rows = FormatXRefStreamRows(table);
    EXPECT_EQ(rows.index, "0 2 5 2");
    EXPECT_EQ(rows.w2, 3);
    EXPECT_EQ(rows.w3, 2);
    const std::string expected("\x00\x00\x00\x00\xFF\xFF"
                               "\x01\x01\x11\x70\x00\x00"
                               "\x02\x00\x00\x09\x00\x00"
                               "\x02\x00\x00\x09\x01\x2C",
                               24);
    EXPECT_EQ(rows.data, expected);
}

}  // namespace
}  // namespace halvora::testing
