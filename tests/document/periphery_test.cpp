// The document periphery: page numbers, headers and footers; colour plates; layers; letter paper
// behind the pages; page actions removed.
#include "document/colour_separation.h"
#include "document/layer_tree.h"
#include "document/letter_paper.h"
#include "pdf/content/optional_content_visibility.h"
#include "document/page_actions.h"
#include "document/page_list.h"
#include "document/page_numbers.h"
#include "edit/text/new_font.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "foundation/temp_files.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/file/catalog_optional_content.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::PagesPdf;
using testing::ReadAll;
using testing::WriteTmp;

// Takes the page number from 1 and loads the content first, because a page record need not hold
// its content until LoadPageContent has run. The bytes are copied out, so the string stays valid
// when the record changes later.
std::string Content(DocumentState& doc, int32_t page) {
    TPageRec& p = doc.pages[static_cast<size_t>(page - 1)];
    LoadPageContent(doc, p);
    return {p.content.begin(), p.content.end()};
}

// The services are declared before the document because the document is built from them; members
// are destroyed in reverse order, so the services also outlive it. A failed open is reported with
// EXPECT, since the ASSERT macros return from the function and cannot be used in a constructor;
// the test then carries on with whatever was opened.
struct Opened {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    explicit Opened(const std::string& file) { EXPECT_TRUE(openthePDFnow(doc, file)); }
};

