// The document save on small files: the page tree written and read back, loaded objects copied
// whole (streams by their checked length), inline resources completed, deleted and changed pages,
// the header and trailer, and a failed save that leaves the target as it was.
#include "save_fixture.h"
#include "parts/parts_fixture.h"
#include "model/page_first_use.h"
#include "platform/mapped_file_testing.h"

#include "pdf/file/page_content.h"
#include "pdf/writer/save_in_progress.h"

#include <sys/stat.h>

#include <set>

namespace halvora::testing {
namespace {

// Three pages under an intermediate node; page 2 is rotated and cropped, page 3 inherits resources.
std::string ThreePageFile() {
    ClassicPdf pdf("%PDF-1.5\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseOutlines >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 9 0 R ] /Count 3 /MediaBox [ 0 0 612 792 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("BT /F1 12 Tf 72 700 Td (one) Tj ET"));
    pdf.Obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Obj(6, "<< /Type /Page /Parent 9 0 R /Contents 7 0 R /Rotate 90 /CropBox [ 10 10 700 500 ] "
               "/Resources 8 0 R /Annots [ 11 0 R ] >>");
    pdf.Obj(7, StreamObj("0 0 m 100 100 l S"));
    pdf.Obj(8, "<< /ProcSet [ /PDF ] /Font << /F1 5 0 R >> >>");
    pdf.Obj(9, "<< /Type /Pages /Parent 2 0 R /Kids [ 6 0 R 10 0 R ] /Count 2 /Resources << /Font << /F2 5 0 R >> >> >>");
    pdf.Obj(10, "<< /Type /Page /Parent 9 0 R /Contents 12 0 R >>");
    pdf.Obj(11, "<< /Type /Annot /Subtype /Text /Rect [ 0 0 10 10 ] /Contents (note) >>");
    pdf.Obj(12, StreamObj("BT /F2 10 Tf (three) Tj ET"));
    return SaveFixture::Finish(pdf, 12);
}

class DocumentSave : public SaveFixture {};


TEST_F(DocumentSave, PageTreeIsWrittenFlatAndReadsBackTheSame) {
    Open(doc, ThreePageFile());
    ASSERT_EQ(doc.pages.count, 3u);
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.pages[i].obj, doc.pages[i].obj);
        LoadPageContent(back, back.pages[i]);
        LoadPageContent(doc, doc.pages[i]);
        EXPECT_EQ(std::string(back.pages[i].content.begin(), back.pages[i].content.end()),
                  std::string(doc.pages[i].content.begin(), doc.pages[i].content.end()));
        EXPECT_EQ(back.pages[i].rotate, doc.pages[i].rotate);
        EXPECT_EQ(back.pages[i].mediabox.x2, 612);
    }
    EXPECT_EQ(back.pages[1].rotate, 90);
    EXPECT_TRUE(back.pages[1].croppresent);
    EXPECT_EQ(back.pages[1].cropbox.x2, 700);
    // The crop box reaching beyond the media box is written as it is; the page box is limited.
    EXPECT_EQ(doc.pages[1].pagebox.x2, 612);
    EXPECT_NE(saved.find("2 0 obj\r<<\r/Type /Pages\r/Kids [ 3 0 R 6 0 R 10 0 R ]\r/Count 3\r>>\rendobj\r"),
              std::string::npos);
    // The annotation of page 2 is listed in its /Annots array object; page 1 gets none.
    EXPECT_EQ(back.pages[1].comments.count, 1u);
    EXPECT_EQ(back.pages[1].comments[0].comobj, 11);
    EXPECT_EQ(back.pages[0].comments.count, 0u);
    EXPECT_EQ(saved.find(" obj\r[ ]\rendobj\r"), std::string::npos);
    const size_t page1 = saved.find("\r3 0 obj\r");
    ASSERT_NE(page1, std::string::npos);
    EXPECT_EQ(saved.substr(page1, saved.find("endobj", page1) - page1).find("/Annots"), std::string::npos);
    // The inherited resources of page 3 are written into the page; kinds nothing fills stay out.
    EXPECT_NE(saved.find("/Resources << /Font << /F2 5 0 R >> >>"), std::string::npos);
}

// Boxes are held in single precision; their written form must read back to the same edges,
// not to the float's long expansion ("595.280029296875"), which moves the page as it renders.
TEST_F(DocumentSave, PageBoxesKeepTheirShortDecimalForm) {
    ClassicPdf pdf("%PDF-1.5\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 595.28 841.89 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /CropBox [ 0.1 -2.5 300.33 400 ] /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
    Open(doc, Finish(pdf, 4));
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("/MediaBox [ 0 0 595.28 841.89 ]"), std::string::npos);
    EXPECT_NE(saved.find("/CropBox [ 0.1 -2.5 300.33 400 ]"), std::string::npos);
    ASSERT_EQ(back.pages.count, 1u);
    EXPECT_EQ(back.pages[0].mediabox.x2, doc.pages[0].mediabox.x2);
    EXPECT_EQ(back.pages[0].cropbox.x1, doc.pages[0].cropbox.x1);
}

TEST_F(DocumentSave, HeaderSecondLineAndTrailer) {
    Open(doc, ThreePageFile());
    doc.opening.PDFVersionBox = -1;
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_EQ(saved.substr(0, 15), std::string("%PDF-1.3\r%\xE2\xE3\xCF\xD3\r"));
    EXPECT_NE(saved.find("trailer\r<<\r/Size "), std::string::npos);
    EXPECT_NE(saved.find("/Root 1 0 R\r/ID [ <"), std::string::npos);
    EXPECT_EQ(saved.find("/Info "), std::string::npos);  // none loaded, none written
    EXPECT_EQ(saved.substr(saved.size() - 6), "%%EOF\r");
    // The old page mode stays with "maintain old setting"; another index replaces it.
    EXPECT_NE(saved.find("/PageMode /UseOutlines\r\n"), std::string::npos);
    doc.saveinputs.PageModeCombo = 3;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_NE(saved.find("/PageMode /FullScreen\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("/UseOutlines"), std::string::npos);
}

TEST_F(DocumentSave, StreamHoldingEndobjBytesIsCopiedWhole) {
    // The picture data holds "endobj" and "endstream"-like bytes; only the checked /Length ends it.
    const std::string data = std::string("ab\nendobj\n12 0 obj\nxy", 21) + std::string("\0\xFF", 2);
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R "
               "/Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("q 10 0 0 10 0 0 cm /Im1 Do Q"));
    pdf.Obj(5, StreamObj(data, " /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                               "/ColorSpace /DeviceGray"));
    Open(doc, Finish(pdf, 5));
    const std::string saved = SaveAndReopen();
    const std::string expected = "5 0 obj\r<< /Length 23 /Type /XObject";
    const size_t at = saved.find(expected);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(saved.find("stream\n" + data + "\nendstream\nendobj\r", at), std::string::npos);
}

TEST_F(DocumentSave, WrongLengthsAreWrittenAsTheDataCopied) {
    // A direct and an indirect /Length that do not lead to "endstream": the data is found by the
    // keyword and written with its own count (readers that trust /Length would read past it);
    // a right indirect length stays as it was.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents [ 4 0 R 6 0 R 7 0 R ] >>");
    pdf.Obj(4, "<< /Length 5 0 R >>\nstream\n0 0 m endobj\nendstream");
    pdf.Obj(5, "14");
    pdf.Obj(6, "<< /Length 999 /Length1 3 >>\nstream\n1 1 l S\nendstream");
    pdf.Obj(7, "<< /Length 8 0 R >>\nstream\n2 2 l S\nendstream");
    pdf.Obj(8, "7");
    Open(doc, Finish(pdf, 8));
    const std::string saved = SaveAndReopen();
    EXPECT_NE(saved.find("4 0 obj\r<< /Length 12 >>\nstream\n0 0 m endobj\nendstream\nendobj\r"), std::string::npos)
        << saved.substr(saved.find("4 0 obj"), 60);
    EXPECT_NE(saved.find("6 0 obj\r<< /Length 7 /Length1 3 >>\nstream\n1 1 l S\nendstream\nendobj\r"), std::string::npos);
    EXPECT_NE(saved.find("7 0 obj\r<< /Length 8 0 R >>\nstream\n2 2 l S\nendstream\nendobj\r"), std::string::npos);
    LoadPageContent(back, back.pages[0]);
    EXPECT_NE(std::string(back.pages[0].content.begin(), back.pages[0].content.end()).find("0 0 m endobj"), std::string::npos);
}

TEST_F(DocumentSave, RepairKeepsALengthThatLeadsToEndstream) {
    // Data whose last byte is a CR of its own, right before "endstream" (as compressed data may
    // end): its /Length is right and the repair keeps it rather than cutting the CR off.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
    pdf.Obj(5, "<< /Length 4 >>\nstream\n\x01\x02\x03\rendstream");
    Open(doc, Finish(pdf, 5));
    doc.saveinputs.RewriteStreamLength = true;
    std::string repaired;
    ASSERT_TRUE(SavePDFToMemory(doc, repaired));
    EXPECT_NE(repaired.find("5 0 obj\r<< /Length 4 >>\nstream\n\x01\x02\x03\rendstream"), std::string::npos);
}

TEST_F(DocumentSave, CommentsBeforeEndobjStayInsideTheObject) {
    // Comments after every line, also between the last ">>" and "endobj": the copy must end at
    // the keyword itself, not where the comment before it begins.
    ClassicPdf pdf;
    pdf.Obj(1, "% entry point   %\n<<   %\n /Type /Catalog   %\n /Pages 2 0 R   %\n>>   %\n% filler   %");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\r% filler\r");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 100 ] /Contents 4 0 R /Resources 5 0 R >>");
    pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
    pdf.Obj(5, "<< /ProcSet [ /PDF ] % a comment holding endobj\n>>\n% filler endobj %");
    Open(doc, Finish(pdf, 5));
    const std::string saved = SaveAndReopen();
    EXPECT_EQ(back.pages.count, 1u);
    EXPECT_NE(saved.find("% filler   %\nendobj\r"), std::string::npos);
    EXPECT_NE(saved.find("\n% filler endobj %\nendobj\r"), std::string::npos);
}

TEST_F(DocumentSave, SharedResourceDictionaryGetsTheMissingKindsOnce) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count 2 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>");
    pdf.Obj(5, "<< /Font << /F1 6 0 R >> /ProcSet [ /PDF ] >>");
    pdf.Obj(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    Open(doc, Finish(pdf, 6));
    const std::string saved = SaveAndReopen();
    const size_t at = saved.find("5 0 obj\r");
    ASSERT_NE(at, std::string::npos);
    const std::string object = saved.substr(at, saved.find("endobj", at) - at);
    EXPECT_EQ(object.find("/Pattern"), object.rfind("/Pattern")) << object;
    EXPECT_NE(object.find("/Pattern <<  >> "), std::string::npos) << object;
    EXPECT_EQ(object.find("/Font <<  >>"), std::string::npos) << object;
}

TEST_F(DocumentSave, DeletedPageIsLeftOutAndItsObjectsFreed) {
    Open(doc, ThreePageFile());
    doc.pages[1].deleted = true;
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 2u);
    EXPECT_EQ(back.pages[1].obj, 10);
    EXPECT_NE(saved.find("/Kids [ 3 0 R 10 0 R ]\r/Count 2\r"), std::string::npos);
    EXPECT_EQ(saved.find("\r6 0 obj"), std::string::npos);
    EXPECT_EQ(saved.find("\r7 0 obj"), std::string::npos);
    ASSERT_GE(back.xref.aobs(), 8);
    EXPECT_FALSE(back.xref.objs[6].inuse);
    EXPECT_FALSE(back.xref.objs[7].inuse);
}

// A content stream that is also a form XObject (another page draws it with Do): the changed page
// gets a stream of its own and the form keeps its dictionary and data.
TEST_F(DocumentSave, ChangedContentThatIsAlsoAFormLeavesTheFormAlone) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count 2 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /XObject << /X1 5 0 R >> >> >>");
    pdf.Obj(5, StreamObj("0 0 m 10 10 l S", " /Type /XObject /Subtype /Form /BBox [ 0 0 100 100 ]"));
    pdf.Obj(6, StreamObj("/X1 Do"));
    Open(doc, Finish(pdf, 6));
    const std::string content = "0 0 1 rg 0 0 50 50 re f";
    doc.pages[0].content.assign(content.begin(), content.end());
    doc.pages[0].contentlen = static_cast<int32_t>(content.size());
    doc.saveinputs.contentchanged.insert(doc.pages[0].obj);
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 2u);
    LoadPageContent(back, back.pages[0]);
    EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()), content + "\n");
    EXPECT_NE(back.pages[0].contents[0].obj, 5);
    const size_t form = saved.find("\r5 0 obj\r");
    ASSERT_NE(form, std::string::npos);
    const std::string text = saved.substr(form, saved.find("endobj", form) - form);
    EXPECT_NE(text.find("/Subtype /Form"), std::string::npos) << text;
    EXPECT_NE(text.find("0 0 m 10 10 l S"), std::string::npos) << text;
}

