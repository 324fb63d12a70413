// Shadings: the parameters of each shading type as read from the dictionary, with the colour
// space and the colour function.
#include "graphics_fixture.h"

#include "pdf/resources/shading_reader.h"
#include "pdf/resources/pdf_function.h"

#include <cmath>

namespace halvora::testing {
namespace {

class Shading : public GraphicsResources {
protected:
    // Object 1 is the shading; objects 2.. follow.
    TShadingRec& ReadShading(const std::string& dict, const std::vector<std::string>& more = {}) {
        ClassicPdf pdf;
        pdf.Obj(1, "<<" + dict + ">>");
        for (size_t i = 0; i < more.size(); ++i) pdf.Obj(static_cast<int>(i) + 2, more[i]);
        Load(pdf);
        RegisterPageShading(doc, 0, W("/Sh0"), ObjectAt(1));
        ReadinShadings(doc);
        return doc.shadings[doc.shadings.count - 1];
    }

    static float Eval(const TShadingRec& sh, float t, int32_t n) {
        int32_t numout = 0;
        float out[4] = {-1, -1, -1, -1};
        GetFunctionValue(sh.func.get(), 1, t, 0, 0, 0, numout, out[0], out[1], out[2], out[3]);
        return out[n];
    }
};

TEST_F(Shading, AxialWithFunctionAndColourSpace) {
    const TShadingRec& sh = ReadShading(
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 50] /Extend [true false]"
        " /Function 2 0 R /BBox [0 0 200 100]",
        {"<</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>>"});
    EXPECT_TRUE(sh.interpreted);
    EXPECT_EQ(sh.shadingtype, 2);
    EXPECT_EQ(sh.name, W("/Sh0"));
    EXPECT_EQ(sh.page, 0);
    EXPECT_FLOAT_EQ(sh.coords[2], 100);
    EXPECT_FLOAT_EQ(sh.coords[3], 50);
    EXPECT_FLOAT_EQ(sh.coords[4], 0);
    EXPECT_FLOAT_EQ(sh.coords[5], 0);
    EXPECT_TRUE(sh.extend[0]);
    EXPECT_FALSE(sh.extend[1]);
    EXPECT_FLOAT_EQ(sh.domain[0], 0);
    EXPECT_FLOAT_EQ(sh.domain[1], 1);
    EXPECT_TRUE(sh.bboxsetted);
    EXPECT_FLOAT_EQ(sh.bbox[2], 200);
    EXPECT_GT(sh.color.pos, 0);
    EXPECT_EQ(sh.color.kind, kColourSpaceDevice);
    ASSERT_NE(sh.func, nullptr);
    EXPECT_EQ(sh.func->FunctionType, 2);
    EXPECT_NEAR(Eval(sh, 0.25f, 0), 0.75f, 1e-6);
    EXPECT_NEAR(Eval(sh, 0.25f, 2), 0.25f, 1e-6);
}

TEST_F(Shading, RadialWithDirectFunctionAndDomain) {
    const TShadingRec& sh = ReadShading(
        "/ShadingType 3 /ColorSpace 2 0 R /Coords [ 0 0 10 0 0 100 ] /Domain [0.5 2]"
        " /Function <</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2>>",
        {"/DeviceGray"});
    EXPECT_EQ(sh.shadingtype, 3);
    const float want[6] = {0, 0, 10, 0, 0, 100};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sh.coords[static_cast<size_t>(i)], want[i]) << i;
    EXPECT_FLOAT_EQ(sh.domain[0], 0.5f);
    EXPECT_FLOAT_EQ(sh.domain[1], 2);
    EXPECT_FALSE(sh.extend[0]);
    EXPECT_FALSE(sh.bboxsetted);
    EXPECT_EQ(sh.color.pos, ObjectAt(2));
    ASSERT_NE(sh.func, nullptr);
    EXPECT_NEAR(Eval(sh, 0.5f, 0), 0.25f, 1e-6);
}

TEST_F(Shading, ColourSpaceOfSeparationCarriesItsTintTransform) {
    const TShadingRec& sh = ReadShading(
        "/ShadingType 2 /Coords [0 0 1 0] /Function 3 0 R /ColorSpace 2 0 R",
        {"[/Separation /Spot /DeviceCMYK <</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1>>]",
         "<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>"});
    EXPECT_EQ(sh.color.kind, kColourSpaceSeparation);
    EXPECT_NE(sh.color.func, nullptr);
    ASSERT_NE(sh.func, nullptr);
}

