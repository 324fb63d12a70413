// The cross-reference table: sections along the /Prev chain, the repairs by nearest "xref" word
// and by scanning the whole file, and the look-up every reader goes through.
#include "pdf/file/xref_table.h"

#include "model/document_state.h"
#include "classic_pdf_builder.h"
#include "pdf/file/file_window.h"
#include "foundation/scratch_folder.h"
#include "platform/headless_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace halvora {
namespace {

using testing::AllRows;
using testing::ClassicPdf;
using testing::XRefRow;

// A document over the given bytes, as the opening leaves it before the chain is read.
class XRefTest : public ::testing::Test {
protected:
    void Load(const std::string& bytes) {
        doc_ = std::make_unique<DocumentState>(hs_.services());
        doc_->fb.Load(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    void Load(const ClassicPdf& pdf) { Load(pdf.text); }

    // The same bytes in a file on disk, mapped as the opening maps a file.
    void LoadMapped(const std::string& bytes) {
        doc_.reset();
        const auto file = folder_.path() / ("mapped" + std::to_string(files_++) + ".pdf");
        testing::WriteWholeFile(file, bytes);
        const int fd = open(file.c_str(), O_RDONLY);
        MappedFile mapped = MappedFile::Map(fd, bytes.size());
        if (fd >= 0) close(fd);
        ASSERT_TRUE(mapped.mapped());
        doc_ = std::make_unique<DocumentState>(hs_.services());
        doc_->fb.LoadMapped(std::move(mapped));
    }
    void Load(const std::string& bytes, bool mapped) {
        if (mapped) {
            LoadMapped(bytes);
        } else {
            Load(bytes);
        }
    }

    // Every entry of the table as "number:in use:offset", and whether the file was scanned.
    std::string TableState() {
        std::string state = xref().alreadyscanned ? "scanned" : "not scanned";
        for (int32_t i = 0; i < xref().aobs(); ++i) {
            const TXRefEntry& e = xref().objs[static_cast<size_t>(i)];
            state += " " + std::to_string(i) + ":" + (e.inuse ? "1" : "0") + ":" + std::to_string(e.offset);
        }
        return state;
    }

    // The chain and the check, as the opening runs them.
    void ReadTable(int64_t p) {
        ReadXRefChain(*doc_, static_cast<int32_t>(p));
        CheckXRefTable(*doc_);
    }

    // The /Id of object n as findobjstart reaches it, or "missing".
    std::string IdOf(int32_t n) {
        if (!findobjstart(*doc_, n, 0)) return "missing";
        if (doc_->fb.ReadToken() != "<<" || doc_->fb.ReadToken() != "/Id") return "not a header";
        return doc_->fb.ReadToken();
    }

    DocumentState& doc() { return *doc_; }
    XRefState& xref() { return doc_->xref; }

private:
    HeadlessServices hs_;
    testing::ScratchFolder folder_;
    int files_ = 0;
    std::unique_ptr<DocumentState> doc_;
};

// Three objects with /Id 1, 2, 3 and one section listing them.
ClassicPdf ThreeObjects(int64_t& xrefpos) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Id 1 /Type /Catalog /Pages 2 0 R>>").Obj(2, "<</Id 2>>").Obj(3, "<</Id 3>>");
    xrefpos = pdf.XRef(AllRows(3), "<</Size 4 /Root 1 0 R>>");
    return pdf;
}

TEST_F(XRefTest, AGoodTableFindsEveryObjectWithoutScanning) {
    int64_t xrefpos = 0;
    ClassicPdf pdf = ThreeObjects(xrefpos);
    pdf.StartXRef(xrefpos);
    Load(pdf);
    ReadTable(xrefpos);
    EXPECT_FALSE(doc().parse.er);
    EXPECT_FALSE(xref().alreadyscanned);
    EXPECT_EQ(xref().aobs(), 4);
    EXPECT_EQ(IdOf(1), "1");
    EXPECT_EQ(IdOf(2), "2");
    EXPECT_EQ(IdOf(3), "3");
    EXPECT_TRUE(xref().rootsetted);
    EXPECT_EQ(xref().rootobj, 1);
    EXPECT_FALSE(xref().alreadyscanned);
}

TEST_F(XRefTest, TheTableGrowsOnlyAsFarAsTheRowsNeed) {
    ClassicPdf pdf;
    for (int i = 1; i <= 1000; ++i) pdf.Obj(i, "<</Id " + std::to_string(i) + ">>");
    const int64_t xrefpos = pdf.XRef(AllRows(1000), "<</Size 1001 /Root 1 0 R>>");
    Load(pdf.StartXRef(xrefpos));
    ReadTable(xrefpos);
    EXPECT_EQ(xref().aobs(), 1001);
    EXPECT_LE(std::distance(xref().objs.begin(), xref().objs.end()), 2048);
    EXPECT_EQ(IdOf(1000), "1000");
}

// The chain's start position may be off: a few bytes before "xref" is read in place, anything else
// finds the nearest "xref" word.
TEST_F(XRefTest, AStartPositionThatIsOffFindsTheSection) {
    struct Case {
        const char* name;
        int64_t shift;  // added to the true position of "xref"
    } cases[] = {
        {"exact", 0},
        {"three bytes before", -3},
        {"inside the table", 40},
        {"inside the trailer", 90},
        {"far before", -60},
        {"past the end", 100000},
        {"negative", -100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t xrefpos = 0;
        ClassicPdf pdf = ThreeObjects(xrefpos);
        pdf.StartXRef(xrefpos);
        Load(pdf);
        ReadTable(xrefpos + c.shift);
        EXPECT_FALSE(doc().parse.er);
        EXPECT_EQ(IdOf(1), "1");
        EXPECT_EQ(IdOf(3), "3");
        EXPECT_EQ(xref().rootobj, 1);
        EXPECT_FALSE(xref().alreadyscanned);
    }
}

TEST_F(XRefTest, AFileWithoutAnyXRefWordSetsTheErrorFlag) {
    Load(std::string("%PDF-1.4\n1 0 obj\n<</Id 1>>\nendobj\ntrailer\n<</Root 1 0 R>>\n%%EOF\n"));
    ReadXRefChain(doc(), 9);
    EXPECT_TRUE(doc().parse.er);
    EXPECT_FALSE(xref().rootsetted);
}

// Offsets that do not land on their object's header start one rescan, which finds every object.
TEST_F(XRefTest, OffsetsOffByAFewBytesAreRepairedByScanning) {
    struct Case {
        const char* name;
        int object;    // 0: all objects
        int64_t delta;
    } cases[] = {
        {"one offset 2 bytes late", 2, 2},
        {"one offset 3 bytes early", 3, -3},
        {"one offset past the end", 2, 1000000},
        {"one offset on another object", 1, 0},  // patched below to object 3's header
        {"all offsets 5 bytes late", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>").Obj(2, "<</Id 2>>").Obj(3, "<</Id 3>>");
        std::vector<XRefRow> rows = AllRows(3);
        for (XRefRow& r : rows) {
            if (r.num == 0 || (c.object != 0 && r.num != c.object)) continue;
            r.offset = pdf.at[r.num] + c.delta;
        }
        if (std::string(c.name) == "one offset on another object") rows[1].offset = pdf.at[3];
        const int64_t xrefpos = pdf.XRef(rows, "<</Size 4 /Root 1 0 R>>");
        pdf.StartXRef(xrefpos);
        Load(pdf);
        ReadTable(xrefpos);
        EXPECT_TRUE(xref().alreadyscanned);
        EXPECT_FALSE(doc().parse.er);
        EXPECT_EQ(IdOf(1), "1");
        EXPECT_EQ(IdOf(2), "2");
        EXPECT_EQ(IdOf(3), "3");
    }
}

TEST_F(XRefTest, AHeaderWithoutTheObjKeywordStartsNoObject) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Id 1>>").Obj(3, "<</Id 3>>");
    const int64_t damaged = static_cast<int64_t>(pdf.text.size());
    pdf.Raw("2 0 xbj\n<</Id 2>>\nendobj\n");
    const int64_t xrefpos = pdf.XRef({{0, 'f'}, {1}, {2, 'n', damaged}, {3}}, "<</Size 4 /Root 1 0 R>>");
    Load(pdf.StartXRef(xrefpos));
    ReadTable(xrefpos);
    EXPECT_TRUE(xref().alreadyscanned);
    EXPECT_EQ(IdOf(2), "missing");
    EXPECT_EQ(IdOf(1), "1");
    EXPECT_EQ(IdOf(3), "3");
}

// The check reads headers laid out as writers write them from their bytes and others by their
// tokens: either way a header is the object's number, a generation and the whole keyword "obj".
TEST_F(XRefTest, TheCheckTakesEveryLayoutOfAHeaderAsItsTokensRead) {
    struct Case {
        const char* header;
        bool scans;
    } cases[] = {
        {"2 0 obj\n", false},          {"2 0 obj<<", false},         {"2 0 obj\r\n", false},
        {"0002 00000 obj ", false},     {"2  0\tobj\n", false},      {"2 0 obj%c\n", false},
        {"2 0 objx\n", true},          {"3 0 obj\n", true},          {"2 0 ob\n", true},
        {"2147483650 0 obj\n", true},  {"+2 0 obj\n", false},        {"2 0 0 obj\n", true},
        {"%c\n2 0 obj\n", false},      {" 2 0 obj\n", true},        {"2 0 obj\f", false},
        {"12 0 obj\n", true},          {"2 00000 obj<<", false},      {"2 000000 obj\n", false},
    };
    // A file on disk is mapped, and the check reads its headers from the file, not the mapping.
    for (const bool mapped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.header) + (mapped ? " mapped" : " in memory"));
            ClassicPdf pdf;
            pdf.Obj(1, "<</Id 1>>");
            const int64_t at = static_cast<int64_t>(pdf.text.size());
            pdf.Raw(std::string(c.header) + "<</Id 2>>\nendobj\n");
            const int64_t xrefpos = pdf.XRef({{0, 'f'}, {1}, {2, 'n', at}}, "<</Size 3 /Root 1 0 R>>");
            Load(pdf.StartXRef(xrefpos).text, mapped);
            ReadTable(xrefpos);
            EXPECT_EQ(xref().alreadyscanned, c.scans);
            EXPECT_EQ(IdOf(1), "1");
        }
    }
}