TEST_F(DocumentSave, ChangedPageGetsANewStreamAndASharedStreamStaysForTheOtherPage) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R 6 0 R ] /Count 3 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    pdf.Obj(5, StreamObj("0 0 m 10 10 l S"));
    pdf.Obj(6, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
    pdf.Obj(7, StreamObj("1 0 0 RG 0 0 m 5 5 l S"));
    Open(doc, Finish(pdf, 7));
    const std::string content = "0 0 1 rg 0 0 50 50 re f";
    for (const uint32_t i : {0u, 2u}) {
        doc.pages[i].content.assign(content.begin(), content.end());
        doc.pages[i].contentlen = static_cast<int32_t>(content.size());
        doc.saveinputs.contentchanged.insert(doc.pages[i].obj);
    }
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 3u);
    auto text = [this](TPageRec& p) {
        LoadPageContent(back, p);
        return std::string(p.content.begin(), p.content.end());
    };
    // The opening ends each content stream with a line feed.
    EXPECT_EQ(text(back.pages[0]), content + "\n");
    EXPECT_EQ(text(back.pages[1]), "0 0 m 10 10 l S\n");
    EXPECT_EQ(text(back.pages[2]), content + "\n");
    // Page 1 shares stream 5 with page 2: its new stream gets the last reserved number (shared
    // content is numbered after every other step's objects).
    const int32_t newstream = back.pages[0].contents[0].obj;
    EXPECT_GT(newstream, 7);
    EXPECT_EQ(back.pages[1].contents[0].obj, 5);
    EXPECT_EQ(back.pages[2].contents[0].obj, 7);
    // Pages without annotations get no array: nothing is written after the reserved numbers.
    EXPECT_EQ(saved.find("\r" + std::to_string(newstream + 1) + " 0 obj\r"), std::string::npos);
}

