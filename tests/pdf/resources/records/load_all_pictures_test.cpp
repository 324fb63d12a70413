// The loading loop of the picture list over whole small files: forms decoded and renamed, the
// resources found inside forms appended, and files whose forms or masks name each other.
#include "pdf/file/page_reading_fixture.h"
#include "model/picture_record.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/xobject_directory.h"

#include <string>

namespace halvora::testing {
namespace {

// Writes a one-page file object by object, reads it through the page reading fixture, and leaves
// the loading to the test. A test calls Open once, runs LoadAllPictures or
// ReadPicturesAndSoftMasks on `doc`, and then checks the picture records, the merging entries and
// the rewritten form content.
class LoadAll : public PageReading {
protected:
    // One page (object 3) whose resources are `resources`, plus the other objects.
    void Open(const std::string& resources, const std::vector<std::pair<int, std::string>>& objects) {
        // Objects 2 and 3 are taken by the page tree and the page, so the objects a test passes in
        // are numbered from 10 upwards.
        pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Obj(3, "<< /Type /Page /Resources " + resources + " >>");
        for (const auto& [num, body] : objects) pdf.Obj(num, body);
        ReadPagesAndContent(pdf);
    }

    std::string Content(const TBild& b) {
        // The buffer may be longer than the content, so formlen decides where the text ends; the
        // minimum keeps the range inside the buffer if formlen is the larger of the two.
        return std::string(b.formpoi.begin(), b.formpoi.begin() + std::min<size_t>(b.formpoi.size(), b.formlen));
    }

    // The new name of the entry of owner `owner` whose old name is `oldname`.
    std::string NewName(int32_t owner, const std::u16string& oldname) {
        // The owner number is the index of the form's record in `bilder`, so entries made from
        // bilder[1] are found under owner 1. The first match is returned, and copying UTF-16 units
        // into chars works because the names are plain ASCII.
        for (const TRessEntry& r : doc.merging.ress) {
            if (r.nrtoset == owner && r.oldname == oldname) return std::string(r.newname.begin(), r.newname.end());
        }
        // ADD_FAILURE records the failure without leaving the test. The empty name returned then
        // matches too easily in a later find, but the test has already failed.
        ADD_FAILURE() << "no entry";
        return {};
    }

