// The page commands on small documents: the cycles, deleting, extracting and splitting, and the
// backup copies of saves.
#include "document/page_cycle.h"
#include "document/page_extract.h"
#include "document/page_text_search.h"
#include "edit/objects/matrix_transformation.h"
#include "edit/objects/selection.h"
#include "foundation/temp_files.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/content/content_splice.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/file/stream_length_check.h"
#include "pdf/writer/document_save.h"
#include "pdf/writer/save_backup.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include <unistd.h>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::PageTags;
using testing::PagesPdf;
using testing::WriteTmp;


// Runs the page commands on small PDFs written to the test folder and compares results by the text
// each page shows. The commands work on a DocumentState opened from a file; the parts they write
// are opened again in a state of their own, so the check reaches the file on disk and not only
// memory. Where page text cannot tell, the raw bytes of a part are searched or qpdf reads it.
// TagsOf returns the single entry "not opened" when opening fails, so that a broken part shows up
// as a plain mismatch in the comparison.
std::vector<std::string> TagsOf(const std::string& file) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    if (!openthePDFnow(doc, file)) return {"not opened"};
    return PageTags(doc);
}

size_t TempFilesLeft() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(PrivateTempFolder())) {
        const std::string name = e.path().filename().string();
        // With position 0, rfind can match only at the start of the name, so this is a prefix
        // test. The bool adds 0 or 1, so an entry is counted at most once.
        n += name.rfind("decrpt", 0) == 0 || name.rfind("delpagetemp", 0) == 0;
    }
    return n;
}

// The member order matters: doc is built from the services of hs, so hs has to be constructed
// before it and destroyed after it.
struct Opened {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    // ASSERT_TRUE returns from the function and cannot be used in a constructor. A failed open is
    // therefore recorded, and the test runs on with whatever the document then holds.
    explicit Opened(const std::string& file) { EXPECT_TRUE(openthePDFnow(doc, file)); }
};

