// Resource merging of forms and patterns: the renaming of content names (only real name tokens),
// the entries made from an owner's resources, duplicates, and the records appended for them.
#include "foundation/utf.h"
#include "pdf/file/page_reading_fixture.h"
#include "model/ext_gstate_record.h"
#include "model/picture_record.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/content/font_record.h"

#include <string>

namespace halvora::testing {
namespace {

// Fills in what the renaming tests select and replace by: owner, pattern flag and the two names.
// The kind, object and generation keep their defaults.
TRessEntry Entry(int32_t owner, std::u16string oldname, std::u16string newname, bool pattern = false) {
    TRessEntry r;
    r.nrtoset = owner;
    r.oldname = std::move(oldname);
    r.newname = std::move(newname);
    r.setispattern = pattern;
    return r;
}

std::string Renamed(const TDynaArray<TRessEntry>& entries, const std::string& content, int32_t owner = 0,
                    bool pattern = false) {
    // The content goes into a buffer of its own because ReplaceNames changes both buffer and
    // length in place: /F1 has three bytes and /abcde1 has seven, so the buffer has to grow.
    std::vector<uint8_t> buf(content.begin(), content.end());
    int32_t len = static_cast<int32_t>(buf.size());
    ReplaceNames(entries, buf, len, owner, pattern);
    // After a replacement over the whole buffer, length and size must still agree; checking it
    // here covers each case that uses this helper.
    EXPECT_EQ(static_cast<size_t>(len), buf.size());
    return std::string(buf.begin(), buf.begin() + len);
}

// Sets up a list of entries in which names collide: the same name twice for one owner, the same
// name for two owners, and the same number for a form and a pattern. Their order matters, since
// the first fitting entry is the one used.
class NameReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        *ress.Add() = Entry(0, u"/F1", u"/abcde1");
        *ress.Add() = Entry(0, u"/CS0", u"/qwert2");
        *ress.Add() = Entry(0, u"/F1", u"/later3");      // the first entry of a name wins
        *ress.Add() = Entry(1, u"/GS0", u"/other4");     // another owner
        *ress.Add() = Entry(0, u"/GS0", u"/patts5", true);  // a pattern with the same number
    }
    TDynaArray<TRessEntry> ress;
};

TEST_F(NameReplacement, NameTokensAreRenamedWhateverFollowsThem) {
    // A name ends at white space, at a delimiter such as [ ( or /, or at the end of the content.
    // In "/F1/CS0" the second slash ends one name and starts the next, while /F10 is a longer name
    // and must not be cut to /F1 and a 0.
    const std::pair<std::string, std::string> cases[] = {
        {"BT /F1 12 Tf ET", "BT /abcde1 12 Tf ET"},
        {"/F1\t12 Tf", "/abcde1\t12 Tf"},
        {"/F1\r12 Tf", "/abcde1\r12 Tf"},
        {"/F1\n12 Tf", "/abcde1\n12 Tf"},
        {"/CS0 cs", "/qwert2 cs"},
        {"/CS0[1 0 0]scn", "/qwert2[1 0 0]scn"},
        {"/F1/CS0", "/abcde1/qwert2"},
        {"/F1(x)Tj", "/abcde1(x)Tj"},
        {"q /F1", "q /abcde1"},  // at the very end of the content
        {"/F10 1 Tf /F 1 Tf", "/F10 1 Tf /F 1 Tf"},  // other names that begin alike
        {"/GS0 gs", "/GS0 gs"},  // owned by another form, or by a pattern
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Renamed(ress, in), out) << in;
}

