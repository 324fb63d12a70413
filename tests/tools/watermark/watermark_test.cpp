// The batch watermark tool's core: units and positions, page fields and ranges, the aspect rule,
// tags at the caret, the watermark font, the settings file and the batch on small documents.
#include "edit/pdf_builder.h"
#include "foundation/scratch_folder.h"
#include "tools/sha256_hex.h"

#include "app/new_picture.h"
#include "edit/text/new_font.h"
#include "edit/text/page_number_tags.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "model/page_record.h"
#include "pdf/content/content_splice.h"
#include "platform/headless_services.h"
#include "tools/watermark/pws_file.h"
#include "tools/watermark/watermark_batch.h"
#include "tools/watermark/watermark_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace halvora {
namespace {

using testing::ReadWholeFile;
using testing::ScratchFolder;

// Binary mode writes the bytes unchanged on each platform, so a "\n" in a PDF stays one byte and
// the later comparison of hashes holds.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The decoded content of every page of a file, as the program reads it.
std::vector<std::string> PageContents(const std::filesystem::path& file) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    std::vector<std::string> out;
    // A file that cannot be opened gives an empty list, so a caller has to check the number of
    // pages before it indexes the result.
    if (!openthePDFnow(doc, file.string())) return out;
    for (TPageRec& page : doc.pages) {
        // The content has to be loaded before PageContent is asked for it. The span owns nothing
        // and doc ends with this function, so the bytes are copied into a string for each page.
        LoadPageContent(doc, page);
        const std::span<const uint8_t> c = PageContent(page);
        out.emplace_back(c.begin(), c.end());
    }
    return out;
}