// A temporary folder of this test's own, so that other test processes' files do not count.
class OwnTempFolder {
public:
    // Has to be made before the temporary folder is first looked up in a test, since it works only
    // by changing TMPDIR for this process.
    OwnTempFolder() {
        const char* old = std::getenv("TMPDIR");
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv below.
        if (old) old_ = old;
        // The process number keeps test processes that run at the same time apart: process 4321
        // gets "tmpdir-4321".
        const fs::path dir = fs::path(testing::TestTmp()) / ("tmpdir-" + std::to_string(getpid()));
        fs::create_directories(dir);
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~OwnTempFolder() {
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    // No value means that TMPDIR was not set at all. That differs from an empty value, so the
    // destructor removes the variable in the one case and writes the old text back in the other.
    std::optional<std::string> old_;
};

TEST(PageCycle, AddKeepsTheNameMarksModifiedAndLeavesNoTemporaryFile) {
    OwnTempFolder own;
    // Counted before the document is opened, so that the check at the end also covers files left
    // by opening and not only those left by the merge.
    const size_t before = TempFilesLeft();
    EXPECT_EQ(before, 0u);
    const std::string doc = WriteTmp("d3.pdf", PagesPdf(3, "D"));
    Opened o(doc);
    // The files are appended behind the document's own pages in the order of the list, which gives
    // 3 + 2 + 1 = 6 pages.
    ASSERT_TRUE(MergeCycle(o.doc, {WriteTmp("a2.pdf", PagesPdf(2, "A")), WriteTmp("b1.pdf", PagesPdf(1, "B"))}));
    EXPECT_EQ(PageTags(o.doc), (std::vector<std::string>{"D1", "D2", "D3", "A1", "A2", "B1"}));
    EXPECT_EQ(o.doc.opening.afilename, doc);
    EXPECT_TRUE(o.doc.flags.modifieddocument);
    EXPECT_EQ(o.doc.view.pageed, 1);
    EXPECT_EQ(TempFilesLeft(), before);
}

// The state has had no file opened in it, so the added pages become the whole document. It must
// not take the name of the added file, or a later save could go over that file.
TEST(PageCycle, AddToNoDocumentStaysUntitled) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(MergeCycle(doc, {WriteTmp("a2.pdf", PagesPdf(2, "A"))}));
    EXPECT_EQ(PageTags(doc), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_TRUE(doc.opening.afilename.empty());
    EXPECT_TRUE(doc.flags.modifieddocument);
}

TEST(PageCycle, AFileThatAddsNothingLeavesTheDocumentAsItWas) {
    Opened o(WriteTmp("d2.pdf", PagesPdf(2, "D")));
    MergeResult details;
    // The return value is left unchecked. What counts is that the unreadable file is listed in
    // details and that the pages stay.
    MergeCycle(o.doc, {WriteTmp("junk.pdf", "junk")}, &details);
    EXPECT_EQ(details.failed.size(), 1u);
    EXPECT_EQ(PageTags(o.doc), (std::vector<std::string>{"D1", "D2"}));
}

TEST(PageCycle, DeleteMarkedAndCurrentPage) {
    Opened o(WriteTmp("d5.pdf", PagesPdf(5, "D")));
    // The pages array counts from 0, so these marks are on D2 and D4.
    o.doc.pages[1].deleted = true;
    o.doc.pages[3].deleted = true;
    DeleteMarkedPagesExecute(o.doc);
    EXPECT_EQ(PageTags(o.doc), (std::vector<std::string>{"D1", "D3", "D5"}));

    // Only the current page goes, whatever else was marked; the document counts as changed.
    o.doc.pages[0].deleted = true;
    // pageed counts from 1: of D1, D3 and D5 it names D3, which is pages[1]. The mark set above is
    // on D1, which has to stay.
    o.doc.view.pageed = 2;
    ReallyDeleteCurrentPage(o.doc);
    EXPECT_EQ(PageTags(o.doc), (std::vector<std::string>{"D1", "D5"}));
    EXPECT_TRUE(o.doc.flags.modifieddocument);
    EXPECT_FALSE(o.doc.opening.afilename.empty());
}

// The number goes in front of the extension, or at the end of a name that has none. A dot in a
// folder name does not start an extension: "/a.b/x" with 3 becomes "/a.b/x3", not "/a3.b/x".
TEST(PageExtract, PartNames) {
    const struct {
        const char* base;
        int n;
        const char* want;
    } cases[] = {{"/out/report.pdf", 2, "/out/report2.pdf"}, {"/out/report", 10, "/out/report10"},
                 {"/a.b/x.pdf", 1, "/a.b/x1.pdf"}, {"/a.b/x", 3, "/a.b/x3"}};
    for (const auto& c : cases) EXPECT_EQ(PartFileName(c.base, c.n), c.want) << c.base;
}

TEST(PageExtract, ExtractAndSplitWriteTheirPagesAndLeaveTheDocumentAlone) {
    const std::string file = WriteTmp("d6.pdf", PagesPdf(6, "D"));
    Opened o(file);
    o.doc.pages[0].deleted = true;  // the user's mark survives
    const std::string dir = testing::TestTmp();
    // Page numbers count from 1 here, unlike the index into doc.pages.
    ASSERT_TRUE(ExtractPages(o.doc, {2, 5, 6}, dir + "/ex.pdf"));
    EXPECT_EQ(TagsOf(dir + "/ex.pdf"), (std::vector<std::string>{"D2", "D5", "D6"}));

    // Writes one file for each listed page and names it by the page number, not by a running
    // count: pages 2 and 5 give x2.pdf and x5.pdf.
    const auto parts = SplitPDFBtnClick(o.doc, {2, 5}, dir + "/x.pdf");
    EXPECT_EQ(parts, (std::vector<std::string>{dir + "/x2.pdf", dir + "/x5.pdf"}));
    EXPECT_EQ(TagsOf(dir + "/x5.pdf"), (std::vector<std::string>{"D5"}));

    // Here the numbers are the first pages of the parts. A part runs up to the page before the
    // next start, and the last one to the end: 1, 4 and 6 of six pages give 1-3, 4-5 and 6.
    const auto runs = SplitAtPages(o.doc, {1, 4, 6}, dir + "/b.pdf");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(TagsOf(runs[0]), (std::vector<std::string>{"D1", "D2", "D3"}));
    EXPECT_EQ(TagsOf(runs[1]), (std::vector<std::string>{"D4", "D5"}));
    EXPECT_EQ(TagsOf(runs[2]), (std::vector<std::string>{"D6"}));

    EXPECT_EQ(o.doc.opening.afilename, file);
    EXPECT_EQ(o.doc.pages.count, 6u);
    EXPECT_TRUE(o.doc.pages[0].deleted);
    // Page 2 was written into parts and page 1 was marked throughout, so the two checks together
    // show that writing parts neither clears nor leaves deletion marks.
    EXPECT_FALSE(o.doc.pages[1].deleted);
}

TEST(PageExtract, APartHoldsOnlyWhatItsPagesReach) {
    // Each page has a picture of its own; a part of page 2 must not carry page 1's picture.
    const std::string big(5000, 'Z');
    // The strings become objects 1, 2, 3 and so on in this order, and the references inside them
    // rely on it. Only page 1 (object 3) names the picture, object 6; both pages share the content
    // stream, object 5. The picture has 50 x 100 pixels of one byte each, the 5000 bytes of big.
    const std::string pdf = testing::ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R /Resources << /XObject << /I 6 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R >>",
        "<< /Length 0 >>\nstream\n\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 50 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 5000 >>\nstream\n" +
            big + "\nendstream",
    });
    Opened o(WriteTmp("pictures.pdf", pdf));
    const std::string dir = testing::TestTmp();
    ASSERT_TRUE(ExtractPages(o.doc, {2}, dir + "/p2.pdf"));
    ASSERT_TRUE(ExtractPages(o.doc, {1}, dir + "/p1.pdf"));
    EXPECT_EQ(testing::ReadAll(dir + "/p2.pdf").find(big), std::string::npos);
    // This also shows that the search can find the picture. If its bytes were written in another
    // encoding, their absence from the part of page 2 would mean nothing.
    EXPECT_NE(testing::ReadAll(dir + "/p1.pdf").find(big), std::string::npos);
}

