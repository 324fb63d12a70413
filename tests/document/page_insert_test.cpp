// Inserting, alternating, halving double pages and splitting by bookmark level: the page orders
// and the parts.
#include "document/page_extract.h"
#include "document/page_insert.h"
#include "document/part_bookmarks.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace halvora {
namespace {

using testing::PageTags;
using testing::PagesPdf;
using testing::WriteTmp;


// Inserts, mixes, halves and splits pages of small PDFs and compares the order of the pages by
// their text. Opened holds a document with its services, which are declared first because the
// document is built from them. Split tests write parts to disk, open each as a new document and
// compare pages and bookmarks, the latter through Outline; raw bytes are searched for objects that
// page text cannot show. Templates for empty pages come from a folder that the EmptyPages fixture
// fills and that a test sets as the program's folder.
struct Opened {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    explicit Opened(const std::string& file) { EXPECT_TRUE(openthePDFnow(doc, file)); }
};

using Order = std::vector<std::string>;

TEST(PageInsert, InsertInFrontOfAPage) {
    const std::string two = WriteTmp("n2.pdf", PagesPdf(2, "N"));
    const struct {
        // The page, counted from 1, in front of which the new pages go.
        int32_t apag;
        Order want;
    } cases[] = {{3, {"D1", "D2", "N1", "N2", "D3", "D4", "D5"}},
                 {5, {"D1", "D2", "D3", "D4", "N1", "N2", "D5"}},
                 {1, {"N1", "N2", "D1", "D2", "D3", "D4", "D5"}}};
    for (const auto& c : cases) {
        // Opened anew for each case, because inserting changes the document.
        Opened o(WriteTmp("d5.pdf", PagesPdf(5, "D")));
        EXPECT_EQ(InsertPagesExecute(o.doc, {two}, c.apag), 2);
        EXPECT_EQ(PageTags(o.doc), c.want) << c.apag;
        // The current page becomes the first inserted one, which now stands where the page at apag
        // stood.
        EXPECT_EQ(o.doc.view.pageed, c.apag);
        EXPECT_TRUE(o.doc.flags.modifieddocument);
    }
}

// The information page's dates are carried into the merged file: a date loaded with a zone of its
// own keeps that zone, so it still names the same moment; a date without one takes this machine's.
TEST(PageInsert, CarriedOverDatesKeepTheirLoadedZone) {
    const char* oldtz = std::getenv("TZ");
    // Copied, since the pointer from getenv may be stale after setenv. At the end oldtz is only
    // tested for null, to tell an unset variable from an empty one.
    const std::string savedtz = oldtz ? oldtz : "";
    // POSIX writes the offset with the sign turned round: the zone is called -04, and the 4 is
    // what is added to local time to get universal time.
    setenv("TZ", "<-04>4", 1);  // this machine four hours behind universal time
    // The C library takes over the changed TZ only with this call.
    tzset();
    const struct {
        const char* creation;
        const char* mod;
        const char* wantcreation;
        // In the second case the creation date has the zone -08 and keeps it, while the
        // modification date has none and gets -04. Expected zones of whole hours are written
        // without minutes, as pdfinfo prints them.
        const char* wantmod;
    } cases[] = {{"D:20170819001859+05'30'", "D:20200102030405Z", "2017-08-19T00:18:59+05:30", "2020-01-02T03:04:05Z"},
                 {"D:20170819001859-08'00'", "D:20200102030405", "2017-08-19T00:18:59-08", "2020-01-02T03:04:05-04"}};
    for (const auto& c : cases) {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                            "<< /Length 3 >>\nstream\n(D)\nendstream",
                                            std::string("<< /CreationDate (") + c.creation + ") /ModDate (" + c.mod + ") >>"};
        // The dates are object 5, which only the extra trailer entry /Info leads to.
        Opened o(WriteTmp("dated.pdf", testing::ClassicPdf(objects, "/Info 5 0 R")));
        // The same zone as TZ above, in minutes: 4 x 60 = 240, positive for a place behind
        // universal time.
        o.doc.program.timezone.Bias = 240;
        ASSERT_EQ(InsertPagesExecute(o.doc, {WriteTmp("n1.pdf", PagesPdf(1, "N"))}, 1), 1);
        const std::string saved = testing::TestTmp() + "/dated-saved.pdf";
        ASSERT_EQ(SavePDFNEW(o.doc, saved), 1);
        std::string info = "\n";  // each field starts a line
        // If the pipe cannot be opened or pdfinfo prints nothing, info stays a bare line break and
        // the check for "Pages:" stops the test with a message.
        if (FILE* pipe = popen(("pdfinfo -isodates '" + saved + "' 2>/dev/null").c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) info.append(buffer, n);
            pclose(pipe);
        }
        ASSERT_NE(info.find("Pages:"), std::string::npos) << "pdfinfo did not read " << saved << info;
        const auto field = [&info](const std::string& key) {
            const size_t at = info.find("\n" + key + ":");
            if (at == std::string::npos) return std::string();
            // Skips the line break, the key and the colon: for "ModDate" that is 1 + 7 + 1 = 9
            // characters. The value then runs from the first non-blank to the end of the line. A
            // missing field gives an empty string.
            const size_t from = info.find_first_not_of(' ', at + key.size() + 2);
            return info.substr(from, info.find('\n', from) - from);
        };
        EXPECT_EQ(field("CreationDate"), c.wantcreation) << c.creation;
        EXPECT_EQ(field("ModDate"), c.wantmod) << c.mod;
    }
    if (oldtz) setenv("TZ", savedtz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Pages are taken in turn, beginning with the document's own, until one side runs out; the rest of
// the longer side follows. With 3 and 5 pages A4 and A5 come last, with 3 and 1 it is D2 and D3.
TEST(PageInsert, AlternateMix) {
    const struct {
        int added;
        Order want;
    } cases[] = {{5, {"D1", "A1", "D2", "A2", "D3", "A3", "A4", "A5"}}, {1, {"D1", "A1", "D2", "D3"}},
                 {3, {"D1", "A1", "D2", "A2", "D3", "A3"}}};
    for (const auto& c : cases) {
        Opened o(WriteTmp("d3.pdf", PagesPdf(3, "D")));
        ASSERT_TRUE(AlternateMixActionExecute(o.doc, {WriteTmp("a.pdf", PagesPdf(c.added, "A"))}));
        EXPECT_EQ(PageTags(o.doc), c.want) << c.added;
    }
}

TEST(PageInsert, DoublePagesBecomeTheirHalves) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 5 0 R >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 6 0 R >>",
                                        "<< /Length 3 >>\nstream\n(A)\nendstream", "<< /Length 3 >>\nstream\n(B)\nendstream"};
    Opened o(WriteTmp("double.pdf", testing::ClassicPdf(objects)));
    ASSERT_TRUE(SplitDoublePagesBtnExecute(o.doc));
    // Both halves keep the whole content and so show the same text. Only their boxes differ.
    EXPECT_EQ(PageTags(o.doc), (Order{"A", "A", "B", "B"}));
    // The left and right edges of the halves: 842 / 2 = 421, left half first.
    const float want[4][2] = {{0, 421}, {421, 842}, {0, 421}, {421, 842}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(o.doc.pages[i].mediabox.x1, want[i][0]) << i;
        EXPECT_FLOAT_EQ(o.doc.pages[i].mediabox.x2, want[i][1]) << i;
        EXPECT_FLOAT_EQ(o.doc.pages[i].mediabox.y2, 595) << i;
    }
}

