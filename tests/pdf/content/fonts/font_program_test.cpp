// Embedded font programs, CIDSet and CIDToGIDMap streams, faces and the choice of their charmap.
#include "fonts_fixture.h"
#include "tiny_truetype.h"

#include "pdf/content/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace halvora::testing {
namespace {

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

std::string Ascii85(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); i += 4) {
        const size_t n = std::min<size_t>(4, data.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        out.append(group, n + 1);
    }
    return out + "~>";
}

std::string Hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

class FontProgram : public FontsTest {
protected:
    // A TrueType font (object 10) whose descriptor (20) embeds object 30 with the given stream.
    TPDFFont& ReadEmbedded(const std::string& stream, const std::string& fontfilekey = "/FontFile2",
                           const std::string& subtype = "/TrueType") {
        return ReadOne("<</Type /Font /Subtype " + subtype + " /BaseFont /ABCDEF+Tiny /FontDescriptor 20 0 R>>",
                       {{20, "<</Type /FontDescriptor /FontName /ABCDEF+Tiny " + fontfilekey + " 30 0 R>>"},
                        {30, stream}});
    }

    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
};

TEST_F(FontProgram, FiltersAreUndoneInOrder) {
    const std::string program = TinyTrueType::Build({{3, 1}});
    const std::pair<std::string, std::string> forms[] = {
        {program, ""},
        {Deflate(program), " /Filter /FlateDecode"},
        {Deflate(program), " /Filter [/FlateDecode]"},
        {Ascii85(Deflate(program)), " /Filter [/A85 /Fl]"},
        {Hex(program), " /Filter /AHx"},
        {Deflate(program), " /Filter 40 0 R"},  // the filter array given by reference
    };
    for (const auto& [data, filter] : forms) {
        TPDFFont& f = ReadOne("<</Type /Font /Subtype /TrueType /BaseFont /Tiny /FontDescriptor 20 0 R>>",
                              {{20, "<</FontFile2 30 0 R>>"}, {30, BinaryStream(data, filter)}, {40, "[/FlateDecode]"}});
        EXPECT_TRUE(f.hasfontfile) << filter;
        EXPECT_EQ(f.fontdata, Bytes(program)) << filter;
        EXPECT_EQ(f.fontdatalen, static_cast<int32_t>(program.size())) << filter;
        EXPECT_EQ(f.fontfilehasfilters, !filter.empty()) << filter;
        EXPECT_TRUE(f.faceloaded) << filter;
        EXPECT_NE(f.ftface.get(), nullptr) << filter;
        EXPECT_EQ(f.charmapkind, 1) << filter;
    }
}

TEST_F(FontProgram, LengthByReferenceAndPastTheEnd) {
    const std::string program = TinyTrueType::Build({{1, 0}});
    ReadEmbedded("<</Length 31 0 R>>\nstream\n" + program + "\nendstream");
    // Object 31 does not exist yet: nothing is read, and the reader reports the error.
    EXPECT_TRUE(doc.fontrecords.fonts[0].fontdata.empty());
    EXPECT_TRUE(doc.parse.er);

    TPDFFont& g = ReadOne("<</Type /Font /Subtype /TrueType /BaseFont /Tiny /FontDescriptor 20 0 R>>",
                          {{20, "<</FontFile2 30 0 R>>"},
                           {31, std::to_string(program.size())},
                           {30, "<</Length 31 0 R>>\nstream\n" + program + "\nendstream"}});
    EXPECT_EQ(g.fontdata, Bytes(program));
    EXPECT_EQ(g.charmapkind, 2);

    // A /Length beyond the file reads what the file holds.
    pdf = ClassicPdf();
    pdf.Obj(10, "<</Type /Font /Subtype /TrueType /BaseFont /Tiny /FontDescriptor 20 0 R>>");
    pdf.Obj(20, "<</FontFile2 30 0 R>>");
    pdf.Raw("30 0 obj\n<</Length 999999>>\nstream\nABCDEFGH");
    doc.fontrecords.Clear();
    doc.xref.Reset();
    Load(pdf);
    AddFontRecord(doc, u"/F1");
    doc.fontrecords.fonts[0].dictpos = AfterHeader(10);
    ReadInFonts(doc);
    EXPECT_EQ(doc.fontrecords.fonts[0].fontdata, Bytes("ABCDEFGH"));
    EXPECT_FALSE(doc.fontrecords.fonts[0].faceloaded);  // not a font FreeType knows
}

TEST_F(FontProgram, UnsupportedFilterNamesTheFont) {
    ReadFonts({"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>", "<</Type /Font /Subtype /Type1 /BaseFont /Times-Roman>>",
               "<</Type /Font /Subtype /Type1 /BaseFont /Pic /FontDescriptor 20 0 R>>"},
              {{20, "<</FontFile 30 0 R>>"}, {30, BinaryStream("xyz", " /Filter /DCTDecode")}});
    const TPDFFont& f = doc.fontrecords.fonts[2];
    EXPECT_TRUE(f.fontdata.empty());
    EXPECT_FALSE(f.faceloaded);
    const auto lines = StatusLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "This compression is not supported: /DCTDecode Can not read the font: 3"),
              lines.end());
}

