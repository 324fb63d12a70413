// The page resource dictionaries: where each kind of sub-dictionary starts, direct or through a
// reference, and where new entries of each kind go.
#include "page_reading_fixture.h"

#include "pdf/file/dictionary_memo.h"

namespace halvora::testing {
namespace {

using PageResources = PageReading;

// Pages 3 and 4 with the given /Resources values (empty: none).
ClassicPdf TwoPages(const std::string& first, const std::string& second,
                    const std::vector<std::pair<int, std::string>>& objects) {
    // An empty argument leaves the /Resources key out altogether, while "<< >>" writes a
    // dictionary without keys; the two give different page records, as
    // EmptyDictionaryAndPagesWithoutResources checks. The root has to be object 2, where ReadPages
    // starts by default, and further objects need numbers other than 2, 3 and 4.
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>");
    pdf.Obj(3, "<< /Type /Page" + (first.empty() ? "" : " /Resources " + first) + " >>");
    pdf.Obj(4, "<< /Type /Page" + (second.empty() ? "" : " /Resources " + second) + " >>");
    for (const auto& [num, body] : objects) pdf.Obj(num, body);
    return pdf;
}

TEST_F(PageResources, SharedResourceObjectGivesBothPagesTheSamePositions) {
    const ClassicPdf pdf = TwoPages("7 0 R", "7 0 R",
                                    {{7, "<< /Font << /F1 8 0 R >> /XObject 9 0 R /ProcSet [/PDF] >>"},
                                     {9, "<< /Im1 10 0 R >>"}});
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    ASSERT_EQ(doc.pages.count, 2u);
    // The second page shares the first one's dictionary: it reads the positions on first use,
    // with the reader below.
    EXPECT_TRUE(Page(1).recordpending);
    EXPECT_FALSE(Page(1).fontsetted);
    DictionaryMemo memo;
    // Called directly in place of a first use, so that the loop can hold both pages to the same
    // positions: both name object 7, so the positions lie in its text, or in that of object 9 for
    // /XObject.
    ReadPageResourceDict(doc, Page(1), memo);
    for (size_t i = 0; i < 2; ++i) {
        const TPageRec& p = Page(i);
        EXPECT_EQ(p.respos, At(pdf, "<< /Font"));
        // The first key comes after the opening and its space: "<< " takes three characters, so
        // this is respos + 3.
        EXPECT_EQ(p.resfirstkeypos, At(pdf, "/Font"));
        EXPECT_TRUE(p.fontsetted);
        EXPECT_EQ(p.fontpos, At(pdf, "<< /F1"));  // just after the /Font key
        EXPECT_TRUE(p.xobjectsetted);
        EXPECT_EQ(p.xobjectpos, At(pdf, "<< /Im1"));  // just after the referenced object's header
        EXPECT_FALSE(p.shadingsetted || p.patternsetted || p.extgstatesetted || p.propertiessetted ||
                     p.colorspacesetted);
        // Reading the dictionaries leaves the insert positions at -1, even for the fonts and
        // XObjects found above. The real places come from the page loop,
        // ReadPageResourcesAndAnnotations, which this test does not run.
        for (int32_t pos : {p.shadinginsertpos, p.patterninsertpos, p.extgstateinsertpos, p.colorspaceinsertpos,
                            p.xobjectinsertpos, p.fontinsertpos}) {
            EXPECT_EQ(pos, -1);
        }
    }
}

TEST_F(PageResources, EveryKindIsRecordedAfterItsKey) {
    // Each sub-dictionary has a key letter of its own, so that the text search finds a different
    // place for each kind and a mix-up of two kinds fails.
    const ClassicPdf pdf = TwoPages(
        "<< /Shading <</a 1 0 R>> /Pattern <</b 1 0 R>> /ExtGState <</c 1 0 R>> /Properties <</d 1 0 R>> "
        "/Font <</e 1 0 R>> /ColorSpace <</f 1 0 R>> /XObject <</g 1 0 R>> >>",
        "", {});
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    const TPageRec& p = Page(0);
    EXPECT_EQ(p.shadingpos, At(pdf, "<</a"));
    EXPECT_EQ(p.patternpos, At(pdf, "<</b"));
    EXPECT_EQ(p.extgstatepos, At(pdf, "<</c"));
    EXPECT_EQ(p.propertiespos, At(pdf, "<</d"));
    EXPECT_EQ(p.fontpos, At(pdf, "<</e"));
    EXPECT_EQ(p.colorspacepos, At(pdf, "<</f"));
    EXPECT_EQ(p.xobjectpos, At(pdf, "<</g"));
    EXPECT_TRUE(p.shadingsetted && p.patternsetted && p.extgstatesetted && p.propertiessetted && p.fontsetted &&
                p.colorspacesetted && p.xobjectsetted);
}

TEST_F(PageResources, FirstXObjectWinsLaterEntriesOfOtherKindsReplace) {
    // Both keys are written twice. For /XObject the place of /A stays although /B follows; for
    // /Font the place of /F2 replaces that of /F1. One common rule for duplicates would break one
    // of the two checks.
    const ClassicPdf pdf =
        TwoPages("<< /XObject <</A 1 0 R>> /XObject <</B 1 0 R>> /Font <</F1 1 0 R>> /Font <</F2 1 0 R>> >>", "", {});
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    EXPECT_EQ(Page(0).xobjectpos, At(pdf, "<</A"));
    EXPECT_EQ(Page(0).fontpos, At(pdf, "<</F2"));
}

TEST_F(PageResources, MissingSubDictionaryObjectLeavesItsKindUnset) {
    // Three references that lead to no object: a number absent from the file, the number 0 and a
    // negative number.
    const ClassicPdf pdf = TwoPages("<< /Shading 99 0 R /Pattern 0 0 R /ExtGState -9999 5 R >>", "", {});
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    EXPECT_FALSE(Page(0).shadingsetted);
    EXPECT_FALSE(Page(0).patternsetted);
    EXPECT_FALSE(Page(0).extgstatesetted);
}

TEST_F(PageResources, EmptyDictionaryAndPagesWithoutResources) {
    const ClassicPdf pdf = TwoPages("<< >>", "", {});
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    const TPageRec& empty = Page(0);
    EXPECT_TRUE(empty.hasres);
    // A dictionary that was read but has no key gives -1, while a page whose dictionary was not
    // there to read keeps 0, as checked below. Testing for -1 alone therefore does not find the
    // pages without resources; hasres does.
    EXPECT_EQ(empty.resfirstkeypos, -1);
    EXPECT_EQ(empty.fontinsertpos, -1);
    EXPECT_FALSE(empty.fontsetted || empty.xobjectsetted);
    // A page without resources is left as it was made.
    const TPageRec& none = Page(1);
    EXPECT_FALSE(none.hasres);
    EXPECT_EQ(none.resfirstkeypos, 0);
    EXPECT_EQ(none.fontinsertpos, 0);
}

TEST_F(PageResources, InheritedResourcesArePositionsInTheAncestor) {
    ClassicPdf pdf;
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(3, "<< /Type /Page >>");
    ReadPages(pdf);
    ReadPageResourceDicts(doc);
    // Page 3 has no /Resources of its own, so the position lies inside object 2, not inside the
    // page object.
    EXPECT_EQ(Page(0).fontpos, At(pdf, "<< /F1"));
}

TEST_F(PageResources, NewEntriesGoBeforeTheFirstKeyOrBehindTheOpeningOfAnEmptyDictionary) {
    const ClassicPdf pdf =
        TwoPages("<< /Shading << /Sh1 1 0 R >> /Pattern << >> /Properties << /MC0 1 0 R >> /XObject 8 0 R "
                 "/ExtGState 9 0 R /Font << /F1 1 0 R >> >>",
                 "", {{8, "<<  /Im1 1 0 R >>"}, {9, "<<>>"}});
    // The page loop is needed here: after ReadPageResourceDicts alone the insert positions are
    // still -1.
    ReadPagesAndContent(pdf);
    const TPageRec& p = Page(0);
    EXPECT_EQ(p.shadinginsertpos, At(pdf, "/Sh1"));
    // With no key to go before, the place is two characters on, just behind "<<": in "<< >>" that
    // is the space, in the "<<>>" of object 9 it is the closing ">>".
    EXPECT_EQ(p.patterninsertpos, At(pdf, "<< >>") + 2);
    EXPECT_EQ(p.propertiesinsertpos, At(pdf, "/MC0"));
    // Object 8 has two spaces behind its "<<", so the place has to be found from the key and not
    // by a fixed distance from the opening.
    EXPECT_EQ(p.xobjectinsertpos, At(pdf, "/Im1"));
    EXPECT_EQ(p.extgstateinsertpos, At(pdf, "<<>>") + 2);
    EXPECT_EQ(p.colorspaceinsertpos, -1);  // no /ColorSpace
    EXPECT_EQ(Page(1).shadinginsertpos, 0);  // a page without resources keeps its defaults
}

}  // namespace
}  // namespace halvora::testing