// A temporary folder of this test's own, so that the leftovers of other processes do not count.
class OwnTempFolder {
public:
    // Points TMPDIR at a folder named after the process number. It has to be constructed before
    // the work whose temporary files are to be counted. Tests of one process use the same folder
    // name, so a file left by one would also be counted by the next.
    OwnTempFolder() {
        // The value is copied at once, because the pointer from getenv may no longer be valid
        // after the setenv below.
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        dir_ = fs::path(testing::TestTmp()) / ("periphery-tmp-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    // Puts TMPDIR back for the tests that follow. The folder itself stays on disk.
    ~OwnTempFolder() {
        // An empty old_ stands for a variable that was not set, and also for one set to an empty
        // text; both end up unset.
        if (old_.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", old_.c_str(), 1);
        }
    }
    // A copy would restore TMPDIR a second time, possibly while the other object still relies on
    // it.
    OwnTempFolder(const OwnTempFolder&) = delete;
    OwnTempFolder& operator=(const OwnTempFolder&) = delete;
    // Counts regular files at any depth, each adding 1 through the bool; empty subfolders left
    // behind do not count.
    size_t Left() const {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) n += e.is_regular_file();
        return n;
    }

private:
    std::string old_;
    fs::path dir_;
};

// ---- Page numbers -------------------------------------------------------------------------------

TEST(PageNumberFields, ReplacedByNumberAndCount) {
    struct Case {
        std::u16string_view text;
        int32_t no, count;
        std::u16string_view expected;
    };
    // A number or count of 0 or less becomes an empty text while the blanks around it stay, hence
    // the two blanks in "Page  of 10". Fields are replaced wherever they occur, even side by side:
    // 12 twice gives "1212". An unknown or unclosed field is left as it stands.
    const Case cases[] = {
        {u"Page <pageno> of <pagecount>", 1, 10, u"Page 1 of 10"},
        {u"Page <pageno> of <pagecount>", 0, 10, u"Page  of 10"},
        {u"Page <pageno> of <pagecount>", -3, 0, u"Page  of "},
        {u"<pageno><pageno>/<pagecount>", 12, 345, u"1212/345"},
        {u"no fields, <page> and <pageno", 4, 5, u"no fields, <page> and <pageno"},
        {u"Seite <pageno>\nvon <pagecount>", 7, 9, u"Seite 7\nvon 9"},
        {u"", 1, 1, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplacePageNoFields(c.text, c.no, c.count), c.expected) << ToUtf8(c.text);
    }
}

// Rows count from 0, and the last argument is the first selected row. Counting from the document,
// row 1 gives 1 + 1 = 2; counting from the selection, it gives 1 + (1 - 1) = 1.
TEST(PageNumberFields, NumberOfARowCountsFromTheDocumentOrTheSelection) {
    PageNumbersValues v;
    v.startnumber = 1;
    // Rows 1 and 2 (pages 2 and 3) selected.
    EXPECT_EQ(PageNumberOfRow(v, 1, 1), 2);
    EXPECT_EQ(PageNumberOfRow(v, 2, 1), 3);
    v.fromselection = true;
    EXPECT_EQ(PageNumberOfRow(v, 1, 1), 1);
    EXPECT_EQ(PageNumberOfRow(v, 2, 1), 2);
    // A start number of 0 is kept as it is, and the number field shows nothing for a 0.
    v.startnumber = 0;
    EXPECT_EQ(PageNumberOfRow(v, 1, 1), 0);
}

// The expected points follow from the page box, the chosen edges and the distances turned into
// points. From the top, the font size is taken off as well, so that the text hangs below the
// distance instead of standing on it: half an inch down on A4 gives 842 - 36 - 12 = 794.
TEST(PageNumberPlace, FromTheChosenEdgesOfThePageBox) {
    // Points per millimetre, about 2.83465, so 10 mm come to 28.3465 points.
    constexpr double kMm = 72.0 / 25.39995;
    struct Case {
        const char* what;
        TPageBox box;
        bool fromtop;
        PageNumberColumn column;
        double dx, dy;
        LengthUnit unit;
        double x, y;
        // Comes last and has a default, so that the rows for pages that are not turned can leave
        // it out.
        int32_t rotate = 0;
    };
    const TPageBox a4{0, 0, 595, 842};
    // With one inch from each edge the left start is 100 + 72 = 172 and the bottom one 50 + 72 =
    // 122. The centre is (100 + 400) / 2 = 250, not half the width.
    const TPageBox shifted{100, 50, 400, 650};
    // In the centre column the horizontal distance has no effect: 30 mm still gives 297.5. A
    // rotation of -90 means the same as 270, so the shown top is the right edge of the box, and
    // the font size comes off x instead of y: 595 - 72 - 12 = 511.
    const Case cases[] = {
        {"footer 10 mm up", a4, false, PageNumberColumn::Left, 20, 10, LengthUnit::Millimetre, 20 * kMm, 28.3465},
        {"header 10 mm down", a4, true, PageNumberColumn::Left, 0, 10, LengthUnit::Millimetre, 0, 842 - 10 * kMm - 12},
        {"centre start", a4, false, PageNumberColumn::Centre, 30, 10, LengthUnit::Millimetre, 297.5, 10 * kMm},
        {"right", a4, false, PageNumberColumn::Right, 20, 0, LengthUnit::Millimetre, 595 - 20 * kMm, 0},
        {"inches", a4, true, PageNumberColumn::Right, 1, 0.5, LengthUnit::Inch, 595 - 72, 842 - 36 - 12},
        // A box away from the origin: the distances are from its own edges.
        {"shifted box, left bottom", shifted, false, PageNumberColumn::Left, 1, 1, LengthUnit::Inch, 172, 122},
        {"shifted box, centre top", shifted, true, PageNumberColumn::Centre, 1, 1, LengthUnit::Inch, 250, 566},
        {"shifted box, right", shifted, false, PageNumberColumn::Right, 1, 0, LengthUnit::Inch, 328, 50},
        // A turned page: the edges are those shown. Turned by 90 the page box's bottom edge shows
        // on the left and its right edge at the bottom; by 270 its top edge on the left and its
        // left edge at the bottom. The text turns with the page and runs along the shown bottom.
        {"turned 90, left bottom", a4, false, PageNumberColumn::Left, 1, 1, LengthUnit::Inch, 595 - 72, 72, 90},
        {"turned 180, left bottom", a4, false, PageNumberColumn::Left, 1, 1, LengthUnit::Inch, 595 - 72, 842 - 72, 180},
        {"turned 270, left bottom", a4, false, PageNumberColumn::Left, 1, 1, LengthUnit::Inch, 72, 842 - 72, 270},
        {"turned -90, right top", a4, true, PageNumberColumn::Right, 1, 1, LengthUnit::Inch, 595 - 72 - 12, 72, -90},
        {"turned 270, centre", shifted, false, PageNumberColumn::Centre, 1, 1, LengthUnit::Inch, 172, 350, 270},
    };
    for (const Case& c : cases) {
        PageNumbersValues v;
        v.fromtop = c.fromtop;
        v.column = c.column;
        v.startx = c.dx;
        v.starty = c.dy;
        v.unit = c.unit;
        // Fixed for all cases; this is the 12 taken off in the rows measured from the top.
        v.fontsize = 12;
        const PagePoint p = PageNumberOrigin(c.box, v, c.rotate);
        EXPECT_NEAR(p.x, c.x, 0.01) << c.what;
        EXPECT_NEAR(p.y, c.y, 0.01) << c.what;
    }
}

// Odd and even refer to page numbers, while the selection holds rows from 0, so the odd pages 1, 3
// and 5 are rows 0, 2 and 4.
TEST(PageNumberRows, AllOddAndEvenSelections) {
    Opened o(WriteTmp("periphery-five.pdf", PagesPdf(5)));
    SelectOddPages(o.doc);
    EXPECT_EQ(SelectedPageRows(o.doc), (std::vector<int32_t>{0, 2, 4}));
    SelectEvenPages(o.doc);
    EXPECT_EQ(SelectedPageRows(o.doc), (std::vector<int32_t>{1, 3}));
    SelectAllPages(o.doc);
    EXPECT_EQ(SelectedPageRows(o.doc), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(PageNumberFonts, OfferedWhenOnEveryPageOrAddedByTheProgram) {
    // Page 1 has F1 and F2, page 2 only F1.
    const std::string content1 = "BT /F1 12 Tf (a) Tj /F2 12 Tf (b) Tj ET";
    const std::string content2 = "BT /F1 12 Tf (c) Tj ET";
    const std::string fonts = "/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >>";
    const std::string font1 = "/Resources << /Font << /F1 3 0 R >> >>";
    // The objects are numbered by their place in the list, from 1: the fonts are 3 and 4, the
    // pages 5 and 7, each followed by its content. Inserting an entry means renumbering the
    // references.
    const std::string file = WriteTmp(
        "periphery-fonts.pdf",
        testing::ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [5 0 R 7 0 R] /Count 2 >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R " + fonts + " >>",
                             "<< /Length " + std::to_string(content1.size()) + " >>\nstream\n" + content1 + "\nendstream",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R " + font1 + " >>",
                             "<< /Length " + std::to_string(content2.size()) + " >>\nstream\n" + content2 +
                                 "\nendstream"}));
    Opened o(file);
    std::vector<std::u16string> offered;
    for (const PageNumberFont& f : PageNumberFonts(o.doc)) offered.push_back(f.Text());
    // F2 is left out because page 2 has no such resource, so a number written with it there would
    // have no font.
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"/F1 (/Helvetica)"}));
    // The new font is in no page's resources yet and is offered all the same, after the fonts
    // found in the file.
    AddNewFontNow(o.doc);
    const std::vector<PageNumberFont> after = PageNumberFonts(o.doc);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].resname, u"/Arial");
}