// The check reads the headers in file order but acts as a walk over the table in number order:
// rows at offset 0 numbered below the first wrong row are taken as unused, the rows after that
// one are left as they are. (The scan, which would reset every row, has run already here.)
TEST_F(XRefTest, TheCheckActsInNumberOrderWhateverTheFileOrder) {
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped" : "in memory");
        ClassicPdf pdf;
        const int64_t early = static_cast<int64_t>(pdf.text.size());
        pdf.Raw("JUNK\n");
        pdf.Obj(5, "<</Id 5>>").Obj(1, "<</Id 1>>");
        const int64_t late = static_cast<int64_t>(pdf.text.size());
        pdf.Raw("JUNK\n");
        // Row 6 is wrong first in the file, row 3 first in the table.
        const int64_t xrefpos = pdf.XRef(
            {{0, 'f'}, {1}, {2, 'n', 0}, {3, 'n', late}, {4, 'n', 0}, {5}, {6, 'n', early}, {7, 'n', 0}},
            "<</Size 8 /Root 1 0 R>>");
        Load(pdf.StartXRef(xrefpos).text, mapped);
        ReadXRefChain(doc(), static_cast<int32_t>(xrefpos));
        xref().alreadyscanned = true;
        CheckXRefTable(doc());
        EXPECT_TRUE(xref().objs[1].inuse);
        EXPECT_FALSE(xref().objs[2].inuse);
        EXPECT_TRUE(xref().objs[3].inuse);
        EXPECT_TRUE(xref().objs[4].inuse);
        EXPECT_TRUE(xref().objs[6].inuse);
        EXPECT_TRUE(xref().objs[7].inuse);
    }
}

