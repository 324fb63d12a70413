// The page tree walked into page records: inherited boxes and resources, the order of pages,
// cycles and over-deep trees, and what is read from each page object.
#include "page_reading_fixture.h"
#include "pdf/file/page_annotations.h"

#include <gmock/gmock.h>

#include <optional>
#include <utility>

namespace halvora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Takes the corners in the order in which TPageBox is written in the case tables. The comparison
// allows the few last-place units of EXPECT_FLOAT_EQ, so a box computed in float still matches its
// whole numbers.
void ExpectBox(const TPageBox& b, float x1, float y1, float x2, float y2) {
    EXPECT_FLOAT_EQ(b.x1, x1);
    EXPECT_FLOAT_EQ(b.y1, y1);
    EXPECT_FLOAT_EQ(b.x2, x2);
    EXPECT_FLOAT_EQ(b.y2, y2);
}

// Object numbers in record order, with repeats kept: a page listed twice in /Kids shows up as two
// equal numbers.
std::vector<int32_t> PageObjects(DocumentState& doc) {
    std::vector<int32_t> objs;
    for (const TPageRec& p : doc.pages) objs.push_back(p.obj);
    return objs;
}

// Writes the objects in the order given, which need not be the order of their numbers. One of them
// has to be object 2, as ReadPages takes that for the root.
ClassicPdf FromObjects(const std::vector<std::pair<int, std::string>>& objects) {
    ClassicPdf pdf;
    for (const auto& [num, body] : objects) pdf.Obj(num, body);
    return pdf;
}

using PageTree = PageReading;

