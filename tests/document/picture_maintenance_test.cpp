// Whole-list picture work: the conversions, the numbered BMP files and reading them back.
#include "edit/objects/picture_maintenance.h"
#include "merge_fixture.h"
#include "model/document_state.h"
#include "pdf/file/open_with_prepass.h"
#include "model/pixel_colour.h"
#include "pdf/writer/document_save.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_invert.h"
#include "platform/dib/dib_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace halvora {
namespace {

namespace fs = std::filesystem;
using testing::ClassicPdf;
using testing::TestTmp;
using testing::WriteTmp;

// One page drawing, in its /XObject order: a 2 x 1 RGB picture (red, white), a 2 x 1 grey
// picture (0x40, 0xC0), a form, and a 1 x 1 grey picture.
std::string FourXObjectsPdf() {
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R "
        "/Im2 6 0 R /Fm1 7 0 R /Im3 8 0 R >> >> >>",
        "<< /Length 52 >>\nstream\nq 50 0 0 50 0 0 cm /Im1 Do /Im2 Do /Fm1 Do /Im3 Do Q\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 6 "
        ">>\nstream\n" + std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 2 "
        ">>\nstream\n\x40\xC0\nendstream",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 10 >>\nstream\n0 0 1 1 re\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 "
        ">>\nstream\n\x80\nendstream",
    });
}

struct Opened {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    explicit Opened(const std::string& file) { EXPECT_TRUE(openthePDFnow(doc, file)); }
    // The record drawn under name (such as "/Im1").
    TBild& Picture(const std::u16string& name) {
        for (TBild& b : doc.pictures.bilder)
            for (const TPicPage& p : b.picpages)
                if (p.name == name) return b;
        ADD_FAILURE() << "no picture of that name";
        return doc.pictures.bilder[0];
    }
};

dib Rgb(std::initializer_list<uint32_t> colours) {
    dib d;
    newdib(d, static_cast<int32_t>(colours.size()), 1, 24);
    int32_t x = 0;
    for (uint32_t c : colours) setpixel(d, x++, 0, c);
    return d;
}

TEST(PictureConversion, PixelsOfEachSwitch) {
    // Colours are COLORREF (red in the low byte); grey = (30 R + 59 G + 11 B) div 100.
    const dib source = Rgb({0x0000FF, 0xFFFFFF, 0x808080, 0x7F7F7F, 0x00FF00});
    const struct {
        const char* what;
        ConversionSwitches c;
        int32_t bits;
        std::vector<uint32_t> values;
    } cases[] = {
        {"black and white above the threshold", {true, false, false, false, false, 127}, 1, {0, 1, 1, 0, 1}},
        {"black and white at threshold 0", {true, false, false, false, false, 0}, 1, {1, 1, 1, 1, 1}},
        {"grey", {}, 8, {76, 255, 128, 127, 150}},
        // The plain formula: red is magenta and yellow ink, green cyan and yellow ink.
        {"cyan plate", {false, true, false, false, false, 127}, 8, {255, 255, 255, 255, 0}},
        {"magenta plate", {false, false, true, false, false, 127}, 8, {0, 255, 255, 255, 255}},
        {"black plate", {false, false, false, false, true, 127}, 8, {255, 255, 128, 127, 255}},
        {"cyan wins over black", {false, true, false, false, true, 127}, 8, {255, 255, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const dib out = ConvertedPicture(source, c.c, TRGBTOCMYK(PlainRGBToCMYK));
        ASSERT_NE(out.poi, nullptr);
        EXPECT_EQ(DibBitCount(out), c.bits);
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(getpixel(out, x, 0), c.values[static_cast<size_t>(x)]) << x;
        // 8-bit results lie on the grey ramp, 1-bit ones are black and white.
        EXPECT_EQ(DibColourAt(out, 1, 0).r, c.bits == 1 ? 255 : getpixel(out, 1, 0));
    }
    // A palette picture is read through its palette; no picture gives none.
    dib indexed;
    newdib(indexed, 1, 1, 4);
    indexed.SetPaletteEntry(0, 0, 0, 255);
    EXPECT_EQ(getpixel(ConvertedPicture(indexed, {}, TRGBTOCMYK(PlainRGBToCMYK)), 0, 0), 28u);
    EXPECT_EQ(ConvertedPicture(dib{}, {}, TRGBTOCMYK(PlainRGBToCMYK)).poi, nullptr);
}

TEST(PictureConversion, AllPicturesOfADocument) {
    Opened o(WriteTmp("convert.pdf", FourXObjectsPdf()));
    // A stencil takes the fill colour: it has no colours to convert.
    o.Picture(u"/Im3").imagemask = true;
    ConversionSwitches c;
    c.toblackwhite = true;
    c.toblackwhitetreshold = 100;
    EXPECT_EQ(ConvertAllPics(o.doc, c), 2);
    TBild& rgb = o.Picture(u"/Im1");
    EXPECT_TRUE(rgb.changed);
    EXPECT_EQ(DibBitCount(rgb.di), 1);
    EXPECT_EQ(getpixel(rgb.di, 0, 0), 0u);
    EXPECT_EQ(getpixel(rgb.di, 1, 0), 1u);
    // The form and the stencil are left alone: a stencil has no colours of its own.
    EXPECT_FALSE(o.Picture(u"/Fm1").changed);
    EXPECT_FALSE(o.Picture(u"/Im3").changed);
    // The saved file holds the converted pictures.
    const std::string out = TestTmp() + "/converted.pdf";
    ASSERT_EQ(SavePDFNEW(o.doc, out), 1);
    Opened again(out);
    for (const char16_t* name : {u"/Im1", u"/Im2"}) {
        EXPECT_EQ(again.Picture(name).bpp, 1);
        EXPECT_EQ(again.Picture(name).width, 2);
    }
}

TEST(PictureFolder, FileNames) {
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "out0001.bmp"}, {5, "out0005.bmp"}, {9999, "out9999.bmp"}, {10000, "out10000.bmp"}};
    for (const auto& [position, name] : cases) EXPECT_EQ(PictureFileName(position), name);
}

