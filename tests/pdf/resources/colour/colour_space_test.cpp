// Colour-space records of every family read from small files, their display colours, and their
// registration by page and name.
#include "pdf/file/document_structure_fixture.h"
#include "pdf/resources/colour_space_record.h"

#include <string>
#include <utility>

namespace halvora {
namespace {

using testing::ClassicPdf;
using testing::StreamObject;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r + 256 * g + 65536 * b; }

class ColourSpaceReading : public testing::DocumentStructure {
protected:
    // Reads the colour-space value that object num holds.
    TTColor Read(int num) {
        TTColor color;
        color.pos = AfterHeader(num);
        ReadInAColor(doc, color);
        return color;
    }

    float Tint(const TTColor& c, float x, int32_t& numout) {
        float o[4] = {-7, -7, -7, -7};
        GetFunctionValue(c.func.get(), 1, x, 0, 0, 0, numout, o[0], o[1], o[2], o[3]);
        return o[0];
    }
};

TEST_F(ColourSpaceReading, DeviceIccPatternAndOtherFamilies) {
    ClassicPdf pdf;
    pdf.Obj(1, "/DeviceRGB")
        .Obj(2, "[/ICCBased 3 0 R]")
        .Obj(3, StreamObject("icc", " /N 4 /Alternate /DeviceCMYK"))
        .Obj(4, "[/ICCBased << /N 1 >>]")
        .Obj(5, "[/Pattern /DeviceRGB]")
        .Obj(6, "[/CalRGB << /WhitePoint [0.95 1 1.09] >>]")
        .Obj(7, "[/ICCBased 8 0 R]")
        .Obj(8, StreamObject("icc", " /Alternate /DeviceCMYK /N 3"))
        .Obj(9, "/DeviceCMYK")
        .Obj(10, "[/Pattern]");
    Load(pdf);
    struct Case {
        int num;
        int32_t kind, ikind;
    };
    const Case cases[] = {
        {1, kColourSpaceDevice, 3},  {2, kColourSpaceDevice, 4},  {4, kColourSpaceDevice, 1},
        {5, kColourSpacePattern, 3}, {6, kColourSpaceDevice, 0},  {7, kColourSpaceDevice, 3},  // later key wins
        {9, kColourSpaceDevice, 4},  {10, kColourSpacePattern, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        const TTColor color = Read(c.num);
        EXPECT_EQ(color.kind, c.kind);
        EXPECT_EQ(color.ikind, c.ikind);
    }
}

TEST_F(ColourSpaceReading, CalGrayKeepsItsGamma) {
    ClassicPdf pdf;
    pdf.Obj(1, "[/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]")
        .Obj(2, "[/CalGray 3 0 R]")
        .Obj(3, "<< /WhitePoint [0.9505 1 1.089] /Gamma 5 >>")
        .Obj(4, "[/CalGray << /WhitePoint [1 1 1] /BlackPoint [0.7 0.7 0.7] >>]")
        .Obj(5, "[/CalGray << /Gamma -3 >>]")
        .Obj(6, "[/CalRGB << /Gamma [2 2 2] >>]");
    Load(pdf);
    // No gamma, or one that is no positive number, is 1; other families have none.
    const std::pair<int, float> cases[] = {{1, 2.2f}, {2, 5.0f}, {4, 1.0f}, {5, 1.0f}, {6, 0.0f}};
    for (const auto& [num, gamma] : cases) {
        SCOPED_TRACE(num);
        const TTColor color = Read(num);
        EXPECT_FLOAT_EQ(color.calgamma, gamma);
        EXPECT_EQ(color.ikind, num == 6 ? 0 : 1);
    }
}

TEST_F(ColourSpaceReading, SeparationsWithTheirTintAndDisplayColour) {
    ClassicPdf pdf;
    pdf.Obj(1, "[/Separation /PANTONE#20813#20CVC /DeviceCMYK 2 0 R]")
        .Obj(2, "<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1>>")
        .Obj(3, "[/Separation /Spot#20Red /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>]")
        .Obj(4, "[/Separation /X [/Lab << /WhitePoint [0.95 1 1.09] /Range [-100 100 -50.4 50.6] >>] 2 0 R]")
        .Obj(5, "[/Separation /X 6 0 R 2 0 R]")
        .Obj(6, "[/Lab << /Range [-10 10 -20 20] >>]")
        .Obj(7, "[/Separation /Yellow /DeviceGray 2 0 R]");
    Load(pdf);

    const TTColor pantone = Read(1);
    EXPECT_EQ(pantone.kind, kColourSpaceSeparation);
    EXPECT_EQ(pantone.n, 1);
    EXPECT_EQ(pantone.sepcol, Rgb(209, 0, 132));
    EXPECT_FALSE(pantone.islabinsep);
    ASSERT_NE(pantone.func, nullptr);
    int32_t numout = 0;
    EXPECT_FLOAT_EQ(Tint(pantone, 1, numout), 0);
    EXPECT_EQ(numout, 4);

    const TTColor red = Read(3);
    EXPECT_EQ(red.sepcol, 0x0000FFu);
    EXPECT_FLOAT_EQ(Tint(red, 0.5f, numout), 1);
    EXPECT_EQ(numout, 3);

    const TTColor lab = Read(4);
    EXPECT_TRUE(lab.islabinsep);
    EXPECT_EQ(lab.mina, -100);
    EXPECT_EQ(lab.maxa, 100);
    EXPECT_EQ(lab.minb, -50);
    EXPECT_EQ(lab.maxb, 51);
    EXPECT_EQ(lab.func->FunctionType, 2);  // the function after the alternate array

    const TTColor labref = Read(5);
    EXPECT_TRUE(labref.islabinsep);
    EXPECT_EQ(labref.mina, -10);
    EXPECT_EQ(labref.maxb, 20);
    EXPECT_EQ(labref.func->FunctionType, 2);  // read behind the reference

    EXPECT_EQ(Read(7).sepcol, 0x00FFFFu);
}

TEST(SeparationDisplayColour, ByName) {
    struct Case {
        const char* name;
        uint32_t colour;
    };
    const Case cases[] = {
        {"/All", 0x000000},
        {"/none", 0xFFFFFF},
        {"/Orange", 0x007FFF},
        {"/Silber", 0xC4C4C4},
        {"/cyan", 0xFFFF00},
        {"/Magenta", 0xFF00FF},
        {"/Spot#20Red", 0x0000FF},
        {"/DarkGreen", 0x00FF00},
        {"/Blue", 0xFF0000},
        {"/Rot", 0x0000FF},
        {"/gr\xFCn", 0x00FF00},
        {"/Hellgr\xC3\xBCn", 0x00FF00},
        {"/Blau", 0xFF0000},
        {"/PANTONE#20100#20C", Rgb(244, 237, 124)},
        {"/PANTONE#20101", Rgb(244, 237, 71)},
        {"/PANTONE#20813#20C", Rgb(229, 0, 153)},
        {"/PANTONE#20813#20CVC", Rgb(209, 0, 132)},
        {"/PANTONE#20185#20CVC", Rgb(232, 17, 45)},
        {"/PANTONE#20Warm#20Red", 0x0000FF},  // "RED" is found before the number is read
        {"/PANTONE#20Cool#20Gray", kSeparationGrey},
        {"/PANTONE#209999", kSeparationGrey},
        {"/Lack", kSeparationGrey},
        {"/Gray", 0x7F7F7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeparationDisplayColour(c.name), c.colour);
    }
}

TEST_F(ColourSpaceReading, DeviceNAndLab) {
    ClassicPdf pdf;
    pdf.Obj(1, "[/DeviceN [/Cyan /Magenta] /DeviceCMYK 7 0 R]")
        .Obj(7, StreamObject("{ 0 0 }", " /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]"))
        .Obj(2, "[/DeviceN 3 0 R [/ICCBased 4 0 R] 7 0 R]")
        .Obj(5, "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-20 30 -40 50.6] >>]")
        .Obj(6, "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-20 x 1 2] >>]")
        .Obj(8, "[/Lab << /WhitePoint [0.9505 1 1.089] >>]");
    Load(pdf);

    const TTColor duo = Read(1);
    EXPECT_EQ(duo.kind, kColourSpaceDeviceN);
    EXPECT_EQ(duo.n, 2);
    ASSERT_NE(duo.func, nullptr);
    EXPECT_EQ(duo.func->FunctionType, 4);
    int32_t numout = 0;
    float o[4] = {};
    GetFunctionValue(duo.func.get(), 2, 0.3f, 0.6f, 0, 0, numout, o[0], o[1], o[2], o[3]);
    EXPECT_EQ(numout, 4);
    EXPECT_FLOAT_EQ(o[1], 0.6f);

    const TTColor byref = Read(2);  // names not written as an array
    EXPECT_EQ(byref.n, 0);
    EXPECT_EQ(byref.func->FunctionType, 4);

    const TTColor lab = Read(5);
    EXPECT_EQ(lab.kind, kColourSpaceLab);
    EXPECT_EQ(lab.mina, -20);
    EXPECT_EQ(lab.maxa, 30);
    EXPECT_EQ(lab.minb, -40);
    EXPECT_EQ(lab.maxb, 51);

    const TTColor cut = Read(6);  // a value that is no number ends the range
    EXPECT_EQ(cut.mina, -20);
    EXPECT_EQ(cut.maxa, 127);
    EXPECT_EQ(cut.minb, -128);

    const TTColor defaults = Read(8);
    EXPECT_EQ(defaults.mina, -128);
    EXPECT_EQ(defaults.maxb, 127);
}

TEST_F(ColourSpaceReading, IndexedLookups) {
    ClassicPdf pdf;
    pdf.Obj(1, "[/Indexed /DeviceRGB 1 <FF0000\n00FF00>]")
        .Obj(2, "[/Indexed /DeviceGray 2 (\\000\\377a)]")
        .Obj(3, "[/Indexed /DeviceCMYK 0 4 0 R]")
        .Obj(4, "<</Filter /ASCIIHexDecode /Length 5 0 R>>\nstream\n0A0B0C0D>\nendstream")
        .Obj(5, "9")
        .Obj(6, "[/Indexed [/ICCBased 7 0 R] 1 <0102 0304 0506>]")
        .Obj(8, "[/Indexed /DeviceRGB 1 9 0 R]")
        .Obj(9, StreamObject("xyz", " /Filter /JBIG2Decode"))
        .Obj(10, "[/Indexed /DeviceRGB x <00>]")
        .Obj(11, "[/Indexed 12 0 R 3 <0A0B0>]");
    Load(pdf);

    TTColor c = Read(1);
    EXPECT_EQ(c.kind, kColourSpaceIndexed);
    EXPECT_EQ(c.ikind, 3);
    EXPECT_EQ(c.indexcount, 1);
    EXPECT_EQ(c.rpal, (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0}));
    EXPECT_EQ(c.rpallen, 6);

    c = Read(2);
    EXPECT_EQ(c.ikind, 1);
    EXPECT_EQ(c.rpal, (std::vector<uint8_t>{0, 0xFF, 'a'}));

    c = Read(3);
    EXPECT_EQ(c.ikind, 4);
    EXPECT_EQ(c.indexobj, 4);
    EXPECT_TRUE(c.pallensetted);
    EXPECT_EQ(c.pallen, 9);
    EXPECT_TRUE(c.palfiltersetted);
    EXPECT_EQ(c.rpal, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));