// Rows 1 and 2 are pages 2 and 3. They are numbered 1 and 2 because counting starts at the
// selection, while the page count remains that of the whole document, 10.
TEST(PageNumbers, WrittenOnTheSelectedPagesOnly) {
    const std::string file = WriteTmp("periphery-ten.pdf", PagesPdf(10));
    Opened o(file);
    SelectPageRows(o.doc, {1, 2}, true);
    PageNumbersValues v;
    v.text = u"Page <pageno> of <pagecount>";
    v.startnumber = 1;
    v.fromselection = true;
    v.fromtop = false;
    v.starty = 10;
    const auto fonts = PageNumberFonts(o.doc);
    // An empty list would make the font index below -1.
    ASSERT_FALSE(fonts.empty());
    // The font is chosen by its index in the offered list, here the last one. The result is the
    // number of pages written on.
    EXPECT_EQ(AddPageNumbers(o.doc, v, static_cast<int32_t>(fonts.size()) - 1), 2);
    EXPECT_TRUE(o.doc.pages[1].addtextfontset);
    const std::string out = testing::TestTmp() + "/periphery-ten-numbered.pdf";
    ASSERT_EQ(SavePDFNEW(o.doc, out), 1);
    // The saved file is opened afresh, so the texts are looked for in what was written and not in
    // the document still in memory.
    Opened saved(out);
    for (int32_t p = 1; p <= 10; ++p) {
        const std::string c = Content(saved.doc, p);
        // An empty expected text stands for a page outside the selection, which must carry no
        // number at all.
        const std::string expected = p == 2 ? "(Page 1 of 10)" : p == 3 ? "(Page 2 of 10)" : "";
        if (expected.empty()) {
            EXPECT_EQ(c.find("(Page"), std::string::npos) << p;
        } else {
            EXPECT_NE(c.find(expected), std::string::npos) << p << ": " << c;
        }
    }
}

