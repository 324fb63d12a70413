// Clean-up commands: names the content uses, duplicate pages judged by content and resources,
// the size reduction, and object removal by kind.
#include "document/cleanup.h"
#include "document/empty_pages.h"
#include "document/page_cycle.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "pdf/file/page_content.h"
#include "pdf/writer/document_save.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace halvora {
namespace {

using testing::ClassicPdf;

struct Opened {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    explicit Opened(const std::string& file) { EXPECT_TRUE(openthePDFnow(doc, file)); }
};
using testing::WriteTmp;

TEST(Cleanup, UsedNamesOfContent) {
    HeadlessServices hs;
    DocumentState doc(hs.services());
    const struct {
        std::string content;
        std::set<std::string> names;
    } cases[] = {
        {"BT /F1 12 Tf (x) Tj ET", {"/F1"}},
        {"q /Im1 Do Q /GS1 gs /Sh1 sh", {"/Im1", "/GS1", "/Sh1"}},
        {"/CS0 cs 1 scn /P1 scn /CS1 CS", {"/CS0", "/P1", "/CS1"}},
        {"BI /W 1 /H 1 /CS /CS2 /BPC 8 ID \x01\x02\x03 EI /Im2 Do", {"/CS2", "/Im2"}},
        // Names inside inline image data are no names.
        {"BI /W 2 /H 1 /CS /G /BPC 8 ID /X Do EI", {"/G"}},
        {"/F2 Tf", {}},
    };
    for (const auto& c : cases) {
        std::set<std::string> names;
        const std::vector<uint8_t> bytes(c.content.begin(), c.content.end());
        CollectUsedRefNames(doc, bytes, names);
        names.erase("");
        EXPECT_EQ(names, c.names) << c.content;
    }
}

std::string TwoPagePdf(const std::string& image2) {
    // Pages 1 and 2 draw "/Im1 Do"; page 3 draws the same with page 1's resources object.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R /Resources 7 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R /Resources << /XObject << /Im1 " + image2 + " >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R /Resources 7 0 R >>",
        "<< /Length 30 >>\nstream\nq 100 0 0 100 0 0 cm /Im1 Do Q\nendstream",
        "<< /XObject << /Im1 8 0 R >> >>",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\x10\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\xF0\nendstream",
        // Object 8 again under another number.
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\x10\nendstream",
    });
}

TEST(Cleanup, DuplicatesNeedEqualContentAndEqualResources) {
    HeadlessServices hs;
    // Page 2 draws another picture under the same name: not a duplicate; page 3 is. Page 2 naming
    // the same picture, or an equal copy of it under another number, is a duplicate too.
    const struct {
        std::string image2;
        std::vector<bool> marks;
    } cases[] = {
        {"9 0 R", {false, false, true}},
        {"8 0 R", {false, true, true}},
        {"10 0 R", {false, true, true}},
    };
    for (const auto& c : cases) {
        DocumentState d(hs.services());
        ASSERT_TRUE(openthePDFnow(d, WriteTmp("dups.pdf", TwoPagePdf(c.image2))));
        EXPECT_EQ(DuplicatePages(d), c.marks) << c.image2;
    }
    DocumentState same(hs.services());
    ASSERT_TRUE(openthePDFnow(same, WriteTmp("dups2.pdf", TwoPagePdf("8 0 R"))));
    EXPECT_EQ(RemoveDuplicatepagesExecute(same), 2);
    EXPECT_EQ(same.pages.count, 1u);
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, WriteTmp("dups.pdf", TwoPagePdf("9 0 R"))));
    // Pages whose content is not decoded are never duplicates.
    doc.pages[0].loaded = false;
    doc.pages[0].contentpending = false;
    doc.pages[2].loaded = false;
    doc.pages[2].contentpending = false;
    doc.pages[0].contents.clear();
    doc.pages[2].contents.clear();
    EXPECT_EQ(DuplicatePages(doc), (std::vector<bool>{false, false, false}));
}

// A document merged with itself: every page of the second copy repeats one of the first, though
// the merger gave its objects numbers of their own.
TEST(Cleanup, DuplicatesOfADocumentMergedWithItself) {
    Opened o(WriteTmp("dups-merged.pdf", TwoPagePdf("9 0 R")));
    ASSERT_TRUE(MergeCycle(o.doc, {}, nullptr, 2));
    ASSERT_EQ(o.doc.pages.count, 6u);
    EXPECT_EQ(DuplicatePages(o.doc), (std::vector<bool>{false, false, true, true, true, true}));
    EXPECT_EQ(RemoveDuplicatepagesExecute(o.doc), 4);
    EXPECT_EQ(o.doc.pages.count, 2u);
}