// A shape moved with a shading pattern paints with a copy of the pattern. Parts written before any
// save hold the copy and what it names (the shading, its function), and qpdf finds every object.
TEST(PageExtract, PartsOfAMovedPatternShapeHoldTheCopyAndWhatItNames) {
    const std::string filled = "/Pattern cs /P0 scn 20 80 80 60 re f", plain = "0 g 10 10 20 20 re f";
    // Takes /Length from the data itself, so the content strings above can be changed without
    // counting bytes.
    const auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // The chain to follow starts at page 1: it names pattern 7, which names shading 8, which names
    // function 9. Page 2 (object 4) uses none of them.
    const std::string pdf = testing::ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /Pattern << /P0 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>",
        stream(filled),
        stream(plain),
        "<< /PatternType 2 /Shading 8 0 R >>",
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [20 0 100 0] /Function 9 0 R >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>",
    });
    Opened o(WriteTmp("movedpattern.pdf", pdf));
    // Page 1 is made current for both the view and the interpreter before it is fetched for
    // editing. It is then interpreted, selected and moved in this order, since selecting needs the
    // objects that interpreting finds.
    o.doc.view.pageed = 1;
    o.doc.interp.globalrrepage = 1;
    ASSERT_NE(PageToEdit(o.doc, 1), nullptr);
    InterpretPageAgain(o.doc, 0);
    EditSelectall1Click(o.doc);
    ASSERT_TRUE(MoveSelectionByPoints(o.doc, 36, -18));
    const std::string dir = testing::TestTmp();
    ASSERT_TRUE(ExtractPages(o.doc, {1}, dir + "/movedpart.pdf"));
    const std::vector<std::string> parts = SplitPDFBtnClick(o.doc, {1, 2}, dir + "/movedsplit.pdf");
    ASSERT_EQ(parts.size(), 2u);
    for (const std::string& file : {dir + "/movedpart.pdf", parts[0], parts[1]}) {
        SCOPED_TRACE(file);
        // qpdf exits with 0 only when it has neither errors nor warnings, so a warning fails the
        // test too, as does a machine without qpdf. Its output is thrown away, and the trace above
        // tells which file was meant.
        EXPECT_EQ(std::system(("qpdf --check '" + file + "' >/dev/null 2>&1").c_str()), 0);
    }
    // parts[1] is left out: it holds page 2, which paints without a pattern.
    for (const std::string& file : {dir + "/movedpart.pdf", parts[0]}) {
        const std::string part = testing::ReadAll(file);
        EXPECT_NE(part.find("/MovedPattern"), std::string::npos) << file;
        EXPECT_NE(part.find("/FunctionType 2"), std::string::npos) << file;
    }
}

