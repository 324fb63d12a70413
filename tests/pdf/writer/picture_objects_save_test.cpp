// Pictures written anew on save: the encoding each case gets, sizes after the shrink's
// reduction, the polarity and exact lengths of the bi-level objects, one object per loaded
// picture, kept mask references, and pixels that read back as they were written.
#include "save_fixture.h"

#include "pdf/resources/xobject_directory.h"
#include "pdf/writer/flate_stream_writer.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_library.h"
#include "render/jp2_with_opacity.h"

#include <algorithm>
#include <regex>

namespace halvora::testing {
namespace {

// A page drawing the image objects 5 (and 6 when given) with the sample data of each.
std::string PictureFile(const std::string& image5, const std::string& image6 = {}, const std::string& extra = {}) {
    ClassicPdf pdf;
    pdf.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Obj(2, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>");
    pdf.Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /Im5 5 0 R" +
                   std::string(image6.empty() ? "" : " /Im6 6 0 R") + " >> >> >>");
    pdf.Obj(4, StreamObj("q 100 0 0 100 0 0 cm /Im5 Do Q" + std::string(image6.empty() ? "" : " q 50 0 0 50 0 0 cm /Im6 Do Q")));
    pdf.Obj(5, image5);
    if (!image6.empty()) pdf.Obj(6, image6);
    if (!extra.empty()) pdf.Obj(7, extra);
    return SaveFixture::Finish(pdf, extra.empty() ? (image6.empty() ? 5 : 6) : 7);
}

std::string GreyImage(int32_t w, int32_t h, const std::string& more = {}) {
    std::string data;
    for (int32_t i = 0; i < w * h; ++i) data += static_cast<char>((i * 37) & 0xFF);
    return StreamObj(data, " /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                               " /ColorSpace /DeviceGray /BitsPerComponent 8" + more);
}

std::string RgbImage(int32_t w, int32_t h) {
    std::string data;
    for (int32_t i = 0; i < w * h * 3; ++i) data += static_cast<char>((i * 13) & 0xFF);
    return StreamObj(data, " /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                               " /ColorSpace /DeviceRGB /BitsPerComponent 8");
}

// An 11 x 3 one-bit picture whose first row is all 1 bits, stored plain or Flate coded.
std::string BitImage(const std::string& decode = {}, bool flate = false) {
    const std::string data = std::string("\xFF\xE0", 2) + std::string("\xA5\x40", 2) + std::string("\x0F\x20", 2);
    return StreamObj(flate ? ZlibCompress(data) : data,
                     " /Type /XObject /Subtype /Image /Width 11 /Height 3 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 1" + decode + (flate ? " /Filter /FlateDecode" : ""));
}

class PictureSave : public SaveFixture {
protected:
    TBild& Picture(DocumentState& d, int32_t obj) {
        for (TBild& b : d.pictures.bilder) {
            if (b.obj == obj && b.isimage) {
                if (b.di.poi == nullptr) LoadOnePicture(d, b);
                return b;
            }
        }
        ADD_FAILURE() << "no picture " << obj;
        static TBild none;
        return none;
    }
    // The dictionary of object n in the saved bytes.
    static std::string Dictionary(const std::string& saved, int32_t n) {
        const size_t at = saved.find("\r" + std::to_string(n) + " 0 obj\r");
        if (at == std::string::npos) return {};
        const size_t end = saved.find("stream\n", at);
        return saved.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    static int32_t GlobalsNumber(const std::string& dict) {
        std::smatch m;
        return std::regex_search(dict, m, std::regex("/JBIG2Globals (\\d+) 0 R")) ? std::stoi(m[1]) : -1;
    }
    static int32_t ObjectsNumbered(const std::string& saved, int32_t n) {
        int32_t count = 0;
        const std::string head = "\r" + std::to_string(n) + " 0 obj\r";
        for (size_t p = saved.find(head); p != std::string::npos; p = saved.find(head, p + 1)) ++count;
        return count;
    }
    static std::string Stream(const std::string& saved, int32_t n) {
        const std::string d = Dictionary(saved, n);
        std::smatch m;
        if (!std::regex_search(d, m, std::regex("/Length (\\d+)"))) return {};
        const size_t at = saved.find("stream\n", saved.find("\r" + std::to_string(n) + " 0 obj\r")) + 7;
        return saved.substr(at, static_cast<size_t>(std::stol(m[1])));
    }
    // Colour of every pixel, rows from the top.
    static std::vector<uint32_t> Colours(const dib& d) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < DibHeight(d); ++y)
            for (int32_t x = 0; x < DibWidth(d); ++x) {
                const DibRgb c = DibColourAt(d, x, y);
                out.push_back(static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16));
            }
        return out;
    }
    // The colours the page shows: a picture record may keep its pixels uninverted under a flag.
    static std::vector<uint32_t> ShownColours(const TBild& b) {
        std::vector<uint32_t> out = Colours(b.di);
        if (b.invertccitt && !b.imagemask)
            for (uint32_t& c : out) c ^= 0xFFFFFFu;
        return out;
    }
};

TEST_F(PictureSave, EncodingByModeDepthAndShrink) {
    struct Case {
        std::string name;
        bool shrink;
        int32_t palettepics;
        int32_t mode;
        std::string image;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"palette picture, automatic", false, 0, 0, GreyImage(4, 2), "/ColorSpace [/Indexed /DeviceRGB 255 <000000010101"},
        {"palette picture in a shrink to true colour", true, 0, 0, GreyImage(30, 30), "/Filter /JPXDecode"},
        {"palette picture in a shrink kept by Flate", true, 1, 0, GreyImage(100, 100), "/Indexed /DeviceRGB"},
        {"JPEG", false, 0, 1, RgbImage(30, 30), "/ColorSpace /DeviceRGB /Filter /DCTDecode"},
        {"JPEG 2000", false, 0, 2, RgbImage(20, 20), "/ColorSpace /DeviceRGB /Filter /JPXDecode"},
        {"JPEG 2000 below 20 pixels is JPEG", false, 0, 2, RgbImage(19, 500), "/Filter /DCTDecode"},
        {"true colour, automatic", false, 0, 0, RgbImage(5, 5), "/ColorSpace /DeviceRGB /Filter /FlateDecode"},
        {"one bit, automatic", false, 0, 0, BitImage(), "/ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms <</K -1 /Columns 11 /Rows 3>>"},
        {"one bit as JPEG", false, 0, 1, BitImage(), "/Filter /DCTDecode"},
        {"JBIG2", false, 0, 3, RgbImage(9, 9), "/ColorSpace /DeviceGray /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals "},
    };
    for (const Case& c : cases) {
        HeadlessServices h1, h2;
        DocumentState d(h1.services()), r(h2.services());
        WriteFile(Path("in.pdf"), PictureFile(c.image));
        ASSERT_EQ(openfilenow(d, Path("in.pdf")), kOpenRead) << c.name;
        TBild& b = Picture(d, 5);
        ASSERT_NE(b.di.poi, nullptr) << c.name;
        b.changed = true;
        b.compressmode = c.mode;
        d.saveinputs.shrinkpdfnow = c.shrink;
        d.saveinputs.PalettePics = c.palettepics;
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(d, saved)) << c.name;
        EXPECT_NE(Dictionary(saved, 5).find(c.expect), std::string::npos) << c.name << "\n" << Dictionary(saved, 5).substr(0, 300);
        EXPECT_EQ(ObjectsNumbered(saved, 5), 1) << c.name;
        // Every result opens, and its picture decodes.
        WriteFile(Path("out.pdf"), saved);
        ASSERT_EQ(openfilenow(r, Path("out.pdf")), kOpenRead) << c.name;
        EXPECT_NE(Picture(r, 5).di.poi, nullptr) << c.name;
    }
}