TEST_F(PageTree, BoxesAndResourcesAreInheritedFromTheNearestAncestor) {
    // The tree is 2 -> [3 -> [4, 5], 6]. Pages 4 and 6 have no box of their own but different
    // nearest ancestors with one, so taking the root's box for both would fail, and so would
    // carrying node 3's box over to page 6.
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792] "
               "/Resources << /Font << /F1 9 0 R >> >> >>");
    // The corners are written in reverse, so that [300 400 0 0] has to come out as (0, 0, 300,
    // 400).
    pdf.Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [300 400 0 0] >>");
    pdf.Obj(4, "<< /Type /Page /Parent 3 0 R >>");
    pdf.Obj(5, "<< /Type /Page /Parent 3 0 R /MediaBox 8 0 R /Resources 7 0 R >>");
    pdf.Obj(6, "<< /Type /Page /Parent 2 0 R >>");
    pdf.Obj(7, "<< /ProcSet [/PDF] >>");
    pdf.Obj(8, "[0 0 200 100]");
    ReadPages(pdf);
    ASSERT_THAT(PageObjects(doc), ElementsAre(4, 5, 6));
    EXPECT_FALSE(doc.parse.er);

    // The first "<< /Font" in the file is the one in object 2; object 7 holds just a /ProcSet, so
    // the search cannot land there.
    const int32_t rootResources = At(pdf, "<< /Font");
    // Page 4: the box of its parent (normalised), the resources of the root.
    ExpectBox(Page(0).mediabox, 0, 0, 300, 400);
    ExpectBox(Page(0).pagebox, 0, 0, 300, 400);
    EXPECT_TRUE(Page(0).hasres);
    // hasres tells that there are resources at all, ownres that they stand in the page's own
    // dictionary. An inherited dictionary sets the first without the second.
    EXPECT_FALSE(Page(0).ownres);
    EXPECT_EQ(Page(0).respos, rootResources);
    // The inherited /Resources entry is there straight after the reading, before EnsurePageEntries
    // is called. Its tokens keep the slash of a name, and the reference 9 0 R counts as three
    // tokens.
    ASSERT_GE(Page(0).entries.count, 1u);
    EXPECT_THAT(Page(0).entries[0].tokens,
                ElementsAre("/Resources", "<<", "/Font", "<<", "/F1", "9", "0", "R", ">>", ">>"));
    // Page 5: its own box through a reference, its own resources in object 7.
    ExpectBox(Page(1).mediabox, 0, 0, 200, 100);
    EXPECT_TRUE(Page(1).ownres);
    EXPECT_EQ(Page(1).respos, At(pdf, "<< /ProcSet"));
    // Page 6: straight from the root.
    ExpectBox(Page(2).mediabox, 0, 0, 612, 792);
    EXPECT_EQ(Page(2).respos, rootResources);

    // Every page keeps its dictionary's entries and, last, the root's /MediaBox. They are copied
    // when first asked for, whatever the lexer and the parse stack are busy with then.
    const TDynaArray<TDirEntry>& entries = Page(1).entries;
    // Page 5 has its own /Resources, so no inherited entry was put in ahead, and the list stays
    // empty until EnsurePageEntries fills it.
    EXPECT_EQ(entries.count, 0u);
    const std::vector<uint8_t> stream{'q', ' ', 'Q'};
    // Puts the lexer on a small buffer in place of the file. The buffer is declared first, so it
    // outlives the redirection that points into it.
    const LexerRedirect busy(doc.fb, stream.data(), static_cast<int32_t>(stream.size()));
    // Position 1 rather than 0, so that a lexer set back to the start would be noticed below.
    doc.fb.SetLexPos(1);
    doc.parse.FreeParsedObject();
    // A marker on the parse stack: EnsurePageEntries has to parse the page objects and still leave
    // this one entry as it was.
    doc.parse.dirs.Add()->tokens = {"/Busy"};
    for (size_t i = 0; i < doc.pages.count; ++i) EnsurePageEntries(doc, Page(i));
    // The lexer's buffer and position, the parse stack and the error flag must all be as before
    // the call, since a first use can come in the middle of reading something else.
    EXPECT_EQ(doc.fb.fi, stream.data());
    EXPECT_EQ(doc.fb.GetLexPos(), 1);
    ASSERT_EQ(doc.parse.dirs.count, 1u);
    EXPECT_THAT(doc.parse.dirs[0].tokens, ElementsAre("/Busy"));
    EXPECT_FALSE(doc.parse.er);
    std::vector<std::string> keys;
    for (const TDirEntry& e : entries) keys.push_back(e.tokens.empty() ? "" : e.tokens[0]);
    // /MediaBox comes twice: first the page's own entry, a reference to object 8, then the root's.
    // The box of node 3, though nearer, is not the one appended, so the entries alone do not give
    // the inherited box; mediabox does.
    EXPECT_THAT(keys, ElementsAre("/Type", "/Parent", "/MediaBox", "/Resources", "/MediaBox"));
    EXPECT_THAT(entries[entries.count - 1].tokens, ElementsAre("/MediaBox", "[", "0", "0", "612", "792", "]"));
    // A page that inherits its resources begins with them, then its own entries.
    keys.clear();
    for (const TDirEntry& e : Page(0).entries) keys.push_back(e.tokens.empty() ? "" : e.tokens[0]);
    EXPECT_THAT(keys, ElementsAre("/Resources", "/Type", "/Parent", "/MediaBox"));
    // Read once: a second call adds nothing.
    EnsurePageEntries(doc, Page(1));
    EXPECT_EQ(entries.count, 5u);
}

