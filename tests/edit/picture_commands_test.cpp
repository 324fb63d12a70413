// Picture commands of the page view and the many-page picture and mark commands: content bytes,
// files written and read, the picture records afterwards.
#include "app/new_picture.h"
#include "edit/objects/new_shapes.h"
#include "edit/objects/picture_commands.h"
#include "edit_fixture.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace halvora {
namespace {

using testing::EditFixture;

// Gives the first picture record of the page in record order, or -1 when it has none. Callers cast
// the result to size_t for indexing, so a -1 has to be caught before that.
int32_t PictureIndex(DocumentState& doc, int32_t page = 1) {
    for (size_t i = 0; i < doc.texte.count; ++i)
        if (doc.texte[i].page == page && doc.texte[i].objtyp == kObjPicture) return static_cast<int32_t>(i);
    return -1;
}

dib Picture(int32_t w, int32_t h, int32_t bits, uint32_t colour) {
    dib d;
    newdib(d, w, h, bits);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) setpixel(d, x, y, colour);
    return d;
}

TEST(PictureCommands, BringToTheTopLeavesTheClipBehind) {
    EditFixture f({"0 0 100 100 re W n q 100 0 0 50 10 20 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    ASSERT_TRUE(BringPictoTopOrBack(doc, PictureIndex(doc), true));
    // The old content is closed in its own q ... Q, so the clip 0 0 100 100 has ended before the
    // picture is drawn last. Only "/Im1 Do" is cut from the old place; its cm stays, and the same
    // matrix is written again in front of the new Do.
    EXPECT_EQ(f.Content(), "q\r\n0 0 100 100 re W n q 100 0 0 50 10 20 cm  Q\nQ\r\n100 0 0 50 10 20 cm\r\n/Im1 Do\r\n");

    EditFixture g({"q 100 0 0 50 10 20 cm /Im1 Do Q 0 0 m 5 5 l S"});
    ASSERT_TRUE(BringPictoTopOrBack(g.doc(), PictureIndex(g.doc()), false));
    // Sent to the back, the picture comes first and in a q ... Q of its own, so that its cm does
    // not move the content that follows.
    EXPECT_TRUE(g.Content().starts_with("q\r\n100 0 0 50 10 20 cm\r\n/Im1 Do\r\nQ\r\nq 100 0 0 50 10 20 cm ")) << g.Content();
}

TEST(PictureCommands, ImageMaskBroughtBackKeepsItsColour) {
    EditFixture f({"0 0 1 rg q 100 0 0 50 10 20 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    const int32_t i = PictureIndex(doc);
    ASSERT_GE(i, 0);
    // An image mask has no colours of its own and is painted in the current fill colour. Moved
    // ahead of "0 0 1 rg" it would lose its blue, so the command has to restate that colour inside
    // the new q ... Q.
    doc.pictures.bilder[static_cast<size_t>(doc.texte[static_cast<size_t>(i)].bildnr)].imagemask = true;
    ASSERT_TRUE(BringPictoTopOrBack(doc, i, false));
    EXPECT_TRUE(f.Content().starts_with("q\r\n100 0 0 50 10 20 cm\r\n0 0 1 rg\r\n/Im1 Do\r\nQ\r\n")) << f.Content();
}

TEST(PictureCommands, SaveAsAndReplace) {
    EditFixture f({"q 100 0 0 50 10 20 cm /Im1 Do Q"});
    DocumentState& doc = f.doc();
    const int32_t i = PictureIndex(doc);
    const std::string base = (f.folder() / "scan").string();
    ASSERT_TRUE(SavePicTo(doc, i, base, 13));
    // The name was passed without an extension; with 13 the command appends ".png".
    ASSERT_TRUE(std::filesystem::exists(base + ".png"));
    dib back;
    OpenDib(back, base + ".png", kOpenByContent);
    EXPECT_EQ(DibWidth(back), 2);
    // The folders "no/such" do not exist, so the write fails and the command has to report it.
    EXPECT_FALSE(SavePicTo(doc, i, (f.folder() / "no" / "such" / "x.png").string(), 13));

    // A 24-bit photograph replaces a 1-bit mask: the mask flag goes, the record is written anew.
    TBild& b = doc.pictures.bilder[static_cast<size_t>(doc.texte[static_cast<size_t>(i)].bildnr)];
    b.imagemask = true;
    const dib photo = Picture(5, 3, 24, 0x336699);
    const std::string file = (f.folder() / "photo.bmp").string();
    ASSERT_TRUE(SaveDib(photo, file, static_cast<int32_t>(DibFileType::Bmp)));
    ASSERT_TRUE(ReplacePicFrom(doc, i, file));
    EXPECT_FALSE(b.imagemask);
    // b still refers to the record taken before the replacement: the new picture must go into that
    // same record, not into an added one.
    EXPECT_TRUE(b.changed);
    EXPECT_EQ(DibWidth(b.di), 5);
    // The three bytes of 0x336699 all differ, so swapped colour channels would show here.
    EXPECT_EQ(getpixel(b.di, 2, 1), 0x336699u);
    // A file that is no picture: message 70, the picture stays.
    const std::string text = (f.folder() / "note.txt").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command reads it.
    std::ofstream(text) << "not a picture";
    EXPECT_FALSE(ReplacePicFrom(doc, i, text));
    EXPECT_EQ(DibWidth(b.di), 5);
    ASSERT_FALSE(f.services().messages.shown().empty());
    EXPECT_TRUE(f.services().messages.shown().back().starts_with(u"Error: Can not open the following file:"));

    auto reopened = f.SaveAndReopen("replaced.pdf");
    const int32_t j = PictureIndex(reopened->doc());
    ASSERT_GE(j, 0);
    const TBild& saved = reopened->doc().pictures.bilder[static_cast<size_t>(reopened->doc().texte[static_cast<size_t>(j)].bildnr)];
    EXPECT_EQ(saved.width, 5);
}

TEST(PictureCommands, BackgroundCoversThePagesOfTheRange) {
    EditFixture f({"0 0 m 1 1 l S", "0 0 m 1 1 l S", "0 0 m 1 1 l S", "0 0 m 1 1 l S", "0 0 m 1 1 l S", "0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    const dib square = Picture(1000, 1000, 24, 0xFFFFFF);
    BackgroundPicture choice;
    choice.allpages = false;
    // The range is given backwards on purpose: 5 to 2 must act on pages 2, 3, 4 and 5.
    choice.frompage = 5;
    choice.topage = 2;
    doc.pages[2].pagebox = {0, 0, 595, 842};  // A4: the square covers it by its height
    const auto picture = AddNewDIBPicNow(doc, square, false, 0, 0, "");
    ASSERT_TRUE(picture.has_value());
    ASSERT_TRUE(AddPicToBack(doc, *picture, choice));
    for (int32_t page = 1; page <= 6; ++page) {
        const std::string content = f.Content(page);
        // The starting content has no Do, so finding one means that the background was added.
        const bool has = content.find(" Do") != std::string::npos;
        EXPECT_EQ(has, page >= 2 && page <= 5) << page;
        if (page == 3) {
            // The square is scaled to 842 on both sides. Scaled to the width, 595, it would leave
            // 247 points of the height bare.
            EXPECT_NE(content.find("842.00 0.00 0.00 842.00 0.00 0.00 cm"), std::string::npos) << content;
        }
    }
    EXPECT_EQ(doc.objectedit.FOpa, 100);
}

TEST(PictureCommands, PrintMarksAtEveryCorner) {
    EditFixture f({"0 0 m 1 1 l S", "0 0 m 1 1 l S"});
    DocumentState& doc = f.doc();
    ASSERT_TRUE(AddPrintMarksCheckExecute(doc, {}));
    for (int32_t page = 1; page <= 2; ++page) {
        const std::string content = f.Content(page);
        const float r = doc.pages[static_cast<size_t>(page - 1)].pagebox.x2;
        const float t = doc.pages[static_cast<size_t>(page - 1)].pagebox.y2;
        std::ostringstream right, top;
        // The stream drops trailing zeros: with r = 200 this gives "204.5 0 m" and "236 0 l".
        // Marks start 4.5 points outside the box and end 36 points outside it.
        right << r + 4.5f << " 0 m\r\n" << r + 36 << " 0 l\r\n";
        top << "0 " << t + 36 << " m\r\n0 " << t + 4.5f << " l\r\n";
        EXPECT_NE(content.find("-36 0 m\r\n-4.5 0 l\r\n"), std::string::npos) << content;
        EXPECT_NE(content.find("0 -4.5 m\r\n0 -36 l\r\n"), std::string::npos);
        EXPECT_NE(content.find(right.str()), std::string::npos) << right.str();
        EXPECT_NE(content.find(top.str()), std::string::npos) << top.str();
        size_t strokes = 0;
        // Moving on by one character also counts strokes that share a line end. Two marks at each
        // of four corners make eight; the searches above fix the place of four of them.
        for (size_t at = content.find("\r\nS\r\n"); at != std::string::npos; at = content.find("\r\nS\r\n", at + 1)) ++strokes;
        EXPECT_EQ(strokes, 8u) << page;
    }
}

}  // namespace
}  // namespace halvora
