// The PDF/A-1b save: the checks on written bytes, the sRGB output intent, and the conversion of
// a document that is written only when it passes, leaving the document as it was.
#include "pdf/writer/output_intent.h"
#include "pdf/writer/pdfa_findings.h"
#include "pdf/writer/pdfa_save.h"
#include "pdf/writer/written_objects.h"
#include "save_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace halvora {
namespace {

using testing::AllRows;
using testing::ClassicPdf;
using testing::SaveFixture;
using testing::StreamObj;

bool Mentions(const std::vector<std::string>& findings, const std::string& kind) {
    for (const std::string& f : findings)
        if (f.find(kind) != std::string::npos) return true;
    return false;
}

// A page whose resources, content and catalog extras come from the case.
std::string PageWith(const std::string& resources, const std::string& content, const std::string& catalogExtra = {},
                     const std::string& extraObject = "<< >>", const std::string& version = "1.4",
                     const std::string& trailerExtra = {}) {
    ClassicPdf pdf("%PDF-" + version + "\n");
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R" + catalogExtra + " >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << " + resources + " >> >>");
    pdf.Obj(4, StreamObj(content));
    pdf.Obj(5, extraObject);
    return SaveFixture::Finish(pdf, 5, trailerExtra);
}

TEST(PdfaFindings, EachKindIsNamed) {
    const std::string image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 ";
    const struct {
        const char* kind;
        std::string file;
    } cases[] = {
        {"constant alpha below 1", PageWith("/ExtGState << /G1 << /ca 0.5 >> >>", "/G1 gs")},
        {"soft mask", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("\x10", image + "/ColorSpace /DeviceGray /SMask 5 0 R"))},
        {"transparency group", PageWith("/XObject << /X 5 0 R >>", "/X Do", "", StreamObj("", " /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>"))},
        {"blend mode", PageWith("/ExtGState << /G1 << /BM /Multiply >> >>", "/G1 gs")},
        {"DeviceCMYK colour", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("\x10\x10\x10\x10", image + "/ColorSpace /DeviceCMYK"))},
        {"DeviceCMYK colour", PageWith("", "0 0 0 1 k 0 0 10 10 re f")},
        {"LZW-compressed data", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("\x80", image + "/ColorSpace /DeviceGray /Filter /LZWDecode"))},
        {"JPEG 2000 (JPX) data", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("j", image + "/Filter /JPXDecode"))},
        {"JavaScript", PageWith("", "", " /OpenAction << /S /JavaScript /JS (app.alert(1)) >>")},
        {"Launch action", PageWith("", "", " /OpenAction << /S /Launch /F (run.sh) >>")},
        {"embedded files", PageWith("", "", " /Names << /EmbeddedFiles 5 0 R >>", "<< /Names [] >>")},
        {"font without embedded program", PageWith("/Font << /F1 5 0 R >>", "BT /F1 9 Tf (a) Tj ET", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")},
        {"font without embedded program", PageWith("/Font << /F1 5 0 R >>", "", "", "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor << /Flags 32 >> >>")},
        {"encryption", PageWith("", "", "", "<< /Filter /Standard >>", "1.4", " /Encrypt 5 0 R")},
        {"header is not %PDF-1.4", PageWith("", "", "", "<< >>", "1.5")},
        {"no /GTS_PDFA1 output intent", PageWith("", "")},
        {"no unfiltered XMP metadata", PageWith("", "")},
        {"text annotation without an appearance stream",
         PageWith("", "", " /Extra 5 0 R", "<< /Type /Annot /Subtype /FreeText /Rect [0 0 50 20] /DA (/Helv 10 Tf 0 g) >>")},
        {"stream data that cannot be decoded", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("1234", image + "/ColorSpace /DeviceRGB /Filter /DCTDecode"))},
        {"stream data that cannot be decoded", PageWith("/XObject << /Im1 5 0 R >>", "/Im1 Do", "", StreamObj("not zlib", image + "/ColorSpace /DeviceGray /Filter /FlateDecode"))},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> findings = PdfaFindings(c.file);
        EXPECT_TRUE(Mentions(findings, c.kind)) << c.kind;
    }
    // An annotation with its appearance needs no font of the reader's.
    EXPECT_FALSE(Mentions(PdfaFindings(PageWith("", "", " /Extra 5 0 R",
                                                "<< /Type /Annot /Subtype /FreeText /Rect [0 0 50 20] /DA (/Helv 10 Tf 0 g) "
                                                "/AP << /N 4 0 R >> >>")),
                          "annotation"));
    // Objects the document does not reach are not part of it.
    EXPECT_FALSE(Mentions(PdfaFindings(PageWith("", "", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")), "font"));
    // What PDF/A allows is no finding: no soft mask, a normal blend mode, full alpha, grey and RGB
    // colour, a font with its program.
    const std::string allowed =
        PageWith("/ExtGState << /G1 << /SMask /None /BM /Normal /CA 1 /ca 1.0 >> >> /Font << /F1 5 0 R >>",
                 "/G1 gs 0.5 g 1 0 0 rg BT /F1 9 Tf (k) Tj ET", "", 
                 "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FontDescriptor << /FontFile2 4 0 R >> >>");
    const std::vector<std::string> findings = PdfaFindings(allowed);
    for (const char* kind : {"soft mask", "blend mode", "alpha", "DeviceCMYK", "font", "encryption", "header"})
        EXPECT_FALSE(Mentions(findings, kind)) << kind;
}

TEST(PdfaOutputIntent, ProfileIsVersionTwoSrgb) {
    const std::string profile = SrgbProfileV2();
    ASSERT_GT(profile.size(), 128u);
    EXPECT_EQ(static_cast<uint8_t>(profile[8]), 2);         // major version
    EXPECT_EQ(profile.substr(12, 4), "mntr");                // display class
    EXPECT_EQ(profile.substr(16, 4), "RGB ");
    EXPECT_EQ(profile.substr(36, 4), "acsp");
    EXPECT_EQ(profile.find("mluc"), std::string::npos);      // no version 4 text types
    EXPECT_NE(OutputIntentDictionary(7).find("/S /GTS_PDFA1"), std::string::npos);
    EXPECT_NE(OutputIntentDictionary(7).find("/DestOutputProfile 7 0 R"), std::string::npos);
}

class PdfaSave : public SaveFixture {};

// A red square and a grey picture: nothing a conversion cannot make PDF/A.
std::string ShapesAndPicture() {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("1 0 0 rg 10 10 50 50 re f q 40 0 0 40 100 100 cm /Im1 Do Q"));
    pdf.Obj(5, StreamObj("\x10\x80\xF0\x40", " /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8"));
    return SaveFixture::Finish(pdf, 5, " /Info << /Title (Shapes) /Producer (test) >>");
}

TEST_F(PdfaSave, ConvertedFilePassesAndDocumentStays) {
    Open(doc, ShapesAndPicture());
    const std::vector<uint8_t> before(doc.pages[0].content.begin(), doc.pages[0].content.end());
    const bool modifiedBefore = doc.flags.modifieddocument;
    const std::string name = doc.opening.afilename;
    const PdfaSaveResult result = ConvertAndSavePDFA(doc, Path("a.pdf"));
    ASSERT_TRUE(result.written) << (result.findings.empty() ? "" : result.findings[0]);
    const std::string written = ReadFile(Path("a.pdf"));
    EXPECT_TRUE(PdfaFindings(written).empty());
    EXPECT_EQ(written.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(written.find("/GTS_PDFA1"), std::string::npos);
    EXPECT_NE(written.find("/calrgb45643"), std::string::npos);
    // The document shows and saves its own content, under its own name and state.
    EXPECT_EQ(std::vector<uint8_t>(doc.pages[0].content.begin(), doc.pages[0].content.end()), before);
    EXPECT_EQ(doc.flags.modifieddocument, modifiedBefore);
    EXPECT_EQ(doc.opening.afilename, name);
    EXPECT_FALSE(doc.saveinputs.createpdfa);
    EXPECT_FALSE(doc.saveinputs.shrinkpdfnow);
    EXPECT_FALSE(doc.objectedit.tocalrgb);
    std::string plain;
    ASSERT_TRUE(SavePDFToMemory(doc, plain));
    EXPECT_EQ(plain.find("/GTS_PDFA1"), std::string::npos);
}

TEST_F(PdfaSave, CopiedStreamsGetTheLineEndsTheFormatWants) {
    // A stream as some files have it: its keyword ends in a lone CR, its data runs into
    // "endstream", and its length object runs into "endobj" ("15endobj", one word to a reader).
    // The PDF/A file has CR LF after "stream" and a line end before "endstream" around the same
    // data, and no "15endobj"; every save writes the length it could not read as the count of
    // the data.
    const std::string data = "0 0 m 10 10 l S";
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /PieceInfo << /Test << /Private 5 0 R >> >> >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
    pdf.Obj(4, StreamObj("0 0 1 RG 0 0 m 10 10 l S"));
    pdf.Obj(5, "<< /Length 6 0 R >>\rstream\r" + data + "endstream");
    pdf.at[6] = static_cast<int64_t>(pdf.text.size());
    pdf.Raw("6 0 obj\n15endobj\n");
    Open(doc, Finish(pdf, 6, " /Info << /Title (Lines) /Producer (test) >>"));
    const PdfaSaveResult result = ConvertAndSavePDFA(doc, Path("a.pdf"));
    ASSERT_TRUE(result.written) << (result.findings.empty() ? "" : result.findings[0]);
    const std::string written = ReadFile(Path("a.pdf"));
    EXPECT_NE(written.find("stream\r\n" + data + "\nendstream"), std::string::npos);
    EXPECT_EQ(written.find("stream\r" + data), std::string::npos);
    EXPECT_NE(written.find("<< /Length 15 >>"), std::string::npos);
    EXPECT_EQ(written.find("15endobj"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(SavePDFToMemory(doc, plain));
    EXPECT_NE(plain.find("<< /Length 15 >>\rstream\r" + data + "endstream"), std::string::npos);
}

// The numbers of the objects a written file holds and of those its trailer reaches.
std::pair<std::set<int32_t>, std::set<int32_t>> HeldAndReached(const std::string& file) {
    const std::vector<ScannedObject> objects = ScanWrittenObjects(file);
    std::map<int32_t, const ScannedObject*> byNumber;
    std::set<int32_t> held;
    for (const ScannedObject& o : objects) {
        byNumber[o.num] = &o;
        held.insert(o.num);
    }
    std::set<int32_t> reached;
    for (const int32_t n : ObjectsTheTrailerReaches(WrittenTrailer(file), byNumber))
        if (held.count(n)) reached.insert(n);
    return {held, reached};
}

TEST_F(PdfaSave, ObjectsTheRegeneratedPagesNoLongerNameAreLeftOut) {
    // A spot colour with a CMYK alternate: the regenerated page paints calibrated RGB, and the
    // colour space and its function would stay behind in the file, reached by nothing.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /ColorSpace << "
               "/CS0 5 0 R >> >> >>");
    pdf.Obj(4, StreamObj("/CS0 cs 1 scn 10 10 50 50 re f"));
    pdf.Obj(5, "[/Separation /Spot /DeviceCMYK 6 0 R]");
    pdf.Obj(6, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>");
    Open(doc, Finish(pdf, 6, " /Info << /Title (Spot) /Producer (test) >>"));
    const PdfaSaveResult result = ConvertAndSavePDFA(doc, Path("a.pdf"));
    ASSERT_TRUE(result.written) << (result.findings.empty() ? "" : result.findings[0]);
    const std::string written = ReadFile(Path("a.pdf"));
    const auto [held, reached] = HeldAndReached(written);
    EXPECT_EQ(held, reached);
    EXPECT_EQ(written.find("/DeviceCMYK"), std::string::npos);
    EXPECT_EQ(written.find("/Separation"), std::string::npos);
    // The file still opens and shows its page.
    DocumentState back(hs.services());
    ASSERT_EQ(openfilenow(back, Path("a.pdf")), kOpenRead);
    EXPECT_EQ(back.pages.count, 1u);
}

TEST(DropUnreachableObjects, FreesTheRowsOfObjectsTheTrailerDoesNotReach) {
    // 3 is named only by 5, which nothing names; 4 is named by the catalog.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R /Extra 4 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Obj(3, "(only 5 names me)");
    pdf.Obj(4, StreamObj("kept data"));
    pdf.Obj(5, "[3 0 R]");
    std::string file = SaveFixture::Finish(pdf, 5);
    ASSERT_TRUE(DropUnreachableObjects(file));
    EXPECT_EQ(file.find("only 5 names me"), std::string::npos);
    EXPECT_EQ(file.find("[3 0 R]"), std::string::npos);
    EXPECT_NE(file.find("kept data"), std::string::npos);
    const size_t xref = file.rfind("xref\r\n0 6\r\n");
    ASSERT_NE(xref, std::string::npos) << file;
    EXPECT_NE(file.find("startxref\r" + std::to_string(xref) + "\r%%EOF"), std::string::npos);
    // Row 0 starts the free list 3 -> 5 -> 0; every row in use points at its object.
    const std::string rows = file.substr(xref + 11, 6 * 20);
    EXPECT_EQ(rows.substr(0, 20), "0000000003 65535 f\r\n");
    EXPECT_EQ(rows.substr(60, 20), "0000000005 00001 f\r\n");
    EXPECT_EQ(rows.substr(100, 20), "0000000000 00001 f\r\n");
    for (const int n : {1, 2, 4}) {
        const std::string row = rows.substr(static_cast<size_t>(n) * 20, 20);
        ASSERT_EQ(row.substr(10), " 00000 n\r\n");
        const std::string header = std::to_string(n) + " 0 obj";
        EXPECT_EQ(file.compare(std::stoul(row.substr(0, 10)), header.size(), header), 0) << n;
    }
    EXPECT_NE(file.find("/Size 6 /Root 1 0 R"), std::string::npos);

    // Nothing more to drop, or no table to read: the file stays as it is.
    const std::string compact = file;
    EXPECT_FALSE(DropUnreachableObjects(file));
    EXPECT_EQ(file, compact);
    std::string broken = "%PDF-1.4\n1 0 obj\n<< >>\nendobj\ntrailer << /Root 1 0 R >>\nstartxref\n999\n%%EOF\n";
    EXPECT_FALSE(DropUnreachableObjects(broken));
}

TEST_F(PdfaSave, FindingsWriteNothing) {
    // A transparent graphics state survives the regeneration: nothing is written and the target
    // keeps what it held.
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Group << /S /Transparency >> >>");
    pdf.Obj(4, StreamObj("0 0 1 rg 10 10 50 50 re f"));
    Open(doc, Finish(pdf, 4));
    WriteFile(Path("target.pdf"), "old");
    const PdfaSaveResult result = ConvertAndSavePDFA(doc, Path("target.pdf"));
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(Mentions(result.findings, "transparency group"));
    EXPECT_EQ(ReadFile(Path("target.pdf")), "old");
    EXPECT_TRUE(hs.messages.errorShown());
}

}  // namespace
}  // namespace halvora
