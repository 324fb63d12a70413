// Loading page content: streams found, lengths checked by scanning, filters applied in order,
// streams joined with line feeds, and the page loop with its cancel and checked states.
#include "page_reading_fixture.h"
#include "pdf/file/xref_table.h"

#include <gmock/gmock.h>
#include <zlib.h>

namespace halvora::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

std::string Hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

// One page whose /Contents is `contents`, with the given further objects.
ClassicPdf OnePage(const std::string& contents, const std::vector<std::pair<int, std::string>>& objects) {
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
    pdf.Obj(3, "<< /Type /Page /Contents " + contents + " >>");
    for (const auto& [num, body] : objects) pdf.Obj(num, body);
    return pdf;
}

using PageContent = PageReading;

TEST_F(PageContent, StreamsAreJoinedWithALineFeedEach) {
    ReadPagesAndContent(OnePage("[4 0 R 5 0 R]", {{4, StreamWithLength("q")}, {5, StreamWithLength("Q")}}));
    EXPECT_EQ(ContentOf(0), "q\nQ\n");
    EXPECT_EQ(Page(0).contentlen, 4);
    EXPECT_TRUE(Page(0).loaded);
    EXPECT_FALSE(Page(0).interpreted);
    EXPECT_FALSE(Page(0).lengthrepaired);
    EXPECT_FALSE(doc.parse.er);
}

// A drawing's content runs to megabytes: the page holds it in a block of its own length, not in
// one grown to twice that by the closing line feed.
TEST_F(PageContent, IsHeldInABlockOfItsOwnLength) {
    std::string drawing;
    for (int i = 0; i < 2000; ++i) drawing += std::to_string(i) + " 0 m " + std::to_string(i) + " 9 l S\n";
    for (const bool compressed : {false, true}) {
        const std::string body = compressed ? StreamWithLength(Deflate(drawing), " /Filter /FlateDecode") : StreamWithLength(drawing);
        ReadPagesAndContent(OnePage("4 0 R", {{4, body}}));
        ASSERT_TRUE(LoadPageContent(doc, Page(0)));
        EXPECT_EQ(ContentOf(0), drawing + "\n") << compressed;
        EXPECT_EQ(Page(0).content.capacity(), Page(0).content.size()) << compressed;
    }
}

// The page loop only marks the content; the first use decodes it, from the file, even while the
// lexer reads a content stream and a reader's parse is in use, and leaves both as they were.
TEST_F(PageContent, IsDecodedOnceOnFirstUseWhereverTheLexerStands) {
    ReadPagesAndContent(OnePage("4 0 R", {{4, StreamWithLength("0 0 m 5 5 l S")}}));
    EXPECT_TRUE(Page(0).contentpending);
    EXPECT_FALSE(Page(0).loaded);
    EXPECT_TRUE(Page(0).content.empty());

    const std::string other = "<< /A 1 /B 2 >>";
    doc.fb.Point(reinterpret_cast<const uint8_t*>(other.data()), static_cast<int32_t>(other.size()), 0);
    doc.parse.ParseDictionary(doc.fb);
    const int32_t at = doc.fb.GetLexPos();
    ASSERT_EQ(doc.parse.dirs.count, 2u);

    EXPECT_TRUE(LoadPageContent(doc, Page(0)));
    EXPECT_EQ(std::string(Page(0).content.begin(), Page(0).content.end()), "0 0 m 5 5 l S\n");
    EXPECT_EQ(doc.fb.fi, reinterpret_cast<const uint8_t*>(other.data()));
    EXPECT_EQ(doc.fb.flen, static_cast<int32_t>(other.size()));
    EXPECT_EQ(doc.fb.GetLexPos(), at);
    EXPECT_EQ(doc.parse.dirs.count, 2u);

    // Decoded once: what the page holds now is its content.
    Page(0).content.assign({'Q'});
    EXPECT_TRUE(LoadPageContent(doc, Page(0)));
    EXPECT_EQ(ContentOf(0), "Q");
}

// Content put in place before the first use (an edit) is the page's content; nothing is decoded.
TEST_F(PageContent, ContentPutInPlaceBeforeTheFirstUseIsKept) {
    ReadPagesAndContent(OnePage("4 0 R", {{4, StreamWithLength("q")}}));
    Page(0).content.assign({'S'});
    Page(0).contentlen = 1;
    EXPECT_TRUE(LoadPageContent(doc, Page(0)));
    EXPECT_EQ(ContentOf(0), "S");
    EXPECT_FALSE(Page(0).contentpending);
}