// A JPEG 2000 picture that carries its own opacity keeps its object, /SMaskInData and coded data
// when a save would only code it again (a new compression or a shrink): written anew it would be
// opaque. Its pixels changed (replaced, converted or redacted), it is written anew.
TEST_F(PictureSave, PictureWithItsOwnOpacityKeepsItsObjectUnlessItsPixelsChanged) {
    const std::string digits = std::string(kJp2WithOpacity) + ">";
    const std::string dict = " /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                             "/BitsPerComponent 8 /Filter [/ASCIIHexDecode /JPXDecode] /SMaskInData 1";
    const struct {
        const char* name;
        int32_t mode;
        bool shrink, changepixels, kept;
    } cases[] = {
        {"JPEG asked for", 1, false, false, true},
        {"automatic in a shrink", 0, true, false, true},
        {"pixels changed", 1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessServices h1;
        DocumentState d(h1.services());
        WriteFile(Path("in.pdf"), PictureFile(StreamObj(digits, dict)));
        ASSERT_EQ(openfilenow(d, Path("in.pdf")), kOpenRead);
        TBild& b = Picture(d, 5);
        ASSERT_NE(b.di.poi, nullptr);
        if (c.changepixels) b.di.TopRow(0)[0] ^= 0xFF;
        b.changed = true;
        b.compressmode = c.mode;
        d.saveinputs.shrinkpdfnow = c.shrink;
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(d, saved));
        EXPECT_EQ(ObjectsNumbered(saved, 5), 1);
        const std::string written = Dictionary(saved, 5);
        EXPECT_EQ(written.find("/SMaskInData 1") != std::string::npos, c.kept) << written;
        EXPECT_EQ(saved.find(digits) != std::string::npos, c.kept);
    }
}