TEST_F(NameReplacement, StringsCommentsAndInlineDataKeepTheirBytes) {
    // Bytes that look like a name are left alone inside strings, comments and inline image data.
    // The escaped parenthesis does not close its string and (b) is nested in it, so renaming
    // starts again behind the last one. <2F4631> is /F1 in hexadecimal. Between BI and ID names
    // are still renamed; from ID to EI the bytes are data. "<<" must not be taken for the start of
    // a hexadecimal string.
    const std::pair<std::string, std::string> cases[] = {
        {"(/F1 ) Tj", "(/F1 ) Tj"},
        {"(a \\) /F1 (b) /F1 ) Tj /F1 1 Tf", "(a \\) /F1 (b) /F1 ) Tj /abcde1 1 Tf"},
        {"<2F4631> Tj /F1 1 Tf", "<2F4631> Tj /abcde1 1 Tf"},
        {"% uses /F1 here\n/F1 1 Tf", "% uses /F1 here\n/abcde1 1 Tf"},
        {"BI /W 2 /H 1 /CS /CS0 /BPC 8 ID /F1 x\nEI /F1 1 Tf",
         "BI /W 2 /H 1 /CS /qwert2 /BPC 8 ID /F1 x\nEI /abcde1 1 Tf"},
        {"BI /CS /CS0 ID /F1 EI", "BI /CS /qwert2 ID /F1 EI"},
        {"<< /MCID 0 >> BDC /F1 1 Tf", "<< /MCID 0 >> BDC /abcde1 1 Tf"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Renamed(ress, in), out) << in;
}

TEST_F(NameReplacement, OwnerAndPatternFlagSelectTheEntries) {
    // Owner 1 has an entry for /GS0 but none for /F1, so the /F1 of owner 0 must not be applied to
    // it.
    EXPECT_EQ(Renamed(ress, "/GS0 gs /F1 1 Tf", 1), "/other4 gs /F1 1 Tf");
    // Forms and patterns are numbered separately, so number 0 alone is ambiguous; the flag selects
    // the pattern's entry and leaves out the form's /F1.
    EXPECT_EQ(Renamed(ress, "/GS0 gs /F1 1 Tf", 0, true), "/patts5 gs /F1 1 Tf");
}

TEST_F(NameReplacement, UnterminatedStringAndShortLengthAreSafe) {
    // A string that is not closed runs to the end of the content, so the second /F1 belongs to it
    // and the scan must stop there.
    EXPECT_EQ(Renamed(ress, "/F1 (never closed /F1"), "/abcde1 (never closed /F1");
    std::vector<uint8_t> buf{'/', 'F', '1', ' ', '/', 'F', '1'};
    // The length counts, not the buffer size: three bytes go in and seven come out, and the name
    // behind them is not part of the result.
    int32_t len = 3;  // only the first name belongs to the content
    ReplaceNames(ress, buf, len, 0, false);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + len), "/abcde1");
    // A negative length means there is nothing to rename, and it is handed back unchanged.
    int32_t bad = -5;
    std::vector<uint8_t> untouched{'/', 'F', '1'};
    ReplaceNames(ress, untouched, bad, 0, false);
    EXPECT_EQ(bad, -5);
}

// "/", five letters from a to z, then the number.
bool IsNewName(const std::string& s, const std::string& number) {
    // One slash, five letters and the number: for "17" that makes eight characters, with the
    // number starting at index 6.
    if (s.size() != 6 + number.size() || s[0] != '/' || s.substr(6) != number) return false;
    for (size_t i = 1; i < 6; ++i) {
        if (s[i] < 'a' || s[i] > 'z') return false;
    }
    return true;
}

TEST(NewRessName, FiveLettersAndTheNumber) {
    RessState state;
    const std::string a = ToUtf8(NewRessName(state, 17));
    EXPECT_TRUE(IsNewName(a, "17")) << a;
    // The random source lives in RessState, so two new states produce the same sequence and
    // merging the same file again gives the same names.
    RessState first, second;
    EXPECT_EQ(NewRessName(first, 4), NewRessName(second, 4)) << "a seeded source repeats";
}

// Gives the tests two ways in: Load puts just the bytes in place, which is enough for ParseKind
// and MarkDuplicateRess, while tests that append records call ReadPages instead, because those
// records are entered on the pages of the document.
class Merging : public PageReading {
protected:
    void Load() { doc.fb.Load(pdf.Bytes()); }
    ClassicPdf pdf;
};