// A page without content streams is an empty page: decoded, empty, and with nothing reported.
TEST_F(PageContent, PageWithoutContentStreamsIsAnEmptyLoadedPage) {
    for (const std::string page : {"<< /Type /Page >>", "<< /Type /Page /Contents [] >>",
                                   "<< /Type /Page /Contents null >>", "<< /Type /Page /Contents 9 0 R >>"}) {
        SCOPED_TRACE(page);
        ClassicPdf pdf;
        pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
        pdf.Obj(3, page);
        ReadPagesAndContent(pdf);
        EXPECT_TRUE(LoadPageContent(doc, Page(0)));
        EXPECT_TRUE(Page(0).loaded);
        EXPECT_TRUE(Page(0).content.empty());
        EXPECT_EQ(Page(0).contentlen, 0);
        EXPECT_FALSE(Page(0).contentchanged);
        doc.pages.Clear();
    }
}

struct LengthCase {
    const char* name;
    std::string body;  // of object 4
    std::string content;
    bool repaired;
};

class StreamLengths : public PageReading, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StreamLengths, AreCorrectedByScanning) {
    const LengthCase& c = GetParam();
    // Object 4 comes last, so a stream without "endstream" runs to the end of the file.
    ReadPagesAndContent(OnePage("4 0 R", {{5, "11"}, {4, c.body}}));
    EXPECT_EQ(ContentOf(0), c.content);
    EXPECT_EQ(Page(0).lengthrepaired, c.repaired);
}

// "stream" CR LF ... LF "endstream": the form whose scanned length is the exact data length.
std::string CrLfStream(const std::string& dict, const std::string& data) {
    return "<<" + dict + ">>\nstream\r\n" + data + "\nendstream";
}

std::string DamagedStream(const std::string& dict) {
    return "<<" + dict + ">>\nstream\n0 0 m 5 5 l\nendstre\xA7m\nendobj\n6 0 obj\n<< /Length 7 >>\nstream\n9 9 m S\nendstream";
}

const std::string k990(990, 'x');
const std::string k20 = "0 0 m 100 100 l S   ";

INSTANTIATE_TEST_SUITE_P(
    Page, StreamLengths,
    ::testing::Values(
        LengthCase{"Exact", Stream("/Length 11", "0 0 m 5 5 l"), "0 0 m 5 5 l\n", false},
        LengthCase{"ByReference", Stream("/Length 5 0 R", "0 0 m 5 5 l"), "0 0 m 5 5 l\n", false},
        // A length without "endstream" after its data is wrong however close it is: kept, it
        // would cut the last operator off or read the keyword as content.
        LengthCase{"SlightlyShortIsReplaced", Stream("/Length 9", "0 0 m 5 5 l"), "0 0 m 5 5 l\n", true},
        LengthCase{"LineEndCountedIsKept", CrLfStream("/Length 6", "0 0 m"), "0 0 m\n\n", false},
        LengthCase{"MissingIsScanned", CrLfStream("", "0 0 m 5 5 l"), "0 0 m 5 5 l\n", false},
        // The line ends after "stream" and before "endstream" are not data.
        LengthCase{"MissingWithLfOnBothSides", Stream("", "0 0 m 5 5 l"), "0 0 m 5 5 l\n", false},
        // A length that ends right before "endstream" is kept, whatever the data holds.
        LengthCase{"WordEndstreamInsideTheData", Stream("/Length 20", "BT (endstream) Tj ET"), "BT (endstream) Tj ET\n", false},
        LengthCase{"TooLongIsReplaced", CrLfStream("/Length 1100", k990), k990 + "\n", true},
        LengthCase{"TenTooLongIsReplaced", CrLfStream("/Length 15", "0 0 m"), "0 0 m\n", true},
        LengthCase{"NegativeIsReplaced", CrLfStream("/Length -5", k20), k20 + "\n", true},
        LengthCase{"HugeIsReplaced", CrLfStream("/Length 2147483647", "0 0 m"), "0 0 m\n", true},
        LengthCase{"ReferenceNotFound", CrLfStream("/Length 98 0 R", "0 0 m"), "0 0 m\n", false},
        // The scan gives -1 here; nothing before the data is read.
        LengthCase{"EmptyWithoutLength", Stream("", ""), "\n", false},
        // Without "endstream" the end is taken 8 bytes before the end of the file ("endobj" LF).
        LengthCase{"NoEndstream", "<< /Length 4000 >>\nstream\nq Q", "q Q\n", true},
        LengthCase{"NoEndstreamLengthInsideTheFile", "<< /Length 3 >>\nstream\nq Q\n\nendobj\n", "q Q\n", false},
        // A damaged "endstream": the object's "endobj" ends the search, the next object's
        // stream is never read into this one.
        LengthCase{"DamagedKeywordKeepsTheLength", DamagedStream("/Length 11"), "0 0 m 5 5 l\n", false},
        LengthCase{"DamagedKeywordWithoutLength", DamagedStream(""), "0 0 m 5 5 l\nendstre\xA7m\n", false}),
    [](const ::testing::TestParamInfo<LengthCase>& c) { return std::string(c.param.name); });

