// Bookmark targets and editing: the destination and action resolvers, the tree edits and the
// picked point with its marker.
#include "document/bookmark_edit.h"
#include "document/bookmark_targets.h"
#include "model/document_state.h"
#include "platform/headless_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvora {
namespace {

// Checks how a bookmark's destination or action text turns into a page and a point, how tree edits
// rearrange nodes, and how a clicked pixel becomes a stored point and back. Each test gets a fresh
// fixture with a small in-memory document, so no state carries over between tests. The resolver
// tests feed text in and compare the resulting LinkTarget, then verify that the document's lexer
// was left where it stood. The edit test runs as one sequence in which every step starts from the
// tree the previous step left.
class BookmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three A4 pages, objects 10, 12 and 14.
        for (int32_t i = 0; i < 3; ++i) {
            TPageRec* p = doc.pages.Add();
            // Destinations refer to pages by object number, so "12 0 R" means page 2. The gaps
            // matter: 13 matches no page and serves as a failing case.
            p->obj = 10 + 2 * i;
            p->mediabox = p->pagebox = {0, 0, 595, 842};
        }
        // The lexer points at a "file" of its own; the resolvers must give it back.
        doc.fb.Load(std::vector<uint8_t>(file.begin(), file.end()));
        // A position other than 0 makes a resolver that merely resets the lexer fail the checks
        // for 3.
        doc.fb.SetLexPos(3);
    }
    // Names are stored with their parentheses, and the destination text keeps its "/D" key.
    void AddName(std::u16string name, std::u16string dest) {
        TDestName* d = doc.nametrees.DestNames.Add();
        d->name = std::move(name);
        d->dest = std::move(dest);
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (const BookmarkNode* n : doc.outlines.bookmarks.InTreeOrder()) {
            std::string t(n->caption.begin(), n->caption.end());
            // Two spaces per ancestor, so one string shows both order and depth.
            for (const BookmarkNode* p = n->parent; p; p = p->parent) t = "  " + t;
            out.push_back(t);
        }
        return out;
    }

    // Object 1 is an empty dictionary, which the Launch case with "/F 1 0 R" refers to.
    const std::string file = "%PDF-1.4 1 0 obj << >> endobj";
    HeadlessServices hs;
    // Must stay declared after hs: members are built in declaration order, and doc takes its
    // services from hs.
    DocumentState doc{hs.services()};
};