TEST_F(PictureSave, ShrinkReductionSizes) {
    // (width, height, reducerate, maxpicwidth, written width, height)
    const std::vector<std::array<int32_t, 6>> cases = {
        {1000, 500, 100, 400, 400, 200}, {101, 51, 50, 0, 50, 25}, {40, 400, 100, 100, 10, 100},
        {100, 50, 100, 100, 100, 50}, {30, 30, 10, 0, 3, 3},
    };
    for (const auto& [w, h, rate, max, ew, eh] : cases) {
        HeadlessServices h1;
        DocumentState d(h1.services());
        WriteFile(Path("in.pdf"), PictureFile(RgbImage(w, h)));
        ASSERT_EQ(openfilenow(d, Path("in.pdf")), kOpenRead);
        d.saveinputs.shrinkpdfnow = true;
        d.saveinputs.TrueColorPics = 1;
        d.saveinputs.reducerate = rate;
        d.saveinputs.limitpicwidth = max > 0;
        d.saveinputs.maxpicwidth = max;
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(d, saved));
        EXPECT_NE(Dictionary(saved, 5).find("/Width " + std::to_string(ew) + " /Height " + std::to_string(eh) + " "),
                  std::string::npos)
            << w << "x" << h << " " << Dictionary(saved, 5).substr(0, 120);
    }
}

TEST_F(PictureSave, ShrinkKeepsAPictureItCannotMakeSmaller) {
    // 27 raw bytes: any JPEG of it is larger, so the loaded object stays as it was.
    WriteFile(Path("in.pdf"), PictureFile(RgbImage(3, 3)));
    ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
    doc.saveinputs.shrinkpdfnow = true;
    doc.saveinputs.TrueColorPics = 1;
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_EQ(ObjectsNumbered(saved, 5), 1);
    EXPECT_NE(Dictionary(saved, 5).find("<< /Length 27 /Type /XObject"), std::string::npos) << Dictionary(saved, 5);
}