// Ten tagged pages (page k is object 2 + 2k) with bookmarks: Ch1 -> page 1, Ch2 -> page 4 with
// its child Sec -> page 6, Ch3 -> page 9 (through a GoTo action), Lost (a name no table holds).
std::string OutlinedPdf() {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /Outlines 24 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 0; i < 10; ++i) {
        // i counts from 0 here, so page 1 is object 4 and its content object 5. The ten pages fill
        // objects 4 to 23.
        const int page = 4 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        const std::string content = "BT /F1 24 Tf 20 100 Td (D" + std::to_string(i + 1) + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(page + 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    // Object 2 was left empty above until all the kids were known.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>";
    // This is object 24, and the bookmarks are 25 to 29 in the order they are added. Another page
    // or object before them would shift these numbers, which are written out in the strings.
    objects.push_back("<< /Type /Outlines /First 25 0 R /Last 28 0 R /Count 5 >>");
    objects.push_back("<< /Title (Ch1) /Parent 24 0 R /Next 26 0 R /Dest [4 0 R /XYZ 0 200 0] >>");
    objects.push_back("<< /Title (Ch2) /Parent 24 0 R /Prev 25 0 R /Next 27 0 R /Dest [10 0 R /Fit] /First 29 0 R /Last 29 0 R /Count 1 >>");
    objects.push_back("<< /Title (Ch3) /Parent 24 0 R /Prev 26 0 R /Next 28 0 R /A << /S /GoTo /D [20 0 R /Fit] >> >>");
    // The target is a name, and the catalog has no table of names, so it leads to no page.
    objects.push_back("<< /Title (Lost) /Parent 24 0 R /Prev 27 0 R /Dest (nowhere) >>");
    objects.push_back("<< /Title (Sec) /Parent 26 0 R /Dest [14 0 R /Fit] >>");
    return testing::ClassicPdf(objects);
}

// The bookmarks as "title>page", children indented, page 0 when the target is not found.
std::vector<std::string> Outline(DocumentState& doc) {
    std::vector<std::string> out;
    // pages[i] belongs to nodes[i]: both lists follow the tree from top to bottom, a parent before
    // its children.
    const std::vector<int32_t> pages = BookmarkTargetPages(doc);
    const auto nodes = doc.outlines.bookmarks.InTreeOrder();
    for (size_t i = 0; i < nodes.size(); ++i) {
        std::string t(nodes[i]->caption.begin(), nodes[i]->caption.end());
        // One blank for each ancestor, so " Sec" is a child of the bookmark above it.
        for (const auto* p = nodes[i]->parent; p; p = p->parent) t = " " + t;
        out.push_back(t + ">" + std::to_string(pages[i]));
    }
    return out;
}

TEST(PageSplit, PartsCarryTheBookmarksThatLeadIntoThem) {
    const std::string file = WriteTmp("outlined.pdf", OutlinedPdf());
    struct Part {
        Order tags;
        std::vector<std::string> outline;
    };
    // Level 1 starts parts at pages 1, 4 and 9. Page numbers are those within the part: Sec leads
    // to page 6, which is 6 - 4 + 1 = 3 in the part that begins at 4. A parent kept only for its
    // child gets 0 if its own page lies elsewhere. With no bookmark on level 3, the whole document
    // becomes a single part.
    const struct {
        const char* what;
        std::function<std::vector<std::string>(DocumentState&, const std::string&)> split;
        std::vector<Part> parts;
    } cases[] = {
        {"level 1", [](DocumentState& d, const std::string& b) { return SplitFavBtnExecute(d, 1, b); },
         {{{"D1", "D2", "D3"}, {"Ch1>1", "Lost>0"}},
          {{"D4", "D5", "D6", "D7", "D8"}, {"Ch2>1", " Sec>3", "Lost>0"}},
          {{"D9", "D10"}, {"Ch3>1", "Lost>0"}}}},
        // Level 2 starts a part at Sec only; a parent stays for a child that stays.
        {"level 2", [](DocumentState& d, const std::string& b) { return SplitFavBtnExecute(d, 2, b); },
         {{{"D1", "D2", "D3", "D4", "D5"}, {"Ch1>1", "Ch2>4", "Lost>0"}},
          {{"D6", "D7", "D8", "D9", "D10"}, {"Ch2>0", " Sec>1", "Ch3>4", "Lost>0"}}}},
        {"level 3", [](DocumentState& d, const std::string& b) { return SplitFavBtnExecute(d, 3, b); },
         {{{"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10"},
           {"Ch1>1", "Ch2>4", " Sec>6", "Ch3>9", "Lost>0"}}}},
        // Splitting by page keeps only what leads into the part: a bookmark that leads to no page
        // would otherwise go into every one of the parts.
        {"pages 2 and 4", [](DocumentState& d, const std::string& b) { return SplitPDFBtnClick(d, {2, 4}, b); },
         {{{"D2"}, {}}, {{"D4"}, {"Ch2>1"}}}},
        {"pages 6 and 7", [](DocumentState& d, const std::string& b) { return SplitPDFBtnClick(d, {6, 7}, b); },
         {{{"D6"}, {"Ch2>0", " Sec>1"}}, {{"D7"}, {}}}},
    };
    for (const auto& c : cases) {
        Opened o(file);
        const std::vector<std::string> before = Outline(o.doc);
        const std::string base = testing::TestTmp() + "/part.pdf";
        const std::vector<std::string> files = c.split(o.doc, base);
        // Checked with ASSERT, because the loop below indexes the expected parts by the number of
        // files.
        ASSERT_EQ(files.size(), c.parts.size()) << c.what;
        for (size_t k = 0; k < files.size(); ++k) {
            Opened part(files[k]);
            EXPECT_EQ(PageTags(part.doc), c.parts[k].tags) << c.what << " " << k;
            EXPECT_EQ(Outline(part.doc), c.parts[k].outline) << c.what << " " << k;
            // A part without bookmarks has no outline root, and its catalog names none.
            const bool outlines = testing::ReadAll(files[k]).find("/Outlines") != std::string::npos;
            EXPECT_EQ(outlines, !c.parts[k].outline.empty()) << c.what << " " << k;
            // All cases use the same base name, so a part left lying could be taken for one
            // written by a later case.
            std::filesystem::remove(files[k]);
        }
        // The open document keeps its pages, bookmarks and name.
        EXPECT_EQ(Outline(o.doc), before) << c.what;
        EXPECT_EQ(o.doc.pages.count, 10u);
        EXPECT_EQ(o.doc.opening.afilename, file);
    }
}

TEST(PageSplit, PartsHoldWhatTheirBookmarksNameAndNothingTheOthersDo) {
    // Page k is object 4 + 2k. "One" leads to page 1 and names a structure element; "Two" leads
    // to page 2 and is the parent of "Deep" (page 1), so the part of page 1 keeps it as a heading.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        "<< /Length 32 >>\nstream\nBT /F1 24 Tf 20 100 Td (P) Tj ET\nendstream",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 7 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        "<< /Length 32 >>\nstream\nBT /F1 24 Tf 20 100 Td (Q) Tj ET\nendstream",
        "<< /Type /Outlines /First 9 0 R /Last 10 0 R /Count 3 >>",
        "<< /Title (One) /Parent 8 0 R /Next 10 0 R /Dest [4 0 R /Fit] /SE 12 0 R >>",
        "<< /Title (Two) /Parent 8 0 R /Prev 9 0 R /Dest [6 0 R /Fit] /SE 13 0 R /First 11 0 R /Last 11 0 R /Count 1 >>",
        "<< /Title (Deep) /Parent 10 0 R /Dest [4 0 R /Fit] >>",
        "<< /Type /StructElem /S /P /Alt (element-of-one) >>",
        "<< /Type /StructElem /S /P /Alt (element-of-two) >>",
    };
    Opened o(WriteTmp("reach.pdf", testing::ClassicPdf(objects)));
    ASSERT_EQ(o.doc.pages.count, 2u);
    // Page 1 goes into the first file and page 2 into the second.
    const std::vector<std::string> files = SplitPDFBtnClick(o.doc, {1, 2}, testing::TestTmp() + "/reach.pdf");
    ASSERT_EQ(files.size(), 2u);
    const std::string first = testing::ReadAll(files[0]), second = testing::ReadAll(files[1]);
    EXPECT_NE(first.find("element-of-one"), std::string::npos);
    // The first part keeps "Two" for the sake of "Deep", but not the structure element that "Two"
    // names. Only that bookmark leads to the element, so its text shows whether the link was
    // followed.
    EXPECT_EQ(first.find("element-of-two"), std::string::npos);
    EXPECT_EQ(second.find("element-of-one"), std::string::npos);
    EXPECT_NE(second.find("element-of-two"), std::string::npos);
    // "Two" stays in the first part only as the heading of "Deep": it names no page there.
    for (size_t at = first.find("6 0 R"); at != std::string::npos; at = first.find("6 0 R", at + 1)) {
        EXPECT_TRUE(at > 0 && std::isdigit(static_cast<unsigned char>(first[at - 1]))) << first.substr(at, 20);
    }
    Opened part(files[0]);
    EXPECT_EQ(Outline(part.doc), (std::vector<std::string>{"One>1", "Two>0", " Deep>1"}));
    for (const std::string& f : files) std::filesystem::remove(f);
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character after a hit, so overlapping hits would count as well.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PageSplit, PartsLeaveOutTheOldInnerNodesButKeepWhatTheyPassedDown) {
    // Resources given only by an inner node of the page tree, and pages two levels down.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 3 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /Resources 6 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>",
        "<< /Type /Page /Parent 3 0 R /Contents 8 0 R >>",
        "<< /Font << /F1 7 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length 32 >>\nstream\nBT /F1 24 Tf 20 100 Td (I) Tj ET\nendstream",
        "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 9 0 R /MediaBox [0 0 100 100] >>",
    };
    Opened o(WriteTmp("nested.pdf", testing::ClassicPdf(objects)));
    ASSERT_EQ(o.doc.pages.count, 3u);
    // One page from each inner node, so that one part needs inherited values and the other does
    // not.
    const std::vector<std::string> files = SplitPDFBtnClick(o.doc, {1, 3}, testing::TestTmp() + "/nested.pdf");
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files) {
        const std::string bytes = testing::ReadAll(file);
        // The final s of the pattern keeps ordinary page objects from being counted.
        EXPECT_EQ(Occurrences(bytes, "/Type /Pages"), 1u) << file;  // the writer's own root only
        Opened part(file);
        EXPECT_EQ(part.doc.pages.count, 1u) << file;
    }
    EXPECT_NE(testing::ReadAll(files[0]).find("/BaseFont /Helvetica"), std::string::npos);
    // Page 3 never inherited the font, so finding it here would mean that the part had followed
    // its old parent into the rest of the tree.
    EXPECT_EQ(testing::ReadAll(files[1]).find("/BaseFont /Helvetica"), std::string::npos);
    Opened first(files[0]);
    // The text can be read only if the page still has the font that it had from its parent.
    EXPECT_EQ(PageTags(first.doc), (Order{"I"}));
}