TEST_F(BookmarkTest, DestinationsResolveToAPageAndAPointBelowTheTop) {
    AddName(u"(Chapter1)", u"/D\r\n[\r\n12\r\n0\r\nR\r\n/XYZ\r\n10\r\n800\r\nnull\r\n]\r\n");
    AddName(u"(Alias)", u"/D (Chapter1)");
    AddName(u"(LoopA)", u"/D (LoopB)");
    AddName(u"(LoopB)", u"/D (LoopA)");
    struct Case {
        std::u16string text;
        bool found;
        int32_t page;
        float xp, yp;
    };
    // The expected yp is the page height minus the PDF y: 842 - 700 = 142, and 842 - 800 = 42
    // through the name. A null coordinate counts as 0, giving yp 842, whereas /Fit leaves the
    // point at 0, 0.
    const Case cases[] = {
        {u"/Dest [ 12 0 R /XYZ 50 700 0 ]", true, 2, 50, 142},
        {u"/Dest [ 12 0 R /XYZ null null null ]", true, 2, 0, 842},
        {u"/Dest [ 14 0 R /Fit ]", true, 3, 0, 0},
        {u"/D [ 10 0 R /XYZ 1.5 841.5 0 ]", true, 1, 1.5f, 0.5f},
        {u"/Dest (Chapter1)", true, 2, 10, 42},
        {u"/Dest (Alias)", true, 2, 10, 42},      // a name that names a name
        {u"/Dest (chapter1)", false, 0, 0, 0},    // exact names only
        {u"/Dest /Chapter1", false, 0, 0, 0},     // name objects are not resolved
        {u"/Dest (LoopA)", false, 0, 0, 0},       // a cycle of names ends
        {u"/Dest [ 12 1 R /Fit ]", false, 0, 0, 0},  // no page with that generation
        {u"/Dest [ 13 0 R /Fit ]", false, 0, 0, 0},
        {u"/Dest [ 12 0 R /XYZ abc 700 0 ]", false, 0, 0, 0},
        {u"/Dest [ 12 0 R", true, 2, 0, 0},  // the page without a fit type
        {u"/Dest [ 12 0", false, 0, 0, 0},
        {u"/A << /S /URI >>", false, 0, 0, 0},
        {u"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LinkTarget t;
        ParseDest(doc, c.text, t);
        const std::string label(c.text.begin(), c.text.end());
        EXPECT_EQ(t.found, c.found) << label;
        if (!c.found) continue;
        EXPECT_EQ(t.seite, c.page) << label;
        EXPECT_FLOAT_EQ(t.xp, c.xp) << label;
        EXPECT_FLOAT_EQ(t.yp, c.yp) << label;
    }
    // Checked after all cases, so failed and cyclic lookups must restore the lexer too.
    EXPECT_EQ(doc.fb.GetLexPos(), 3);
    EXPECT_EQ(doc.fb.flen, static_cast<int32_t>(file.size()));
}

TEST_F(BookmarkTest, ActionsGivePagesOrSomethingToOpen) {
    struct Case {
        std::u16string text;
        bool found;
        int32_t kind;
        int32_t page;
        std::string execute;
    };
    // Kind 0 goes to a page, 1 carries text to open in execute, and -1 means nothing was resolved.
    const Case cases[] = {
        {u"/A << /S /GoTo /D [ 14 0 R /XYZ 0 842 0 ] >>", true, 0, 3, ""},
        {u"/A << /S /URI /URI (page.html) >>", true, 1, 0, "page.html"},
        {u"/A << /Type /Action /S /Launch /F (other.pdf) >>", true, 1, 0, "other.pdf"},
        {u"/A << /S /Launch /F 1 0 R >>", false, -1, 0, ""},  // object 1 has no /F
        {u"/A << /S /JavaScript /JS (app.alert(1)) >>", false, -1, 0, ""},
        {u"/A << /S /URI >>", false, -1, 0, ""},
        {u"/Dest [ 10 0 R /Fit ]", false, -1, 0, ""},
        {u"/A << /S /GoTo /D [ 14 0 R /Fit ]", true, 0, 3, ""},  // unterminated: ends with the text
    };
    for (const Case& c : cases) {
        // A new target per case, because the fields are compared even when nothing is found.
        LinkTarget t;
        ParseAction(doc, c.text, t);
        const std::string label(c.text.begin(), c.text.end());
        EXPECT_EQ(t.found, c.found) << label;
        EXPECT_EQ(t.kind, c.kind) << label;
        EXPECT_EQ(t.seite, c.page) << label;
        EXPECT_EQ(t.execute, c.execute) << label;
    }
    EXPECT_EQ(doc.fb.GetLexPos(), 3);
}

TEST_F(BookmarkTest, ABookmarkPointsOnlyAtPages) {
    TBookData uri;
    uri.a = u"/A << /S /URI /URI (page.html) >>";
    LinkTarget t;
    // Preset to true so the check proves that the URI action clears it.
    t.found = true;
    ParseBookMark(doc, &uri, t);
    EXPECT_FALSE(t.found);

    TBookData picked;
    picked.gotopage = true;
    picked.pagenr = 2;
    picked.xp = 7;
    picked.yp = 9;
    picked.dest = u"/Dest [ 14 0 R /Fit ]";  // the picked page wins over the file's destination
    ParseBookMark(doc, &picked, t);
    EXPECT_TRUE(t.found);
    EXPECT_EQ(t.seite, 2);
    // The picked yp is passed on as stored, without being subtracted from the page height.
    EXPECT_FLOAT_EQ(t.yp, 9);

    TBookData none;
    ParseBookMark(doc, &none, t);
    EXPECT_FALSE(t.found);
    // Empty bookmark data clears found, but a null pointer leaves the target untouched.
    t.found = true;
    ParseBookMark(doc, nullptr, t);
    EXPECT_TRUE(t.found);
}

TEST_F(BookmarkTest, EditsMoveNodesAndMarkTheDocumentModified) {
    doc.bookmarkpick = {5, 6};
    // The page number 2.4 ends up as 2, and the point comes from bookmarkpick, set just above.
    BookmarkNode* a = NewBookBtnClick(doc, nullptr, 2.4);
    a->caption = u"A";
    BookmarkNode* b = NewBookBtnClick(doc, a, 1);
    b->caption = u"B";
    BookmarkNode* a1 = NewChildBookBtnClick(doc, a, 3);
    a1->caption = u"A1";
    EXPECT_EQ(a->data.pagenr, 2);
    EXPECT_TRUE(a->data.gotopage);
    EXPECT_FLOAT_EQ(a->data.xp, 5);
    EXPECT_FLOAT_EQ(a->data.yp, 6);
    EXPECT_TRUE(a->expanded);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "  A1", "B"}));

    MoveBookUpBtnClick(doc, b);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "A", "  A1"}));
    MoveBookDownBtnClick(doc, b);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "  A1", "B"}));
    // A1 leaves its parent and lands directly before it, not after it.
    LevelUpBtnClick(doc, a1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A1", "A", "B"}));
    // Going down a level makes the node a child of its next sibling: A1 goes under A, and below, A
    // goes under B with A1 still attached.
    LevelDownClick(doc, a1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "  A1", "B"}));
    LevelDownClick(doc, a);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "  A", "    A1"}));
    EXPECT_EQ(a->parent, b);

    // The last sibling cannot go down a level, yet the document is marked modified.
    doc.flags.modifieddocument = false;
    LevelDownClick(doc, a);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B", "  A", "    A1"}));
    EXPECT_TRUE(doc.flags.modifieddocument);

    // Cleared again so that the flag can only come from the next call.
    doc.flags.modifieddocument = false;
    NotToNoPageBtnClick(doc, a, 3);
    EXPECT_FALSE(a->data.gotopage);
    EXPECT_EQ(a->data.pagenr, 3);
    EXPECT_TRUE(doc.flags.modifieddocument);

    DelBookBtnClick(doc, a);  // with its child
    EXPECT_EQ(Titles(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(doc.outlines.bookmarks.Count(), 1u);
}

TEST_F(BookmarkTest, PickedPointAndItsMarker) {
    // Points = pixels * 72 / dpi / zoom: 5 * 72 / 96 = 3.75 at 100 percent. At 50 percent, 96
    // pixels give 72 / 0.5 = 144.
    PickBookmarkTarget(doc, 5, 5, 96, 100);
    EXPECT_FLOAT_EQ(doc.bookmarkpick.globalxp, 3.75f);
    EXPECT_FLOAT_EQ(doc.bookmarkpick.globalyp, 3.75f);
    PickBookmarkTarget(doc, 96, 192, 96, 50);
    EXPECT_FLOAT_EQ(doc.bookmarkpick.globalxp, 144);
    EXPECT_FLOAT_EQ(doc.bookmarkpick.globalyp, 288);
    EXPECT_EQ(BookmarkTargetMarker(doc, 96, 50), (PreviewPoint{96, 192}));
    // Halves go to the even neighbour: 2.5 pixels -> 2, 3.5 -> 4.
    doc.bookmarkpick = {1.875f, 2.625f};
    // 1.875 * 96 / 72 = 2.5 and 2.625 * 96 / 72 = 3.5; both are exact in a float, so these are
    // true ties.
    EXPECT_EQ(BookmarkTargetMarker(doc, 96, 100), (PreviewPoint{2, 4}));
}

}  // namespace
}  // namespace halvora