// Both refusals return 0: first no row is selected, then every row is selected but the font index
// lies past the offered list.
TEST(PageNumbers, NothingWithoutASelectedRowOrAFont) {
    Opened o(WriteTmp("periphery-three.pdf", PagesPdf(3)));
    PageNumbersValues v;
    v.text = u"<pageno>";
    SelectPageRows(o.doc, {}, true);
    EXPECT_EQ(AddPageNumbers(o.doc, v, 0), 0);
    SelectAllPages(o.doc);
    EXPECT_EQ(AddPageNumbers(o.doc, v, 5), 0);
    // Tm, the operator that sets the text matrix, serves here as the trace of an added number.
    EXPECT_EQ(Content(o.doc, 1).find("Tm"), std::string::npos);
}

// ---- Letter paper -------------------------------------------------------------------------------

TEST(LetterPaper, LetterPageOfEachPage) {
    struct Case {
        int32_t letterpages;
        std::vector<int32_t> expected;  // for pages 1 .. 3
    };
    // With fewer letter pages than document pages the letter starts again from its first page:
    // page 3 with two letter pages gets ((3 - 1) mod 2) + 1 = 1. Surplus letter pages are not
    // used.
    const Case cases[] = {{1, {1, 1, 1}}, {2, {1, 2, 1}}, {3, {1, 2, 3}}, {5, {1, 2, 3}}};
    for (const Case& c : cases) {
        for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(LetterPageFor(k, c.letterpages), c.expected[k - 1]) << c.letterpages;
    }
}

// The temporary folder is set up before any document is opened. Each case writes the letter file
// anew under the same name and opens a fresh document, so no letter paper carries over from the
// case before.
TEST(LetterPaper, LetterPagesBehindEveryPage) {
    OwnTempFolder tmp;
    const std::string doc = WriteTmp("periphery-doc3.pdf", PagesPdf(3, "P"));
    struct Case {
        int letterpages;
        std::vector<std::string> letters;
    };
    const Case cases[] = {{1, {"(L1)", "(L1)", "(L1)"}}, {2, {"(L1)", "(L2)", "(L1)"}}};
    for (const Case& c : cases) {
        const std::string letter = WriteTmp("periphery-letter.pdf", PagesPdf(c.letterpages, "L"));
        Opened o(doc);
        // Cleared first, so that the flag found set below comes from adding the letter paper.
        o.doc.flags.modifieddocument = false;
        ASSERT_TRUE(AddLetterPaper(o.doc, {letter}));
        ASSERT_EQ(o.doc.pages.count, 3u);
        // The document keeps its own file name, whatever files were used to put the pages
        // together.
        EXPECT_EQ(o.doc.opening.afilename, doc);
        EXPECT_TRUE(o.doc.flags.modifieddocument);
        for (int32_t p = 1; p <= 3; ++p) {
            const std::string content = Content(o.doc, p);
            const size_t own = content.find("(P" + std::to_string(p) + ")");
            const size_t behind = content.find(c.letters[static_cast<size_t>(p - 1)]);
            ASSERT_NE(own, std::string::npos) << p;
            ASSERT_NE(behind, std::string::npos) << c.letterpages << " " << p << ": " << content;
            // Content is painted in the order it is written, so what comes first lies underneath.
            EXPECT_LT(behind, own) << "letter paper lies behind the page's own content";
        }
    }
    // Counted after the loop, when each document has been destroyed, so files held only while a
    // document is open are not taken for leftovers.
    EXPECT_EQ(tmp.Left(), 0u);
}

TEST(LetterPaper, UnreadableLetterOrNoPagesChangeNothing) {
    OwnTempFolder tmp;
    const std::string doc = WriteTmp("periphery-doc2.pdf", PagesPdf(2, "P"));
    // Has a PDF header but no objects, so there are no pages to be read from it.
    const std::string broken = WriteTmp("periphery-broken.pdf", "%PDF-1.4\nnothing here\n");
    {
        Opened o(doc);
        EXPECT_FALSE(AddLetterPaper(o.doc, {broken}));
        // The pages and the file name are checked after the failed call, since a refusal must
        // leave the open document usable as it was.
        EXPECT_EQ(testing::PageTags(o.doc), (std::vector<std::string>{"P1", "P2"}));
        EXPECT_EQ(o.doc.opening.afilename, doc);
    }
    {
        // A document without pages: a message, and nothing changes.
        HeadlessServices hs;
        DocumentState empty(hs.services());
        EXPECT_FALSE(AddLetterPaper(empty, {doc}));
        EXPECT_EQ(empty.pages.count, 0u);
        EXPECT_EQ(hs.messages.shown().size(), 1u);
        EXPECT_FALSE(empty.flags.modifieddocument);
    }
    // The blocks above end the lifetime of both documents before the files are counted.
    EXPECT_EQ(tmp.Left(), 0u);
}