TEST_F(PageContent, FiltersAreAppliedInArrayOrder) {
    const std::string content = "BT /F1 12 Tf (Hello) Tj ET";
    // Hex of deflated data: undoing it in the other order would give nothing readable.
    const std::string data = Hex(Deflate(content));
    ReadPagesAndContent(OnePage("[4 0 R 5 0 R 6 0 R]",
                                {{4, StreamWithLength(data, " /Filter [/AHx /FlateDecode]")},
                                 {5, StreamWithLength(Deflate("q"), " /Filter 7 0 R")},
                                 {6, StreamWithLength(Hex("Q"), " /Filter /ASCIIHexDecode")},
                                 {7, "[/Fl]"}}));
    EXPECT_EQ(ContentOf(0), content + "\nq\nQ\n");
}

TEST_F(PageContent, UnsupportedFilterLeavesThatStreamOutAndSaysSo) {
    ReadPagesAndContent(OnePage("[4 0 R 5 0 R]", {{4, StreamWithLength("\xFF\xD8\xFF", " /Filter /DCTDecode")},
                                                 {5, StreamWithLength("Q")}}));
    EXPECT_EQ(ContentOf(0), "Q\n");
    EXPECT_THAT(hs.progress.statusLines(),
                Contains(std::u16string(u"This compression is not supported: /DCTDecode Can not open the page!")));
}

TEST_F(PageContent, PageWithoutReadableStreamsStaysUnloaded) {
    ReadPagesAndContent(OnePage("[98 0 R 4 0 R x 0 R]", {{4, StreamWithLength("q", " /Filter /JBIG2Decode")}}));
    EXPECT_FALSE(LoadPageContent(doc, Page(0)));
    EXPECT_FALSE(Page(0).loaded);
    EXPECT_TRUE(Page(0).content.empty());
    EXPECT_EQ(Page(0).contentlen, 0);
}

// The decoding runs after the opening, in the middle of other work: a damaged stream leaves the
// parse-error flag of that work alone.
TEST_F(PageContent, ObjectThatIsNoStreamIsLeftOutAndTheOthersAreRead) {
    ReadPagesAndContent(OnePage("[4 0 R 5 0 R]", {{4, "<< /Length 3 >>"}, {5, StreamWithLength("Q")}}));
    for (const bool er : {false, true}) {
        doc.parse.er = er;
        Page(0).contentpending = true;
        Page(0).loaded = false;
        Page(0).content.clear();
        EXPECT_EQ(ContentOf(0), "Q\n");
        EXPECT_EQ(doc.parse.er, er);
    }
}

struct TrimCase {
    std::string decoded;  // one stream's decoded data; the loader appends a LF
    std::string content;
};

class TrailingZeros : public PageReading, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(TrailingZeros, AreTrimmed) {
    ReadPagesAndContent(OnePage("4 0 R", {{4, StreamWithLength(Hex(GetParam().decoded), " /Filter /AHx")}}));
    EXPECT_EQ(ContentOf(0), GetParam().content);
    EXPECT_EQ(Page(0).contentlen, static_cast<int32_t>(GetParam().content.size()));
}

INSTANTIATE_TEST_SUITE_P(Page, TrailingZeros,
                         ::testing::Values(TrimCase{"q", "q\n"},
                                           TrimCase{std::string("q\n\0\0\0\0", 6), "q\n"},
                                           TrimCase{std::string("q\0", 2), "q"},
                                           TrimCase{std::string("q\0\0", 3), "q"},
                                           TrimCase{std::string(12, '\0').insert(0, "ab"), "ab"},
                                           // A zero byte is white space: what follows it stays.
                                           TrimCase{std::string("q 0 0 m 99 99 l\0 S Q", 20),
                                                    std::string("q 0 0 m 99 99 l\0 S Q\n", 21)},
                                           TrimCase{std::string("BT\0\0\0ET", 7), std::string("BT\0\0\0ET\n", 8)},
                                           TrimCase{"", "\n"}));