TEST_F(DocumentSave, AnAnnotationListedByTwoPagesGetsASecondObject) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 0 R 6 0 R ] /Count 3 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Annots [ 5 0 R ] >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Annots 7 0 R >>");
    pdf.Obj(5, "<< /Type /Annot /Subtype /Text /Rect [ 0 0 10 10 ] /Contents (shared) >>");
    pdf.Obj(6, "<< /Type /Page /Parent 2 0 R /Annots [ 5 0 R 5 0 R ] >>");
    pdf.Obj(7, "[ 5 0 R ]");
    Open(doc, Finish(pdf, 7));
    ASSERT_EQ(doc.pages.count, 3u);
    const std::string saved = SaveAndReopen();
    ASSERT_EQ(back.pages.count, 3u);
    EnsureAllPageAnnotations(back);
    std::set<int32_t> numbers;
    for (const TPageRec& page : back.pages) {
        for (const TComment& c : page.comments) {
            EXPECT_TRUE(numbers.insert(c.comobj).second) << "object " << c.comobj << " listed twice";
        }
    }
    EXPECT_EQ(numbers.size(), 4u);
    EXPECT_EQ(back.pages[0].comments[0].comobj, 5);
    // Every copy holds the annotation's dictionary as loaded (the first listing is written from
    // its record); the loaded /Annots array object is not kept.
    for (const int32_t n : numbers) {
        const size_t at = saved.find("\r" + std::to_string(n) + " 0 obj\r");
        ASSERT_NE(at, std::string::npos) << n;
        if (n == 5) {
            EXPECT_NE(saved.find("/Subtype /Text", at), std::string::npos);
            EXPECT_EQ(back.pages[0].comments[0].text, u"shared");
            continue;
        }
        const std::string expected =
            "\r" + std::to_string(n) + " 0 obj\r<< /Type /Annot /Subtype /Text /Rect [ 0 0 10 10 ] /Contents (shared) >>";
        EXPECT_EQ(saved.compare(at, expected.size(), expected), 0) << saved.substr(at, expected.size());
    }
    EXPECT_EQ(saved.find("\r7 0 obj\r"), std::string::npos);
}