TEST_F(Shading, OneFunctionPerColourComponent) {
    // An array of functions: each gives its component from the same input; a direct dictionary
    // may stand among references, and one that cannot be read gives 0 for its place.
    const TShadingRec& sh = ReadShading(
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0]"
        " /Function [2 0 R <</FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1>> 3 0 R]",
        {"<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>", "<</FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1>>"});
    ASSERT_NE(sh.func, nullptr);
    int32_t numout = 0;
    float out[4] = {-1, -1, -1, -1};
    GetFunctionValue(sh.func.get(), 1, 0.25f, 0, 0, 0, numout, out[0], out[1], out[2], out[3]);
    EXPECT_EQ(numout, 3);
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
    EXPECT_NEAR(out[1], 0.75f, 1e-6);
    EXPECT_NEAR(out[2], 0.5f, 1e-6);
}

TEST_F(Shading, FunctionArrayAsAnObjectWithAMissingFunction) {
    int32_t numout = 0;
    float out[4] = {-1, -1, -1, -1};
    const TShadingRec& broken = ReadShading("/ShadingType 2 /Function 3 0 R",
                                            {"<</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1>>", "[2 0 R 99 0 R]"});
    ASSERT_NE(broken.func, nullptr);
    GetFunctionValue(broken.func.get(), 1, 1.0f, 0, 0, 0, numout, out[0], out[1], out[2], out[3]);
    EXPECT_EQ(numout, 2);
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    EXPECT_NEAR(out[1], 0.0f, 1e-6);
}

struct LooseCase {
    const char* dict;
    int32_t shadingtype;
    std::array<float, 6> coords;
    std::array<float, 2> domain;
    bool hasfunc;
};

// Keys with too few tokens or bad numbers keep their defaults; bad numbers stop an array.
TEST_F(Shading, MalformedKeysKeepDefaults) {
    const LooseCase cases[] = {
        {"/ShadingType /Axial /Coords [1 2 3]", 0, {}, {0, 1}, false},
        {"/ShadingType 2 2 /Coords [1 2 x 4]", 0, {1, 2, 0, 0, 0, 0}, {0, 1}, false},
        {"/Coords [1 2 3 4 5 y] /Domain [0 z]", 0, {1, 2, 3, 4, 5, 0}, {0, 1}, false},
        {"/Coords 7 0 R /Domain 8", 0, {}, {0, 1}, false},
        {"/ShadingType 4 /Function 2 0 R", 4, {}, {0, 1}, true},
        {"/ShadingType 2 /Function 99 0 R", 2, {}, {0, 1}, true},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.dict);
        doc.shadings.Clear();
        const TShadingRec& sh = ReadShading(c.dict, {"<</FunctionType 2 /C0 [0] /C1 [1] /N 1>>"});
        EXPECT_EQ(sh.shadingtype, c.shadingtype);
        EXPECT_EQ(sh.coords, c.coords);
        EXPECT_EQ(sh.domain, c.domain);
        EXPECT_EQ(sh.func != nullptr, c.hasfunc);
        EXPECT_EQ(sh.color.pos, 0);
    }
}

TEST_F(Shading, RecordsPerPageEntryAndMerged) {
    ClassicPdf pdf;
    pdf.Obj(1, "<</ShadingType 2 /Coords [0 0 1 1]>>");
    Load(pdf);
    RegisterPageShading(doc, 0, W("/Sh0"), ObjectAt(1));
    RegisterPageShading(doc, 1, W("/Sh0"), ObjectAt(1));
    AppendMergedShading(doc, W("/qwert3"), ObjectAt(1));
    ASSERT_EQ(doc.shadings.count, 3u);
    EXPECT_EQ(doc.shadings[1].page, 1);
    EXPECT_EQ(doc.shadings[2].page, -1);
    EXPECT_EQ(doc.shadings[2].name, W("/qwert3"));
    EXPECT_TRUE(doc.shadings[2].color.pages.empty());
    ReadinShadings(doc);
    for (const TShadingRec& sh : doc.shadings) EXPECT_EQ(sh.shadingtype, 2);
    // Read once: a second call leaves what is there.
    doc.shadings[0].shadingtype = 9;
    ReadinShadings(doc);
    EXPECT_EQ(doc.shadings[0].shadingtype, 9);
}

// A position where no dictionary is (an unresolved reference gives 0) reads nothing.
TEST_F(Shading, NothingAtTheRegisteredPosition) {
    ClassicPdf pdf;
    pdf.Obj(1, "42");
    Load(pdf);
    RegisterPageShading(doc, 0, W("/Sh0"), 0);
    RegisterPageShading(doc, 0, W("/Sh1"), ObjectAt(1));
    ReadinShadings(doc);
    for (const TShadingRec& sh : doc.shadings) {
        EXPECT_TRUE(sh.interpreted);
        EXPECT_EQ(sh.shadingtype, 0);
        EXPECT_EQ(sh.func, nullptr);
    }
}

}  // namespace
}  // namespace halvora::testing
