// New picture records: names from the file name, colour keys, the blank picture and copies of
// bitmaps, and the failures that leave the picture list as it was.
#include "app/new_picture.h"
#include "edit_fixture.h"
#include "model/picture_record.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <set>

namespace halvora {
namespace {

using testing::EditFixture;

// Only ASCII letters and digits survive, so the dot goes but the letters of the extension stay.
// When nothing is left the name falls back to /Pic, so a picture never ends up with a bare slash.
TEST(NewPicture, NamesFromTheFileName) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"My File-2.pdf", u"/MyFile2pdf"},
        {"/home/user/plans/My File-2.pdf", u"/MyFile2pdf"},  // the folder does not count
        {"-- .,;", u"/Pic"},
        {"", u"/Pic"},
        {"Gr\xC3\xBC\xC3\x9F 7.png", u"/Gr7png"},  // letters outside A-Z and a-z are left out
    };
    for (const auto& [file, name] : cases) EXPECT_EQ(PictureNameOfFile(file), name) << file;
}

TEST(NewPicture, ColourKeyValues) {
    struct Case {
        uint32_t colour, tolerance;
        std::array<int32_t, 6> values;
    };
    // The colour holds red in its low byte, and the result is a low and a high bound for red,
    // green and blue in turn. Bounds are cut to 0..255: with tolerance 10, green 128 gives 118 and
    // 138, while blue 255 gives 245 and 255. Tolerance 0 makes both bounds equal, and 300 opens
    // the full range.
    for (const Case& c : {Case{0xFF8000, 10, {0, 10, 118, 138, 245, 255}},  // red 0, green 128, blue 255
                          Case{0x336699, 0, {0x99, 0x99, 0x66, 0x66, 0x33, 0x33}},
                          Case{0x808080, 300, {0, 255, 0, 255, 0, 255}}}) {
        EXPECT_EQ(ColourKeyValues({c.colour, c.tolerance}), c.values) << std::hex << c.colour;
    }
}

TEST(NewPicture, BlankPictureAndUniqueNames) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    const uint32_t before = doc.pictures.bilder.count;
    // The number is width over height: 0.75 * 1024 = 768. The empty file name leads to the
    // fallback name.
    const auto first = AddNewEmptyPicNow(doc, 0.75, "");
    ASSERT_TRUE(first.has_value());
    const TBild& b = doc.pictures.bilder[*first];
    EXPECT_EQ(b.toincludename, u"/Pic");
    EXPECT_EQ(b.width, 768);
    EXPECT_EQ(b.height, 1024);
    EXPECT_EQ(b.bpp, 24);
    EXPECT_TRUE(b.toinclude && b.isimage && !b.istransparent);
    EXPECT_EQ(DibWidth(b.di), 768);
    // The four corners and one inner pixel stand for the whole area; a wrong row length or an
    // unfilled edge would show there first.
    for (const auto& [x, y] : {std::pair{0, 0}, {767, 0}, {0, 1023}, {767, 1023}, {400, 500}})
        EXPECT_EQ(getpixel(b.di, x, y), 0xFFFFFFu) << x << "," << y;

    // Every further picture under the same name gets digits until the name is free.
    std::set<std::u16string> names{b.toincludename};
    // The set holds copies of the names, and inserting one it already has returns false, which is
    // how a repeat is noticed.
    for (int i = 0; i < 12; ++i) {
        const auto next = AddNewEmptyPicNow(doc, 0.5, "");
        ASSERT_TRUE(next.has_value());
        const std::u16string& name = doc.pictures.bilder[*next].toincludename;
        EXPECT_TRUE(name.starts_with(u"/Pic")) << i;
        EXPECT_TRUE(names.insert(name).second) << "repeated name at " << i;
    }
    // One picture before the loop and twelve in it.
    EXPECT_EQ(doc.pictures.bilder.count, before + 13);
    EXPECT_FALSE(f.services().messages.errorShown());
}