// A part holds what its pages, catalog and outlines use: no empty name trees or outline root and
// no form fonts without a form, but the metadata stream as it is written for every file (plain
// XMP, which tools read raw). A whole-document save still writes them all.
TEST(PageExtract, APartCarriesNoEmptyTreesOrUnusedFormFonts) {
    const std::string dir = testing::TestTmp();
    Opened plain(WriteTmp("plain3.pdf", PagesPdf(3, "D")));
    ASSERT_TRUE(ExtractPages(plain.doc, {2}, dir + "/plainpart.pdf"));
    const std::string part = testing::ReadAll(dir + "/plainpart.pdf");
    for (const char* absent : {"/Name /Helv", "/Name /ZaDb", "/Names", "/EmbeddedFiles", "/JavaScript", "/Outlines",
                               "/AcroForm"}) {
        EXPECT_EQ(part.find(absent), std::string::npos) << absent;
    }
    // The source had no metadata: neither the part nor the whole document gets an empty packet.
    EXPECT_EQ(part.find("<x:xmpmeta"), std::string::npos);
    EXPECT_EQ(TagsOf(dir + "/plainpart.pdf"), (std::vector<std::string>{"D2"}));
    // SavePDFNEW reports success as 1, so the number is compared and not just tested for being
    // nonzero.
    ASSERT_EQ(SavePDFNEW(plain.doc, dir + "/plainwhole.pdf"), 1);
    const std::string whole = testing::ReadAll(dir + "/plainwhole.pdf");
    // A shorter list than the one for the part: /EmbeddedFiles, /JavaScript and /AcroForm are not
    // checked for a whole save.
    for (const char* absent : {"/Name /Helv", "/Name /ZaDb", "/Names", "/Outlines", "<x:xmpmeta"}) {
        EXPECT_EQ(whole.find(absent), std::string::npos) << absent;
    }

    // A page with a form field keeps the form and its fonts in its part.
    const std::string content = "BT /F1 12 Tf 10 50 Td (F1) Tj ET";
    // The field, object 6, is named twice: by the form's /Fields and by the /Annots of page 1.
    // Page 2 has no field.
    const std::string form = testing::ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Annots [6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (value) /Rect [10 10 90 30] /P 3 0 R >>",
    });
    Opened withform(WriteTmp("form2.pdf", form));
    ASSERT_TRUE(ExtractPages(withform.doc, {1}, dir + "/formpart.pdf"));
    const std::string formpart = testing::ReadAll(dir + "/formpart.pdf");
    EXPECT_NE(formpart.find("/AcroForm"), std::string::npos);
    // The source's form names no fonts, so a /Helv found here was added by the program and not
    // copied from the file.
    EXPECT_NE(formpart.find("/Name /Helv"), std::string::npos);
}

// Parts of an AES-encrypted document are written encrypted again (RC4): each stream's /Length
// counts its encrypted bytes, though the decrypted data is shorter than the AES IV and padding
// it came in, and the part reads back to the source's page content.
TEST(PageExtract, EncryptedPartsKeepTheirStreamLengths) {
    const std::string source = std::string(HALVORA_FIXTURES_DIR) + "/prepass/enc-r6-aes.pdf";
    HeadlessServices hs;
    // Set before doc is built, because doc receives the services in its constructor. The preset
    // answer "user" opens the file without anybody being asked.
    hs.prompter = PresetPrompter({"user"});
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, source));
    // Without encryption the part would be written plain, and the length check below would no
    // longer test encrypted streams.
    ASSERT_TRUE(doc.saveoptions.EncryptCheck);
    const std::string dir = testing::TestTmp();
    const auto parts = SplitPDFBtnClick(doc, {1}, dir + "/aes.pdf");
    ASSERT_EQ(parts.size(), 1u);
    // RC4 keeps the length of the data and AES does not: 20 bytes take 16 for the IV and 32 with
    // padding, 48 in all, but only 20 under RC4. A /Length carried over from the source would thus
    // be wrong. Comparing with an empty list makes a failure print its entries.
    EXPECT_EQ(testing::StreamLengthFaults(testing::ReadAll(parts[0])), std::vector<std::string>{});

    HeadlessServices hsBack;
    hsBack.prompter = PresetPrompter({"user"});
    DocumentState back(hsBack.services());
    ASSERT_TRUE(openthePDFnow(back, parts[0]));
    ASSERT_EQ(back.pages.count, 1u);
    // Both pages are loaded explicitly before their content is compared. Two pages that were not
    // loaded could match by both being empty, which the last check of this test also rules out.
    LoadPageContent(doc, doc.pages[0]);
    LoadPageContent(back, back.pages[0]);
    EXPECT_EQ(back.pages[0].content, doc.pages[0].content);
    EXPECT_FALSE(back.pages[0].content.empty());
}

// Pages showing "page1" ... with "mark" on the listed ones.
std::string MarkedPdf(int n, const std::set<int>& marked) {
    // Object 2, the page tree, stays empty at first, because its /Kids are known only after the
    // loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 1; i <= n; ++i) {
        // Objects 1 to 3 come first, then each page is followed by its content: page 1 is object 4
        // with content 5, page 2 is object 6 with content 7. The two push_back calls have to stay
        // in this order.
        const int page = 2 + 2 * i;
        kids += std::to_string(page) + " 0 R ";
        const std::string text = std::string("(P") + std::to_string(i) + (marked.count(i) ? " has the Mark" : "") + ")";
        const std::string content = "BT /F1 12 Tf 10 50 Td " + text + " Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(page + 1) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
    return testing::ClassicPdf(objects);
}