TEST(PageInsert, AddOnlySomePagesDropsTheRowsMarkedDeleted) {
    Opened o(WriteTmp("d2.pdf", PagesPdf(2, "D")));
    // All pages of the file are appended at once; the choice says afterwards which of them to take
    // out again.
    const std::optional<AddOnlySomePages> choice = AppendForChoice(o.doc, WriteTmp("a4.pdf", PagesPdf(4, "A")));
    ASSERT_TRUE(choice);
    // The number of pages before appending. Row i of the choice is therefore the page at index
    // theoldnum + i.
    EXPECT_EQ(choice->theoldnum, 2);
    ASSERT_EQ(choice->deleted.size(), 4u);
    EXPECT_EQ(PageTags(o.doc), (Order{"D1", "D2", "A1", "A2", "A3", "A4"}));
    // A copy, because the returned choice is const. Rows 1 and 2 count from 0 and stand for A2 and
    // A3, at indexes 3 and 4 of the document.
    AddOnlySomePages chosen = *choice;
    chosen.deleted[1] = chosen.deleted[2] = true;
    DropUnchosenPages(o.doc, chosen);
    EXPECT_EQ(PageTags(o.doc), (Order{"D1", "D2", "A1", "A4"}));
    EXPECT_TRUE(o.doc.flags.modifieddocument);
    // A file that cannot be read adds nothing and offers no rows.
    EXPECT_FALSE(AppendForChoice(o.doc, WriteTmp("broken.pdf", "%PDF-1.4 nothing")));
    EXPECT_EQ(PageTags(o.doc), (Order{"D1", "D2", "A1", "A4"}));
}

