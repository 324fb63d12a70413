// The page resource pass: XObjects collected by object position, insert positions of every kind,
// graphics states and properties shared by object, and fonts still collected.
#include "pdf/file/page_reading_fixture.h"
#include "model/picture_record.h"

#include <string>

namespace halvora::testing {
namespace {

using PageResourcePass = PageReading;

// Pages 3 and 4 with the given /Resources values, then the other objects.
ClassicPdf TwoPages(const std::string& first, const std::string& second,
                    const std::vector<std::pair<int, std::string>>& objects) {
    ClassicPdf pdf;
    // The order in /Kids gives the page numbers used in the records: object 3 is page 0 and object
    // 4 is page 1.
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Obj(3, "<< /Type /Page /Resources " + first + " >>");
    pdf.Obj(4, "<< /Type /Page /Resources " + second + " >>");
    for (const auto& [num, body] : objects) pdf.Obj(num, body);
    return pdf;
}

TEST_F(PageResourcePass, SameImageObjectOnTwoPagesIsOneRecordWithTwoUses) {
    // Object 9 is /Im1 on the first page and /Pic on the second. The record belongs to the object,
    // and each use adds a page and name to picpages, so three names end as two records.
    const ClassicPdf pdf = TwoPages("<< /XObject << /Im1 9 0 R /Im2 10 0 R >> >>",
                                    "<< /XObject << /Pic 9 0 R >> >>",
                                    {{9, Stream("/Subtype /Image", "a")}, {10, Stream("/Subtype /Image", "b")}});
    ReadPagesAndContent(pdf);
    const auto& bilder = doc.pictures.bilder;
    ASSERT_EQ(bilder.count, 2u);
    const TBild& shared = bilder[0];
    EXPECT_EQ(shared.obj, 9);
    // pos is the offset of the stream dictionary, not of the object header. The dictionaries of
    // objects 9 and 10 read the same, so the search text includes the stream's first byte to tell
    // them apart.
    EXPECT_EQ(shared.pos, At(pdf, "<</Subtype /Image>>\nstream\na"));
    ASSERT_EQ(shared.picpages.count, 2u);
    EXPECT_EQ(shared.picpages[0].page, 0);
    EXPECT_EQ(shared.picpages[0].name, u"/Im1");
    EXPECT_EQ(shared.picpages[1].page, 1);
    EXPECT_EQ(shared.picpages[1].name, u"/Pic");
    EXPECT_EQ(bilder[1].obj, 10);
    ASSERT_EQ(bilder[1].picpages.count, 1u);
    // With entries present, the insert position is the start of the first key, so a new entry goes
    // in front of /Im1.
    EXPECT_EQ(Page(0).xobjectinsertpos, At(pdf, "/Im1"));
    EXPECT_FALSE(bilder[0].interpreted);  // dictionaries are read later
}

TEST_F(PageResourcePass, MissingObjectGivesPositionZeroAndEmptyDictionaryInsertsBehindItsStart) {
    // Object 77 is not in the file. Its record is made all the same and keeps the object number,
    // while pos 0 marks it as not found; ReadInPicInfoDir reads nothing for such a record.
    const ClassicPdf pdf = TwoPages("<< /XObject << /Gone 77 0 R >> >>", "<< /XObject << >> >>", {});
    ReadPagesAndContent(pdf);
    ASSERT_EQ(doc.pictures.bilder.count, 1u);
    EXPECT_EQ(doc.pictures.bilder[0].pos, 0);
    EXPECT_EQ(doc.pictures.bilder[0].obj, 77);
    // An empty dictionary has no first key to point at, so the position is two bytes further on,
    // just behind "<<".
    EXPECT_EQ(Page(1).xobjectinsertpos, Page(1).xobjectpos + 2);
}

TEST_F(PageResourcePass, InsertPositionsOfEveryKind) {
    // /Pattern is left empty while the other kinds have an entry, so both rules for the insert
    // position are met within one page. /CS0 has a direct value, which makes no difference,
    // because the position depends on the key.
    const ClassicPdf pdf = TwoPages(
        "<< /Shading << /Sh1 20 0 R >> /Pattern << >> /ExtGState << /GS1 21 0 R >> /Properties << /MC0 22 0 R >> "
        "/ColorSpace << /CS0 /DeviceRGB >> >>",
        "<< >>", {{20, "<< /ShadingType 2 >>"}, {21, "<< /CA 0.5 >>"}, {22, "<< /Type /OCG >>"}});
    ReadPagesAndContent(pdf);
    const TPageRec& p = Page(0);
    EXPECT_EQ(p.shadinginsertpos, At(pdf, "/Sh1"));
    EXPECT_EQ(p.patterninsertpos, p.patternpos + 2);
    EXPECT_EQ(p.extgstateinsertpos, At(pdf, "/GS1"));
    EXPECT_EQ(p.propertiesinsertpos, At(pdf, "/MC0"));
    EXPECT_EQ(p.colorspaceinsertpos, At(pdf, "/CS0"));
}

TEST_F(PageResourcePass, GraphicsStatesAndPropertiesAreSharedByObject) {
    // Object 21 is used by both pages under different names, while /GS2 is a dictionary written in
    // place that has nothing but its position to identify it.
    const ClassicPdf pdf =
        TwoPages("<< /ExtGState << /GS1 21 0 R /GS2 << /CA 1 >> >> /Properties << /MC0 22 0 R >> >>",
                 "<< /ExtGState << /Other 21 0 R >> /Properties << /MC7 22 0 R >> >>",
                 {{21, "<< /CA 0.5 >>"}, {22, "<< /Type /OCG /Name (Layer) >>"}});
    ReadPagesAndContent(pdf);
    ASSERT_EQ(doc.GStates.count, 2u);  // the shared object and the direct dictionary
    ASSERT_EQ(doc.GStates[0].pages.count, 2u);
    EXPECT_EQ(doc.GStates[0].pages[1].page, 1);
    EXPECT_EQ(doc.GStates[0].pages[1].name, u"/Other");
    // pos leads to the dictionary itself in both cases: inside object 21 for the shared state, and
    // within the page's resources for /GS2.
    EXPECT_EQ(doc.GStates[0].pos, At(pdf, "<< /CA 0.5"));
    EXPECT_EQ(doc.GStates[1].pos, At(pdf, "<< /CA 1"));
    ASSERT_EQ(doc.properties.count, 1u);
    EXPECT_EQ(doc.properties[0].obj, 22);
    // The names /MC0 and /MC7 differ, but the object is the same, so the second page is added to
    // the existing record.
    EXPECT_EQ(doc.properties[0].pages.count, 2u);
}

TEST_F(PageResourcePass, FontsAreStillCollected) {
    // As with pictures, one font object under two names gives one record, and each page that lists
    // it is entered in respages.
    const ClassicPdf pdf = TwoPages("<< /Font << /F1 30 0 R >> >>", "<< /Font << /F9 30 0 R >> >>",
                                    {{30, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    ReadPagesAndContent(pdf);
    ASSERT_EQ(doc.fontrecords.fonts.count, 1u);
    EXPECT_EQ(doc.fontrecords.fonts[0].respages.count, 2u);
}

TEST_F(PageResourcePass, DamagedSubDictionaryYieldsNothingAndKeepsTheErrorFlag) {
    const ClassicPdf pdf = TwoPages("<< /XObject 40 0 R >>", "<< >>", {{40, "garbage here"}});
    // The flag is set to a known value first, so the last check shows that failing to read object
    // 40 as a dictionary does not leave an error behind for the code that runs next.
    doc.parse.er = false;
    ReadPagesAndContent(pdf);
    EXPECT_EQ(doc.pictures.bilder.count, 0u);
    EXPECT_FALSE(doc.parse.er);
}

}  // namespace
}  // namespace halvora::testing