// A tree listing one page object twice gives two pages; the save writes the second under a number
// of its own (one number written twice made the save fail), as it is and with new content.
TEST_F(DocumentSave, APageObjectListedTwiceIsWrittenAsTwoPages) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 3 0 R 4 0 R ] /Count 3 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Annots [ 7 0 R ] >>");
    pdf.Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    pdf.Obj(5, StreamObj("0 0 m 10 10 l S"));
    pdf.Obj(6, StreamObj("1 0 0 RG 0 0 m 5 5 l S"));
    pdf.Obj(7, "<< /Type /Annot /Subtype /Text /Rect [ 0 0 10 10 ] /Contents (note) >>");
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "content written anew" : "content as loaded");
        Open(doc, Finish(pdf, 7));
        ASSERT_EQ(doc.pages.count, 3u);
        std::string content = "0 0 m 10 10 l S";
        if (changed) {
            content = "0 0 1 rg 0 0 50 50 re f";
            for (const uint32_t i : {0u, 1u}) {
                doc.pages[i].content.assign(content.begin(), content.end());
                doc.pages[i].contentlen = static_cast<int32_t>(content.size());
            }
            doc.saveinputs.contentchanged.insert(3);
        }
        const std::string saved = SaveAndReopen();
        ASSERT_EQ(back.pages.count, 3u);
        EXPECT_EQ(back.pages[0].obj, 3);
        EXPECT_EQ(back.pages[2].obj, 4);
        EXPECT_GT(back.pages[1].obj, 7);
        EXPECT_EQ(saved.find("\r3 0 obj"), saved.rfind("\r3 0 obj")) << "page object 3 written twice";
        for (const uint32_t i : {0u, 1u}) {
            ASSERT_TRUE(LoadPageContent(back, back.pages[i]));
            EXPECT_EQ(std::string(back.pages[i].content.begin(), back.pages[i].content.end()), content + "\n");
            ASSERT_EQ(back.pages[i].comments.count, 1u);
        }
        EXPECT_NE(back.pages[0].comments[0].comobj, back.pages[1].comments[0].comobj);
        doc.saveinputs.contentchanged.clear();
    }
}