TEST(Cleanup, ReduceDropsUnusedFontsAndUnreachedObjects) {
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        "<< /Length 22 >>\nstream\nBT /F1 12 Tf (a) Tj ET\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Orphan (nobody points here) >>",
    });
    HeadlessServices hs;
    DocumentState doc(hs.services());
    const std::string file = WriteTmp("reduce.pdf", pdf);
    ASSERT_TRUE(openthePDFnow(doc, file));
    EXPECT_GE(FileReducefilesize(doc), 2);  // the orphan and the unused font
    EXPECT_EQ(doc.opening.afilename, file);
    EXPECT_TRUE(doc.flags.modifieddocument);
    const std::string out = testing::TestTmp() + "/reduced.pdf";
    ASSERT_EQ(SavePDFNEW(doc, out), 1);
    const std::string bytes = testing::ReadAll(out);
    EXPECT_EQ(bytes.find("/Courier"), std::string::npos);
    EXPECT_EQ(bytes.find("nobody points here"), std::string::npos);
    EXPECT_NE(bytes.find("/Helvetica"), std::string::npos);
}

TEST(Cleanup, RemoveTextKeepsThePaths) {
    const std::string content = "0 0 m 50 50 l S BT /F1 12 Tf 10 10 Td (hello) Tj ET";
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, WriteTmp("text.pdf", pdf)));
    EXPECT_EQ(RemoveObjectsOfKind(doc, true), 1);
    const TPageRec& p = doc.pages[0];
    const std::string now(p.content.begin(), p.content.begin() + p.contentlen);
    EXPECT_EQ(now.find("hello"), std::string::npos) << now;
    EXPECT_NE(now.find("50 50 l S"), std::string::npos) << now;
}

// Only the current page's shadings go; its paths and the other pages stay.
TEST(Cleanup, RemoveShadingOnlyOnTheCurrentPage) {
    const std::string content = "q /Sh0 sh Q 0 0 m 50 50 l S";
    const std::string stream = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    const std::string resources =
        "/Resources << /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R " + resources + " >>",
        stream,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R " + resources + " >>",
        stream,
    });
    HeadlessServices hs;
    DocumentState doc(hs.services());
    ASSERT_TRUE(openthePDFnow(doc, WriteTmp("shading.pdf", pdf)));
    doc.view.pageed = 2;
    ASSERT_TRUE(RemoveShadingActionExecute(doc));
    EXPECT_TRUE(doc.flags.modifieddocument);
    const auto text = [&doc](size_t i) {
        TPageRec& p = doc.pages[i];
        LoadPageContent(doc, p);
        return std::string(p.content.begin(), p.content.begin() + p.contentlen);
    };
    EXPECT_EQ(text(1).find("sh"), std::string::npos) << text(1);
    EXPECT_NE(text(1).find("50 50 l S"), std::string::npos) << text(1);
    EXPECT_NE(text(0).find("/Sh0 sh"), std::string::npos) << text(0);
    EXPECT_FALSE(RemoveShadingActionExecute(doc));  // nothing left to remove
}

RenderedPage Sheet(int dark, uint32_t ink = 0xFF000000u) {
    RenderedPage p{100, 100, std::vector<uint32_t>(10000, 0xFFFFFFFFu)};
    for (int i = 0; i < dark; ++i) p.pixels[static_cast<size_t>(i) * 97 % 10000] = ink;
    return p;
}

TEST(Cleanup, EmptyPagesHoldAtMostOnePixelInAHundredOfInk) {
    EXPECT_TRUE(LooksEmpty(Sheet(0)));
    EXPECT_TRUE(LooksEmpty(Sheet(100)));
    EXPECT_FALSE(LooksEmpty(Sheet(101)));
    EXPECT_TRUE(LooksEmpty(Sheet(10000, 0xFFC8C8C8u)));   // light grey paper: every channel 200
    EXPECT_FALSE(LooksEmpty(Sheet(10000, 0xFFC7FFFFu)));  // one channel 199 is ink

    // Pages 1 and 3 render empty, page 2 does not, page 4 renders nothing: 1 and 3 go.
    Opened o(WriteTmp("four.pdf", testing::PagesPdf(4, "E")));
    const PageRenderer render = [](DocumentState&, int32_t p, double zoom) -> std::optional<RenderedPage> {
        EXPECT_EQ(zoom, 72);
        if (p == 4) return std::nullopt;
        return Sheet(p == 2 ? 5000 : 3);
    };
    EXPECT_EQ(DelEmptyPagesBtnExecute(o.doc, render, false), 2);
    EXPECT_TRUE(o.doc.pages[0].deleted);
    EXPECT_FALSE(o.doc.pages[1].deleted);
    EXPECT_TRUE(o.doc.pages[2].deleted);
    EXPECT_FALSE(o.doc.pages[3].deleted);
    DelEmptyPagesBtnExecute(o.doc, render, true);
    EXPECT_EQ(o.doc.pages.count, 2u);
}

