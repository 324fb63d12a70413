// Mesh shadings: the stream of a mesh shading read with its layout, and its vertices decoded to
// triangles and patches as the mesh types connect them.
#include "graphics_fixture.h"

#include "pdf/resources/shading_mesh.h"
#include "pdf/resources/shading_reader.h"

namespace halvora::testing {
namespace {

class MeshShading : public GraphicsResources {
protected:
    TShadingRec& ReadStreamShading(const std::string& dict, const std::string& data) {
        ClassicPdf pdf;
        pdf.Obj(1, "<<" + dict + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream");
        Load(pdf);
        RegisterPageShading(doc, 0, W("/Sh0"), ObjectAt(1));
        ReadinShadings(doc);
        return doc.shadings[doc.shadings.count - 1];
    }
};

// A free-form mesh through ASCIIHex: flags 0 0 0 start a triangle, 1 continues from its last
// edge, 2 from the edge of its first and last vertex.
TEST_F(MeshShading, FreeFormFlagsConnectTriangles) {
    const TShadingRec& sh = ReadStreamShading(
        "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8"
        " /Decode [0 255 0 255 0 1] /Filter /ASCIIHexDecode",
        "00 00 00 00  00 0A 00 40  00 00 0A 80  01 0A 0A FF  02 14 14 00>");
    ASSERT_EQ(sh.meshdata.size(), 20u);
    EXPECT_EQ(sh.bitspercoordinate, 8);
    EXPECT_EQ(sh.decode.size(), 6u);
    const ShadingMesh mesh = DecodeShadingMesh(sh);
    EXPECT_EQ(mesh.components, 1);
    ASSERT_EQ(mesh.triangles.size(), 3u);
    auto corners = [](const MeshTriangle& t) {
        return std::vector<std::pair<double, double>>{{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
    };
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(corners(mesh.triangles[0]), (P{{0, 0}, {10, 0}, {0, 10}}));
    EXPECT_EQ(corners(mesh.triangles[1]), (P{{10, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(corners(mesh.triangles[2]), (P{{10, 0}, {10, 10}, {20, 20}}));
    EXPECT_NEAR(mesh.triangles[0][1].c[0], 0x40 / 255.0, 1e-6);
    EXPECT_NEAR(mesh.triangles[1][2].c[0], 1, 1e-6);
}

// A Coons patch and a second one sharing the first one's right edge (flag 2): the shared points
// and colours come from the first patch, the stream gives the rest.
TEST_F(MeshShading, PatchesShareTheEdgeTheirFlagNames) {
    TShadingRec sh;
    sh.shadingtype = 6;
    sh.bitspercoordinate = 8;
    sh.bitspercomponent = 8;
    sh.bitsperflag = 8;
    sh.decode = {0, 255, 0, 255, 0, 255};
    sh.color.ikind = 1;
    const std::vector<uint8_t> first = {0, 0, 0, 0, 3, 0, 6, 0, 9, 3, 9, 6, 9, 9, 9, 9, 6, 9, 3, 9, 0, 6, 0, 3, 0,
                                        10, 20, 30, 40};
    // Flag 2: points 6 to 9 of the first patch (its right edge, top to bottom) become points 0 to 3.
    const std::vector<uint8_t> second = {2, 12, 0, 15, 0, 18, 0, 18, 3, 18, 6, 18, 9, 15, 9, 12, 9, 50, 60};
    sh.meshdata = first;
    sh.meshdata.insert(sh.meshdata.end(), second.begin(), second.end());
    const ShadingMesh mesh = DecodeShadingMesh(sh);
    ASSERT_EQ(mesh.patches.size(), 2u);
    const MeshPatch& a = mesh.patches[0];
    const MeshPatch& b = mesh.patches[1];
    // The first patch's corners in the grid: p00, p03, p33, p30.
    EXPECT_EQ(a.p[0], (std::array<double, 2>{0, 0}));
    EXPECT_EQ(a.p[3], (std::array<double, 2>{0, 9}));
    EXPECT_EQ(a.p[15], (std::array<double, 2>{9, 9}));
    EXPECT_EQ(a.p[12], (std::array<double, 2>{9, 0}));
    EXPECT_EQ(b.p[0], (std::array<double, 2>{9, 9}));
    EXPECT_EQ(b.p[3], (std::array<double, 2>{9, 0}));
    EXPECT_EQ(b.p[7], (std::array<double, 2>{12, 0}));
    EXPECT_FLOAT_EQ(b.c[0][0], 30);
    EXPECT_FLOAT_EQ(b.c[1][0], 40);
    EXPECT_FLOAT_EQ(b.c[2][0], 50);
    EXPECT_FLOAT_EQ(b.c[3][0], 60);
    // A Coons patch with straight edges is the plane itself.
    const auto mid = PatchPoint(a, 0.5, 0.5);
    EXPECT_NEAR(mid[0], 4.5, 1e-9);
    EXPECT_NEAR(mid[1], 4.5, 1e-9);
    const auto q = PatchPoint(a, 1.0 / 3, 2.0 / 3);
    EXPECT_NEAR(q[0], 3, 1e-9);
    EXPECT_NEAR(q[1], 6, 1e-9);
}

// A lattice of two rows of two vertices, then spoilt one way at a time.
void MakeLattice(TShadingRec& sh) {
    sh.shadingtype = 5;
    sh.bitspercoordinate = 8;
    sh.bitspercomponent = 8;
    sh.verticesperrow = 2;
    sh.decode = {0, 255, 0, 255, 0, 1};
    sh.color.ikind = 1;
    sh.meshdata = {0, 0, 0, 9, 0, 0, 0, 9, 0, 9, 9, 0};
}

TEST_F(MeshShading, LayoutsOutsideTheDictionaryRulesGiveNoMesh) {
    TShadingRec good;
    MakeLattice(good);
    EXPECT_EQ(DecodeShadingMesh(good).triangles.size(), 2u);
    struct Case {
        const char* what;
        void (*spoil)(TShadingRec&);
    } cases[] = {
        {"coordinate bits", [](TShadingRec& s) { s.bitspercoordinate = 7; }},
        {"component bits", [](TShadingRec& s) { s.bitspercomponent = 0; }},
        {"short decode", [](TShadingRec& s) { s.decode.resize(5); }},
        {"one vertex a row", [](TShadingRec& s) { s.verticesperrow = 1; }},
        {"second row cut short", [](TShadingRec& s) { s.meshdata.resize(11); }},
    };
    for (const Case& c : cases) {
        TShadingRec sh;
        MakeLattice(sh);
        c.spoil(sh);
        EXPECT_TRUE(DecodeShadingMesh(sh).triangles.empty()) << c.what;
    }
}

}  // namespace
}  // namespace halvora::testing