TEST_F(PictureSave, BilevelPolarityAndExactLengths) {
    // /Decode [1 0] turns the picture around, whether the decoder applies it to the palette or
    // leaves it to the drawing (as for Flate): each reads back showing what it showed.
    for (const bool flate : {false, true}) {
        for (const std::string decode : {"", " /Decode [1 0]"}) {
            for (const int32_t mode : {0, 3}) {
                HeadlessServices h1, h2;
                DocumentState d(h1.services()), r(h2.services());
                WriteFile(Path("in.pdf"), PictureFile(BitImage(decode, flate)));
                ASSERT_EQ(openfilenow(d, Path("in.pdf")), kOpenRead);
                TBild& b = Picture(d, 5);
                ASSERT_EQ(DibBitCount(b.di), 1);
                const std::vector<uint32_t> before = ShownColours(b);
                b.changed = true;
                b.compressmode = mode;
                std::string saved;
                ASSERT_TRUE(SavePDFToMemory(d, saved));
                const std::string dict = Dictionary(saved, 5);
                ASSERT_NE(dict.find(mode == 3 ? "/JBIG2Decode" : "/CCITTFaxDecode"), std::string::npos);
                // The length is the coded size exactly: "endstream" follows after one line feed.
                const std::string s = Stream(saved, 5);
                const size_t end = saved.find("\r5 0 obj\r");
                EXPECT_EQ(saved.compare(saved.find("stream\n", end) + 7 + s.size(), 10, "\nendstream"), 0) << decode << mode;
                WriteFile(Path("out.pdf"), saved);
                ASSERT_EQ(openfilenow(r, Path("out.pdf")), kOpenRead);
                TBild& back = Picture(r, 5);
                ASSERT_NE(back.di.poi, nullptr);
                EXPECT_EQ(ShownColours(back), before) << "decode" << decode << " mode " << mode << " flate " << flate;
                if (mode == 3) {
                    // The globals stream is written under its own number, right after the picture.
                    const int32_t g = GlobalsNumber(dict);
                    EXPECT_GT(g, 5);
                    EXPECT_NE(Dictionary(saved, g).find("/Length 0"), std::string::npos);
                    EXPECT_LT(saved.find("\r5 0 obj\r"), saved.find("\r" + std::to_string(g) + " 0 obj\r"));
                }
            }
        }
    }
}

TEST_F(PictureSave, SharedObjectOnceMasksKeptAndPaletteKeys) {
    // Object 5 has a soft mask (object 7); two records of one object give one written object.
    const std::string mask = GreyImage(4, 4);
    WriteFile(Path("in.pdf"), PictureFile(GreyImage(4, 4, " /SMask 7 0 R"), {}, mask));
    ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
    uint32_t records = 0;
    for (TBild& b : doc.pictures.bilder) {
        if (!b.isimage) continue;
        if (b.di.poi == nullptr) LoadOnePicture(doc, b);
        b.changed = true;
        b.compressmode = 1;
        ++records;
    }
    ASSERT_GE(records, 2u);
    const uint32_t n = doc.pictures.bilder.count;
    const uint32_t copy = AddPictureRecord(doc);
    {
        // A second record of the first picture's object.
        const TBild& first = *std::find_if(doc.pictures.bilder.begin(), doc.pictures.bilder.end(),
                                           [](const TBild& b) { return b.obj == 5; });
        TBild& b = doc.pictures.bilder[copy];
        b.obj = first.obj, b.gen = first.gen, b.isimage = true, b.di = first.di;
        b.changed = true, b.compressmode = 1;
    }
    ASSERT_EQ(doc.pictures.bilder.count, n + 1);
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_EQ(ObjectsNumbered(saved, 5), 1);
    EXPECT_NE(Dictionary(saved, 5).find("/DCTDecode /SMask 7 0 R"), std::string::npos) << Dictionary(saved, 5);
    // The mask itself is copied as loaded, not written as a colour picture.
    EXPECT_EQ(ObjectsNumbered(saved, 7), 1);
    EXPECT_NE(Dictionary(saved, 7).find("/DeviceGray /BitsPerComponent 8"), std::string::npos);
    EXPECT_EQ(Dictionary(saved, 7).find("/DCTDecode"), std::string::npos);
}

