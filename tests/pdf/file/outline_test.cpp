// The outline reader: breadth-first walk into the bookmark tree, titles, action texts, loops.
#include "document_structure_fixture.h"

#include "pdf/file/catalog.h"
#include "pdf/file/outline.h"

#include <string>
#include <vector>

namespace halvora::testing {
namespace {

// An outline item with a title and further entries.
std::string Item(const std::string& title, const std::string& rest = "") {
    return "<</Title " + title + " /Parent 2 0 R " + rest + ">>";
}

class Outline : public DocumentStructure {
protected:
    // Object 1 is the catalog, object 2 the outline root with the given body.
    void Read(ClassicPdf& pdf, const std::string& root = "<</Type /Outlines /First 10 0 R /Last 12 0 R>>") {
        pdf.Obj(1, "<</Type /Catalog /Outlines 2 0 R>>");
        pdf.Obj(2, root);
        LoadAt(pdf, 1);
        ReadCatalog(doc);
        ReadOutlines(doc);
    }

    // The tree as captions, children in brackets: "A[A1,A2],B".
    static std::string Shape(const std::vector<std::unique_ptr<BookmarkTree::Node>>& nodes) {
        std::string s;
        for (const auto& n : nodes) {
            if (!s.empty()) s += ",";
            s += U8(n->caption);
            if (!n->children.empty()) s += "[" + Shape(n->children) + "]";
        }
        return s;
    }
    std::string Shape() { return Shape(doc.outlines.bookmarks.TopLevel()); }

    std::vector<int> OldOuts() {
        std::vector<int> v;
        for (const TOldOut& o : doc.outlines.oldouts) v.push_back(o.obj);
        return v;
    }

    const TBookData& Data(size_t top) { return doc.outlines.bookmarks.TopLevel()[top]->data; }
};

TEST_F(Outline, TwoLevelsAreReadBreadthFirstAndPlacedUnderTheirParents) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/Next 11 0 R /First 20 0 R /Last 21 0 R /Count 2"));
    pdf.Obj(11, Item("(B)", "/Prev 10 0 R /Next 12 0 R"));
    pdf.Obj(12, Item("(C)", "/Prev 11 0 R /First 22 0 R /Last 22 0 R"));
    pdf.Obj(20, Item("(A1)", "/Next 21 0 R"));
    pdf.Obj(21, Item("(A2)"));
    pdf.Obj(22, Item("(C1)"));
    Read(pdf);
    EXPECT_EQ(Shape(), "A[A1,A2],B,C[C1]");
    EXPECT_EQ(OldOuts(), (std::vector<int>{10, 11, 12, 20, 21, 22}));
    EXPECT_TRUE(doc.catalog.outsetted);
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 6u);
    // The first top-level node is expanded with all its descendants, the others are not.
    const auto& top = doc.outlines.bookmarks.TopLevel();
    EXPECT_TRUE(top[0]->expanded);
    EXPECT_TRUE(top[0]->children[1]->expanded);
    EXPECT_FALSE(top[2]->expanded);
    EXPECT_FALSE(doc.outlines.bookmarks.Updating());
}

TEST_F(Outline, ANextLoopEndsAtTheFirstItemReadAgain) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/Next 11 0 R"));
    pdf.Obj(11, Item("(B)", "/Next 10 0 R"));
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 12 0 R>>");
    EXPECT_EQ(Shape(), "A,B");
    EXPECT_EQ(OldOuts(), (std::vector<int>{10, 11}));
}

TEST_F(Outline, ChildrenThatLeadBackToAnAncestorAreNotReadAgain) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/First 20 0 R /Last 20 0 R"));
    pdf.Obj(20, Item("(A1)", "/First 10 0 R /Last 2 0 R /Next 2 0 R"));
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 10 0 R>>");
    EXPECT_EQ(Shape(), "A[A1]");
}

TEST_F(Outline, ARootWhoseFirstChildIsItselfHasNoChildren) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)"));
    Read(pdf, "<</Type /Outlines /First 2 0 R /Last 10 0 R>>");
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 0u);
    EXPECT_TRUE(doc.catalog.outsetted);  // /Type /Outlines and /Last still count
}

TEST_F(Outline, ARootThatIsNoOutlineClearsTheFlag) {
    ClassicPdf pdf;
    Read(pdf, "<</Type /Pages>>");
    EXPECT_FALSE(doc.catalog.outsetted);
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 0u);
}

TEST_F(Outline, AMissingRootLeavesTheTreeEmptyAndTheFlagSet) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</Type /Catalog /Outlines 9 0 R>>");
    LoadAt(pdf, 1);
    ReadCatalog(doc);
    ReadOutlines(doc);
    EXPECT_TRUE(doc.catalog.outsetted);
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 0u);
}

TEST_F(Outline, AMissingItemEndsItsChain) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/Next 11 0 R"));
    pdf.Obj(12, Item("(C)"));
    Read(pdf);
    EXPECT_EQ(Shape(), "A");
}