    c = Read(6);  // a base array leaves the component count unknown
    EXPECT_EQ(c.ikind, 0);
    EXPECT_EQ(c.rpallen, 6);

    c = Read(8);
    EXPECT_TRUE(c.rpal.empty());
    ASSERT_FALSE(hs.progress.statusLines().empty());
    EXPECT_EQ(hs.progress.statusLines().back(),
              u"This compression is not supported: /JBIG2Decode Therefore the color palette can not be loaded!");

    c = Read(10);
    EXPECT_EQ(c.indexcount, 0);
    EXPECT_TRUE(c.rpal.empty());

    c = Read(11);  // base by reference; an odd digit count ends in a half byte
    EXPECT_EQ(c.indexcount, 3);
    EXPECT_EQ(c.rpal, (std::vector<uint8_t>{0x0A, 0x0B, 0x00}));
}

TEST_F(ColourSpaceReading, ReadInColorsReadsEveryRecord) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</CS0 [/Separation /Cyan /DeviceCMYK 3 0 R] /CS1 /DeviceGray>>")
        .Obj(3, "<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1>>");
    Load(pdf);
    const int32_t cs0 = Where(pdf, "[/Separation");
    const int32_t cs1 = Where(pdf, "/DeviceGray>>");
    for (int i = 0; i < 3; ++i) doc.pages.Add();
    RegisterPageColorSpace(doc, 0, u"/CS0", cs0);
    RegisterPageColorSpace(doc, 2, u"/Other", cs0);  // the same value: the record is shared
    RegisterPageColorSpace(doc, 0, u"/CS1", cs1);
    AppendMergedColorSpace(doc, u"/abcde3", cs1);
    ReadInColors(doc);

    const TDynaArray<TTColor>& colors = doc.colour.colors;
    ASSERT_EQ(colors.count, 3u);
    EXPECT_EQ(colors[0].kind, kColourSpaceSeparation);
    EXPECT_EQ(colors[0].sepcol, 0xFFFF00u);
    EXPECT_EQ(colors[0].pages.count, 2u);
    EXPECT_EQ(colors[1].ikind, 1);
    EXPECT_EQ(colors[2].ikind, 1);
    EXPECT_EQ(colors[2].pages.count, 3u);
    EXPECT_TRUE(colors[2].isrenamedfromXObject);
    EXPECT_EQ(hs.progress.statusLines().front(), u"Number of color rooms: 3");
    EXPECT_EQ(hs.progress.lastStep(), 100);

    // Found by 1-based page and name; a merged space on every page.
    EXPECT_TRUE(ColourSpaceNamed(colors[0], "/CS0", 1));
    EXPECT_FALSE(ColourSpaceNamed(colors[0], "/CS0", 3));
    EXPECT_TRUE(ColourSpaceNamed(colors[0], "/Other", 3));
    EXPECT_FALSE(ColourSpaceNamed(colors[0], "/CS", 1));
    EXPECT_TRUE(ColourSpaceNamed(colors[2], "/abcde3", 2));
}

}  // namespace
}  // namespace halvora