// A file on disk gives the table the check gives the same bytes in memory: headers spread over a
// long file and read through a moving window of it (some straddling where a window ends), rows out
// of file order, and rows at or past the end of the file.
TEST_F(XRefTest, AMappedFileIsCheckedAsTheSameBytesInMemory) {
    struct Case {
        const char* name;
        std::string file;
        int64_t xrefpos;
        bool scans;
    };
    std::vector<Case> cases;
    {
        // Two hundred headers a varying kilobyte or so apart, listed from last to first.
        ClassicPdf pdf;
        std::vector<XRefRow> rows{{0, 'f', 0, 65535}};
        for (int i = 1; i <= 200; ++i) {
            pdf.Obj(201 - i, "<</Id " + std::to_string(201 - i) + ">>");
            pdf.Raw("%" + std::string(static_cast<size_t>(950 + (i * 37) % 113), 'x') + "\n");
        }
        for (int i = 1; i <= 200; ++i) rows.push_back({i});
        const int64_t xrefpos = pdf.XRef(rows, "<</Size 201 /Root 1 0 R>>");
        cases.push_back({"long file", pdf.StartXRef(xrefpos).text, xrefpos, false});
    }
    for (const int64_t fromEnd : {1, 3, 0, -5}) {
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>").Obj(2, "<</Id 2>>");
        std::string tail = "startxref\n";
        // Row 2 points fromEnd bytes before the end of the whole file (past it when negative).
        const auto rowsFor = [&](int64_t end) {
            return std::vector<XRefRow>{{0, 'f', 0, 65535}, {1}, {2, 'n', end - fromEnd}};
        };
        ClassicPdf probe = pdf;
        const int64_t xrefpos = probe.XRef(rowsFor(0), "<</Size 3 /Root 1 0 R>>");
        const int64_t end = static_cast<int64_t>(probe.StartXRef(xrefpos).text.size());
        pdf.XRef(rowsFor(end), "<</Size 3 /Root 1 0 R>>");
        pdf.StartXRef(xrefpos);
        ASSERT_EQ(static_cast<int64_t>(pdf.text.size()), end);
        cases.push_back({"a row near the end", pdf.text, xrefpos, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.file, false);
        ReadTable(c.xrefpos);
        const std::string inMemory = TableState();
        EXPECT_EQ(xref().alreadyscanned, c.scans);
        LoadMapped(c.file);
        ReadTable(c.xrefpos);
        EXPECT_EQ(TableState(), inMemory);
        EXPECT_EQ(IdOf(1), "1");
        EXPECT_EQ(IdOf(2), "2");
    }
}

// Looking an object up leaves the lexer where reading the header's three tokens leaves it,
// whether the header is passed over from its bytes (as writers lay it out) or token by token:
// readers go on from there with the object's first token or raw word.
TEST_F(XRefTest, ALookUpLeavesTheLexerWhereTheHeaderTokensEnd) {
    const std::string headers[] = {
        "2 0 obj\n<<",  "2 0 obj<<",      "2 0 obj\r\n\r\n\t <<", "2 0 obj [",  "2 0 obj\n\n%c\n<<",
        "2 0 obj%c\n<<", "2  0 obj\n<<",   "02 0 obj (",          "2 0 obj\n", "2 0 obj   ",
        // White space after the keyword beyond what a look-up through a window holds of the file.
        "2 0 obj\n" + std::string(70000, ' ') + "<<",
    };
    // Object 2 stands at the end of the file, so that a header ending it is read too: the
    // table is written once to learn where that is.
    const auto file = [](int64_t at2, int64_t& xrefpos) {
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>");
        xrefpos = pdf.XRef({{0, 'f'}, {1}, {2, 'n', at2}}, "<</Size 3 /Root 1 0 R>>");
        pdf.StartXRef(xrefpos);
        return pdf.text;
    };
    int64_t xrefpos = 0;
    const auto at = static_cast<int32_t>(file(0, xrefpos).size());
    // A look-up through a window over the file is one too, in memory or mapped from a file.
    for (const bool mapped : {false, true}) {
        for (const std::string& header : headers) {
            SCOPED_TRACE(::testing::PrintToString(header.substr(0, 20)) + (mapped ? " mapped" : " in memory"));
            Load(file(at, xrefpos) + header, mapped);
            ReadTable(xrefpos);
            FileBuffer& fb = doc().fb;
            doc().fb.SetLexPos(at);
            for (int k = 0; k < 3; ++k) doc().fb.ReadToken();
            const int32_t byTokens = fb.fpos;
            ASSERT_TRUE(findobjstart(doc(), 2, 0));
            EXPECT_EQ(fb.fpos, byTokens);
            FileWindow window(std::span<const uint8_t>(fb.fi, static_cast<size_t>(fb.flen)));
            fb.SetLexPos(0);
            ASSERT_TRUE(findobjstart(doc(), 2, 0, window));
            EXPECT_EQ(fb.fpos, byTokens);
            // Looked up through the window again, after an object before it.
            ASSERT_TRUE(findobjstart(doc(), 1, 0, window));
            ASSERT_TRUE(findobjstart(doc(), 2, 0, window));
            EXPECT_EQ(fb.fpos, byTokens);
        }
    }
}

TEST_F(XRefTest, APrependedHeaderShiftingEveryOffsetIsRepaired) {
    int64_t xrefpos = 0;
    ClassicPdf pdf = ThreeObjects(xrefpos);
    pdf.StartXRef(xrefpos);
    Load("JUNK-LINE\n" + pdf.text);
    ReadTable(xrefpos);
    EXPECT_FALSE(doc().parse.er);
    EXPECT_TRUE(xref().alreadyscanned);
    EXPECT_EQ(IdOf(1), "1");
    EXPECT_EQ(IdOf(2), "2");
    EXPECT_EQ(IdOf(3), "3");
    EXPECT_EQ(xref().objs[2].offset, pdf.at[2] + 10);
}

// Rows at offset 0 (as some writers leave unused numbers): they are not in use, whatever the
// lexer finds behind the header comment, and checking goes on with the rows after them, so a
// sound table is kept and a broken row further on is still repaired. An object that truly
// begins at byte 0 stays in use.
TEST_F(XRefTest, RowsAtOffsetZeroAreUnusedAndCheckingGoesOn) {
    struct Case {
        const char* name;
        const char* start;
        bool brokenAfter;
        bool rescans;
    } cases[] = {
        {"header comment, first object behind it", "%PDF-1.4\n", false, false},
        {"junk behind the header comment", "%PDF-1.4\nJUNK\n", false, false},
        {"a broken row after the zero rows", "%PDF-1.4\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicPdf pdf(c.start);
        pdf.Obj(1, "<</Id 1 /Type /Catalog>>").Obj(4, "<</Id 4>>");
        std::vector<XRefRow> rows = AllRows(1);
        rows.push_back({2, 'n', 0});
        rows.push_back({3, 'n', 0});
        rows.push_back({4, 'n', c.brokenAfter ? pdf.at[4] + 3 : -1});
        const int64_t xrefpos = pdf.XRef(rows, "<</Size 5 /Root 1 0 R>>");
        Load(pdf.StartXRef(xrefpos));
        ReadTable(xrefpos);
        EXPECT_FALSE(doc().parse.er);
        EXPECT_EQ(xref().alreadyscanned, c.rescans);
        EXPECT_FALSE(xref().objs[2].inuse);
        EXPECT_FALSE(xref().objs[3].inuse);
        EXPECT_EQ(IdOf(1), "1");
        EXPECT_EQ(IdOf(4), "4");
    }

    ClassicPdf headerless("");
    headerless.Obj(1, "<</Id 1>>");
    const int64_t xrefpos = headerless.XRef(AllRows(1), "<</Size 2 /Root 1 0 R>>");
    ASSERT_EQ(headerless.at[1], 0);
    Load(headerless.StartXRef(xrefpos));
    ReadTable(xrefpos);
    EXPECT_FALSE(xref().alreadyscanned);
    EXPECT_TRUE(xref().objs[1].inuse);
    EXPECT_EQ(IdOf(1), "1");
}

// An incremental update: the base section, then newer sections that list some objects again.
TEST_F(XRefTest, TheNewestSectionOfAnUpdateChainWins) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Id 1>>").Obj(2, "<</Id 20>>").Obj(3, "<</Id 30>>").Obj(5, "<</Id 50>>");
    std::vector<XRefRow> base = AllRows(3);
    base.push_back({5});
    const int64_t x1 = pdf.XRef(base, "<</Size 6 /Root 1 0 R /Info 3 0 R>>");
    pdf.StartXRef(x1);

    pdf.Obj(5, "<</Id 51>>").Obj(4, "<</Id 40>>");
    const int64_t x2 =
        pdf.XRef({{4}, {5}, {3, 'f'}}, "<</Size 6 /Root 2 0 R /Prev " + std::to_string(x1) + ">>");
    pdf.StartXRef(x2);

    pdf.Obj(5, "<</Id 52>>");
    const int64_t x3 = pdf.XRef({{5}}, "<</Size 6 /Prev " + std::to_string(x2) + ">>");
    pdf.StartXRef(x3);

    Load(pdf);
    ReadXRefChain(doc(), static_cast<int32_t>(x3));
    EXPECT_FALSE(doc().parse.er);
    // The newest trailer that names /Root decides; /Info from the base stays.
    EXPECT_EQ(xref().rootobj, 2);
    EXPECT_TRUE(xref().infosetted);
    EXPECT_EQ(xref().infoobj, 3);
    // "f" in the middle section hides the base section's "n" for object 3.
    EXPECT_TRUE(xref().objs[3].defined);
    EXPECT_FALSE(xref().objs[3].inuse);

    CheckXRefTable(doc());
    EXPECT_FALSE(xref().alreadyscanned);
    EXPECT_EQ(IdOf(5), "52");
    EXPECT_EQ(IdOf(4), "40");
    EXPECT_EQ(IdOf(2), "20");

    // The update freed object 3: its header is still in the file, but it is no object, and
    // neither the look-up nor a scan made for another reason brings it back.
    EXPECT_TRUE(xref().objs[3].freed);
    EXPECT_FALSE(findobjstart(doc(), 3, 0));
    EXPECT_FALSE(xref().alreadyscanned);
    ScanneGanzeDatei(doc(), true);
    EXPECT_FALSE(findobjstart(doc(), 3, 0));
    EXPECT_EQ(IdOf(5), "52");
}

// Rewrites a fixed-width placeholder with a ten-digit position.
void Patch(std::string& text, const std::string& placeholder, int64_t value) {
    const size_t at = text.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(value));
    text.replace(at, placeholder.size(), digits);
}