// A damaged tree lists page 3's content stream among its kids: the stream stays page 3's
// content and is no page of its own, so the save does not write two objects under its number.
TEST_F(DocumentSave, AKidThatIsAnotherPagesContentStreamIsNoPage) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R 4 1 R ] /Count 2 /MediaBox [ 0 0 100 100 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("0 0 m 10 10 l S"));
    Open(doc, Finish(pdf, 4));
    SaveAndReopen();
    EXPECT_EQ(doc.pages.count, 1u);
    ASSERT_EQ(back.pages.count, 1u);
    ASSERT_TRUE(LoadPageContent(back, back.pages[0]));
    EXPECT_EQ(std::string(back.pages[0].content.begin(), back.pages[0].content.end()), "0 0 m 10 10 l S\n");
}

TEST_F(DocumentSave, FailedSaveLeavesTheTargetUntouched) {
    Open(doc, ThreePageFile());
    const std::string target = Path("target.pdf");
    WriteFile(target, "old content");
    doc.catalog.pagessetted = false;  // nothing can be written
    EXPECT_EQ(SavePDFNEW(doc, target), 0);
    EXPECT_EQ(ReadFile(target), "old content");
    EXPECT_EQ(doc.opening.afilename, Path("in.pdf"));
    // A folder that cannot be written: message 5 and 56, result 0.
    doc.catalog.pagessetted = true;
    std::filesystem::create_directory(folder / "locked");
    chmod((folder / "locked").c_str(), 0500);
    if (geteuid() != 0) {
        EXPECT_EQ(SavePDFNEW(doc, (folder / "locked" / "x.pdf").string()), 0);
        ASSERT_FALSE(hs.messages.shown().empty());
    }
    chmod((folder / "locked").c_str(), 0700);
    EXPECT_EQ(SavePDFNEW(doc, target), 1);
    EXPECT_EQ(ReadFile(target).substr(0, 5), "%PDF-");
    EXPECT_EQ(doc.opening.afilename, target);
    doc.saveinputs.notrealsave = 1;
    EXPECT_EQ(SavePDFNEW(doc, Path("other.pdf")), 1);
    EXPECT_EQ(doc.opening.afilename, target);
}

}  // namespace
}  // namespace halvora::testing

