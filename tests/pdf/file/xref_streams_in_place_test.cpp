// Files of cross-reference streams and object streams opened by the classic reader itself: the
// table read from the streams where they stand, the objects of object streams placed after the
// file's bytes, updates along /Prev and hybrid tables, and the files left to the pre-pass.
#include "pdf/file/open_document.h"

#include "classic_pdf_builder.h"
#include "foundation/scratch_folder.h"
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::ScratchFolder;
using testing::WriteWholeFile;

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// An object stream holding the members in order; filter "" stores them uncompressed.
std::string ObjectStream(const std::vector<std::pair<int, std::string>>& members, const std::string& filter) {
    std::string header, bodies;
    for (const auto& [n, body] : members) {
        header += std::to_string(n) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
    }
    std::string data = header + bodies;
    if (filter == "/FlateDecode") data = Deflate(data);
    return "<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(header.size()) +
           (filter.empty() ? "" : " /Filter " + filter) + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
}

// One row of a cross-reference stream with /W [1 4 2].
struct Row {
    int num;
    int type;  // 0 free, 1 at an offset, 2 in an object stream
    int64_t field2;
    int field3 = 0;
};

// Appends cross-reference stream object num listing rows (an /Index run each row) and, after
// extra dictionary entries, returns where it starts. Its own row is added.
int64_t XRefStream(ClassicPdf& pdf, int num, std::vector<Row> rows, const std::string& extra) {
    const int64_t at = static_cast<int64_t>(pdf.text.size());
    rows.push_back({num, 1, at, 0});
    std::string data, index;
    int size = 0;
    for (const Row& r : rows) {
        data += static_cast<char>(r.type);
        for (int i = 3; i >= 0; --i) data += static_cast<char>((r.field2 >> (8 * i)) & 0xFF);
        data += static_cast<char>((r.field3 >> 8) & 0xFF);
        data += static_cast<char>(r.field3 & 0xFF);
        index += std::to_string(r.num) + " 1 ";
        size = std::max(size, r.num + 1);
    }
    pdf.Obj(num, "<< /Type /XRef /Size " + std::to_string(size) + " /W [1 4 2] /Index [" + index + "] " + extra +
                     " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    return at;
}

const std::string kContent = "0 0 m 40 40 l S";
const std::string kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

std::string Stream(const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string PageTree() { return "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"; }
std::string Page(int width) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
           " 150] /Resources << /Font << /F1 7 0 R >> >> /Contents 4 0 R >>";
}

// Catalog 1 and content 4 plain; page tree 2, page 3 and its font 7 in object stream 5 (filter as
// given); cross-reference stream 6.
ClassicPdf PackedFile(const std::string& filter, const std::string& extra = "/Root 1 0 R") {
    ClassicPdf pdf("%PDF-1.5\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(4, Stream(kContent));
    pdf.Obj(5, ObjectStream({{2, PageTree()}, {3, Page(250)}, {7, kFont}}, filter));
    const int64_t x = XRefStream(pdf, 6, {{0, 0, 0, 65535}, {1, 1, pdf.at[1]}, {2, 2, 5, 0}, {3, 2, 5, 1},
                                          {4, 1, pdf.at[4]}, {5, 1, pdf.at[5]}, {7, 2, 5, 2}}, extra);
    pdf.StartXRef(x);
    return pdf;
}

class XRefStreamsInPlace : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes, const char* name = "streams.pdf") {
        const auto file = folder_.path() / name;
        WriteWholeFile(file, bytes);
        return file.string();
    }

    std::string Content() {
        TPageRec& p = doc.pages[0];
        EXPECT_TRUE(LoadPageContent(doc, p));
        return std::string(p.content.begin(), p.content.begin() + p.contentlen);
    }

    // The bytes the look-up finds for object n, up to "endobj".
    std::string ObjectText(int32_t n) {
        const auto at = ObjectPosition(doc, n, 0);
        if (!at) return "(not found)";
        const std::string_view rest(reinterpret_cast<const char*>(doc.fb.fi) + *at, static_cast<size_t>(doc.fb.flen - *at));
        const size_t end = rest.find("endobj");
        std::string text(rest.substr(0, end));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    bool InUse(int32_t n) const { return n < doc.xref.aobs() && doc.xref.objs[static_cast<size_t>(n)].inuse; }
    bool Packed(int32_t n) const { return n < doc.xref.aobs() && doc.xref.objs[static_cast<size_t>(n)].packed; }

    ScratchFolder folder_;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(XRefStreamsInPlace, TheClassicReaderOpensTheFileWhereItStands) {
    for (const std::string filter : {"", "/FlateDecode"}) {
        SCOPED_TRACE("filter " + filter);
        const std::string original = PackedFile(filter).text;
        // The classic reader alone: no pre-pass, no copy of the file rewritten first.
        ASSERT_EQ(openfilenow(doc, Write(original)), kOpenRead);
        EXPECT_FALSE(hs.messages.errorShown());
        ASSERT_EQ(doc.pages.count, 1u);
        EXPECT_EQ(doc.pages[0].mediabox.x2, 250);
        EXPECT_EQ(Content(), kContent + "\n");
        // The file's own bytes come first in the buffer, its plain objects where they stand.
        ASSERT_GE(doc.fb.FileBytes().size(), original.size());
        EXPECT_EQ(std::string(doc.fb.FileBytes().begin(), doc.fb.FileBytes().begin() + static_cast<std::ptrdiff_t>(original.size())),
                  original);
        EXPECT_EQ(doc.xref.objs[1].offset, static_cast<int32_t>(PackedFile(filter).at[1]));
        // The members are read as the stream holds them and keep their mark for the save.
        EXPECT_EQ(ObjectText(3), Page(250));
        EXPECT_EQ(ObjectText(2), PageTree());
        EXPECT_EQ(ObjectText(7), kFont);
        EXPECT_TRUE(Packed(2) && Packed(3) && Packed(7));
        EXPECT_FALSE(Packed(1) || Packed(4));
        // The object stream and the cross-reference stream are structure, not content.
        EXPECT_FALSE(InUse(5));
        EXPECT_FALSE(InUse(6));
        EXPECT_EQ(doc.opening.PDFVersionBox, 1);
        // A sound file is not taken for one repaired by scanning (SHRINK keeps such a source when
        // its output comes out larger), and a number the table lacks sends for no scan.
        EXPECT_FALSE(doc.xref.alreadyscanned);
        EXPECT_FALSE(findobjstart(doc, 40, 0));
        EXPECT_FALSE(doc.xref.alreadyscanned);
    }
}

// PackedFile with a second object stream 8 (filter as given) holding objects 9 and 10, which
// nothing refers to: the opening never asks for them.
std::string FileWithALateStream(const std::string& filter) {
    ClassicPdf pdf("%PDF-1.5\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(4, Stream(kContent));
    pdf.Obj(5, ObjectStream({{2, PageTree()}, {3, Page(250)}, {7, kFont}}, "/FlateDecode"));
    pdf.Obj(8, ObjectStream({{9, "<< /Late (nine) >>"}, {10, "(ten)"}}, filter));
    const int64_t x = XRefStream(pdf, 6, {{0, 0, 0, 65535}, {1, 1, pdf.at[1]}, {2, 2, 5, 0}, {3, 2, 5, 1},
                                          {4, 1, pdf.at[4]}, {5, 1, pdf.at[5]}, {7, 2, 5, 2}, {8, 1, pdf.at[8]},
                                          {9, 2, 8, 0}, {10, 2, 8, 1}}, "/Root 1 0 R");
    pdf.StartXRef(x);
    return pdf.text;
}

TEST_F(XRefStreamsInPlace, AnObjectStreamIsDecodedWhenOneOfItsObjectsIsFirstAskedFor) {
    ASSERT_EQ(openfilenow(doc, Write(FileWithALateStream("/FlateDecode"))), kOpenRead);
    ASSERT_EQ(doc.pages.count, 1u);
    // The opening needed the page tree's stream, not the other one.
    EXPECT_FALSE(InUse(5));
    EXPECT_TRUE(InUse(8));
    EXPECT_EQ(doc.xref.objs[9].kind, 2);
    const uint8_t* const buffer = doc.fb.FileBytes().data();
    const size_t before = doc.fb.FileBytes().size();

    // Asked for while the lexer was turned from a content stream to the file with the length the
    // file had then, as the interpreter does for a resource.
    const std::string content = "q Q";
    {
        const LexerRedirect view(doc.fb, reinterpret_cast<const uint8_t*>(content.data()),
                                 static_cast<int32_t>(content.size()));
        doc.fb.Point(buffer, static_cast<int32_t>(before));
        EXPECT_TRUE(findobjstart(doc, 10, 0));
        EXPECT_EQ(doc.fb.ReadToken(), "(ten)");
    }
    // Both objects were placed behind the others without moving the buffer, and the lexer sees
    // them wherever it was given back the file.
    EXPECT_EQ(doc.fb.FileBytes().data(), buffer);
    EXPECT_GT(doc.fb.FileBytes().size(), before);
    EXPECT_EQ(doc.fb.flen, static_cast<int32_t>(doc.fb.FileBytes().size()));
    EXPECT_EQ(ObjectText(9), "<< /Late (nine) >>");
    EXPECT_EQ(ObjectText(10), "(ten)");
    EXPECT_FALSE(InUse(8));
    EXPECT_TRUE(Packed(9) && Packed(10));
    // Decoded once: asking again places nothing more.
    const size_t after = doc.fb.FileBytes().size();
    EXPECT_EQ(ObjectText(9), "<< /Late (nine) >>");
    EXPECT_EQ(doc.fb.FileBytes().size(), after);
}

TEST_F(XRefStreamsInPlace, ASaveWritesTheObjectsOfStreamsNotDecodedYet) {
    ASSERT_TRUE(openthePDFnow(doc, Write(FileWithALateStream(""))));
    ASSERT_EQ(doc.xref.objs[9].kind, 2);
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    DocumentState back{hs.services()};
    ASSERT_EQ(openfilenow(back, Write(saved, "saved.pdf")), kOpenRead);
    for (const auto& [n, body] : std::map<int32_t, std::string>{{9, "<< /Late (nine) >>"}, {10, "(ten)"}}) {
        const auto at = ObjectPosition(back, n, 0);
        ASSERT_TRUE(at) << n;
        back.fb.SetLexPos(*at);
        EXPECT_EQ(back.fb.ReadToken(), body.substr(0, body.find(' '))) << n;
        EXPECT_TRUE(back.xref.objs[static_cast<size_t>(n)].packed) << n;
    }
}

TEST_F(XRefStreamsInPlace, AStreamTheOpeningDoesNotNeedLosesOnlyItsOwnObjectsWhenItDoesNotDecode) {
    ASSERT_EQ(openfilenow(doc, Write(FileWithALateStream("/NoSuchDecode"))), kOpenRead);
    ASSERT_EQ(doc.pages.count, 1u);
    EXPECT_EQ(Content(), kContent + "\n");
    EXPECT_EQ(ObjectText(9), "(not found)");
    EXPECT_EQ(ObjectText(10), "(not found)");
    EXPECT_EQ(ObjectText(7), kFont);
    EXPECT_FALSE(hs.messages.errorShown());
}

TEST_F(XRefStreamsInPlace, TheSaveWritesTheMembersOnceAndTheOldStreamsNot) {
    ASSERT_TRUE(openthePDFnow(doc, Write(PackedFile("").text)));
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    // The font goes into a new object stream (the page tree and the page are written anew): the
    // old stream is not copied beside it, and the one table is the new cross-reference stream.
    const auto count = [&saved](std::string_view what) {
        size_t n = 0;
        for (size_t at = saved.find(what); at != std::string::npos; at = saved.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("/Type /ObjStm"), 1u);
    EXPECT_EQ(count("/Type /XRef"), 1u);
    EXPECT_EQ(count("/BaseFont /Helvetica"), 0u) << "the font was written outside an object stream";

    DocumentState back{hs.services()};
    ASSERT_TRUE(openthePDFnow(back, Write(saved, "saved.pdf")));
    ASSERT_EQ(back.pages.count, 1u);
    EXPECT_EQ(back.pages[0].mediabox.x2, 250);
    ASSERT_LT(7, back.xref.aobs());
    EXPECT_TRUE(back.xref.objs[7].packed);
}

TEST_F(XRefStreamsInPlace, UpdatesAndHybridTablesGiveTheNewestObject) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
    };
    std::vector<Case> cases;
    {
        // An update whose stream gives the page a plain object of its own; /Prev leads to the
        // original stream, which lists it packed.
        ClassicPdf pdf = PackedFile("/FlateDecode");
        const int64_t older = std::stoll(pdf.text.substr(pdf.text.rfind("startxref\n") + 10));
        pdf.Obj(3, Page(300));
        const int64_t x = XRefStream(pdf, 7, {{3, 1, pdf.at[3]}}, "/Root 1 0 R /Prev " + std::to_string(older));
        pdf.StartXRef(x);
        cases.push_back({"plain update of a packed page", pdf.text, 300});
    }
    {
        // The reverse: the update packs a new page into a second object stream.
        ClassicPdf pdf = PackedFile("");
        const int64_t older = std::stoll(pdf.text.substr(pdf.text.rfind("startxref\n") + 10));
        pdf.Obj(8, ObjectStream({{3, Page(320)}}, "/FlateDecode"));
        const int64_t x = XRefStream(pdf, 7, {{3, 2, 8, 0}, {8, 1, pdf.at[8]}}, "/Root 1 0 R /Prev " + std::to_string(older));
        pdf.StartXRef(x);
        cases.push_back({"packed update of a packed page", pdf.text, 320});
    }
    {
        // A hybrid file: the classic table lists the plain objects, the stream its /XRefStm
        // names lists the packed ones.
        ClassicPdf pdf("%PDF-1.5\n");
        pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Obj(4, Stream(kContent));
        pdf.Obj(5, ObjectStream({{2, PageTree()}, {3, Page(280)}}, "/FlateDecode"));
        const int64_t stm = XRefStream(pdf, 6, {{2, 2, 5, 0}, {3, 2, 5, 1}}, "");
        const int64_t x = pdf.XRef({{0, 'f', 0, 65535}, {1}, {4}, {5}},
                                   "<< /Size 7 /Root 1 0 R /XRefStm " + std::to_string(stm) + " >>");
        pdf.StartXRef(x);
        cases.push_back({"hybrid", pdf.text, 280});
        // The hybrid file updated with a cross-reference stream: its /Prev leads to the classic
        // table, whose /XRefStm stream alone lists the page tree and the page.
        pdf.Obj(4, Stream(kContent));
        const int64_t update = XRefStream(pdf, 8, {{4, 1, pdf.at[4]}}, "/Root 1 0 R /Prev " + std::to_string(x));
        pdf.StartXRef(update);
        cases.push_back({"hybrid updated with a stream", pdf.text, 280});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(openfilenow(doc, Write(c.bytes)), kOpenRead);
        ASSERT_EQ(doc.pages.count, 1u);
        EXPECT_EQ(doc.pages[0].mediabox.x2, c.width);
        EXPECT_EQ(Content(), kContent + "\n");
    }
}

TEST_F(XRefStreamsInPlace, FilesThatNeedThePrePassAreLeftToIt) {
    ClassicPdf empty("%PDF-1.5\n");
    empty.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    empty.StartXRef(XRefStream(empty, 2, {}, "/Root 1 0 R"));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"encrypted", PackedFile("", "/Root 1 0 R /Encrypt 9 0 R /ID [<01> <01>]").text},
        {"object stream that does not decode", PackedFile("/NoSuchDecode").text},
        {"table that names no catalog", PackedFile("", "").text},
        // Its rows miss the catalog: only a scan of the whole file finds it.
        {"table without the catalog", empty.text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openfilenow(doc, Write(c.bytes)), kOpenGaveUp);
        EXPECT_EQ(doc.pages.count, 0u);
        EXPECT_FALSE(hs.messages.errorShown());
    }
}

}  // namespace
}  // namespace halvora
