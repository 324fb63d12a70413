// Replacing a picture in every PDF file of a folder: only matching pictures change, files
// without a match and files that do not open stay as they were.
#include "edit/objects/picture_maintenance.h"
#include "document/picture_replace.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::ClassicPdf;
using testing::ReadAll;
using testing::TestTmp;

// Colours are 0xBBGGRR, so row 0 is red, green and row 1 is blue, white. The samples and the
// palette in FolderOfFiles spell the same four pixels in the same order; change them together, or
// the two logo files no longer match at tolerance 0.
dib Logo() {
    dib d;
    newdib(d, 2, 2, 24);
    setpixel(d, 0, 0, 0x0000FF);
    setpixel(d, 1, 0, 0x00FF00);
    setpixel(d, 0, 1, 0xFF0000);
    setpixel(d, 1, 1, 0xFFFFFF);
    return d;
}

TEST(PictureReplace, Matching) {
    const dib logo = Logo();
    dib near = Logo();
    setpixel(near, 1, 1, 0xFEFFFF);  // red one level off
    dib indexed;
    // The pixels hold palette indices 1 to 4, not colours, and entry 0 stays unused. A comparison
    // of stored values would fail here; only one that looks each index up in the palette finds the
    // logo's colours.
    newdib(indexed, 2, 2, 8);
    indexed.SetPaletteEntry(1, 255, 0, 0);
    indexed.SetPaletteEntry(2, 0, 255, 0);
    indexed.SetPaletteEntry(3, 0, 0, 255);
    indexed.SetPaletteEntry(4, 255, 255, 255);
    setpixel(indexed, 0, 0, 1);
    setpixel(indexed, 1, 0, 2);
    setpixel(indexed, 0, 1, 3);
    setpixel(indexed, 1, 1, 4);
    dib wider;
    // The pixels are left unset: tolerance 255 covers the largest possible difference in a
    // channel, so only the width can make this case fail to match.
    newdib(wider, 3, 2, 24);
    const struct {
        const char* what;
        const dib& picture;
        int32_t tolerance;
        bool matches;
    } cases[] = {
        {"the same pixels", logo, 0, true},
        {"one level off at tolerance 0", near, 0, false},
        {"one level off at tolerance 1", near, 1, true},
        {"the same colours through a palette", indexed, 0, true},
        {"one pixel wider", wider, 255, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureMatches(c.picture, logo, c.tolerance), c.matches) << c.what;
}

// A page drawing one 2 x 2 picture stored as given.
std::string PicturePdf(const std::string& colourSpace, const std::string& samples) {
    // The picture is fifth in the list, which is why the page refers to it as 5 0 R. /Length is
    // taken from samples, so a caller must pass a string that holds every byte, zeros included.
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >> >>",
        "<< /Length 30 >>\nstream\nq 100 0 0 100 0 0 cm /Im1 Do Q\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace " + colourSpace +
            " /BitsPerComponent 8 /Length " + std::to_string(samples.size()) + " >>\nstream\n" + samples + "\nendstream",
    });
}

TEST(PictureReplace, FolderOfFiles) {
    const fs::path folder = fs::path(TestTmp()) / "replace";
    // Files left by an earlier run would turn up in the result lists below.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    // The length 12 (4 pixels of 3 bytes) is given because the literal contains zero bytes and
    // would otherwise end at the first one.
    const std::string rgb("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    const std::string indexed = "[/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]";
    const std::map<std::string, std::string> files = {
        {"logo24.pdf", PicturePdf("/DeviceRGB", rgb)},
        {"logo8.PDF", PicturePdf(indexed, std::string("\x00\x01\x02\x03", 4))},
        {"other.pdf", PicturePdf("/DeviceGray", std::string("\x00\x10\x20\x30", 4))},
        {"damaged.pdf", "%PDF-1.4\nnot a document\n"},
        {"sub/logo24.pdf", PicturePdf("/DeviceRGB", rgb)},
    };
    for (const auto& [name, bytes] : files) testing::WriteTmp("replace/" + name, bytes);

    dib replacement;
    // At 3 x 1 the replacement differs in size from the 2 x 2 logo, and only its last pixel is
    // set, so the width and both end pixels show that it arrived unmirrored.
    newdib(replacement, 3, 1, 8);
    setpixel(replacement, 2, 0, 255);
    HeadlessServices hs;
    const FolderReplaceResult r = ReplacePictureInFolder(hs.services(), folder.string(), Logo(), replacement, 0);
    // These are logo24.pdf and logo8.PDF: the ending matches in either case, and the copy in sub
    // is not counted because subfolders are not searched.
    EXPECT_EQ(r.changed.size(), 2u);
    EXPECT_EQ(r.unchanged, std::vector<std::string>{(folder / "other.pdf").string()});
    EXPECT_EQ(r.failed, std::vector<std::string>{(folder / "damaged.pdf").string()});
    // Comparing whole files also catches one that was saved again with the same picture.
    for (const char* same : {"other.pdf", "damaged.pdf", "sub/logo24.pdf"})
        EXPECT_EQ(ReadAll((folder / same).string()), files.at(same)) << same;
    for (const char* changed : {"logo24.pdf", "logo8.PDF"}) {
        SCOPED_TRACE(changed);
        HeadlessServices hs2;
        DocumentState doc(hs2.services());
        ASSERT_TRUE(openthePDFnow(doc, (folder / changed).string()));
        // The replacement takes the old picture's place instead of being added beside it.
        ASSERT_EQ(doc.pictures.bilder.count, 1u);
        TBild& b = doc.pictures.bilder[0];
        ASSERT_TRUE(LoadPictureOnDemand(doc, b));
        EXPECT_EQ(DibWidth(b.di), 3);
        EXPECT_EQ(DibColourAt(b.di, 2, 0).r, 255);
        EXPECT_EQ(DibColourAt(b.di, 0, 0).r, 0);
    }
}

}  // namespace
}  // namespace halvora