std::string FreshFolder(const std::string& name) {
    const fs::path folder = fs::path(TestTmp()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// A picture in a colour space no reader knows is shown by none of them: the plates and the
// picture files leave it out, and the save keeps it as the file had it.
TEST(PictureConversion, UnknownColourSpaceIsLeftAsItStands) {
    const std::string pdf = ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R "
        "/Im2 6 0 R >> >> >>",
        "<< /Length 36 >>\nstream\nq 50 0 0 50 0 0 cm /Im1 Do /Im2 Do Q\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 6 "
        ">>\nstream\n" + std::string("\xFF\x00\x00\xFF\xFF\xFF", 6) + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /XeviceGray /BitsPerComponent 8 /Length 2 "
        ">>\nstream\n\x40\xC0\nendstream",
    });
    Opened o(WriteTmp("unknown_space.pdf", pdf));
    ConversionSwitches black;
    black.toblack = true;
    EXPECT_EQ(ConvertAllPics(o.doc, black), 1);
    EXPECT_TRUE(o.Picture(u"/Im1").changed);
    EXPECT_FALSE(o.Picture(u"/Im2").changed);

    const std::string folder = FreshFolder("unknown_space");
    EXPECT_EQ(SaveAllPicturesin(o.doc, folder).done, 1);
    EXPECT_TRUE(fs::exists(folder + "/out0001.bmp"));
    EXPECT_FALSE(fs::exists(folder + "/out0002.bmp"));

    const std::string out = TestTmp() + "/unknown_space_saved.pdf";
    ASSERT_EQ(SavePDFNEW(o.doc, out), 1);
    std::ifstream in(out, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(saved.find("stream\n\x40\xC0\nendstream"), std::string::npos);
    Opened again(out);
    EXPECT_EQ(again.Picture(u"/Im2").unknowncolorspace, "/XeviceGray");
    EXPECT_EQ(again.Picture(u"/Im2").width, 2);
    EXPECT_EQ(again.Picture(u"/Im1").bpp, 8);
}

TEST(PictureFolder, WrittenAndReadBack) {
    Opened o(WriteTmp("folder.pdf", FourXObjectsPdf()));
    ASSERT_TRUE(o.doc.pictures.bilder[2].isform);
    const std::string folder = FreshFolder("pictures");
    const PictureFolderResult written = SaveAllPicturesin(o.doc, folder);
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.done, 3);
    // The form's position is skipped; the numbers are positions in the list.
    for (const auto& [name, present] : std::vector<std::pair<std::string, bool>>{
             {"out0001.bmp", true}, {"out0002.bmp", true}, {"out0003.bmp", false}, {"out0004.bmp", true}})
        EXPECT_EQ(fs::exists(folder + "/" + name), present) << name;

    // An unchanged folder gives the same pixels back.
    {
        Opened same(WriteTmp("folder.pdf", FourXObjectsPdf()));
        const PictureFolderResult read = LoadAllPicturesin(same.doc, folder);
        EXPECT_TRUE(read.ok());
        EXPECT_EQ(read.done, 3);
        EXPECT_EQ(getpixel(same.Picture(u"/Im1").di, 0, 0), 0x0000FFu);
    }

    // Edited files: the first inverted, the second damaged, the fourth (read into a stencil)
    // replaced by an 8-bit picture.
    o.Picture(u"/Im3").imagemask = true;
    dib first;
    OpenDib(first, folder + "/out0001.bmp", kOpenByContent);
    DibInvert(first);
    ASSERT_TRUE(SaveDib(first, folder + "/out0001.bmp", static_cast<int32_t>(DibFileType::Bmp)));
    std::ofstream(folder + "/out0002.bmp", std::ios::binary) << "BM not a picture";
    dib grey;
    newdib(grey, 8, 1, 8);
    ASSERT_TRUE(SaveDib(grey, folder + "/out0004.bmp", static_cast<int32_t>(DibFileType::Bmp)));

    const PictureFolderResult read = LoadAllPicturesin(o.doc, folder);
    ASSERT_EQ(read.failed.size(), 1u);
    EXPECT_EQ(fs::path(read.failed[0]).filename(), "out0002.bmp");
    EXPECT_EQ(read.done, 2);
    EXPECT_EQ(getpixel(o.Picture(u"/Im1").di, 0, 0), 0xFFFF00u);  // red inverted: cyan
    EXPECT_TRUE(o.Picture(u"/Im1").changed);
    EXPECT_FALSE(o.Picture(u"/Im2").changed);
    EXPECT_EQ(DibBitCount(o.Picture(u"/Im3").di), 8);
    EXPECT_FALSE(o.Picture(u"/Im3").imagemask);
}