// Pages rendered by a letter: equal letters give equal pixels, "w" a wider sheet of the same
// pixels, "-" no picture at all.
PageRenderer LetterRenderer(const std::string& letters) {
    return [letters](DocumentState&, int32_t p, double) -> std::optional<RenderedPage> {
        const char c = letters.at(static_cast<size_t>(p - 1));
        if (c == '-') return std::nullopt;
        if (c == 'w') return RenderedPage{200, 50, Sheet(3).pixels};
        return Sheet(c - 'a' + 1);
    };
}

TEST(Cleanup, PixelDuplicatesFollowTheirTwinDirectly) {
    const struct {
        std::string letters;
        std::vector<bool> marks;
    } cases[] = {
        {"aabaa", {false, true, false, false, true}},  // the later "aa" repeats only its neighbour
        {"abab", {false, false, false, false}},
        {"aaaa", {false, true, true, true}},
        {"a-a-", {false, false, false, false}},        // no picture: never a duplicate, ends the run
        {"ccw", {false, true, false}},                 // equal pixels, other size
    };
    for (const auto& c : cases) {
        Opened o(WriteTmp("pixels.pdf", testing::PagesPdf(static_cast<int>(c.letters.size()), "E")));
        EXPECT_EQ(DuplicatePagesByPixels(o.doc, LetterRenderer(c.letters), 100), c.marks) << c.letters;
    }
    // The command deletes them finally; the content variant would keep these pages apart.
    Opened o(WriteTmp("pixels.pdf", testing::PagesPdf(5, "E")));
    EXPECT_EQ(RemoveDuplicatePagesComparePixels(o.doc, LetterRenderer("aabaa"), 100), 2);
    EXPECT_EQ(testing::PageTags(o.doc), (std::vector<std::string>{"E1", "E3", "E4"}));
}

TEST(Cleanup, PixelDuplicatesSkipUndecodedPagesAndStopOnCancel) {
    Opened o(WriteTmp("pixels.pdf", testing::PagesPdf(3, "E")));
    // Page 3's content cannot be read: a blank rendering of it is no copy of page 2.
    o.doc.pages[2].loaded = false;
    o.doc.pages[2].contentpending = false;
    o.doc.pages[2].contents.clear();
    EXPECT_EQ(DuplicatePagesByPixels(o.doc, LetterRenderer("aaa"), 100), (std::vector<bool>{false, true, false}));

    Opened c(WriteTmp("pixels.pdf", testing::PagesPdf(3, "E")));
    c.hs.progress.requestCancel();
    EXPECT_EQ(RemoveDuplicatePagesComparePixels(c.doc, LetterRenderer("aaa"), 100), -1);
    EXPECT_EQ(c.doc.pages.count, 3u);
    for (const TPageRec& p : c.doc.pages) EXPECT_FALSE(p.deleted);
}

TEST(Cleanup, FontsRemovedAndReducedIntoACopy) {
    const std::string program = "fake font program bytes";
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length 22 >>\nstream\nBT /F1 12 Tf (a) Tj ET\nendstream",
        "<< /Type /Font /Subtype /TrueType /BaseFont /Fake /FirstChar 97 /LastChar 97 /Widths [500] /FontDescriptor 6 0 R >>",
        "<< /Type /FontDescriptor /FontName /Fake /Flags 32 /FontBBox [0 0 500 700] /ItalicAngle 0 /Ascent 700 "
        "/Descent 0 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
        "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream",
        "<< /Orphan (nobody points here) >>",
    });
    HeadlessServices hs;
    DocumentState doc(hs.services());
    const std::string file = WriteTmp("fonts.pdf", pdf);
    ASSERT_TRUE(openthePDFnow(doc, file));
    const std::string out = testing::TestTmp() + "/nofonts.pdf";
    std::remove(out.c_str());
    int32_t removed = 0;
    ASSERT_TRUE(RemoveAllEmbeddedFontsAndSave(doc, out, &removed));
    EXPECT_GE(removed, 2);  // the font program and the orphan
    const std::string bytes = testing::ReadAll(out);
    EXPECT_EQ(bytes.find("/FontFile2"), std::string::npos);
    EXPECT_EQ(bytes.find(program), std::string::npos);
    EXPECT_EQ(bytes.find("nobody points here"), std::string::npos);
    EXPECT_NE(bytes.find("/Fake"), std::string::npos);
    // The open document is untouched: its name, its state and its font program.
    EXPECT_EQ(doc.opening.afilename, file);
    EXPECT_FALSE(doc.flags.modifieddocument);
    const std::string again = testing::TestTmp() + "/withfonts.pdf";
    ASSERT_EQ(SavePDFNEW(doc, again), 1);
    EXPECT_NE(testing::ReadAll(again).find(program), std::string::npos);
    // A target that cannot be written: false, nothing there.
    const std::string bad = testing::TestTmp() + "/no such folder/x.pdf";
    EXPECT_FALSE(RemoveAllEmbeddedFontsAndSave(doc, bad));
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
}  // namespace halvora