    ClassicPdf pdf;
};

std::string Form(const std::string& resources, const std::string& content) {
    // The resources are pasted in as they are, so a caller can pass a dictionary or a reference
    // such as "30 0 R".
    return StreamWithLength(content, " /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + resources);
}

TEST_F(LoadAll, TwoFormsWithTheSameFontNameGetTheirOwnNames) {
    // Both forms say /F1 but mean different font objects, 20 and 21. Merged without renaming, one
    // form's text would be shown in the other's font.
    Open("<< /XObject << /Fm0 10 0 R /Fm1 11 0 R >> >>",
         {{10, Form("<< /Font << /F1 20 0 R >> >>", "BT /F1 12 Tf (a) Tj ET")},
          {11, Form("<< /Font << /F1 21 0 R >> >>", "BT /F1 12 Tf (b) Tj ET")},
          {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
          {21, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
    EXPECT_FALSE(LoadAllPictures(doc));  // no XObject inside the forms
    ASSERT_EQ(doc.pictures.bilder.count, 2u);
    const std::string a = NewName(0, u"/F1"), b = NewName(1, u"/F1");
    EXPECT_NE(a, b);
    EXPECT_NE(Content(doc.pictures.bilder[0]).find("BT " + a + " 12 Tf (a) Tj"), std::string::npos)
        << Content(doc.pictures.bilder[0]);
    EXPECT_NE(Content(doc.pictures.bilder[1]).find("BT " + b + " 12 Tf (b) Tj"), std::string::npos);
    // The count follows the font objects, not the names: two objects behind one old name make two
    // records.
    EXPECT_EQ(doc.fontrecords.fonts.count, 2u);
    for (const TBild& bild : doc.pictures.bilder) EXPECT_TRUE(bild.interpreted && bild.isform);
}

TEST_F(LoadAll, SameFontObjectUnderTwoNamesEndsUnderTheFirstName) {
    // Here one font object has two old names. The entry of the second form is a duplicate of the
    // first and takes over its new name, so "/Helv 1 Tf" is rewritten with the name made for /F1
    // and one font record is enough.
    Open("<< /XObject << /Fm0 10 0 R /Fm1 11 0 R >> >>",
         {{10, Form("<< /Font << /F1 20 0 R >> >>", "/F1 1 Tf")},
          {11, Form("<< /Font << /Helv 20 0 R >> >>", "/Helv 1 Tf")},
          {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    LoadAllPictures(doc);
    const std::string first = NewName(0, u"/F1");
    EXPECT_EQ(NewName(1, u"/Helv"), first);
    EXPECT_NE(Content(doc.pictures.bilder[1]).find(first + " 1 Tf"), std::string::npos);
    EXPECT_EQ(doc.fontrecords.fonts.count, 1u);
}

// A graphics state written in place in the form's resources is merged like a referenced one, as a
// value at its position: left with its owner, the form's gs found no state (its opacity was lost)
// or the page's state of the same name.
TEST_F(LoadAll, DirectGraphicsStateDictionaryIsMergedUnderANewName) {
    Open("<< /XObject << /Fm0 10 0 R >> >>", {{10, Form("<< /ExtGState << /GS0 << /CA 0.5 >> >> >>", "/GS0 gs")}});
    LoadAllPictures(doc);
    ASSERT_EQ(doc.merging.ress.count, 1u);
    const TRessEntry& r = doc.merging.ress[0];
    // For a value written in place there is no object number: obj holds the marker
    // kRessDirectValue and gen holds the value's position in the file.
    EXPECT_EQ(r.obj, kRessDirectValue);
    EXPECT_NE(Content(doc.pictures.bilder[0]).find(NewName(0, u"/GS0") + " gs"), std::string::npos);
    bool registered = false;
    // The state is recognised by that position, and allpages must be set because no page lists the
    // state in its own resources.
    for (const TGStateRec& g : doc.GStates) registered = registered || (g.allpages && g.pos == r.gen);
    EXPECT_TRUE(registered);
}

TEST_F(LoadAll, NestedFormsAreFoundPassByPass) {
    // The page names just /Outer. Reading it brings in /Inner as record 1, and reading that brings
    // in the image as record 2, so the loop has to go on until a pass appends nothing more.
    Open("<< /XObject << /Outer 10 0 R >> >>",
         {{10, Form("<< /XObject << /Inner 11 0 R >> >>", "/Inner Do")},
          {11, Form("<< /XObject << /Im 12 0 R >> >>", "/Im Do")},
          {12, StreamWithLength("abc", " /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB")}});
    EXPECT_TRUE(LoadAllPictures(doc));
    ASSERT_EQ(doc.pictures.bilder.count, 3u);
    EXPECT_EQ(doc.pictures.bilder[1].obj, 11);
    EXPECT_EQ(doc.pictures.bilder[2].obj, 12);
    EXPECT_TRUE(doc.pictures.bilder[2].isrenamedfromXObject);
    // Owner 1 is the record of /Inner: a form that was itself appended by the loop gets its
    // content renamed like one named by the page.
    EXPECT_NE(Content(doc.pictures.bilder[1]).find(NewName(1, u"/Im") + " Do"), std::string::npos);
    for (const TBild& b : doc.pictures.bilder) EXPECT_TRUE(b.interpreted);
}

TEST_F(LoadAll, FormsThatNameEachOtherEnd) {
    // Object 10 names itself and object 11, which names object 10 again. Without recognising
    // objects already met, each pass would append further records and the loop would not end.
    Open("<< /XObject << /A 10 0 R >> >>",
         {{10, Form("<< /XObject << /Self 10 0 R /B 11 0 R >> >>", "/Self Do /B Do")},
          {11, Form("<< /XObject << /A 10 0 R >> >>", "/A Do")}});
    LoadAllPictures(doc);
    // An upper bound is enough here; the point is that the loop ends and leaves no record unread.
    EXPECT_LE(doc.pictures.bilder.count, 4u);
    for (const TBild& b : doc.pictures.bilder) EXPECT_TRUE(b.interpreted);
}

TEST_F(LoadAll, FormsWhoseResourcesAreWrittenInPlaceEnd) {
    // The value written in place is met again through the shared resource object each pass.
    Open("<< /XObject << /A 10 0 R >> >>",
         {{10, Form("30 0 R", "/X Do")},
          {30, "<< /XObject << /X [ << /Subtype /Form /Resources 30 0 R >> ] >> >>"}});
    LoadAllPictures(doc);
    // One record comes from the page and one from the value in place. Reading the second leads
    // back to object 30 and to the same /X at the same position, so that entry becomes a duplicate
    // and no third record follows.
    EXPECT_EQ(doc.pictures.bilder.count, 2u);
    const auto& ress = doc.merging.ress;
    ASSERT_EQ(ress.count, 2u);
    EXPECT_TRUE(ress[1].duplicate);
    EXPECT_EQ(ress[1].newname, ress[0].newname);
}

TEST_F(LoadAll, WithoutReadInPicturesNothingIsDecoded) {
    // The flag is cleared before loading. The record still passes through the loop and ends as
    // interpreted, which the loop needs in order to finish, but its stream is not copied into
    // formpoi.
    doc.pictures.ReadPicsCheck = false;
    Open("<< /XObject << /Fm0 10 0 R >> >>", {{10, Form("<< >>", "0 0 m")}});
    LoadAllPictures(doc);
    EXPECT_TRUE(doc.pictures.bilder[0].formpoi.empty());
    EXPECT_TRUE(doc.pictures.bilder[0].interpreted);
    EXPECT_FALSE(doc.interp.picwasreadedin);
}

TEST_F(LoadAll, SoftMasksGetTheirOwnRecordsAndMasksThatNameEachOtherEnd) {
    // Two images share mask 12, and masks 12 and 13 name each other, so following /SMask from
    // record to record would go round for ever without a stop.
    Open("<< /XObject << /Im 10 0 R /Other 11 0 R >> >>",
         {{10, StreamWithLength("abc", " /Subtype /Image /Width 1 /Height 1 /SMask 12 0 R")},
          {11, StreamWithLength("abc", " /Subtype /Image /Width 1 /Height 1 /SMask 12 0 R")},
          {12, StreamWithLength("a", " /Subtype /Image /Width 1 /Height 1 /SMask 13 0 R")},
          {13, StreamWithLength("a", " /Subtype /Image /Width 1 /Height 1 /SMask 12 0 R")}});
    ReadPicturesAndSoftMasks(doc);
    const auto& bilder = doc.pictures.bilder;
    ASSERT_GE(bilder.count, 4u);
    // Six is two images with a chain of two masks each, 2 + 2 * 2; four is the least, two images
    // and two mask records.
    EXPECT_LE(bilder.count, 6u);
    for (uint32_t i = 0; i < 2; ++i) {
        // smask is a one-based index into `bilder`, with 0 for no mask. The assertion has to come
        // first, since 0 - 1 cast to size_t would index far outside the array.
        ASSERT_GT(bilder[i].smask, 0);
        const TBild& mask = bilder[static_cast<size_t>(bilder[i].smask - 1)];
        EXPECT_TRUE(mask.bildisasmask);
        EXPECT_EQ(mask.obj, 12);
        EXPECT_TRUE(mask.interpreted);
    }
    // The mask records must be marked as well, or those naming each other would remain as open
    // work.
    for (const TBild& b : bilder) EXPECT_TRUE(b.smaskinterpreted);
}

}  // namespace
}  // namespace halvora::testing