// Equal digests stand for equal bytes, and a failed comparison prints two short hex strings
// instead of two whole files.
std::string Sha(const std::string& bytes) {
    return testing::Sha256Hex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(WatermarkPlace, MillimetresInchesPointsFromEveryEdge) {
    EXPECT_NEAR(InchOf(100), 3.93701, 1e-5);
    EXPECT_NEAR(MmOf(3.93701), 100, 1e-3);
    // A box that does not start at 0: left and bottom count from its edges as right and top do.
    const TPageBox box{10, 20, 610, 820};
    struct Case {
        bool right, top;
        double x, y;
    };
    // 100 mm are 100 / 25.4 * 72 = 283.465 points. Across the box that gives 293.465 from the left
    // edge (10 + 283.465) and 326.535 from the right (610 - 283.465). Code that forgot the box's
    // origin would be off by 10 or 20, far beyond the tolerance.
    const Case cases[] = {{false, false, 10 + 283.465, 20 + 283.465},
                          {true, false, 610 - 283.465, 20 + 283.465},
                          {false, true, 10 + 283.465, 820 - 283.465},
                          {true, true, 610 - 283.465, 820 - 283.465}};
    for (const Case& c : cases) {
        TextMark t;
        t.posx = t.posy = 100;
        t.fromright = c.right;
        t.fromtop = c.top;
        const WatermarkPoint p = TextPosition(box, t);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.right << c.top;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.right << c.top;
    }
    PictureMark pic;
    pic.posx = 100;
    pic.posy = 0;
    // One inch in the unit the conversion works with, so the width must come out as 72 points and
    // the doubled height as 144. The tolerance of 1e-9 needs exactly this figure: with 25.4 mm to
    // the inch the width would be 71.99986.
    pic.width = 25.39995;
    pic.height = 2 * 25.39995;
    pic.fromright = true;
    const PageRect r = WatermarkPictureRect(box, pic);
    // Measured from the right edge, the distance runs to the picture's left side, not its right
    // one: left is 326.535 and right is 398.535. A posy of 0 puts the bottom on the box's lower
    // edge, 20, not on 0.
    EXPECT_NEAR(r.left, 610 - 283.465, 1e-3);
    EXPECT_NEAR(r.right - r.left, 72, 1e-9);
    EXPECT_NEAR(r.bottom, 20, 1e-9);
    EXPECT_NEAR(r.top, 20 + 144, 1e-9);
}

TEST(WatermarkPlace, PageFieldsAndRanges) {
    struct Case {
        std::u16string text;
        int64_t number, count;
        std::u16string expected;
    };
    // The number is not limited by the page count (7 of 3 stays 7), and each occurrence of a field
    // is replaced. A number or count below 1 leaves nothing in the field's place. Fields match
    // only when complete and in lower case; other text passes through as it is.
    const Case cases[] = {
        {u"<pageno>", 5, 3, u"5"},
        {u"<pageno>", 7, 3, u"7"},
        {u"DRAFT <pageno>/<pagecount>", 6, 3, u"DRAFT 6/3"},
        {u"<pageno><pageno>", 12, 3, u"1212"},
        {u"p<pageno>.", 0, 3, u"p."},     // numbering from 0: page 1's number is removed
        {u"<pageno>", -4, 3, u""},
        {u"<pagecount>", 1, 0, u""},
        {u"<pagen>o <PAGENO>", 1, 1, u"<pagen>o <PAGENO>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(ReplacePageFields(c.text, c.number, c.count)), ToUtf8(c.expected));
    // From 5 to 2 covers 2 to 5; fields are truncated.
    for (int64_t n = 1; n <= 6; ++n) EXPECT_EQ(PageInRange(n, 5, 2), n >= 2 && n <= 5) << n;
    // Both ends truncate to 3, so the range is page 3 alone. Rounding would make 3.9 a 4 and let
    // page 4 in.
    EXPECT_TRUE(PageInRange(3, 3.9, 3.2));
    EXPECT_FALSE(PageInRange(4, 3.9, 3.2));
}

TEST(WatermarkPlace, AspectOfThePicture) {
    dib d;
    ASSERT_TRUE(d.Allocate(320, 200, 24));
    // 200 / 320 of a width of 100 is 62.5, and the next line takes the same ratio back to 100.
    EXPECT_DOUBLE_EQ(HeightForWidth(d, 100), 62.5);
    EXPECT_DOUBLE_EQ(WidthForHeight(d, 62.5), 100);
    EXPECT_DOUBLE_EQ(WidthForHeight(dib(), 7), 7);  // no picture: nothing follows
}

TEST(WatermarkPlace, TagAtTheMemoCaret) {
    struct Case {
        std::vector<std::u16string> lines;
        int64_t caret;
        std::vector<std::u16string> expected;
        int64_t after;
    };
    const std::u16string tag(kPageNumberTag);
    // The caret counts each line break as two characters. With "ab" and "cd", "ab" ends at 2, "cd"
    // starts at 4 and ends at 6, and 8 lies behind a break after "cd", where a new line is begun.
    // The tag has 8 characters, so the caret afterwards is the old one plus 8 in each row.
    const Case cases[] = {
        {{}, 0, {tag}, 8},                                  // an empty memo: a new line
        {{u"abc"}, 1, {u"a" + tag + u"bc"}, 9},
        {{u"abc"}, 3, {u"abc" + tag}, 11},                  // the end of the last line
        {{u"ab", u"cd"}, 4, {u"ab", tag + u"cd"}, 12},      // a line's start: its length + 2
        {{u"ab", u"cd"}, 8, {u"ab", u"cd", tag}, 16},       // after a final line break
    };
    for (const Case& c : cases) {
        const TagInsertion t = InsertAtMemoCaret(c.lines, c.caret, tag);
        EXPECT_EQ(t.lines, c.expected) << c.caret;
        EXPECT_EQ(t.caret, c.after) << c.caret;
    }
}

class WatermarkDocument : public ::testing::Test {
protected:
    // hs is declared before doc because doc is built from its services; members are destroyed in
    // reverse order, so the services outlive the document.
    HeadlessServices hs;
    DocumentState doc{hs.services()};
};

TEST_F(WatermarkDocument, FontNamesDigitsAndWidths) {
    // The resource name drops the space of the face, while the BaseFont name keeps it as #20 and
    // appends the styles. A delimiter such as "(" is escaped by its hex code, 28.
    EXPECT_EQ(ResourceFormOfFace(u"Liberation Sans"), "/LiberationSans");
    EXPECT_EQ(BaseFontFormOfFace(u"Liberation Sans", true, true), "/Liberation#20Sans,BoldItalic");
    EXPECT_EQ(ResourceFormOfFace(u"A(B"), "/A#28B");
    WatermarkFont f;
    f.face = u"Liberation Sans";
    f.bold = f.italic = true;
    // The same face is added twice, embedded and then not, to see how the second entry's resource
    // name is kept apart from the first.
    const int32_t first = AddWatermarkFont(doc, f, true, false);
    const int32_t second = AddWatermarkFont(doc, f, false, false);
    ASSERT_EQ(second, first + 1);
    ASSERT_EQ(static_cast<uint32_t>(second) + 1, doc.fontrecords.fonts.count);  // the list's last entry
    // The references are taken after both additions and are not used after the next one below, so
    // none is relied on once the list has grown again.
    const TPDFFont& a = doc.fontrecords.fonts[static_cast<size_t>(first)];
    const TPDFFont& b = doc.fontrecords.fonts[static_cast<size_t>(second)];
    // The digit comes from the document's seeded source: the same on every run.
    std::minstd_rand seeded{20261214u};
    std::uniform_int_distribution<int> digit(0, 9);
    EXPECT_EQ(ToUtf8(a.resname), "/LiberationSans");
    // The first font takes the plain name, so the digit here must be the first one drawn from the
    // seeded source. A further draw before it, in the document or in this test, would break the
    // match.
    EXPECT_EQ(ToUtf8(b.resname), "/LiberationSans" + std::string(1, static_cast<char>('0' + digit(seeded))));
    EXPECT_EQ(ToUtf8(a.basefont), "/Liberation#20Sans,BoldItalic");
    EXPECT_TRUE(a.embedfont);
    EXPECT_FALSE(a.fontdata.empty());
    const std::string tail = ToUtf8(a.fontdicttail);
    EXPECT_NE(tail.find("/LastChar 255 "), std::string::npos) << tail;
    EXPECT_NE(tail.find("/ItalicAngle -12"), std::string::npos) << tail;  // degrees
    // 32 + 64 = 96; the bold of f adds no bit.
    EXPECT_NE(tail.find("/Flags 96"), std::string::npos) << tail;          // Nonsymbolic + Italic
    // Unicode mode: a Type0 font with the glyph map and widths, no simple widths.
    const int32_t u = AddWatermarkFont(doc, WatermarkFont{}, false, true);
    const TPDFFont& uf = doc.fontrecords.fonts[static_cast<size_t>(u)];
    EXPECT_EQ(uf.fontsubtype, 4);
    // Two bytes for each of the 65536 character codes: 65536 * 2 = 131072.
    EXPECT_EQ(uf.cidtogiddata.size(), 131072u);
    // rfind with position 0 looks at the start alone, so the tail must begin with the descriptor,
    // with no width entries ahead of it.
    EXPECT_EQ(ToUtf8(uf.fontdicttail).rfind("/FontDescriptor", 0), 0u);
}

// A written settings file; every prefix loads only at a group boundary, and then keeps the
// current settings of the groups it lacks; any other prefix changes nothing.
TEST(WatermarkSettingsFile, CutsLoadAtGroupBoundariesOnly) {
    WatermarkSettings s;
    s.files = {"/a/one.pdf", "/b/two.pdf"};
    s.text1.text = u"DRAFT\n<pageno>";
    s.text1.font.face = u"Liberation Serif";
    s.text1.lastpage = 9;
    s.text1.fromtop = true;
    s.text2.text = u"two";
    s.text2.pages = MarkPages::All;
    s.opacity = 40;
    s.pic.picture.Allocate(3, 2, 24);
    s.pic.keepaspect = false;  // the stored width stands
    s.outdir = "Out";
    const std::string bytes = PwsFileBytes(s);
    const auto families = [](std::u16string_view, bool, size_t) { return std::u16string(); };

    const PwsReadResult whole = ParsePwsFile(bytes, WatermarkSettings(), families);
    ASSERT_TRUE(whole.settings) << whole.error;
    // Writing the parsed settings again must give the same bytes, which checks what the file holds
    // without naming each field.
    EXPECT_EQ(PwsFileBytes(*whole.settings), bytes);

    // Each value differs from its counterpart in s (77 against 9, "kept" against "two", 12 against
    // 40), so it shows whether a group was read.
    WatermarkSettings current;  // values the file's later groups would change
    current.text1.font.face = u"Current";
    current.text1.lastpage = 77;
    current.text1.fromtop = false;
    current.text2.text = u"kept";
    current.opacity = 12;
    size_t loaded = 0;
    // The loop stops short of the full length, so the whole file, parsed above, is not among the
    // prefixes counted. Cut 0 is the empty file, which must be refused with a message.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const PwsReadResult r = ParsePwsFile(std::string_view(bytes).substr(0, cut), current, families);
        if (!r.settings) {
            EXPECT_FALSE(r.error.empty()) << cut;
            continue;
        }
        ++loaded;
        // The file list and the folder come before the first boundary, so a prefix that loads has
        // both from the file.
        EXPECT_EQ(r.settings->files, s.files) << cut;
        EXPECT_EQ(r.settings->outdir, "Out");
        // What the file did not reach is as it was.
        if (r.settings->text1.lastpage == 77) {
            EXPECT_EQ(r.settings->text2.text, u"kept") << cut;
        }
        // Opacity is read after text 2, so a text 2 still at its old value means that opacity is
        // untouched too. The reverse is not demanded, since a cut may fall between the two.
        if (r.settings->text2.text == u"kept") {
            EXPECT_EQ(r.settings->opacity, 12) << cut;
        }
    }
    EXPECT_EQ(loaded, 6u);  // after the picture and after each of groups 1 to 5
}

// Reading and writing report each picture row as a percentage of the last row's index, then 0;
// a single row counts as done.
TEST(WatermarkSettingsFile, PictureRowsReportProgress) {
    const auto families = [](std::u16string_view, bool, size_t) { return std::u16string(); };
    // With 5 rows the last index is 4, so row 1 reports 1 * 100 / 4 = 25. With 1 row the last
    // index is 0, which cannot be divided by, hence the plain 100.
    for (const auto& [height, expected] : std::vector<std::pair<int32_t, std::vector<int32_t>>>{
             {5, {0, 25, 50, 75, 100, 0}}, {1, {100, 0}}}) {
        WatermarkSettings s;
        s.pic.picture.Allocate(4, height, 24);
        s.outdir = "Out";
        std::vector<int32_t> written, read;
        const std::string bytes = PwsFileBytes(s, [&](int32_t p) { written.push_back(p); });
        EXPECT_EQ(written, expected) << height;
        const PwsReadResult r = ParsePwsFile(bytes, WatermarkSettings(), families, [&](int32_t p) { read.push_back(p); });
        ASSERT_TRUE(r.settings) << r.error;
        EXPECT_EQ(read, expected) << height;
    }
}

TEST(WatermarkSettingsFile, ImpossibleSizesAndFoldersAreRefused) {
    WatermarkSettings s;
    s.pic.picture.Allocate(3, 2, 24);
    const std::string good = PwsFileBytes(s);
    const auto families = [](std::u16string_view, bool, size_t) { return std::u16string(); };
    // Overwrites as many bytes as raw has, so the file's length and the place of later fields stay
    // the same and only the patched value is wrong.
    const auto patched = [&](size_t at, const std::string& raw) {
        std::string b = good;
        b.replace(at, raw.size(), raw);
        return b;
    };
    // The four bytes of v, lowest first: 40 becomes 28 00 00 00. The cast to unsigned turns -1
    // into FF FF FF FF.
    const auto le = [](int32_t v) {
        std::string r(4, '\0');
        for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return r;
    };
    // The header follows the five folder strings; find it by its size field and width.
    const size_t header = good.find(le(40) + le(3) + le(2));
    ASSERT_NE(header, std::string::npos);
    // In turn: a huge and a negative value at the start of the file, 100000 by 100000 pixels
    // (10^10, beyond 32 bits), 8 bits per pixel, a negative height, and a file ending 4 bytes
    // after the 40-byte header, before two rows of 12 bytes can be complete. The bit count passes
    // its length because a NUL would end the literal early.
    const std::string cases[] = {
        patched(0, le(0x7FFFFFFF)),
        patched(0, le(-1)),
        patched(header + 4, le(100000) + le(100000)),
        patched(header + 14, std::string("\x08\x00", 2)),
        patched(header + 8, le(-2)),
        good.substr(0, header + 40 + 4),
    };
    for (const std::string& c : cases) {
        const PwsReadResult r = ParsePwsFile(c, s, families);
        EXPECT_FALSE(r.settings);
        EXPECT_FALSE(r.error.empty());
    }
    // The output folder must be one plain name, since it is created beside each source; a
    // separator or dots would lead elsewhere. Writing the settings does not check it, so both the
    // parser and the batch have to refuse it.
    for (const char* folder : {"", ".", "..", "a/b", "a\\b", "/abs"}) {
        WatermarkSettings bad = s;
        bad.outdir = folder;
        EXPECT_FALSE(ParsePwsFile(PwsFileBytes(bad), s, families).settings) << folder;
        HeadlessServices hs;
        DocumentState doc{hs.services()};
        // The batch refuses before it tries a file: this entry gets no result, and AllWritten is
        // false although the list of results is empty.
        bad.files = {"/nonexistent/x.pdf"};
        const WatermarkBatchResult r = RunWatermarkBatch(doc, bad, {});
        EXPECT_FALSE(r.refused.empty()) << folder;
        EXPECT_TRUE(r.files.empty());
        EXPECT_FALSE(r.AllWritten());
    }
}

TEST(WatermarkBatch, WritesBesideEachSourceAndNamesFailures) {
    ScratchFolder scratch;
    const auto dir1 = scratch.path() / "one";
    const auto dir2 = scratch.path() / "two";
    std::filesystem::create_directories(dir1);
    std::filesystem::create_directories(dir2);
    const std::string pdf = testing::BuildPdf({"0 0 m 10 10 l S", "", ""});
    WriteFile(dir1 / "a.pdf", pdf);
    WriteFile(dir2 / "b.pdf", pdf);
    // It has the header line but no objects. Standing between two good files, it shows that a
    // failure does not stop the batch.
    WriteFile(dir2 / "broken.pdf", "%PDF-1.4\nnothing here\n");
    WatermarkSettings s;
    s.files = {(dir1 / "a.pdf").string(), (dir2 / "broken.pdf").string(), (dir2 / "b.pdf").string()};
    s.text1.text = u"DRAFT <pageno>/<pagecount>";
    s.text1.startnumber = 5;
    s.text1.pages = MarkPages::Range;
    // The range is given backwards: 3 to 2 covers pages 2 and 3, so page 1 stays without text.
    s.text1.firstpage = 3;
    s.text1.lastpage = 2;
    s.opacity = 50;
    s.pic.pages = MarkPages::All;
    s.pic.width = s.pic.height = 10;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    // Differs from the batch's 50, so a value left behind by the run would be noticed.
    doc.objectedit.FOpa = 70;
    WatermarkRunOptions options;
    options.addpicture = [](DocumentState& d, const dib& p, bool transparent, uint32_t colour, uint32_t tolerance) {
        return AddNewDIBPicNow(d, p, transparent, colour, tolerance, "Watermark");
    };
    const WatermarkBatchResult r = RunWatermarkBatch(doc, s, options);
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_TRUE(r.files[0].ok) << r.files[0].message;
    EXPECT_FALSE(r.files[1].ok);
    EXPECT_FALSE(r.files[1].message.empty());
    EXPECT_TRUE(r.files[2].ok) << r.files[2].message;
    EXPECT_FALSE(r.AllWritten());
    EXPECT_EQ(doc.objectedit.FOpa, 70);  // the opacity of new objects is given back
    EXPECT_EQ(r.files[0].output, (dir1 / "Watermarks" / "a.pdf").string());
    EXPECT_EQ(r.files[2].output, (dir2 / "Watermarks" / "b.pdf").string());
    EXPECT_FALSE(std::filesystem::exists(dir2 / "Watermarks" / "broken.pdf"));
    EXPECT_EQ(Sha(ReadWholeFile(dir1 / "a.pdf")), Sha(pdf));  // sources never change
    // The text on pages 2 and 3 only, numbered from 5; the picture on every page at 50 %.
    const std::vector<std::string> pages = PageContents(dir1 / "Watermarks" / "a.pdf");
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        if (i == 0) {
            EXPECT_EQ(pages[i].find("DRAFT"), std::string::npos) << pages[i];
        } else {
            // i counts from 0 and the start number belongs to page 1, marked or not: page 2 (i =
            // 1) shows 5 + 1 = 6, page 3 shows 7. The count stays at 3, the pages of the file.
            EXPECT_NE(pages[i].find("(DRAFT " + std::to_string(5 + i) + "/3)"), std::string::npos) << pages[i];
        }
        EXPECT_NE(pages[i].find(" Do"), std::string::npos) << "[" << pages[i] << "]";
    }
    // An opacity of 50 percent is written as a fill alpha of 0.5. It stands in a resource
    // dictionary, not in the page content, so the raw file is searched.
    EXPECT_NE(ReadWholeFile(dir1 / "Watermarks" / "a.pdf").find("/ca 0.5"), std::string::npos);
}

TEST(WatermarkBatch, NothingToAddStillWritesEveryFile) {
    ScratchFolder scratch;
    WriteFile(scratch.path() / "a.pdf", testing::BuildPdf({"0 0 m 10 10 l S"}));
    WatermarkSettings s;
    s.files = {(scratch.path() / "a.pdf").string()};
    // With all three marks off no picture is added, so the run can do without an addpicture
    // function in its options. The output must still appear in the default folder.
    s.text1.pages = s.text2.pages = s.pic.pages = MarkPages::None;
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    const WatermarkBatchResult r = RunWatermarkBatch(doc, s, {});
    EXPECT_TRUE(r.AllWritten());
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "Watermarks" / "a.pdf"));
}

}  // namespace
}  // namespace halvora