TEST_F(Outline, AParseErrorIsClearedAndClearsTheFlagButKeepsTheNodes) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/Next 11 0 R"));
    pdf.Obj(11, "x y z");
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 11 0 R>>");
    EXPECT_FALSE(doc.parse.er);
    EXPECT_FALSE(doc.catalog.outsetted);
    EXPECT_EQ(Shape(), "A,");
}

struct TitleCase {
    std::string title;
    std::string caption;
};

class OutlineTitles : public Outline, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(OutlineTitles, Decoding) {
    ClassicPdf pdf;
    pdf.Obj(10, Item(GetParam().title));
    pdf.Obj(30, "(Indirect \\(title\\))");
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 10 0 R>>");
    ASSERT_EQ(doc.outlines.bookmarks.Count(), 1u);
    EXPECT_EQ(U8(doc.outlines.bookmarks.TopLevel()[0]->caption), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Outline, OutlineTitles,
    ::testing::Values(TitleCase{"(Chapter 1)", "Chapter 1"},
                      TitleCase{"(Line\\nbreak \\101)", "Line\nbreak A"},
                      // Hex titles decode like literal ones, UTF-16 ones included.
                      TitleCase{"<FEFF00410042>", "AB"},
                      TitleCase{"<FEFF00C4006E0064>", "\xC3\x84nd"},
                      TitleCase{"<FEFF041004310430>", "\xD0\x90\xD0\xB1\xD0\xB0"},
                      TitleCase{"<48656C6C6F>", "Hello"},
                      TitleCase{"(\\376\\377\\000A\\000B)", "AB"},
                      TitleCase{"30 0 R", "Indirect (title)"},
                      TitleCase{"31 0 R", ""},
                      TitleCase{"(" + std::string(255, 'x') + ")", std::string(255, 'x')},
                      TitleCase{"(" + std::string(256, 'y') + ")", std::string(254, 'y')},
                      TitleCase{"(" + std::string(300, 'z') + ")", std::string(254, 'z')}));

TEST_F(Outline, ActionDestinationAndStructureTexts) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/A 30 0 R /Next 11 0 R"));
    pdf.Obj(11, Item("(B)", "/A <</S /GoTo /D [3 0 R /Fit]>> /SE 31 0 R /Next 12 0 R"));
    pdf.Obj(12, Item("(C)", "/Dest [3 0 R /XYZ 0 792 null]"));
    pdf.Obj(30, "<</S /URI /URI (x)>>");
    Read(pdf);
    EXPECT_EQ(U8(Data(0).a), "/A <<\r\r/S\r/URI\r/URI\r(x)\r>>\r");
    EXPECT_EQ(U8(Data(1).a), "/A\r\n<<\r\n/S\r\n/GoTo\r\n/D\r\n[\r\n3\r\n0\r\nR\r\n/Fit\r\n]\r\n>>\r\n");
    EXPECT_EQ(U8(Data(1).se), "/SE\r\n31\r\n0\r\nR\r\n");
    EXPECT_EQ(U8(Data(2).dest), "/Dest\r\n[\r\n3\r\n0\r\nR\r\n/XYZ\r\n0\r\n792\r\nnull\r\n]\r\n");
    EXPECT_TRUE(Data(2).a.empty());
    EXPECT_FALSE(Data(2).gotopage);
    EXPECT_EQ(Data(2).pagenr, 0);
}

TEST_F(Outline, NextNumbersThatDoNotConvertEndTheChain) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)", "/Next x 0 R"));
    pdf.Obj(11, Item("(B)"));
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 11 0 R>>");
    EXPECT_EQ(Shape(), "A");
}

TEST_F(Outline, DeepNestingStopsAtTheDepthLimit) {
    ClassicPdf pdf;
    const int levels = kMaxOutlineDepth + 50;
    for (int i = 0; i < levels; ++i) {
        const int n = 10 + i;
        pdf.Obj(n, Item("(L)", "/First " + std::to_string(n + 1) + " 0 R /Last " + std::to_string(n + 1) + " 0 R"));
    }
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 10 0 R>>");
    EXPECT_EQ(doc.outlines.bookmarks.Count(), static_cast<size_t>(kMaxOutlineDepth));
}

TEST_F(Outline, NotSetClearsTheTreeAndTheReadItems) {
    ClassicPdf pdf;
    pdf.Obj(10, Item("(A)"));
    Read(pdf, "<</Type /Outlines /First 10 0 R /Last 10 0 R>>");
    ASSERT_EQ(doc.outlines.bookmarks.Count(), 1u);
    doc.catalog.outsetted = false;
    ReadOutlines(doc);
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 0u);
    EXPECT_TRUE(doc.outlines.oldouts.empty());
}

TEST(OutlineTree, AVeryDeepTreeIsTakenApartWithoutRecursion) {
    BookmarkTree tree;
    BookmarkTree::Node* n = nullptr;
    for (int i = 0; i < 200000; ++i) n = tree.Add(n, u"x");
    BookmarkTree::FullExpand(*tree.TopLevel()[0]);
    EXPECT_TRUE(n->expanded);
    EXPECT_EQ(tree.Count(), 200000u);
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0u);
}

}  // namespace
}  // namespace halvora::testing