TEST(PageText, SplitAndDeleteByText) {
    Opened o(WriteTmp("marked8.pdf", MarkedPdf(8, {1, 2, 6})));
    // The search ignores case: "MARK" finds "Mark".
    EXPECT_EQ(PartStartsByText(o.doc, u"MARK"), (std::vector<int32_t>{1, 2, 6}));
    // An arrow character within the search text does not keep it from matching.
    EXPECT_EQ(PartStartsByText(o.doc, u"m\u2194ark"), (std::vector<int32_t>{1, 2, 6}));
    // Without a match the list is not empty but holds page 1, so that splitting by it gives one
    // part with the whole document.
    EXPECT_EQ(PartStartsByText(o.doc, u"nowhere"), (std::vector<int32_t>{1}));
    const auto parts = SplitAtPages(o.doc, PartStartsByText(o.doc, u"mark"), testing::TestTmp() + "/t.pdf");
    ASSERT_EQ(parts.size(), 3u);
    // Starts 1, 2 and 6 of eight pages give the parts 1, 2-5 and 6-8, so the middle one has four
    // pages.
    EXPECT_EQ(TagsOf(parts[1]).size(), 4u);

    // Started on page 3: pages 1 and 2 stay although they show the text.
    Opened d(WriteTmp("marked5.pdf", MarkedPdf(5, {1, 2, 4})));
    // The last argument is the page to start on. From page 3 on only page 4 shows the text, so one
    // page is deleted.
    EXPECT_EQ(DeletePagesWhichContainsTextString(d.doc, u"mark", 3), 1);
    EXPECT_EQ(PageTags(d.doc), (std::vector<std::string>{"P1 has the Mark", "P2 has the Mark", "P3", "P5"}));
}

TEST(Backup, NumbersCountUpAndOnlyTheCopyLeavingTheTenGoes) {
    const fs::path dir = fs::path(testing::TestTmp()) / "backup";
    // Copies left by an earlier run would shift the numbers, since counting goes on from the
    // copies that are there.
    fs::remove_all(dir);
    fs::create_directories(dir / "__history");
    const std::string fn = (dir / "r.pdf").string();
    // The unnamed stream is destroyed at the end of the statement, so the file is closed and
    // complete before it is copied.
    std::ofstream(fn) << "x";
    // A stray name and an old leftover.
    std::ofstream((dir / "__history" / "r.pdf.~x~").string()) << "stray";
    // Copy 11 pushes out number 11 - 10 = 1 and leaves 2 to 11. The stray name has no number and
    // takes no part in the count.
    for (int i = 1; i <= 11; ++i) ASSERT_TRUE(MakeBackupCopy(fn));
    EXPECT_FALSE(fs::exists(BackupCopyName(fn, 1)));
    for (int i = 2; i <= 11; ++i) EXPECT_TRUE(fs::exists(BackupCopyName(fn, i))) << i;
    EXPECT_TRUE(fs::exists(dir / "__history" / "r.pdf.~x~"));
    // Copy 30 makes the next 31 and erases 21 only; the leftovers below stay.
    std::ofstream(BackupCopyName(fn, 30)) << "old";
    std::ofstream(BackupCopyName(fn, 21)) << "old";
    ASSERT_TRUE(MakeBackupCopy(fn));
    EXPECT_TRUE(fs::exists(BackupCopyName(fn, 31)));
    EXPECT_FALSE(fs::exists(BackupCopyName(fn, 21)));
    // Copy 2 is older than 21 but stays: just the one number ten below the new copy is erased, not
    // everything beneath it.
    EXPECT_TRUE(fs::exists(BackupCopyName(fn, 2)));

    const struct {
        const char* file;
        long n;
    } names[] = {{"r.pdf.~7~", 7}, {"r.pdf.~x~", 0}, {"r.pdf.~~", 0}, {"q.pdf.~3~", 0}, {"r.pdf.~12", 0}};
    // 0 stands for a name that is not a numbered copy of this file: no digits, another file's name
    // or a missing closing tilde.
    for (const auto& c : names) EXPECT_EQ(BackupCopyNumber(c.file, "r.pdf"), c.n) << c.file;
}

TEST(Backup, NoCopiesInThePrivateTemporaryFolder) {
    TempFile t("backuptest", ".pdf");
    EXPECT_FALSE(MakeBackupCopy(t.name()));
    // A refused copy must not create the history folder either. The folder is not private to this
    // test, so a __history already there would fail it as well.
    EXPECT_FALSE(fs::exists(PrivateTempFolder() / "__history"));
}

}  // namespace
}  // namespace halvora
