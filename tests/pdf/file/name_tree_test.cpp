// The name-tree readers: the /Names key scan, the destination tree walk, embedded files and
// document scripts with their streams.
#include "document_structure_fixture.h"

#include "pdf/file/catalog.h"
#include "pdf/file/name_tree.h"

#include <string>
#include <vector>

namespace halvora::testing {
namespace {

std::vector<std::string> Tokens(std::initializer_list<const char*> t) { return {t.begin(), t.end()}; }

struct ScanCase {
    std::vector<std::string> tokens;
    std::vector<std::string> keys;
};

class NameTreeScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(NameTreeScan, KeysWithReferenceValues) {
    std::vector<std::string> keys;
    for (const TNameTreeKey& k : ScanNamesArray(GetParam().tokens)) keys.push_back(k.key);
    EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    NameTree, NameTreeScan,
    ::testing::Values(
        ScanCase{Tokens({"/Names", "[", "(a)", "7", "0", "R", "(b)", "8", "0", "R", "]"}), {"(a)", "(b)"}},
        ScanCase{Tokens({"/Names", "[", "(a)", "null", "(b)", "7", "0", "R", "]"}), {"(b)"}},
        // Values written in place are passed over whole: nothing inside is taken for a key.
        ScanCase{Tokens({"/Names", "[", "(a)", "[", "3", "0", "R", "/Fit", "]", "(b)", "7", "0", "R", "]"}), {"(b)"}},
        ScanCase{Tokens({"/Names", "[", "(a)", "<<", "/D", "[", "3", "0", "R", "/Fit", "]", ">>", "(b)", "7", "0",
                         "R", "]"}),
                 {"(b)"}},
        // A key whose numbers do not convert is skipped; the scan goes on.
        ScanCase{Tokens({"/Names", "[", "(a)", "x", "0", "R", "(b)", "7", "0", "R", "]"}), {"(b)"}},
        ScanCase{Tokens({"/Names", "[", "(a)", "7", "0", "R"}), {"(a)"}},
        ScanCase{Tokens({"/Names", "[", "(a)", "7", "0"}), {}},
        ScanCase{Tokens({"/Names"}), {}}));

class NameTree : public DocumentStructure {
protected:
    // Object 1 is the catalog, object 2 its names dictionary with the given body.
    void Open(ClassicPdf& pdf, const std::string& names) {
        pdf.Obj(1, "<</Type /Catalog /Names 2 0 R>>");
        pdf.Obj(2, names);
        LoadAt(pdf, 1);
        ReadCatalog(doc);
    }

    std::vector<std::string> DestNames() {
        std::vector<std::string> names;
        for (const TDestName& d : doc.nametrees.DestNames) names.push_back(U8(d.name));
        return names;
    }

    static std::string Data(const TNamedStream& s) { return std::string(s.data.begin(), s.data.end()); }
};

TEST_F(NameTree, DestinationTreeWithKidsTwoLevelsDeep) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Kids [11 0 R 12 0 R]>>");
    pdf.Obj(11, "<</Kids [13 0 R] /Limits [(a) (c)]>>");
    pdf.Obj(12, "<</Names [(x) 21 0 R (<y>) 22 0 R]>>");
    pdf.Obj(13, "<</Names [(a) 20 1 R (c\\)) 23 0 R]>>");
    Open(pdf, "<</Dests 10 0 R>>");
    ReadDestNameTree(doc);
    EXPECT_EQ(DestNames(), (std::vector<std::string>{"(x)", "(<y>)", "(a)", "(c\\))"}));
    const TDestName& a = doc.nametrees.DestNames[2];
    EXPECT_EQ(a.obj, 20);
    EXPECT_EQ(a.gen, 1);
    EXPECT_FALSE(a.dest);
}

TEST_F(NameTree, KidsThatLeadBackAreReadOnce) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Kids [11 0 R 11 0 R] /Names [(root) 20 0 R]>>");
    pdf.Obj(11, "<</Kids [10 0 R 12 0 R] /Names [(mid) 21 0 R]>>");
    pdf.Obj(12, "<</Kids 13 0 R /Names [(leaf) 22 0 R]>>");
    pdf.Obj(13, "[10 0 R 11 0 R 12 0 R 14 0 R]");
    pdf.Obj(14, "<</Names [(last) 23 0 R]>>");
    Open(pdf, "<</Dests 10 0 R>>");
    ReadDestNameTree(doc);
    EXPECT_EQ(DestNames(), (std::vector<std::string>{"(root)", "(mid)", "(leaf)", "(last)"}));
}