TEST_F(XRefTest, PrevChainsThatLoopOrLeaveTheFileEndCleanly) {
    struct Case {
        const char* name;
        int olderPrev;  // /Prev of the older section: 0 none, 1 the newer section, 2 itself, 3 outside
        int newerPrev;  // /Prev of the newer section: 1 the older section, 2 itself, 3 outside
        bool olderRead;
    } cases[] = {
        {"two sections", 0, 1, true},
        {"older points back at newer", 1, 1, true},
        {"older points at itself", 2, 1, true},
        {"newer points at itself", 0, 2, false},
        {"newer points past the end", 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>").Obj(2, "<</Id 2>>");
        const std::string older = c.olderPrev ? " /Prev OLDERPREV0" : "";
        const int64_t xold = pdf.XRef({{0, 'f', 0, 65535}, {1}}, "<</Size 3 /Root 1 0 R" + older + ">>");
        pdf.Obj(2, "<</Id 22>>");
        const int64_t xnew = pdf.XRef({{2}}, "<</Size 3 /Prev NEWERPREV0>>");
        pdf.StartXRef(xnew);
        const auto target = [&](int which, int64_t self) -> int64_t {
            return which == 1 ? (self == xold ? xnew : xold) : which == 2 ? self : 99999999;
        };
        if (c.olderPrev) Patch(pdf.text, "OLDERPREV0", target(c.olderPrev, xold));
        Patch(pdf.text, "NEWERPREV0", c.newerPrev == 1 ? xold : target(c.newerPrev, xnew));
        Load(pdf);
        ReadXRefChain(doc(), static_cast<int32_t>(xnew));
        EXPECT_FALSE(doc().parse.er);
        EXPECT_EQ(xref().rootsetted, c.olderRead);
        ASSERT_GE(xref().aobs(), 3);
        EXPECT_TRUE(xref().objs[2].inuse);
        EXPECT_EQ(xref().objs[2].offset, pdf.at[2]);
        EXPECT_EQ(xref().objs[1].inuse, c.olderRead);
    }
}

TEST_F(XRefTest, TheTrailerRecordsRootInfoAndEncryption) {
    struct Case {
        const char* trailer;
        bool rootsetted;
        int32_t rootobj;
        bool encryptsetted;
        int32_t eobj;
        bool infosetted;
    } cases[] = {
        {"<</Root 1 0 R /Encrypt 9 0 R /Info 4 0 R>>", true, 1, true, 9, true},
        {"<</Root 1 0 R /Encrypt <</Filter /Standard /V 1>> >>", true, 1, true, 0, false},
        {"<</Root 1 0 /Info 4 0 R>>", false, 0, false, 0, true},
        {"<</Root x 0 R /Info -4 0 R>>", false, 0, false, 0, false},
        {"<</Root 7 0 R /Root 8 0 R>>", true, 7, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trailer);
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>");
        const int64_t xrefpos = pdf.XRef(AllRows(1), c.trailer);
        Load(pdf.StartXRef(xrefpos));
        ReadXRefChain(doc(), static_cast<int32_t>(xrefpos));
        EXPECT_FALSE(doc().parse.er);
        EXPECT_EQ(xref().rootsetted, c.rootsetted);
        EXPECT_EQ(xref().rootobj, c.rootobj);
        EXPECT_EQ(xref().encryptsetted, c.encryptsetted);
        EXPECT_EQ(xref().eobj, c.eobj);
        EXPECT_EQ(xref().infosetted, c.infosetted);
        EXPECT_EQ(doc().parse.dirs.count, 0u);
        EXPECT_EQ(pdf.text.compare(static_cast<size_t>(xref().trailerpos), 2, "<<"), 0);
    }
}

TEST_F(XRefTest, ASectionWithoutTrailerSetsTheErrorFlag) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Id 1>>");
    const int64_t xrefpos = static_cast<int64_t>(pdf.text.size());
    pdf.Raw("xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \nstartxref\n");
    Load(pdf);
    ReadXRefChain(doc(), static_cast<int32_t>(xrefpos));
    EXPECT_TRUE(doc().parse.er);
}