TEST(NewPicture, CopiesOfBitmapsWithAColourKey) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    dib mine;
    newdib(mine, 4, 3, 24);
    setpixel(mine, 1, 1, 0x0000FF);
    // The path has a folder and the key is the one from the colour key test, so both conversions
    // are checked again as stored in the record.
    const auto added = AddNewDIBPicNow(doc, mine, true, 0xFF8000, 10, "/tmp/My File-2.pdf");
    ASSERT_TRUE(added.has_value());
    setpixel(mine, 1, 1, 0x00FF00);  // the caller keeps its own bitmap
    const TBild& b = doc.pictures.bilder[*added];
    EXPECT_EQ(b.toincludename, u"/MyFile2pdf");
    EXPECT_EQ(getpixel(b.di, 1, 1), 0x0000FFu);
    EXPECT_TRUE(b.istransparent);
    EXPECT_EQ(b.transmaskvalues, 6);
    EXPECT_EQ((std::array<int32_t, 6>{b.transmask[0], b.transmask[1], b.transmask[2], b.transmask[3], b.transmask[4],
                                      b.transmask[5]}),
              (std::array<int32_t, 6>{0, 10, 118, 138, 245, 255}));
    // The same file name a second time has to give another name, since the first is taken. With
    // the flag off, the colour and tolerance passed along have no effect.
    const auto plain = AddNewDIBPicNow(doc, mine, false, 0xFF8000, 10, "/tmp/My File-2.pdf");
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(doc.pictures.bilder[*plain].istransparent);
    EXPECT_NE(doc.pictures.bilder[*plain].toincludename, u"/MyFile2pdf");
}

TEST(NewPicture, FailuresAddNothing) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    // Held by reference, so messages shown later in the test turn up here too.
    auto& shown = f.services().messages.shown();
    const uint32_t before = doc.pictures.bilder.count;
    // No valid page: message 69.
    for (const double page : {0.0, 2.0, -1.0}) {
        // The document has one page, so 0, 2 and -1 all miss it.
        doc.view.pageed = page;
        EXPECT_FALSE(AddNewEmptyPicNow(doc, 1, "").has_value());
        // Checked with ASSERT because back() on an empty list is undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), u"You have to choose a valid page!");
    }
    doc.view.pageed = 1.7;  // truncated: page 1
    // A bitmap that cannot be made, copied or read: message 70 with a file name.
    EXPECT_FALSE(AddNewEmptyPicNow(doc, 0, "plan.pdf").has_value());
    EXPECT_EQ(shown.back(), u"Error: Can not open the following file: plan.pdf");
    // A default-constructed bitmap has no pixels to copy.
    EXPECT_FALSE(AddNewDIBPicNow(doc, dib(), false, 0, 0, "plan.pdf").has_value());
    EXPECT_EQ(shown.back(), u"Error: Can not open the following file: plan.pdf");
    const std::string missing = (f.folder() / "missing.png").string();
    EXPECT_FALSE(AddPictureFileNow(doc, missing, "plan.pdf", TransparentColour{}).has_value());
    // This message names the picture file that could not be read, not the other name passed in.
    // Widening char by char is right only while the folder's path is ASCII.
    EXPECT_EQ(shown.back(), u"Error: Can not open the following file: " + std::u16string(missing.begin(), missing.end()));
    // Compared once at the end, so it covers the page failures as well as the bitmap failures.
    EXPECT_EQ(doc.pictures.bilder.count, before);
}

TEST(NewPicture, PictureFilesBecomeTrueColourRecords) {
    EditFixture f({"0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    dib deep;
    // Starting from 32 bits makes the conversion visible: the record must come out with 24 bits
    // and the same pixel colour.
    newdib(deep, 3, 2, 32);
    setpixel(deep, 2, 1, 0x123456);
    const std::string file = (f.folder() / "deep.bmp").string();
    ASSERT_TRUE(SaveDib(deep, file, static_cast<int32_t>(DibFileType::Bmp)));
    const auto added = AddPictureFileNow(doc, file, "", std::nullopt);
    ASSERT_TRUE(added.has_value());
    const TBild& b = doc.pictures.bilder[*added];
    EXPECT_EQ(b.bpp, 24);
    EXPECT_EQ(getpixel(b.di, 2, 1), 0x123456u);
}

}  // namespace
}  // namespace halvora