TEST_F(FontProgram, FontFile3SubtypeAndMissingPieces) {
    EXPECT_EQ(ReadEmbedded(BinaryStream("not a font", " /Subtype /Type1C"), "/FontFile3", "/TrueType").fontsubtype, 1);
    EXPECT_EQ(ReadEmbedded(BinaryStream("not a font", " /Subtype /OpenType"), "/FontFile3", "/TrueType").fontsubtype, 2);
    TPDFFont& refused = ReadEmbedded(BinaryStream("not a font", ""), "/FontFile3", "/Type1");
    EXPECT_EQ(refused.fontdatalen, 10);
    EXPECT_FALSE(refused.faceloaded);
    EXPECT_EQ(refused.ftface.get(), nullptr);
    // A dictionary without /Length, and one without "stream", set the reader's error flag.
    ReadEmbedded("<</Filter /FlateDecode>>\nstream\nabc\nendstream");
    EXPECT_TRUE(doc.parse.er);
    ReadEmbedded("<</Length 3>>\nabc");
    EXPECT_TRUE(doc.parse.er);
    // A program object that does not exist is passed over without an error.
    ReadOne("<</Type /Font /Subtype /TrueType /BaseFont /Tiny /FontDescriptor 20 0 R>>", {{20, "<</FontFile2 77 0 R>>"}});
    EXPECT_FALSE(doc.parse.er);
    EXPECT_TRUE(doc.fontrecords.fonts[0].hasfontfile);
    EXPECT_TRUE(doc.fontrecords.fonts[0].fontdata.empty());
}

TEST_F(FontProgram, CIDSetAndCIDToGIDMap) {
    const TPDFFont& f = ReadOne(
        "<</Type /Font /Subtype /Type0 /BaseFont /Tiny /DescendantFonts [20 0 R]>>",
        {{20, "<</Type /Font /Subtype /CIDFontType2 /CIDToGIDMap 40 0 R /FontDescriptor 21 0 R>>"},
         {21, "<</Type /FontDescriptor /CIDSet 30 0 R>>"},
         {30, BinaryStream(Deflate(std::string("\xFF\x80", 2)), " /Filter /FlateDecode")},
         {40, BinaryStream(Hex(std::string("\x00\x00\x00\x05\x00\x07", 6)), " /Filter /ASCIIHexDecode")}});
    EXPECT_TRUE(f.cidsetloaded);
    EXPECT_EQ(f.cidsetdata, Bytes(std::string("\xFF\x80", 2)));
    EXPECT_EQ(f.cidsetlen, 2);
    EXPECT_TRUE(f.cidtogidloaded);
    EXPECT_EQ(f.cidtogidlen, 6);
    EXPECT_EQ(f.cidtogiddata[3], 5);
}

struct CharmapCase {
    std::vector<CharmapSpec> maps;
    int32_t kind;
    int selectedplatform, selectedencoding;
};

TEST(FontFace, CharmapPreference) {
    const CharmapCase cases[] = {
        {{{1, 0}}, 2, 1, 0},
        {{{3, 1}, {1, 0}}, 1, 3, 1},
        {{{1, 0}, {3, 1}}, 1, 3, 1},          // Windows Unicode wins whatever the order
        {{{1, 0}, {0, 3}}, 1, 0, 3},          // then any Unicode-platform map
        {{{3, 0}, {1, 0}}, 2, 1, 0},          // Mac Roman before Symbol
        {{{3, 0}}, 3, 3, 0},
        {{{3, 10}}, 0, 3, 10},                // nothing fits: the last map stays selected
        {{{3, 10}, {2, 1}}, 0, 2, 1},
    };
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    for (const CharmapCase& c : cases) {
        const std::string program = TinyTrueType::Build(c.maps);
        TPDFFont font;
        ASSERT_TRUE(LoadFontFaceNow(doc, font, reinterpret_cast<const uint8_t*>(program.data()), program.size()));
        FT_Face face = font.ftface;
        ASSERT_EQ(face->num_charmaps, static_cast<int>(c.maps.size()));
        EXPECT_EQ(font.charmapkind, c.kind) << c.maps.size();
        ASSERT_NE(face->charmap, nullptr);
        EXPECT_EQ(face->charmap->platform_id, c.selectedplatform);
        EXPECT_EQ(face->charmap->encoding_id, c.selectedencoding);
        EXPECT_TRUE(font.faceready);
        if (c.kind == 1 && c.maps.size() == 2) {
            // The Mac Roman map for a look-up, then back to the preferred one.
            SetFontEncodingMac(font);
            EXPECT_EQ(font.charmapkind, 2);
            EXPECT_EQ(face->charmap->platform_id, 1);
            SetFontEncoding(font);
            EXPECT_EQ(font.charmapkind, 1);
        }
    }
    TPDFFont none;
    EXPECT_FALSE(SetCharmapByIndex(none.ftface, 0));
}

TEST(FontFace, FacesOutliveTheDocumentsLibrary) {
    HeadlessServices hs;
    DocumentState doc{hs.services()};
    const std::string program = TinyTrueType::Build({{3, 1}});
    TPDFFont font;
    ASSERT_TRUE(LoadFontFaceNow(doc, font, reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    doc.fontrecords.Clear();  // lets go of the library; the face still holds it
    FT_Face face = font.ftface;
    EXPECT_EQ(FT_Get_Char_Index(face, 65), 1u);
    EXPECT_FALSE(LoadFontFaceNow(doc, font, nullptr, 0));
    EXPECT_FALSE(font.faceloaded);
}

TEST_F(FontProgram, Type1ProgramFromTheInstalledFonts) {
    const std::filesystem::path t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    if (!std::filesystem::exists(t1)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    std::ifstream in(t1, std::ios::binary);
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TPDFFont& f = ReadEmbedded(BinaryStream(Deflate(program), " /Filter /FlateDecode"), "/FontFile", "/Type1");
    ASSERT_TRUE(f.faceloaded);
    FT_Face face = f.ftface;
    EXPECT_GT(face->num_glyphs, 100);
    EXPECT_EQ(f.fontsubtype, 1);
}

}  // namespace
}  // namespace halvora::testing