TEST_F(Merging, ParseKindMakesOneEntryPerReferenceOrDirectNameButNotForDictionaries) {
    // The four values are a reference, a name, an array and a dictionary. Read as fonts, the
    // dictionary gives no entry, so three remain; a graphics state in place does get one when it
    // is read as kRessExtGState.
    pdf.Obj(5, "<< /F1 8 0 R /CS0 /DeviceRGB /CS1 [/ICCBased 9 0 R] /GS0 << /CA 1 >> >>");
    Load();
    ParseKind(doc, kRessFont, At(pdf, "<< /F1"), 3, false);
    const auto& ress = doc.merging.ress;
    ASSERT_EQ(ress.count, 3u);
    EXPECT_EQ(ress[0].obj, 8);
    EXPECT_EQ(ress[0].oldname, u"/F1");
    EXPECT_EQ(ress[0].nrtoset, 3);
    EXPECT_EQ(ress[0].kind, kRessFont);
    EXPECT_EQ(ress[1].obj, kRessDirectValue);
    // With no object to refer to, gen carries the offset of the value, and this is what later
    // identifies it.
    EXPECT_EQ(ress[1].gen, At(pdf, "/DeviceRGB"));
    EXPECT_EQ(ress[2].oldname, u"/CS1");
    // The number at the end of the new name is the owner's, 3, which helps to keep names of
    // different owners apart.
    EXPECT_TRUE(IsNewName(ToUtf8(ress[2].newname), "3"));
}

TEST_F(Merging, SameObjectUnderTwoNamesIsADuplicateWithTheFirstName) {
    // /F1 and /Fx lead to object 8, /F2 to object 9, and /A has a value in place.
    pdf.Obj(5, "<< /F1 8 0 R /Fx 8 0 R /F2 9 0 R /A /Same >>");
    Load();
    ParseKind(doc, kRessFont, At(pdf, "<< /F1"), 0, false);
    // Reading the dictionary for a second owner gives entries 4 to 7. The references match by
    // object number, and /A matches because its value lies at the same position.
    ParseKind(doc, kRessFont, At(pdf, "<< /F1"), 1, false);  // the same dictionary, again
    MarkDuplicateRess(doc);
    const auto& ress = doc.merging.ress;
    ASSERT_EQ(ress.count, 8u);
    EXPECT_FALSE(ress[0].duplicate);
    EXPECT_TRUE(ress[1].duplicate);
    EXPECT_EQ(ress[1].newname, ress[0].newname);
    EXPECT_FALSE(ress[2].duplicate);
    EXPECT_FALSE(ress[3].duplicate);
    for (uint32_t i = 4; i < 8; ++i) {
        EXPECT_TRUE(ress[i].duplicate) << i;
        // Entry 5 repeats /Fx, itself a duplicate, so the name expected for object 8 is that of
        // entry 0. The others are compared with the entry four places before.
        EXPECT_EQ(ress[i].newname, ress[i - 4].obj == 8 ? ress[0].newname : ress[i - 4].newname) << i;
    }
}