TEST_F(NameTree, DirectDestinationRootInTheNamesDictionary) {
    ClassicPdf pdf;
    pdf.Obj(11, "<</Names [(b) 21 0 R]>>");
    Open(pdf, "<</Dests <</Kids [11 0 R 99 0 R] /Names [(a) 20 0 R]>>>>");
    ReadDestNameTree(doc);
    EXPECT_EQ(DestNames(), (std::vector<std::string>{"(a)", "(b)"}));
}

TEST_F(NameTree, EmbeddedFilesAreDecodedByTheirFiltersInOrder) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(one.txt) 11 0 R <FEFF0074007700F6002E0074> 13 0 R (gone) 30 0 R]>>");
    pdf.Obj(11, "<</Type /Filespec /F (one.txt) /EF <</F 12 0 R>>>>");
    pdf.Obj(12, StreamObject("789CF348CDC9C957482C29494CCEC84DCD2B01003325063E>",
                             "/Filter [/ASCIIHexDecode /FlateDecode]"));
    pdf.Obj(13, "<</Type /Filespec /EF <</UF 15 0 R>> /EF <</F 14 0 R>>>>");
    pdf.Obj(14, "<</Length 15 0 R>>\nstream\nplain bytes\nendstream");
    pdf.Obj(15, "11");
    Open(pdf, "<</EmbeddedFiles 10 0 R>>");
    ReadEmbeddedFiles(doc);
    const auto& files = doc.nametrees.EmbeddedFiles;
    ASSERT_EQ(files.count, 3u);
    EXPECT_EQ(U8(files[0].name), "one.txt");
    EXPECT_TRUE(files[0].loaded);
    EXPECT_EQ(Data(files[0]), "Hello attachment");
    EXPECT_EQ(files[0].datalen, 16);
    EXPECT_EQ(files[0].specobj, 11);
    EXPECT_EQ(files[0].streamobj, 12);
    // A hex key is decoded like a literal one.
    EXPECT_EQ(U8(files[1].name), "tw\xC3\xB6.t");
    EXPECT_EQ(Data(files[1]), "plain bytes");
    EXPECT_EQ(files[1].len, 11);
    EXPECT_TRUE(files[1].lengthknown);
    // An entry whose file dictionary cannot be found stays listed without data.
    EXPECT_EQ(U8(files[2].name), "gone");
    EXPECT_FALSE(files[2].hasstream);
    EXPECT_FALSE(files[2].loaded);
}

TEST_F(NameTree, UnsupportedFilterIsReportedAndLeavesTheEntryWithoutData) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(pic.jpg) 11 0 R]>>");
    pdf.Obj(11, "<</EF <</F 12 0 R>>>>");
    pdf.Obj(12, StreamObject("\xFF\xD8\xFF", "/Filter /DCTDecode"));
    Open(pdf, "<</EmbeddedFiles 10 0 R>>");
    ReadEmbeddedFiles(doc);
    ASSERT_EQ(doc.nametrees.EmbeddedFiles.count, 1u);
    EXPECT_FALSE(doc.nametrees.EmbeddedFiles[0].loaded);
    EXPECT_TRUE(doc.nametrees.EmbeddedFiles[0].data.empty());
    ASSERT_EQ(hs.progress.statusLines().size(), 1u);
    EXPECT_EQ(U8(hs.progress.statusLines()[0]),
              "This compression is not supported: /DCTDecode Therefore the color palette can not be loaded!");
}

struct LengthCase {
    const char* length;
    bool loaded;
    std::string data;  // what the data begins with
    bool whole;        // the data is exactly that
};

class NameTreeStreamLengths : public NameTree, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(NameTreeStreamLengths, LengthsAreCheckedAgainstTheFile) {
    const LengthCase& k = GetParam();
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(f) 11 0 R]>>");
    pdf.Obj(11, "<</EF <</F 12 0 R>>>>");
    pdf.Obj(12, std::string("<</Length ") + k.length + ">>\nstream\nabc\nendstream");
    Open(pdf, "<</EmbeddedFiles 10 0 R>>");
    ReadEmbeddedFiles(doc);
    const TNamedStream& f = doc.nametrees.EmbeddedFiles[0];
    EXPECT_EQ(f.loaded, k.loaded);
    if (!k.loaded) return;
    EXPECT_EQ(Data(f).substr(0, k.data.size()), k.data);
    if (k.whole) {
        EXPECT_EQ(Data(f), k.data);
    }
    EXPECT_EQ(f.datalen, static_cast<int32_t>(f.data.size()));
    EXPECT_LT(f.data.size(), pdf.text.size());
}