// Subsection headers and rows that a hostile file can hold: the reader ends, the table stays
// bounded and rows outside the object range are dropped.
TEST_F(XRefTest, HostileSubsectionsEndAndStayBounded) {
    struct Case {
        const char* name;
        std::string section;
        bool er;
        int32_t maxAobs;
    } cases[] = {
        {"huge count", "0 2147483647\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<</Root 1 0 R>>\n", true,
         1000},
        {"negative first", "-5 2\n0000000009 00000 n \n0000000009 00000 n \ntrailer\n<</Root 1 0 R>>\n", false, 0},
        {"first near the cap", "8388606 3\n0000000009 00000 n \n0000000009 00000 n \n0000000009 00000 n \n"
                               "trailer\n<</Root 1 0 R>>\n",
         false, kMaxObjectNumber + 1},
        {"first past the cap", "2000000000 2000000000\n0000000009 00000 n \ntrailer\n<</Root 1 0 R>>\n", true, 0},
        {"negative offset", "0 2\n0000000000 65535 f \n-000000009 00000 n \ntrailer\n<</Root 1 0 R>>\n", false, 2},
        {"empty section", "trailer\n<</Root 1 0 R>>\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicPdf pdf;
        pdf.Obj(1, "<</Id 1>>");
        const int64_t xrefpos = static_cast<int64_t>(pdf.text.size());
        pdf.Raw("xref\n" + c.section);
        pdf.StartXRef(xrefpos);
        Load(pdf);
        ReadXRefChain(doc(), static_cast<int32_t>(xrefpos));
        EXPECT_EQ(doc().parse.er, c.er);
        EXPECT_LE(xref().aobs(), c.maxAobs);
        if (!c.er) {
            EXPECT_TRUE(xref().rootsetted);
            // Whatever the table held, the object is still reached (by the scan if need be).
            CheckXRefTable(doc());
            EXPECT_EQ(IdOf(1), "1");
        }
    }
}

// Rows laid out as writers write them are read from their bytes; any other row by its tokens.
// Both must give the same table: each section is read as written and with its fields set apart
// by two spaces, which only the token reading takes.
TEST_F(XRefTest, RowsReadFromTheirBytesGiveWhatTheirTokensGive) {
    const std::string sections[] = {
        "0 4\n0000000000 65535 f \n0000000009 00000 n \n0000000042 00003 n\r\n0000000000 00007 f\r\n",
        // Offsets at and past the int32 range, a type with more letters, a generation of five 9s.
        "1 3\n2147483647 00000 n \n9999999999 00000 n \n0000000009 99999 nx \n",
        // A row with a comment after its type, rows of one subsection after another.
        "0 1\n0000000000 65535 f %c\n3 2\n0000000009 00000 n \n0000000009 00001 f \n",
        // A row that ends the buffer's text before the trailer.
        "1 1\n0000000009 00000 n trailer\n",
    };
    const auto table = [this] {
        std::string text = std::to_string(doc().parse.er) + std::to_string(xref().rootsetted);
        for (int32_t i = 0; i < xref().aobs(); ++i) {
            const TXRefEntry& e = xref().objs[static_cast<size_t>(i)];
            text += " " + std::to_string(e.defined) + std::to_string(e.inuse) + std::to_string(e.listedfree) +
                    std::to_string(e.freed) + ":" + std::to_string(e.offset) + "/" + std::to_string(e.generation);
        }
        return text;
    };
    for (const std::string& section : sections) {
        std::string loose;
        for (const char c : section) loose += c == ' ' ? std::string("  ") : std::string(1, c);
        std::string read[2];
        for (int k = 0; k < 2; ++k) {
            ClassicPdf pdf;
            pdf.Obj(1, "<</Id 1>>");
            const int64_t xrefpos = static_cast<int64_t>(pdf.text.size());
            const std::string& rows = k == 0 ? section : loose;
            pdf.Raw("xref\n" + rows + (rows.ends_with("trailer\n") ? "" : "trailer\n") + "<</Root 1 0 R>>\n");
            Load(pdf.StartXRef(xrefpos));
            ReadXRefChain(doc(), static_cast<int32_t>(xrefpos));
            read[k] = table();
        }
        EXPECT_EQ(read[0], read[1]) << section;
        EXPECT_NE(read[0].find(" 1"), std::string::npos) << section << ": " << read[0];
    }
}

TEST_F(XRefTest, TheNegativeOffsetRowIsDefinedButLeftToTheScan) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Id 1>>");
    const int64_t xrefpos = static_cast<int64_t>(pdf.text.size());
    pdf.Raw("xref\n0 2\n0000000000 65535 f \n-000000009 00000 n \ntrailer\n<</Root 1 0 R>>\n");
    Load(pdf.StartXRef(xrefpos));
    ReadTable(xrefpos);
    EXPECT_TRUE(xref().objs[1].defined);
    EXPECT_FALSE(xref().objs[1].inuse);
    EXPECT_EQ(IdOf(1), "1");
    EXPECT_TRUE(xref().alreadyscanned);
}