// ---- Colour plates ------------------------------------------------------------------------------

std::string ColouredPagePdf() {
    // Two filled squares in different RGB colours, so that each plate has to hold two converted
    // fill colours.
    const std::string content = "1 0 0 rg 10 10 50 50 re f 0 0.5 1 rg 100 100 50 50 re f";
    return testing::ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                    "\nendstream"});
}

// One page becomes four, one for each ink, in the order in which RGBTOCMYK returns them. RGB fills
// are replaced by grey ones.
TEST(ColourPlates, FourGreyPlatesOfEveryPage) {
    OwnTempFolder tmp;
    const std::string file = WriteTmp("periphery-colours.pdf", ColouredPagePdf());
    const std::string before = ReadAll(file);
    Opened o(file);
    ASSERT_TRUE(SeparateBtnExecute(o.doc));
    ASSERT_EQ(o.doc.pages.count, 4u);
    // The plates are a new document without a file name, so they are not tied to the file they
    // were made from.
    EXPECT_TRUE(o.doc.opening.afilename.empty());
    EXPECT_FALSE(o.doc.flags.modifieddocument);
    // In the second value the low byte is red 0, the middle one green 0x80 = 128, which is 0.5 *
    // 255 = 127.5 rounded up, and the high one blue 255.
    const uint32_t colours[] = {0x0000FFu, 0xFF8000u};  // red; 0 0.5 1 as read (red in the low byte)
    for (int32_t plate = 0; plate < 4; ++plate) {
        const std::string content = Content(o.doc, plate + 1);
        EXPECT_EQ(content.find(" rg"), std::string::npos) << plate;
        for (const uint32_t rgb : colours) {
            uint8_t ink[4] = {};
            // The document's own conversion supplies the expected inks, so the test checks the
            // plates without fixing a conversion formula.
            o.doc.colour.RGBTOCMYK(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, ink[0], ink[1], ink[2], ink[3]);
            // Grey runs against ink: full ink, 255, gives 0, which is black, and no ink gives 1,
            // which is white.
            const std::string grey = FloatToStrPlain(static_cast<float>(255 - ink[plate]) / 255.0f) + " g";
            EXPECT_NE(content.find(grey), std::string::npos) << plate << " " << grey << ": " << content;
        }
    }
    // The source file must still hold the same bytes, since the separation works on the opened
    // document.
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(tmp.Left(), 0u);
}

// ---- Layers -------------------------------------------------------------------------------------

// Groups 5 "Base" and 6 "Notes"; the order lists Base, then a nested list "More" with Notes and
// Base again; Notes starts hidden.
std::string LayeredPdf() {
    // The page's Properties resource maps /MC0 to object 6, so the blue square belongs to Notes,
    // the group that starts hidden.
    const std::string content = "/OC /MC0 BDC 0 0 1 rg 0 0 100 100 re f EMC";
    return testing::ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /Order [5 0 R [(More) 6 0 R "
         "5 0 R]] /OFF [6 0 R] >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Properties << /MC0 6 "
         "0 R >> >> >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /OCG /Name (Base) >>", "<< /Type /OCG /Name (Notes) >>"});
}

// A group is found by object number and generation together: 6 with generation 1 matches nothing
// and gives an empty name, although 6 with generation 0 exists.
TEST(Layers, GroupsByObjectNumber) {
    Opened o(WriteTmp("periphery-layers.pdf", LayeredPdf()));
    DocumentState& doc = o.doc;
    ASSERT_EQ(doc.ocprops.ocgs.count, 2u);
    EXPECT_EQ(getocgname(doc, 5, 0), u"Base");
    EXPECT_EQ(getocgname(doc, 6, 0), u"Notes");
    EXPECT_EQ(getocgname(doc, 6, 1), u"");
    EXPECT_EQ(getocgpointer(doc, 6, 0), &doc.ocprops.ocgs[1]);
    EXPECT_EQ(getocgpointer(doc, 9, 0), nullptr);
    EXPECT_FALSE(getocgvisible(doc, 6, 0));
    setocgvisible(doc, 6, 0, true);
    EXPECT_TRUE(getocgvisible(doc, 6, 0));
    setocgvisible(doc, 9, 0, false);  // no such group: nothing
    // An unknown group counts as visible, even after the attempt to hide it.
    EXPECT_TRUE(getocgvisible(doc, 9, 0));
}