TEST_F(Merging, ReloadAppendsFontsPicturesAndStatesValidOnEveryPage) {
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Obj(3, "<< /Type /Page >>");
    pdf.Obj(4, "<< /Type /Page >>");
    pdf.Obj(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.Obj(9, Stream("/Subtype /Image /Width 3 /Height 2", "xyz"));
    pdf.Obj(10, "<< /CA 0.5 >>");
    // Neither page has /Resources, so what is found in the records afterwards came from the
    // merging entries and not from reading the pages. Object 99 does not exist.
    pdf.Obj(20, "<< /Font << /F1 8 0 R >> /XObject << /Im0 9 0 R /Gone 99 0 R >> /ExtGState << /G 10 0 R >> >>");
    ReadPages(pdf);
    const TResourceDictPositions p = ReadResourceDictPositions(doc, At(pdf, "<< /Font <<"));
    // The positions are used right below, so the test must not go on if one of the three was not
    // found.
    ASSERT_TRUE(p.fontsetted && p.objsetted && p.extgsetted);
    EXPECT_FALSE(p.colorsetted || p.shadsetted || p.pattsetted);
    ParseKind(doc, kRessFont, p.fontpos, 0, false);
    ParseKind(doc, kRessXObject, p.objpos, 0, false);
    ParseKind(doc, kRessExtGState, p.extgpos, 0, false);
    // Duplicates are marked before the records are appended, so that an object met again does not
    // get a second record.
    MarkDuplicateRess(doc);
    EXPECT_TRUE(ReLoadNewRessPics(doc));
    // The entry for the absent object 99 is marked as well; otherwise it would be tried again on
    // each pass.
    for (const TRessEntry& r : doc.merging.ress) EXPECT_TRUE(r.processed);

    ASSERT_EQ(doc.fontrecords.fonts.count, 1u);
    const TPDFFont& f = doc.fontrecords.fonts[0];
    EXPECT_EQ(f.resname, doc.merging.ress[0].newname);
    EXPECT_EQ(f.fontobj, 8);
    EXPECT_TRUE(f.fromform && f.notpagefont);
    // A renamed resource may be used by content on either page, so the font is entered on both.
    // resnames stays empty, as no page lists it under a name.
    EXPECT_EQ(f.respages.count, 2u);
    EXPECT_EQ(f.resnames.count, 0u);

    ASSERT_EQ(doc.pictures.bilder.count, 1u);  // the missing object adds nothing
    const TBild& b = doc.pictures.bilder[0];
    EXPECT_TRUE(b.isrenamedfromXObject);
    EXPECT_EQ(b.toincludename, doc.merging.ress[1].newname);
    EXPECT_EQ(b.obj, 9);
    // The dictionary is read as the record is appended, unlike the records from the page pass,
    // which wait until later.
    EXPECT_EQ(b.width, 3);  // read at once
    ASSERT_EQ(b.picpages.count, 2u);
    EXPECT_EQ(b.picpages[1].page, 1);
    EXPECT_EQ(b.picpages[1].name, b.toincludename);

    ASSERT_EQ(doc.GStates.count, 1u);
    EXPECT_TRUE(doc.GStates[0].allpages);

    // The processed entries are skipped, and the result false tells the caller that no new
    // pictures are waiting. The loading loop relies on this to end.
    EXPECT_FALSE(ReLoadNewRessPics(doc)) << "nothing is appended twice";
    EXPECT_EQ(doc.pictures.bilder.count, 1u);
}

TEST_F(Merging, FontMetAgainUnderItsNewNameGainsTheMissingPages) {
    pdf.Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.Obj(3, "<< /Type /Page >>");
    pdf.Obj(4, "<< /Type /Page >>");
    pdf.Obj(8, "<< /Type /Font >>");
    ReadPages(pdf);
    // The font is already known under the new name, but just for page 1.
    TPDFFont& known = doc.fontrecords.fonts[AddFontRecord(doc, u"/zzzzz1")];
    known.fontobj = 8;
    *known.respages.Add() = 1;
    // The entry is made by hand, with the object and new name of the known font, so that it must
    // meet that record instead of adding one.
    TRessEntry* r = doc.merging.ress.Add();
    r->kind = kRessFont;
    r->obj = 8;
    r->newname = u"/zzzzz1";
    ReLoadNewRessPics(doc);
    ASSERT_EQ(doc.fontrecords.fonts.count, 1u);
    ASSERT_EQ(doc.fontrecords.fonts[0].respages.count, 2u);
    // Page 0 is added behind page 1: respages keeps the order in which pages were entered and is
    // not sorted.
    EXPECT_EQ(doc.fontrecords.fonts[0].respages[1], 0);
}

}  // namespace
}  // namespace halvora::testing