TEST_F(PageTree, PagesWithoutAnyBoxGetA4AndNoResources) {
    ReadPages(FromObjects({{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page >>"}}));
    ASSERT_EQ(doc.pages.count, 1u);
    // With no box anywhere up the tree the page gets 595 by 842, and without a /CropBox the shown
    // box is the same.
    ExpectBox(Page(0).mediabox, 0, 0, 595, 842);
    ExpectBox(Page(0).pagebox, 0, 0, 595, 842);
    EXPECT_FALSE(Page(0).hasres);
    EXPECT_FALSE(Page(0).croppresent);
    EXPECT_FALSE(Page(0).deleted);
}

// One page dictionary and the record it must give. The boxes are the expected results after
// defaults, references and the ordering of corners, not the numbers as written.
struct PageEntryCase {
    const char* entries;  // of the page dictionary
    TPageBox mediabox;
    bool croppresent;
    // Expected as read, without being cut to the media box; all zero where croppresent is false.
    TPageBox cropbox;
    int32_t rotate;
    // The box the page shows, from the reading on: the crop box cut to the media box.
    std::optional<TPageBox> pagebox = std::nullopt;
};

class PageEntries : public PageReading, public ::testing::WithParamInterface<PageEntryCase> {};

TEST_P(PageEntries, AreReadFromThePageObject) {
    const PageEntryCase& c = GetParam();
    // The entries under test go into page 3; objects 9 to 12 are there for them to refer to.
    // Object 12 is an array whose last two numbers are references themselves, so "/MediaBox 12 0
    // R" needs two steps to reach 250 and 180. Object 99 is left out on purpose as the missing
    // one.
    ReadPages(FromObjects({{2, "<< /Type /Pages /Kids [3 0 R] >>"},
                           {3, std::string("<< /Type /Page ") + c.entries + " >>"},
                           {9, "180"},
                           {10, "[10 20 30 40]"},
                           {11, "250"},
                           {12, "[0 0 11 0 R 9 0 R]"}}));
    ASSERT_EQ(doc.pages.count, 1u);
    ExpectBox(Page(0).mediabox, c.mediabox.x1, c.mediabox.y1, c.mediabox.x2, c.mediabox.y2);
    // A case without a pagebox expects the whole media box to be shown.
    const TPageBox shown = c.pagebox.value_or(c.mediabox);
    ExpectBox(Page(0).pagebox, shown.x1, shown.y1, shown.x2, shown.y2);
    EXPECT_EQ(Page(0).croppresent, c.croppresent);
    ExpectBox(Page(0).cropbox, c.cropbox.x1, c.cropbox.y1, c.cropbox.x2, c.cropbox.y2);
    EXPECT_EQ(Page(0).rotate, c.rotate);
}

constexpr TPageBox kA4{0, 0, 595, 842};
constexpr TPageBox kNone{0, 0, 0, 0};

// One unusable number spoils a whole box: "[0 0 abc 792]" and the three-number "[0 0 612]" both
// give the default, not a partly read box. Rotations come out from 0 to 360 with both ends
// possible: 450 - 360 = 90, but 720 gives 360 and -360 gives 0. The lowest 32-bit integer,
// -2147483648, is 128 below a multiple of 360, hence 360 - 128 = 232. "90.0" is not taken as an
// integer and leaves 0. For the crop box reaching out, (-10, 50, 300, 150) cut to (0, 0, 200, 200)
// shows (0, 50, 200, 150).
INSTANTIATE_TEST_SUITE_P(
    Page, PageEntries,
    ::testing::Values(PageEntryCase{"/MediaBox [612 792 0 0]", {0, 0, 612, 792}, false, kNone, 0},
                      PageEntryCase{"/MediaBox [0 0 abc 792]", kA4, false, kNone, 0},
                      PageEntryCase{"/MediaBox [0 0 612]", kA4, false, kNone, 0},
                      PageEntryCase{"/MediaBox 10 0 R", {10, 20, 30, 40}, false, kNone, 0},
                      PageEntryCase{"/MediaBox 99 0 R", kA4, false, kNone, 0},
                      // Numbers of the box may be objects of their own, in the entry or in a referenced array.
                      PageEntryCase{"/MediaBox [0 0 11 0 R 9 0 R]", {0, 0, 250, 180}, false, kNone, 0},
                      PageEntryCase{"/MediaBox 12 0 R", {0, 0, 250, 180}, false, kNone, 0},
                      PageEntryCase{"/CropBox [11 0 R 0 0 9 0 R]", kA4, true, {0, 0, 250, 180}, 0, TPageBox{0, 0, 250, 180}},
                      PageEntryCase{"/MediaBox [0 0 99 0 R 792]", kA4, false, kNone, 0},
                      PageEntryCase{"/MediaBox [0 0 11 0 R]", kA4, false, kNone, 0},
                      PageEntryCase{"/CropBox [300 400 10 20]", kA4, true, {10, 20, 300, 400}, 0, TPageBox{10, 20, 300, 400}},
                      // A crop box reaching out of the media box shows only the media box's part,
                      // whichever entry comes first.
                      PageEntryCase{"/CropBox [-10 50 300 150] /MediaBox [0 0 200 200]", {0, 0, 200, 200}, true,
                                    {-10, 50, 300, 150}, 0, TPageBox{0, 50, 200, 150}},
                      PageEntryCase{"/Rotate -90", kA4, false, kNone, 270},
                      PageEntryCase{"/Rotate 450", kA4, false, kNone, 90},
                      PageEntryCase{"/Rotate 360", kA4, false, kNone, 360},
                      PageEntryCase{"/Rotate 720", kA4, false, kNone, 360},
                      PageEntryCase{"/Rotate -360", kA4, false, kNone, 0},
                      PageEntryCase{"/Rotate -2147483648", kA4, false, kNone, 232},
                      PageEntryCase{"/Rotate 90.0", kA4, false, kNone, 0},
                      PageEntryCase{"/Rotate 9 0 R", kA4, false, kNone, 180}));

TEST_F(PageTree, RotateOfAPagesNodeHoldsForItsPagesUnlessAPageHasItsOwn) {
    // Page 5 lies below two nodes with a /Rotate: the nearer -90 wins over the root's 90 and
    // becomes 270. The values are not added up, which would give 0.
    ReadPages(FromObjects({{2, "<< /Type /Pages /Kids [4 0 R 3 0 R] /Rotate 90 >>"},
                           {4, "<< /Type /Pages /Kids [5 0 R] /Rotate -90 >>"},
                           {5, "<< /Type /Page >>"},
                           {3, "<< /Type /Page /Rotate 180 >>"}}));
    ASSERT_EQ(doc.pages.count, 2u);
    EXPECT_EQ(Page(0).rotate, 270);
    EXPECT_EQ(Page(1).rotate, 180);
}

struct TreeCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::pair<int, std::string>> objects;  // the root is object 2
    std::vector<int32_t> pages;
    // Whether the walk must leave the parser's error flag set. Finding all pages and setting the
    // flag are separate results: a missing kid sets it and still gives a record.
    bool er;
};

class TreeShapes : public PageReading, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeShapes, GiveThePagesInDocumentOrder) {
    const TreeCase& c = GetParam();
    ReadPages(FromObjects(c.objects));
    EXPECT_THAT(PageObjects(doc), ElementsAreArray(c.pages));
    EXPECT_EQ(doc.parse.er, c.er);
}

// A /Pages node is read once, which ends cycles and drops a repeated subtree, while a page gives a
// record for each listing. With nodes 3 and 4 listing each other, the walk goes 3, 4, skips 3,
// takes page 5, returns and takes page 6. Skipped kids such as "4 0 X" do not set the error flag;
// the missing object 99 does and still gets a record. A kid followed by the keyword "stream" is no
// page, but "streamed" is not that keyword, so object 5 stays a page.
INSTANTIATE_TEST_SUITE_P(
    Page, TreeShapes,
    ::testing::Values(
        TreeCase{"NestedNodesInKidsOrder",
                 {{2, "<< /Type /Pages /Kids [3 0 R 7 0 R 8 0 R] >>"},
                  {3, "<< /Type /Pages /Kids 4 0 R >>"},
                  {4, "[5 0 R 6 0 R]"},
                  {5, "<< /Type /Page >>"},
                  {6, "<< /Type /Page >>"},
                  {7, "<< /Type /Pages >>"},
                  {8, "<< /Type /Page >>"}},
                 {5, 6, 8},
                 false},
        TreeCase{"RootWithoutKids", {{2, "<< /Type /Pages /Count 0 >>"}}, {}, false},
        TreeCase{"KidsThatAreNotReferencesAreSkipped",
                 {{2, "<< /Type /Pages /Kids [3 0 R 4 0 X x 0 R 5 0 R] >>"},
                  {3, "<< /Type /Page >>"},
                  {5, "<< /Type /Page >>"}},
                 {3, 5},
                 false},
        TreeCase{"MissingKidKeepsADefaultPage",
                 {{2, "<< /Type /Pages /Kids [3 0 R 99 0 R] >>"}, {3, "<< /Type /Page >>"}},
                 {3, 99},
                 true},
        TreeCase{"KidPointingBackAtTheRoot",
                 {{2, "<< /Type /Pages /Kids [3 0 R 2 0 R] >>"}, {3, "<< /Type /Page >>"}},
                 {3},
                 false},
        TreeCase{"NodeListingItself",
                 {{2, "<< /Type /Pages /Kids [4 0 R] >>"},
                  {4, "<< /Type /Pages /Kids [4 0 R 5 0 R] >>"},
                  {5, "<< /Type /Page >>"}},
                 {5},
                 false},
        TreeCase{"TwoNodesListingEachOther",
                 {{2, "<< /Type /Pages /Kids [3 0 R] >>"},
                  {3, "<< /Type /Pages /Kids [4 0 R 6 0 R] >>"},
                  {4, "<< /Type /Pages /Kids [3 0 R 5 0 R] >>"},
                  {5, "<< /Type /Page >>"},
                  {6, "<< /Type /Page >>"}},
                 {5, 6},
                 false},
        TreeCase{"SubtreeListedTwiceIsReadOnce",
                 {{2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"},
                  {3, "<< /Type /Pages /Kids [4 0 R] >>"},
                  {4, "<< /Type /Page >>"}},
                 {4},
                 false},
        TreeCase{"StreamAmongTheKidsIsNoPage",
                 {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>"},
                  {3, "<< /Type /Page /Contents 4 0 R >>"},
                  {4, "<< /Length 3 >>\nstream\nq Q\nendstream"}},
                 {3},
                 false},
        TreeCase{"StreamWithItsKeywordRightAfterTheDictionaryIsNoPage",
                 {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>"},
                  {3, "<< /Type /Page /Contents 4 0 R >>"},
                  {4, "<< /Length 3 >>stream\r\nq Q\nendstream"},
                  {5, "<< /Type /Page >>streamed"}},
                 {3, 5},
                 false},
        TreeCase{"PageListedTwiceGivesTwoRecords",
                 {{2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"}, {3, "<< /Type /Page >>"}},
                 {3, 3},
                 false}),
    [](const ::testing::TestParamInfo<TreeCase>& c) { return std::string(c.param.name); });

// A chain of /Pages nodes with one page at `depth` (the root's children are at depth 1) and a
// shallow page after the chain.
ClassicPdf Chain(int depth) {
    ClassicPdf pdf;
    // Numbering starts at 10 to keep clear of the root 2 and the shallow page 3.
    const int first = 10;
    // The child of the root is at depth 1, hence the - 1: depth 3 gives nodes 10 and 11 and the
    // page 12, and depth 1 makes object 10 itself the page, with no node between.
    const int deepPage = first + depth - 1;
    // The chain stands before page 3, so that page 3 is reached only if the walk goes on after the
    // chain.
    pdf.Obj(2, "<< /Type /Pages /Kids [" + std::to_string(first) + " 0 R 3 0 R] >>");
    pdf.Obj(3, "<< /Type /Page >>");
    for (int n = first; n < deepPage; ++n) {
        pdf.Obj(n, "<< /Type /Pages /Kids [" + std::to_string(n + 1) + " 0 R] >>");
    }
    pdf.Obj(deepPage, "<< /Type /Page >>");
    return pdf;
}

TEST_F(PageTree, PageAtTheDepthLimitIsRead) {
    ReadPages(Chain(kMaxPageTreeDepth));
    // The limit itself is still allowed: the page at depth kMaxPageTreeDepth comes first, then the
    // shallow one.
    EXPECT_THAT(PageObjects(doc), ElementsAre(10 + kMaxPageTreeDepth - 1, 3));
    EXPECT_FALSE(doc.parse.er);
}

TEST_F(PageTree, SubtreeBelowTheDepthLimitIsMissing) {
    ReadPages(Chain(kMaxPageTreeDepth + 1));
    // One level more and the deep page gets no record at all, unlike a missing kid, which keeps a
    // default one. The error flag tells of the loss, and the walk still goes on to page 3.
    EXPECT_THAT(PageObjects(doc), ElementsAre(3));
    EXPECT_TRUE(doc.parse.er);
}

struct ContentsCase {
    const char* entry;
    // An unreadable element is expected as object 0 with valid false.
    std::vector<std::pair<int32_t, bool>> refs;  // obj, valid
};

class ContentReferences : public PageReading, public ::testing::WithParamInterface<ContentsCase> {};

TEST_P(ContentReferences, AreListedInOrder) {
    ReadPages(FromObjects({{2, "<< /Type /Pages /Kids [3 0 R] >>"},
                           {3, std::string("<< /Type /Page ") + GetParam().entry + " >>"},
                           {4, StreamWithLength("q")},
                           {5, StreamWithLength("Q")},
                           {6, "[4 0 R 5 0 R]"}}));
    ASSERT_EQ(doc.pages.count, 1u);
    // Pairs can be compared as a whole list, so order, count and validity are checked at once.
    std::vector<std::pair<int32_t, bool>> refs;
    for (const TContentRef& r : Page(0).contents) refs.emplace_back(r.obj, r.valid);
    EXPECT_EQ(refs, GetParam().refs);
}

// A reference to an array stands for its elements, so object 6 gives 4 and 5, while a reference to
// a stream is itself the one entry. "x 0 R" keeps its place in the list as an invalid reference
// rather than being dropped. An empty array and a missing object both give an empty list.
INSTANTIATE_TEST_SUITE_P(Page, ContentReferences,
                         ::testing::Values(ContentsCase{"/Contents [4 0 R 5 0 R]", {{4, true}, {5, true}}},
                                           ContentsCase{"/Contents 6 0 R", {{4, true}, {5, true}}},
                                           ContentsCase{"/Contents 4 0 R", {{4, true}}},
                                           ContentsCase{"/Contents [4 0 R x 0 R]", {{4, true}, {0, false}}},
                                           ContentsCase{"/Contents []", {}},
                                           ContentsCase{"/Contents 99 0 R", {}}));

TEST_F(PageTree, AnnotationsAreRecordedInArrayOrder) {
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
    // A reference, a dictionary written in place with another one nested in it, and a reference
    // with generation 1. The nested ">>" must not end the second element early, or the third would
    // be misread.
    pdf.Obj(3, "<< /Type /Page /Annots [5 0 R << /Subtype /Link /A << /S /URI >> >> 6 1 R] >>");
    pdf.Obj(4, "<< /Type /Page /Annots 7 0 R >>");
    pdf.Obj(7, "[<< /T (x) >> 8 0 R]");
    ReadPages(pdf);
    ASSERT_EQ(doc.pages.count, 2u);

    const TDynaArray<TComment>& first = Page(0).comments;
    ASSERT_EQ(first.count, 3u);
    // An annotation is known either by object number (comsetted, comobj, comgen) or by its
    // position in the file (compossetted, compos); the checks here show one flag set and the other
    // clear for each form.
    EXPECT_TRUE(first[0].comsetted && first[0].readed);
    EXPECT_EQ(first[0].comobj, 5);
    EXPECT_FALSE(first[0].compossetted);
    EXPECT_TRUE(first[1].compossetted);
    EXPECT_FALSE(first[1].comsetted);
    EXPECT_EQ(first[1].compos, At(pdf, "<< /Subtype /Link"));
    EXPECT_EQ(first[2].comobj, 6);
    EXPECT_EQ(first[2].comgen, 1);
    for (const TComment& c : first) EXPECT_GT(c.date, 40000.0);  // stamped with the present time

    // A later page of a document without a form keeps where its /Annots value is; its list, read
    // from there on the page's first use, is in the same order.
    ASSERT_TRUE(Page(1).commentspending);
    EXPECT_EQ(Page(1).comments.count, 0u);
    // The value of /Annots on this page is the reference 7 0 R, so the reader has to follow it to
    // the array in object 7 to find the two annotations.
    ReadAnnotsListAt(doc, Page(1), Page(1).annotspos);
    const TDynaArray<TComment>& second = Page(1).comments;
    ASSERT_EQ(second.count, 2u);
    EXPECT_EQ(second[0].compos, At(pdf, "<< /T (x)"));
    EXPECT_EQ(second[1].comobj, 8);
}

}  // namespace
}  // namespace halvora::testing
