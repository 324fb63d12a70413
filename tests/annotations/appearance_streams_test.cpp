// Appearance streams read with their annotations: dictionaries and decoded bytes, resources under
// pseudo page numbers, the initial matrix that fits them to the rectangle, their display objects,
// and their interpretation again after an undo.
#include "annotation_fixture.h"

#include "annotations/appearance_reading.h"
#include "model/undo_ring.h"
#include "edit/undo_states.h"
#include "pdf/file/page_content.h"
#include "pdf/content/interpreter.h"
#include "pdf/writer/flate_stream_writer.h"


namespace halvora::testing {
namespace {

// Builds small PDFs in memory, opens them through the shared fixture and checks what the reader
// made of each annotation's /AP entry. A fixture test fills a PdfObjects table by object number,
// so a reference such as 6 0 R has to match the number given to Set. Open then parses the result,
// and Com(i) returns the record of the i-th annotation, whose apps list holds one entry for each
// appearance state. The matrix tests skip the file and call InitialAppearanceMatrix on records
// filled by hand.
class Appearances : public AnnotationFile {};

TEST_F(Appearances, StatesAreReadDecodedAndInterpreted) {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 144 36] /AP << /N << /Yes 6 0 R /Off 7 0 R >> >> /AS /Yes >>");
    const std::string yes = "0 0 1 rg 0 0 100 20 re f";
    // /Length has to be the compressed size, so it is taken from the same ZlibCompress call that
    // makes the data.
    o.Set(6, Stream("/Length " + std::to_string(ZlibCompress(yes).size()) + " /Filter /FlateDecode /BBox [0 0 100 20]",
                    ZlibCompress(yes)));
    o.Set(7, Stream("/Length 14 /BBox [0 0 100 20] /Matrix [1 0 0 1 5 5]", "0 0 10 10 re S"));
    Open(o);
    const TComment& c = Com(0);
    ASSERT_EQ(c.apps.count, 2u);
    // States keep the order of the /N dictionary: index 0 is /Yes from object 6, index 1 is /Off
    // from object 7.
    const TComAppearance& on = c.apps[0];
    EXPECT_TRUE(on.streamsetted);
    EXPECT_EQ(std::string(on.stream.begin(), on.stream.end()), yes);
    // The length follows the decoded bytes, 24 here, and not the /Length of the compressed stream.
    EXPECT_EQ(on.length, static_cast<int32_t>(yes.size()));
    EXPECT_EQ(on.bbox, (std::array<float, 4>{0, 0, 100, 20}));
    EXPECT_EQ(c.apps[1].matrix, (std::array<float, 6>{1, 0, 0, 1, 5, 5}));
    // Each stream has its own pseudo page number below the real pages.
    EXPECT_LT(on.pagenr, 0);
    EXPECT_NE(on.pagenr, c.apps[1].pagenr);
    // Interpreted into display objects: a filled path.
    EXPECT_GT(on.objects.count, 0u);
    // The loaded appearance objects are no objects the save leaves out.
    EXPECT_TRUE(doc.saveinputs.dels.empty());
}

struct MatrixCase {
    const char* bbox;
    const char* matrix;
    float rectw, recth;  // inches
    std::array<float, 6> expected;
};

class InitialMatrices : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(InitialMatrices, FitTheTransformedBoxToTheRectangle) {
    const MatrixCase& m = GetParam();
    TComment c;
    // The opposite corner stays at the record's default, so these two values serve as width and
    // height. They are in inches, while the box is in points, 72 to the inch.
    c.x2 = m.rectw;
    c.y2 = m.recth;
    TComAppearance a;
    float b[4];
    std::sscanf(m.bbox, "%f %f %f %f", &b[0], &b[1], &b[2], &b[3]);
    a.bbox = {b[0], b[1], b[2], b[3]};
    // An empty string leaves the record's default matrix in place. The first case expects pure
    // scaling from it, so that default has to act as the identity.
    if (*m.matrix) {
        float v[6];
        std::sscanf(m.matrix, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        a.matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    const auto init = InitialAppearanceMatrix(c, a);
    ASSERT_TRUE(init.has_value());
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR((*init)[i], m.expected[i], 1e-5) << i;
}

// The box is put through the matrix first, then the rectangle's size is divided by the size of the
// result. In the first case 2 inches are 144 points, so 144 / 100 = 1.44 and 36 / 20 = 1.8. In the
// last the box stays 100 by 20, which gives the factors 1 and 2. They scale the offsets too, so 4
// and 6 become 4 and 12, and the box's own corner is not taken off.
INSTANTIATE_TEST_SUITE_P(
    Appearance, InitialMatrices,
    ::testing::Values(MatrixCase{"0 0 100 20", "", 2, 0.5, {1.44f, 0, 0, 1.8f, 0, 0}},
                      // Turned by 90 degrees: the box is 20 wide and 100 high.
                      MatrixCase{"0 0 100 20", "0 1 -1 0 0 0", 20.0f / 72, 100.0f / 72, {0, 1, -1, 0, 0, 0}},
                      MatrixCase{"10 10 110 30", "1 0 0 1 4 6", 100.0f / 72, 40.0f / 72, {1, 0, 0, 2, 4, 12}}));

TEST(InitialMatrix, IsNoneForAnEmptyBox) {
    TComment c;
    c.x2 = 1;
    c.y2 = 1;
    TComAppearance a;
    // A box without height leaves nothing to divide by, so the caller gets an empty optional and
    // has to test it before use.
    a.bbox = {0, 0, 100, 0};
    EXPECT_FALSE(InitialAppearanceMatrix(c, a).has_value());
}

TEST_F(Appearances, UnknownFiltersDropTheStreamWithOneStatusLine) {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Stamp /Rect [0 0 10 10] /AP << /N 6 0 R >> >>");
    o.Set(6, Stream("/Length 4 /Filter /DCTDecode /BBox [0 0 10 10]", "\xFF\xD8\xFF\xD9"));
    Open(o);
    // The appearance entry itself remains in the list; just its stream counts as not set.
    EXPECT_FALSE(Com(0).apps[0].streamsetted);
    int lines = 0;
    // The comparison adds 1 for each line that names the filter, so a repeated message fails as
    // surely as a silent one.
    for (const std::u16string& line : hs.progress.statusLines()) lines += line.find(u"/DCTDecode") != std::u16string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(Appearances, LengthsPastTheDataStopAtEndstream) {
    PdfObjects o = OnePage("[5 0 R]");
    o.Set(5, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 6 0 R >> >>");
    // The declared length runs far beyond the 12 bytes of content, so the end has to be found by
    // the endstream keyword.
    o.Set(6, Stream("/Length 99999 /BBox [0 0 10 10]", "0 0 5 5 re f"));
    Open(o);
    const TComAppearance& a = Com(0).apps[0];
    ASSERT_TRUE(a.streamsetted);
    EXPECT_EQ(std::string(a.stream.begin(), a.stream.end()), "0 0 5 5 re f");
}

TEST_F(Appearances, FontsSharedByFieldsAreOneRecord) {
    PdfObjects o = OnePage("[5 0 R 6 0 R]");
    o.Set(5, "<< /Subtype /Widget /Rect [0 0 100 20] /AP << /N 7 0 R >> >>");
    o.Set(6, "<< /Subtype /Widget /Rect [0 30 100 50] /AP << /N 8 0 R >> >>");
    const std::string text = "BT /Helv 12 Tf 2 5 Td (Hi) Tj ET";
    // The first field names the font in its own resource dictionary, the second gets there through
    // the indirect dictionary in object 10. Both end at object 9, and that object number is what
    // makes them one record.
    o.Set(7, Stream("/Length " + std::to_string(text.size()) + " /BBox [0 0 100 20] /Resources << /Font << /Helv 9 0 R >> >>", text));
    o.Set(8, Stream("/Length " + std::to_string(text.size()) + " /BBox [0 0 100 20] /Resources 10 0 R", text));
    o.Set(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    o.Set(10, "<< /Font << /Helv 9 0 R >> >>");
    Open(o);
    int records = 0;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.fontobj != 9) continue;
        ++records;
        // One entry for each of the two appearance streams that use the font.
        EXPECT_EQ(f.respages.count, 2u);
    }
    EXPECT_EQ(records, 1);
    EXPECT_TRUE(Com(0).fontnrpreset);
    EXPECT_TRUE(Com(1).fontnrpreset);
    // Both texts found their font.
    for (uint32_t i = 0; i < 2; ++i) {
        bool text_found = false;
        for (const ttext& t : Com(i).apps[0].objects) text_found = text_found || t.objtyp == kObjText;
        EXPECT_TRUE(text_found) << i;
    }
}

TEST_F(Appearances, AreInterpretedAgainAfterAnUndo) {
    PdfObjects o = OnePage("[5 0 R]", "", "/MediaBox [0 0 595 842] /Contents 6 0 R");
    o.Set(5, "<< /Subtype /Square /Rect [0 0 10 10] /AP << /N 7 0 R >> >>");
    o.Set(6, Stream("/Length 3", "0 g"));
    o.Set(7, Stream("/Length 12 /BBox [0 0 10 10]", "0 0 5 5 re f"));
    Open(o);
    const uint32_t before = Com(0).apps[0].objects.count;
    // Without this check the comparison at the end could pass as 0 == 0.
    ASSERT_GT(before, 0u);
    // Interpret the page twice so that the ring holds two states, then go back.
    TPageRec& page = doc.pages[0];
    LoadPageContent(doc, page);
    InterPretPage(doc, page.content, page.contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte, false, false, 0, 0);
    // A trailing blank makes the second state's bytes differ without changing what is drawn;
    // contentlen has to follow the new size.
    page.content.push_back(' ');
    page.contentlen = static_cast<int32_t>(page.content.size());
    InterPretPage(doc, page.content, page.contentlen, 1, false, false, nullptr, doc.texte, doc.Ltexte, false, false, 0, 0);
    ASSERT_TRUE(UndoPossible(doc));
    ReStoreFromUndo(doc);
    // States in the undo ring hold no display objects for appearances, so an equal count means
    // they were built anew from the restored streams.
    EXPECT_EQ(Com(0).apps[0].objects.count, before);
}

}  // namespace
}  // namespace halvora::testing