// The scan of the whole file: which headers count, and which of two headers of a number wins.
TEST_F(XRefTest, ScanningTheWholeFileFindsObjectHeaders) {
    const std::string file =
        "%PDF-1.4\n"
        "1 0 obj <</Id 10>> endobj\n"
        "2 0 obj<</Id 2>>endobj\n"
        "3  0 obj <</Id 3>> endobj\n"
        "(x)4 0 obj <</Id 4>> endobj\n"
        "[5 0 obj <</Id 5>> endobj\n"
        "-6 0 obj <</Id 6>> endobj\n"
        "99999999 0 obj <</Id 7>> endobj\n"
        "1 0 obj <</Id 11>> endobj\n";
    struct Case {
        bool uselast;
        const char* id1;
    } cases[] = {{true, "11"}, {false, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uselast);
        Load(file);
        ScanneGanzeDatei(doc(), c.uselast);
        EXPECT_TRUE(xref().alreadyscanned);
        EXPECT_EQ(IdOf(1), c.id1);
        EXPECT_EQ(IdOf(2), "2");
        EXPECT_EQ(IdOf(3), "missing");  // two spaces make an empty word between number and generation
        EXPECT_EQ(IdOf(4), "missing");  // the word two back is "(x)4"
        EXPECT_EQ(IdOf(5), "5");  // "[" ends the word before the number
        EXPECT_EQ(xref().aobs(), 6);
    }
}