INSTANTIATE_TEST_SUITE_P(NameTree, NameTreeStreamLengths,
                         ::testing::Values(LengthCase{"3", true, "abc", true},
                                           // An empty file is an attachment all the same.
                                           LengthCase{"0", true, "", true},
                                           LengthCase{"-5", false, "", false},
                                           LengthCase{"x", false, "", false},
                                           // Far past the end: only the bytes that are there.
                                           LengthCase{"2147483647", true, "abc\nendstream\nendobj", false}));

TEST_F(NameTree, EmbeddedFilesTreeWithOnlyKidsGivesNoEntries) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Kids [11 0 R]>>");
    pdf.Obj(11, "<</Names [(a) 12 0 R]>>");
    Open(pdf, "<</EmbeddedFiles 10 0 R>>");
    ReadEmbeddedFiles(doc);
    EXPECT_TRUE(doc.nametrees.EmbeddedFiles.empty());
}

TEST_F(NameTree, ScriptsAsStringsAndAsStreams) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(init) 11 0 R (big) 12 0 R]>>");
    pdf.Obj(11, "<</S /JavaScript /JS (app.alert\\(1\\))>>");
    pdf.Obj(12, "<</S /JavaScript /JS 13 0 R>>");
    pdf.Obj(13, StreamObject("6170702E626565702829>", "/Filter /AHx"));
    Open(pdf, "<</JavaScript 10 0 R>>");
    ReadDocumentScripts(doc);
    const auto& java = doc.nametrees.java;
    ASSERT_EQ(java.count, 2u);
    EXPECT_EQ(U8(java[0].name), "init");
    EXPECT_TRUE(java[0].loaded);
    EXPECT_FALSE(java[0].hasstream);
    EXPECT_EQ(java[0].datalen, 2 * 12 + 2);
    std::u16string text;
    for (size_t i = 0; i + 1 < java[0].data.size(); i += 2) {
        text += static_cast<char16_t>(java[0].data[i] | java[0].data[i + 1] << 8);
    }
    EXPECT_EQ(text, std::u16string(u"app.alert(1)") + u'\0');
    EXPECT_TRUE(java[1].loaded);
    EXPECT_EQ(Data(java[1]), "app.beep()");
}

TEST_F(NameTree, FilterArrayInItsOwnObject) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(s) 11 0 R]>>");
    pdf.Obj(11, "<</JS 12 0 R>>");
    pdf.Obj(12, StreamObject("3C3E>", "/Filter 13 0 R"));
    pdf.Obj(13, "[/AHx /AHx]");
    Open(pdf, "<</JavaScript 10 0 R>>");
    ReadDocumentScripts(doc);
    ASSERT_EQ(doc.nametrees.java.count, 1u);
    EXPECT_TRUE(doc.nametrees.java[0].hasfilters);
    // "3C3E>" -> "<>" -> nothing: both filters ran.
    EXPECT_EQ(Data(doc.nametrees.java[0]), "");
}

TEST_F(NameTree, ClearEmptiesTheLists) {
    ClassicPdf pdf;
    pdf.Obj(10, "<</Names [(a) 20 0 R]>>");
    pdf.Obj(11, "<</Names [(s) 12 0 R]>>");
    pdf.Obj(12, "<</JS (x)>>");
    Open(pdf, "<</Dests 10 0 R /JavaScript 11 0 R /EmbeddedFiles 10 0 R>>");
    ReadDestNameTree(doc);
    ReadEmbeddedFiles(doc);
    ReadDocumentScripts(doc);
    EXPECT_FALSE(doc.nametrees.DestNames.empty());
    EXPECT_FALSE(doc.nametrees.EmbeddedFiles.empty());
    EXPECT_FALSE(doc.nametrees.java.empty());
    ClearDestNames(doc);
    ClearEmbeddedFiles(doc);
    ClearJava(doc);
    EXPECT_TRUE(doc.nametrees.DestNames.empty());
    EXPECT_TRUE(doc.nametrees.EmbeddedFiles.empty());
    EXPECT_TRUE(doc.nametrees.java.empty());
}

}  // namespace
}  // namespace halvora::testing