class EmptyPages : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder under the test's temporary directory plays the program's folder, so the tests
        // depend on nothing installed.
        folder = std::filesystem::path(testing::TestTmp()) / "program";
        std::filesystem::create_directories(folder);
        // SetUp runs before each test and the folder outlives a run, so the file may already be
        // there; without the overwrite option copying would then fail.
        std::filesystem::copy_file(std::filesystem::path(HALVORA_TESTS_DIR) / ".." / "data" / "empty.dat", folder / "empty.dat",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path folder;
};

TEST_F(EmptyPages, NewPagesComeFromTheTemplate) {
    Opened o(WriteTmp("d3.pdf", PagesPdf(3, "D")));
    // Set after opening but before the first new page, which is when the template is looked up.
    o.doc.program.progpath = folder;
    ASSERT_TRUE(AddNewEmptyPage(o.doc));
    ASSERT_EQ(o.doc.pages.count, 4u);
    // PageTags gives "?" for the new page, which has no tag to show.
    EXPECT_EQ(PageTags(o.doc), (Order{"D1", "D2", "D3", "?"}));
    EXPECT_FLOAT_EQ(o.doc.pages[3].mediabox.x2, 595);
    EXPECT_FLOAT_EQ(o.doc.pages[3].mediabox.y2, 842);
    EXPECT_TRUE(o.doc.flags.modifieddocument);

    // Two new pages in front of page 2: they stand before it, the first of them current.
    EXPECT_EQ(InsertNewEmptyPages(o.doc, 2, 2), 2);
    EXPECT_EQ(PageTags(o.doc), (Order{"D1", "?", "?", "D2", "D3", "?"}));
    EXPECT_EQ(o.doc.view.pageed, 2);
}

// With no pages to append to, the template itself becomes the document. It has no name and counts
// as unchanged, unlike a page added to an open document, which marks it modified.
TEST_F(EmptyPages, ADocumentWithoutPagesBecomesTheUntitledTemplate) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    doc.program.progpath = folder;
    ASSERT_TRUE(AddNewEmptyPage(doc));
    EXPECT_EQ(doc.pages.count, 1u);
    EXPECT_TRUE(doc.opening.afilename.empty());
    EXPECT_FALSE(doc.flags.modifieddocument);

    // Without the template: a message, and nothing changes.
    doc.program.progpath = folder / "elsewhere";
    EXPECT_FALSE(AddNewEmptyPage(doc));
    EXPECT_EQ(doc.pages.count, 1u);
    ASSERT_FALSE(hs.messages.shown().empty());
    // The message has to name the file that was looked for.
    EXPECT_NE(hs.messages.shown().back().find(u"empty.dat"), std::u16string::npos);
}

}  // namespace
}  // namespace halvora