TEST_F(XRefTest, AHeaderlessFileStillFindsTheObjectAtPositionZero) {
    Load(std::string("1 0 obj <</Id 1>> endobj\n2 0 obj <</Id 2>> endobj\n"));
    ScanneGanzeDatei(doc(), false);
    EXPECT_EQ(IdOf(1), "1");
    EXPECT_EQ(IdOf(2), "2");
}

TEST_F(XRefTest, TheScanRunsOncePerFile) {
    Load(std::string("%PDF-1.4\n1 0 obj <</Id 1>> endobj\n"));
    EXPECT_EQ(IdOf(1), "1");  // the empty table makes the look-up scan
    EXPECT_TRUE(xref().alreadyscanned);
    xref().objs[1].inuse = false;
    EXPECT_EQ(IdOf(1), "missing");  // no second scan
}

TEST_F(XRefTest, TheScanKeepsObjectStreamEntries) {
    Load(std::string("%PDF-1.4\n1 0 obj <</Id 1>> endobj\n"));
    xref().objs.resize(3);
    xref().objs[2] = TXRefEntry{0, 7, 0, 2, true, true};
    ScanneGanzeDatei(doc(), true);
    EXPECT_TRUE(xref().objs[2].inuse);
    EXPECT_EQ(xref().objs[2].offset, 7);
}