namespace halvora::testing {
namespace {

// Another program rewrites the opened file in place (as a program regenerating its output does):
// the document keeps the bytes it opened, and its save writes the user's document whole, as qpdf
// and pdftotext read it. Where no copy could be kept (no lease), the save refuses with a message
// instead of writing what that program left where the objects were, and the target keeps its
// bytes. A file replaced by a new one under its name (a rename, as our own saves do) leaves the
// opened bytes alone, and the save goes ahead.
TEST_F(DocumentSave, AFileRewrittenByAnotherProgramStillSavesTheOpenedDocument) {
    const std::string original = Path("original.pdf");
    WriteFile(original, ThreePageFile());
    Open(doc, ThreePageFile());
    const ToolResult rewrite = RunTool("printf '%%PDF-1.4\\nsomething else entirely\\n' > '" + Path("in.pdf") + "'");
    ASSERT_EQ(rewrite.exitcode, 0) << rewrite.out;
    ASSERT_EQ(ReadFile(Path("in.pdf")), "%PDF-1.4\nsomething else entirely\n");
    const std::string target = Path("target.pdf");
    EXPECT_EQ(SavePDFNEW(doc, target), 1);
    EXPECT_FALSE(hs.messages.errorShown());
    ExpectQpdfClean(target);
    if (ToolInstalled("pdftotext")) {
        const ToolResult saved = RunTool("pdftotext '" + target + "' -");
        const ToolResult opened = RunTool("pdftotext '" + original + "' -");
        EXPECT_EQ(saved.exitcode, 0) << saved.out;
        EXPECT_NE(opened.out.find("three"), std::string::npos) << opened.out;
        EXPECT_EQ(saved.out, opened.out);
    }

    {
        const WithoutLease withoutLease;
        HeadlessServices fresh;
        DocumentState unguarded{fresh.services()};
        Open(unguarded, ThreePageFile(), "unguarded.pdf");
        const std::string kept = Path("kept.pdf");
        WriteFile(kept, "old content");
        WriteFile(Path("unguarded.pdf"), "%PDF-1.4\nsomething else entirely\n");
        EXPECT_EQ(SavePDFNEW(unguarded, kept), 0);
        EXPECT_EQ(ReadFile(kept), "old content");
        EXPECT_TRUE(fresh.messages.errorShown());
    }

    HeadlessServices fresh;
    DocumentState replaced{fresh.services()};
    Open(replaced, ThreePageFile(), "replaced.pdf");
    WriteFile(Path("new.pdf"), "%PDF-1.4\nsomething else entirely\n");
    std::filesystem::rename(Path("new.pdf"), Path("replaced.pdf"));
    EXPECT_EQ(SavePDFNEW(replaced, target), 1);
    EXPECT_FALSE(fresh.messages.errorShown());
    EXPECT_EQ(ReadFile(target).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace halvora::testing