// Four 8-pixel rows of bits 11110000, three times: a grey picture with /Decode [1 0], a stencil, and
// a stencil with /Decode [1 0].
std::string InvertedBitsPdf() {
    auto picture = [](const std::string& keys) {
        return "<< /Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 1 " + keys +
               " /Length 4 >>\nstream\n\xF0\xF0\xF0\xF0\nendstream";
    };
    return ClassicPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 80 40] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R "
        "/Im2 6 0 R /Im3 7 0 R >> >> >>",
        "<< /Length 88 >>\nstream\nq 80 0 0 10 0 0 cm /Im1 Do Q q 80 0 0 10 0 15 cm /Im2 Do Q q 80 0 0 10 0 30 cm /Im3 Do Q"
        "\nendstream",
        picture("/ColorSpace /DeviceGray /Decode [1 0]"),
        picture("/ImageMask true"),
        picture("/ImageMask true /Decode [1 0]"),
    });
}

// Whether pixel x of the top row shows dark on the page, by the painter's rules: a stencil paints
// (in the fill colour, black here) where its bit is 0 unless the record inverts that; any other
// picture shows its colour, inverted when the record says so.
bool ShownDark(const TBild& b, int32_t x) {
    if (b.imagemask) {
        const int bit = (b.di.TopRow(0)[x >> 3] >> (7 - (x & 7))) & 1;
        return (bit == 0) != b.invertccitt;
    }
    return (DibColourAt(b.di, x, 0).r < 128) != b.invertccitt;
}

// The files show the pictures as the page does: inversions by /Decode [1 0] are carried out,
// and a stencil's painted pixels are black. Read back and saved, the page still looks the same.
TEST(PictureFolder, InvertedBitsAreWrittenAsThePageShowsThem) {
    const std::string pdf = WriteTmp("inverted.pdf", InvertedBitsPdf());
    Opened o(pdf);
    const std::string folder = FreshFolder("inverted");
    ASSERT_EQ(SaveAllPicturesin(o.doc, folder).done, 3);
    // Dark in pixels 0..3 (first) or 4..7 (second) of each picture, as the page shows them.
    const std::pair<const char16_t*, bool> expected[] = {{u"/Im1", true}, {u"/Im2", false}, {u"/Im3", true}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [name, firstDark] = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(ShownDark(o.Picture(name), 0), firstDark);
        EXPECT_EQ(ShownDark(o.Picture(name), 7), !firstDark);
        dib file;
        OpenDib(file, folder + "/" + PictureFileName(static_cast<uint32_t>(i + 1)), kOpenByContent);
        ASSERT_NE(file.poi, nullptr);
        EXPECT_EQ(DibColourAt(file, 0, 0).r, firstDark ? 0 : 255);
        EXPECT_EQ(DibColourAt(file, 7, 0).r, firstDark ? 255 : 0);
    }

    // The unchanged folder read back and the document saved: every picture still shows so.
    ASSERT_EQ(LoadAllPicturesin(o.doc, folder).done, 3);
    const std::string saved = (fs::path(TestTmp()) / "inverted-saved.pdf").string();
    ASSERT_EQ(SavePDFNEW(o.doc, saved), 1);
    for (const std::string& file : {pdf, saved}) {
        Opened again(file);
        for (const auto& [name, firstDark] : expected) {
            TBild& b = again.Picture(name);
            ASSERT_TRUE(LoadPictureOnDemand(again.doc, b)) << file;
            EXPECT_EQ(ShownDark(b, 0), firstDark) << file;
            EXPECT_EQ(ShownDark(b, 7), !firstDark) << file;
        }
    }
}

TEST(PictureFolder, ReplacedReferenceBecomesNewPicture) {
    TBild b;
    b.obj = 12;
    b.toincludeonlyref = true;
    MarkPictureReplaced(b);
    EXPECT_TRUE(b.changed);
    EXPECT_TRUE(b.toinclude);
    EXPECT_FALSE(b.toincludeonlyref);
    EXPECT_EQ(b.obj, 0);
}

}  // namespace
}  // namespace halvora