TEST_F(XRefTest, FindObjStartSpecialForms) {
    Load(std::string("%PDF-1.4\n1 0 obj <</Id 1>> endobj\n"));
    EXPECT_TRUE(findobjstart(doc(), -9999, 9));
    EXPECT_EQ(doc().fb.GetLexPos(), 9);
    EXPECT_TRUE(findobjstart(doc(), -9999, -50));
    EXPECT_EQ(doc().fb.GetLexPos(), 0);
    EXPECT_TRUE(findobjstart(doc(), -9999, 1 << 30));
    EXPECT_EQ(doc().fb.GetLexPos(), doc().fb.flen);

    doc().fb.SetLexPos(5);
    for (const int32_t obj : {0, -1, -10000, kMaxObjectNumber + 1, INT32_MAX, 2}) {
        SCOPED_TRACE(obj);
        EXPECT_FALSE(findobjstart(doc(), obj, 0));
        EXPECT_EQ(doc().fb.GetLexPos(), 5);
    }
    EXPECT_TRUE(findobjstart(doc(), 1, 77));  // the generation is not compared
    EXPECT_EQ(doc().fb.ReadToken(), "<<");
}

TEST(XRefTokenToInt, ConvertsOnlyWholeDecimalIntegers) {
    struct Case {
        const char* token;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},           {"0012", true, 12},      {"-7", true, -7},         {"+7", true, 7},
        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
        {"99999999999999999999", false, 0}, {"1.5", false, 0}, {"", false, 0}, {"-", false, 0},
        {"12a", false, 0},        {"R", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        int32_t v = 0;
        EXPECT_EQ(TokenToInt(c.token, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
}  // namespace halvora
