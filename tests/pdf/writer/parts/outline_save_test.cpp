// The outline of the save read back by the program's own reader: nesting, order, titles in
// any script, page destinations, the root's count, and item numbers that collide with nothing.
#include "parts_fixture.h"

#include "pdf/writer/outline_writer.h"

#include <functional>

namespace halvora::testing {
namespace {

using Node = BookmarkTree::Node;

// "caption(child,child)" for a whole tree, in order.
std::string Shape(const std::vector<std::unique_ptr<Node>>& nodes) {
    std::string s;
    for (const auto& n : nodes) {
        if (!s.empty()) s += ",";
        s += ToUtf8(n->caption);
        if (!n->children.empty()) s += "(" + Shape(n->children) + ")";
    }
    return s;
}

// The number of the object whose body holds pos, and that body up to its "endobj".
int ObjectAt(const std::string& s, size_t pos) {
    const size_t obj = s.rfind(" 0 obj\r", pos);
    const size_t start = s.rfind('\r', obj) + 1;
    return std::stoi(s.substr(start, obj - start));
}
std::string ObjectBody(const std::string& s, size_t pos) {
    const size_t obj = s.rfind(" 0 obj\r", pos);
    return s.substr(obj, s.find("endobj", pos) - obj);
}

class OutlineSave : public SaveFixture {};

TEST_F(OutlineSave, NestedTreeReadsBackWithTitlesAndDestinations) {
    // A loaded outline with one item that the new tree replaces.
    Open(doc, OnePageFile(" /Outlines 6 0 R", {},
                          {"<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>",
                           "<< /Title (old item) /Parent 6 0 R >>"}));
    ASSERT_TRUE(doc.catalog.outsetted);
    ASSERT_EQ(doc.outlines.oldouts.count, 1u);
    BookmarkTree& tree = doc.outlines.bookmarks;
    tree.Clear();
    Node* a = tree.Add(nullptr, u"Chapter \u00c4 (one)");
    Node* a1 = tree.Add(a, u"\u0414\u0440\u0443\u0433 \\ back");
    tree.Add(a1, u"\u4e2d\u6587");
    tree.Add(a, u"A2");
    Node* b = tree.Add(nullptr, u"B");
    b->data.gotopage = true;
    b->data.pagenr = 1;
    b->data.xp = 10;
    b->data.yp = 72;
    Node* c = tree.Add(nullptr, u"C");
    c->data.gotopage = true;
    c->data.pagenr = 5;  // no such page: no destination

    const std::string saved = SaveAndReopen();
    EXPECT_EQ(Shape(back.outlines.bookmarks.TopLevel()), Shape(tree.TopLevel()));
    EXPECT_EQ(back.outlines.bookmarks.Count(), 6u);
    EXPECT_EQ(saved.find("old item"), std::string::npos);
    EXPECT_NE(saved.find("6 0 obj\r<<\r/Type /Outlines\r/Count 6\r/First "), std::string::npos);
    EXPECT_NE(saved.find("/Dest [ 3 0 R /XYZ 10 770 null ]"), std::string::npos);
    EXPECT_EQ(saved.find("/XYZ", saved.find("/XYZ") + 1), std::string::npos);
    // Every item names its real parent: the grandchild's parent is the middle item.
    const size_t grand = saved.find("/Title (\\376\\377\\116\\055\\145\\207)");
    const size_t middle = saved.find("/Title (\\376\\377\\004\\024");
    ASSERT_NE(grand, std::string::npos);
    ASSERT_NE(middle, std::string::npos);
    EXPECT_NE(ObjectBody(saved, grand).find("/Parent " + std::to_string(ObjectAt(saved, middle)) + " 0 R"),
              std::string::npos);
    EXPECT_NE(ObjectBody(saved, middle).find("/Parent " + std::to_string(ObjectAt(saved, saved.find("/Title (\\376\\377\\000\\103"))) + " 0 R"),
              std::string::npos);
    ExpectQpdfClean(Path("saved.pdf"));
}

TEST_F(OutlineSave, EmptyTreeWritesNoOutlineRoot) {
    Open(doc, OnePageFile());
    ASSERT_FALSE(doc.catalog.outsetted);
    const std::string saved = SaveAndReopen();
    // No bookmarks, no outline root: a save adds nothing a copy of the file would not hold.
    EXPECT_EQ(saved.find("/Type /Outlines"), std::string::npos);
    EXPECT_FALSE(back.catalog.outsetted);
    EXPECT_EQ(back.outlines.bookmarks.Count(), 0u);
    ExpectQpdfClean(Path("saved.pdf"));
}

// Items are numbered above every reserved number, so they never take the number of a font
// program or another reserved object.
TEST_F(OutlineSave, ItemNumbersLieAboveTheReservedRange) {
    Open(doc, OnePageFile());
    for (int i = 0; i < 3; ++i) doc.outlines.bookmarks.Add(nullptr, u"x");
    SaveInProgress save(doc.xref.aobs());
    ReserveOutlinesEntry(doc, save);
    const int32_t later = save.Reserve();  // a later step's number (a font program)
    save.EndNumbering();
    WriteOutlines(doc, save);
    EXPECT_EQ(save.OpenObject(), later);
    EXPECT_TRUE(save.NumberingKept());
    std::set<int32_t> numbers;
    for (const TNewXRefEntry& e : save.xrefs) EXPECT_TRUE(numbers.insert(e.objnr).second) << e.objnr;
    EXPECT_EQ(numbers, (std::set<int32_t>{later - 1, later, later + 1, later + 2, later + 3}));
}

}  // namespace
}  // namespace halvora::testing