// Records the labels the page loop shows.
class LabelProgress final : public Progress {
public:
    void step(int percent) override { steps.push_back(percent); }
    void status(std::u16string_view line) override { lines.emplace_back(line); }
    void label(std::u16string_view text) override { labels.emplace_back(text); }
    bool cancelled() const override { return cancel; }
    std::vector<int> steps;
    std::vector<std::u16string> lines;
    std::vector<std::u16string> labels;
    bool cancel = false;
};

ClassicPdf ManyPages(int n) {
    ClassicPdf pdf;
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(10 + i) + " 0 R ";
    pdf.Obj(2, "<< /Type /Pages /Kids [" + kids + "] >>");
    pdf.Obj(4, StreamWithLength("q"));
    for (int i = 0; i < n; ++i) pdf.Obj(10 + i, "<< /Type /Page /Contents 4 0 R >>");
    return pdf;
}

TEST(PageLoop, ShowsEveryTwentiethAndTheLastPageAndStopsWhenCancelled) {
    HeadlessServices hs;
    LabelProgress progress;
    {
        DocumentState doc(Services{hs.messages, progress, hs.prompter, hs.log});
        doc.fb.Load(ManyPages(41).Bytes());
        doc.catalog.pagesobj = 2;
        ASSERT_TRUE(findobjstart(doc, 2, 0));
        ReadPageTree(doc);
        ReadPageObjects(doc);
        ReadPageResourceDicts(doc);
        ReadAllPages(doc);
        EXPECT_THAT(progress.labels,
                    ElementsAre(u"Opening page no. 20...", u"Opening page no. 40...", u"Opening page no. 41..."));
        EXPECT_THAT(progress.lines, Contains(std::u16string(u"Loading pages...")));
        ASSERT_EQ(progress.steps.size(), 41u);
        EXPECT_EQ(progress.steps[0], 2);    // 100 / 41 = 2.44
        EXPECT_EQ(progress.steps[19], 49);  // 48.78
        EXPECT_EQ(progress.steps[40], 100);
        for (TPageRec& p : doc.pages) EXPECT_TRUE(LoadPageContent(doc, p));
    }
    progress.cancel = true;
    DocumentState doc(Services{hs.messages, progress, hs.prompter, hs.log});
    doc.fb.Load(ManyPages(3).Bytes());
    doc.catalog.pagesobj = 2;
    ASSERT_TRUE(findobjstart(doc, 2, 0));
    ReadPageTree(doc);
    ReadPageObjects(doc);
    ReadAllPages(doc);
    EXPECT_TRUE(doc.BreakingNow);
    for (TPageRec& p : doc.pages) EXPECT_FALSE(LoadPageContent(doc, p));
}

struct ScanCase {
    const char* name;
    std::string text;  // the lexer starts at position 0
    int32_t length;
};

class ScannedLength : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannedLength, CountsFromTheLineEndAfterStreamToEndstream) {
    FileBuffer fb;
    fb.Load(std::vector<uint8_t>(GetParam().text.begin(), GetParam().text.end()));
    EXPECT_EQ(StreamLengthByScan(fb), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Page, ScannedLength,
    ::testing::Values(ScanCase{"CrLfThenLf", "stream\r\n12345\nendstream", 5},
                      ScanCase{"LfThenCrLf", "stream\n12345\r\nendstream", 5},
                      ScanCase{"LfThenLf", "stream\n12345\nendstream", 5},
                      ScanCase{"CrLfThenCrLf", "stream\r\n12345\r\nendstream", 5},
                      ScanCase{"CrThenCr", "stream\r12345\rendstream", 5},
                      ScanCase{"Empty", "stream\nendstream", 0},
                      // Without the keyword the end is taken eight bytes before the end of the buffer.
                      ScanCase{"NoKeyword", "stream\n0123456789abcdef", 16 - 8},
                      ScanCase{"NotAtStream", "endobj\n", 0},
                      // A damaged keyword: the data ends at the object's end, not in the next object.
                      ScanCase{"DamagedKeyword", "stream\n12345\nendstre\xA7m\nendobj\n9 0 obj\nstream\nx\nendstream",
                               15}),
    [](const ::testing::TestParamInfo<ScanCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace halvora::testing
