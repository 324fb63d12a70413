// The information dictionary: the six texts, the two dates and the kept entries.
#include "document_structure_fixture.h"

#include "pdf/file/document_info.h"

#include <string>

namespace halvora::testing {
namespace {

constexpr TInfoDate kOpened{2001, 2, 3};
constexpr TInfoTime kOpenedTime{4, 5, 6};

class DocumentInfo : public DocumentStructure {
protected:
    void Read(const std::string& body) {
        ClassicPdf pdf;
        pdf.Obj(1, body);
        LoadAt(pdf, 1);
        ResetDocumentInfo(doc, kOpened, kOpenedTime);
        ReadDocumentInfo(doc);
    }
};

TEST_F(DocumentInfo, TextsAreDecodedAndTheLastEntryOfAKeyWins) {
    Read("<</Producer (Maker\\051 1) /Creator (Old) /Creator (Writer) /Author (A\\nB) "
         "/Title <FEFF00540069007400720065> /Subject <48656C6C6F> /Keywords (\\376\\377\\000k)>>");
    const DocumentInfoState& i = doc.info;
    EXPECT_EQ(U8(i.producer), "Maker) 1");
    EXPECT_EQ(U8(i.creator), "Writer");
    EXPECT_EQ(U8(i.author), "A\nB");
    EXPECT_EQ(U8(i.title), "Titre");
    EXPECT_EQ(U8(i.subject), "Hello");
    EXPECT_EQ(U8(i.keywords), "k");
}

TEST_F(DocumentInfo, ParsedEntriesAreKeptAndTheParseStackLeftEmpty) {
    Read("<</Title (T) /Trapped /False /Custom (x)>>");
    ASSERT_EQ(doc.info.infodir.count, 3u);
    EXPECT_EQ(doc.info.infodir[1].tokens, (std::vector<std::string>{"/Trapped", "/False"}));
    EXPECT_EQ(doc.info.infodir[2].tokens[0], "/Custom");
    EXPECT_TRUE(doc.parse.dirs.empty());
    EXPECT_EQ(doc.parse.adir, nullptr);
    // The parse stack still works afterwards, and what it parses does not reach infodir.
    ClassicPdf other;
    other.Obj(1, "<</A 1>>");
    LoadAt(other, 1);
    doc.parse.ParseDictionary(doc.fb);
    EXPECT_EQ(doc.parse.dirs.count, 1u);
    EXPECT_EQ(doc.info.infodir.count, 3u);
}

TEST_F(DocumentInfo, DatesSetTheirControlsAndMissingOnesKeepTheOpeningTime) {
    Read("<</CreationDate (D:20230115093000+01'00') /ModDate (D:20230115)>>");
    EXPECT_EQ(doc.info.creationdate, (TInfoDate{2023, 1, 15}));
    EXPECT_EQ(doc.info.creationtime, (TInfoTime{9, 30, 0}));
    EXPECT_EQ(doc.info.moddate, kOpened);
    EXPECT_EQ(doc.info.modtime, kOpenedTime);
}

TEST_F(DocumentInfo, ADamagedDictionaryDoesNotFailTheOpening) {
    Read("a b c <</Title (T)>>");
    EXPECT_FALSE(doc.parse.er);
    EXPECT_TRUE(doc.info.infodir.empty());

    // An error flagged before stays flagged.
    ClassicPdf pdf;
    pdf.Obj(1, "a b c <</Title (T)>>");
    LoadAt(pdf, 1);
    doc.parse.er = true;
    ReadDocumentInfo(doc);
    EXPECT_TRUE(doc.parse.er);
}

TEST_F(DocumentInfo, ResetEmptiesTheTextsAndKeptEntries) {
    Read("<</Title (T) /Author (A)>>");
    ResetDocumentInfo(doc, TInfoDate{1999, 12, 31}, TInfoTime{23, 59, 59});
    EXPECT_TRUE(doc.info.title.empty());
    EXPECT_TRUE(doc.info.author.empty());
    EXPECT_TRUE(doc.info.infodir.empty());
    EXPECT_EQ(doc.info.moddate, (TInfoDate{1999, 12, 31}));
    EXPECT_EQ(doc.info.creationtime, (TInfoTime{23, 59, 59}));
}

struct DateCase {
    const char* token;
    bool hasdate;
    bool hastime;
    TInfoDate date;
    TInfoTime time;
};

class DocumentInfoDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(DocumentInfoDates, Decoding) {
    const DateCase& k = GetParam();
    const TInfoDateTime v = ParseInfoDate(k.token);
    EXPECT_EQ(v.hasdate, k.hasdate);
    EXPECT_EQ(v.hastime, k.hastime);
    if (k.hasdate) {
        EXPECT_EQ(v.date, k.date);
    }
    if (k.hastime) {
        EXPECT_EQ(v.time, k.time);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DocumentInfo, DocumentInfoDates,
    ::testing::Values(DateCase{"(D:20230115093000+01'00')", true, true, {2023, 1, 15}, {9, 30, 0}},
                      DateCase{"(D:19991231235959Z)", true, true, {1999, 12, 31}, {23, 59, 59}},
                      DateCase{"(D:20240229120000)", true, true, {2024, 2, 29}, {12, 0, 0}},
                      // No time part, no prefix, a hex string, too short: nothing.
                      DateCase{"(D:20230115)", false, false, {}, {}},
                      DateCase{"(2023-01-15)", false, false, {}, {}},
                      DateCase{"<443A3230323330313135303933303030>", false, false, {}, {}},
                      DateCase{"(D:)", false, false, {}, {}},
                      DateCase{"(D:2023011509300)", false, false, {}, {}},
                      // Dates that do not exist; an impossible time keeps the date.
                      DateCase{"(D:20231315093000)", false, false, {}, {}},
                      DateCase{"(D:20230229120000)", false, false, {}, {}},
                      DateCase{"(D:20230115253000)", true, false, {2023, 1, 15}, {}},
                      DateCase{"(D:2023011509x000)", false, false, {}, {}}));

}  // namespace
}  // namespace halvora::testing