// A picture written anew keeps the smoothing its source asked for, whatever its new coding;
// a picture that did not ask gets none.
TEST_F(PictureSave, RewrittenPicturesKeepTheirInterpolation) {
    const struct {
        std::string image5, image6;
        int32_t mode;
    } cases[] = {{GreyImage(24, 24, " /Interpolate true"), GreyImage(24, 24), 0},
                 {GreyImage(24, 24, " /Interpolate true"), GreyImage(24, 24, " /Interpolate false"), 1},
                 {GreyImage(24, 24, " /Interpolate true"), GreyImage(24, 24), 2},
                 {BitImage(" /Interpolate true"), BitImage(), 0}};
    for (const auto& c : cases) {
        WriteFile(Path("in.pdf"), PictureFile(c.image5, c.image6));
        ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
        for (TBild& b : doc.pictures.bilder) {
            if (!b.isimage) continue;
            if (b.di.poi == nullptr) LoadOnePicture(doc, b);
            b.changed = true;
            b.compressmode = c.mode;
        }
        std::string saved;
        ASSERT_TRUE(SavePDFToMemory(doc, saved));
        const std::string kept = Dictionary(saved, 5), plain = Dictionary(saved, 6);
        EXPECT_NE(kept.find("/Interpolate true"), std::string::npos) << c.mode << kept;
        EXPECT_EQ(plain.find("/Interpolate"), std::string::npos) << c.mode << plain;
        EXPECT_EQ(ObjectsNumbered(saved, 5), 1);
    }
}

// The page draws the soft mask of one picture as a picture of its own: every record is marked
// changed, and the mask object still stays the grey picture it was (an indexed soft mask makes
// readers refuse the picture).
TEST_F(PictureSave, AMaskDrawnAlsoByItselfStaysAsLoaded) {
    WriteFile(Path("in.pdf"), PictureFile(GreyImage(4, 4, " /SMask 6 0 R"), GreyImage(4, 4)));
    ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
    for (TBild& b : doc.pictures.bilder) {
        if (!b.isimage) continue;
        if (b.di.poi == nullptr) LoadOnePicture(doc, b);
        b.changed = true;
        b.compressmode = 0;
    }
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    EXPECT_EQ(ObjectsNumbered(saved, 6), 1);
    EXPECT_NE(Dictionary(saved, 6).find("/DeviceGray /BitsPerComponent 8"), std::string::npos) << Dictionary(saved, 6);
    EXPECT_EQ(Dictionary(saved, 6).find("/Indexed"), std::string::npos);
    EXPECT_NE(Dictionary(saved, 5).find("/SMask 6 0 R"), std::string::npos) << Dictionary(saved, 5);
}

TEST_F(PictureSave, ColourKeyOfAPalettePictureStaysOnItsIndices) {
    WriteFile(Path("in.pdf"), PictureFile(GreyImage(4, 2, " /Mask [ 37 37 ]")));
    ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
    TBild& b = Picture(doc, 5);
    ASSERT_TRUE(b.istransparent);
    b.changed = true;
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    const std::string dict = Dictionary(saved, 5);
    EXPECT_NE(dict.find("/Indexed"), std::string::npos) << dict.substr(0, 200);
    EXPECT_NE(dict.find("/Mask [ 37 37 ]"), std::string::npos);
}

TEST_F(PictureSave, AddedPicturesTakeNewNumbersInListOrder) {
    WriteFile(Path("in.pdf"), PictureFile(RgbImage(3, 3)));
    ASSERT_EQ(openfilenow(doc, Path("in.pdf")), kOpenRead);
    for (const int32_t mode : {3, 0}) {
        const uint32_t i = AddPictureRecord(doc);
        TBild& b = doc.pictures.bilder[i];
        newdib(b.di, 8, 8, 1);
        b.isimage = true;
        b.toinclude = true;
        b.compressmode = mode;
        b.toincludename = mode == 3 ? u"/NewA" : u"/NewB";
    }
    std::string saved;
    ASSERT_TRUE(SavePDFToMemory(doc, saved));
    // Each added picture takes the next number; the JBIG2 one's globals the number after it.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(saved, m, std::regex("/NewA (\\d+) 0 R")));
    const int32_t a = std::stoi(m[1]);
    ASSERT_TRUE(std::regex_search(saved, m, std::regex("/NewB (\\d+) 0 R")));
    EXPECT_EQ(std::stoi(m[1]), a + 2);
    EXPECT_EQ(GlobalsNumber(Dictionary(saved, a)), a + 1);
    EXPECT_NE(Dictionary(saved, a + 1).find("/Length 0"), std::string::npos);
    EXPECT_NE(Dictionary(saved, a + 2).find("/CCITTFaxDecode"), std::string::npos);
}

}  // namespace
}  // namespace halvora::testing