// A node refers to its group by an index into the document's list, and nodes of the same group
// hold the same index. A heading such as "More" has no group and holds -1.
TEST(Layers, AGroupTwiceInTheOrderIsTwoNodesOfOneEntry) {
    Opened o(WriteTmp("periphery-layers.pdf", LayeredPdf()));
    const std::vector<LayerNode> tree = LayerTree(o.doc);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].label, u"Base");
    EXPECT_TRUE(tree[0].visible);
    EXPECT_EQ(tree[1].label, u"More");
    EXPECT_EQ(tree[1].group, -1);
    ASSERT_EQ(tree[1].children.size(), 2u);
    EXPECT_EQ(tree[1].children[0].label, u"Notes");
    EXPECT_FALSE(tree[1].children[0].visible);
    EXPECT_EQ(tree[1].children[1].group, tree[0].group);
    // Switching one node switches the entry both show.
    ASSERT_TRUE(SetLayerVisible(o.doc, tree[1].children[1].group, false));
    // The tree is built again because its nodes carry the visibility as it was when they were
    // made.
    const std::vector<LayerNode> after = LayerTree(o.doc);
    EXPECT_FALSE(after[0].visible);
    EXPECT_FALSE(after[1].children[1].visible);
}

// Both groups are switched to the opposite of what the file says. The saved file still shows Base
// and hides Notes, so switching layers affects only the open document.
TEST(Layers, SavingKeepsTheConfigurationAsRead) {
    const std::string file = WriteTmp("periphery-layers.pdf", LayeredPdf());
    Opened o(file);
    setocgvisible(o.doc, 5, 0, false);
    setocgvisible(o.doc, 6, 0, true);
    const std::string out = testing::TestTmp() + "/periphery-layers-saved.pdf";
    ASSERT_EQ(SavePDFNEW(o.doc, out), 1);
    Opened saved(out);
    ASSERT_EQ(saved.doc.ocprops.ocgs.count, 2u);
    EXPECT_TRUE(saved.doc.ocprops.ocgs[0].visible);
    EXPECT_FALSE(saved.doc.ocprops.ocgs[1].visible);
}

// ---- Page actions -------------------------------------------------------------------------------

TEST(PageActions, RemovedByTheRewriteAndTheDocumentIsModified) {
    OwnTempFolder tmp;
    const std::string content = "BT /F1 24 Tf 20 100 Td (P1) Tj ET";
    // The page's /AA entry runs the script in object 5 when the page is opened. The parentheses
    // inside the script are escaped because it is stored as a PDF literal string.
    const std::string file = WriteTmp(
        "periphery-actions.pdf",
        testing::ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /AA << /O 5 0 R >> "
                             "/Resources << /Font << /F1 6 0 R >> >> >>",
                             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                             "<< /S /JavaScript /JS (app.alert\\(1\\);) >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    const std::string before = ReadAll(file);
    Opened o(file);
    // Cleared so that the flag checked below can only come from removing the actions.
    o.doc.flags.modifieddocument = false;
    ASSERT_TRUE(RemovePageActionsExecute(o.doc));
    EXPECT_EQ(o.doc.opening.afilename, file);
    EXPECT_TRUE(o.doc.flags.modifieddocument);
    // The save option for the open action must not remain set, or it would carry over into the
    // user's later saves.
    EXPECT_FALSE(o.doc.saveinputs.removeopenaction);
    EXPECT_EQ(testing::PageTags(o.doc), (std::vector<std::string>{"P1"}));
    const std::string out = testing::TestTmp() + "/periphery-actions-saved.pdf";
    ASSERT_EQ(SavePDFNEW(o.doc, out), 1);
    // Searches the raw bytes of the saved file, so the key must be gone from the output and not
    // just from the page in memory.
    EXPECT_EQ(ReadAll(out).find("/AA"), std::string::npos);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(tmp.Left(), 0u);
}

}  // namespace
}  // namespace halvora
