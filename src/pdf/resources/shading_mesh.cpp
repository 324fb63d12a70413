#include "pdf/resources/shading_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace halvora {

namespace {

// Reads the stream's values from the most significant bit on.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

    bool Has(int bits) const { return static_cast<uint64_t>(bits) <= data_.size() * uint64_t{8} - position_; }

    uint32_t Read(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            const uint8_t byte = data_[static_cast<size_t>(position_ >> 3)];
            v = (v << 1) | ((byte >> (7 - (position_ & 7))) & 1u);
            ++position_;
        }
        return v;
    }

    // The next vertex or patch starts on a byte.
    void Align() { position_ = (position_ + 7) & ~uint64_t{7}; }

private:
    std::span<const uint8_t> data_;
    uint64_t position_ = 0;
};

bool OneOf(int v, std::initializer_list<int> allowed) { return std::find(allowed.begin(), allowed.end(), v) != allowed.end(); }

class MeshReader {
public:
    MeshReader(const TShadingRec& sh, int components) : sh_(sh), bits_(sh.meshdata), n_(components) {}

    bool HasVertex(bool flagged) const {
        return bits_.Has((flagged ? sh_.bitsperflag : 0) + 2 * sh_.bitspercoordinate + n_ * sh_.bitspercomponent);
    }
    bool HasFlag() const { return bits_.Has(sh_.bitsperflag); }
    uint32_t Flag() { return bits_.Read(sh_.bitsperflag); }
    void Align() { bits_.Align(); }

    std::array<double, 2> Point() {
        const double x = Value(sh_.bitspercoordinate, 0);
        const double y = Value(sh_.bitspercoordinate, 1);
        return {x, y};
    }

    std::array<float, 4> Colour() {
        std::array<float, 4> c{};
        for (int i = 0; i < n_; ++i) c[static_cast<size_t>(i)] = static_cast<float>(Value(sh_.bitspercomponent, 2 + i));
        return c;
    }

    MeshVertex Vertex() {
        const auto [x, y] = Point();
        return {x, y, Colour()};
    }

    int BitsOfPoints(int points) const { return points * 2 * sh_.bitspercoordinate; }
    int BitsOfColours(int colours) const { return colours * n_ * sh_.bitspercomponent; }
    bool Has(int bits) const { return bits_.Has(bits); }

private:
    // Raw value mapped through the /Decode pair `pair`.
    double Value(int bits, int pair) {
        const double raw = bits_.Read(bits);
        const double max = std::ldexp(1.0, bits) - 1;
        const double lo = sh_.decode[static_cast<size_t>(2 * pair)], hi = sh_.decode[static_cast<size_t>(2 * pair + 1)];
        return lo + raw * (hi - lo) / max;
    }

    const TShadingRec& sh_;
    BitReader bits_;
    int n_;
};

void ReadFreeForm(MeshReader& r, ShadingMesh& mesh) {
    MeshVertex a, b, c;
    int have = 0;  // vertices of the current strip known so far, up to 3
    while (r.HasVertex(true)) {
        const uint32_t flag = r.Flag();
        const MeshVertex v = r.Vertex();
        r.Align();
        if (have < 3) {
            // A new triangle takes three vertices; the flags of its second and third are ignored.
            if (have == 0 && flag != 0) continue;
            (have == 0 ? a : have == 1 ? b : c) = v;
            if (++have == 3) mesh.triangles.push_back({a, b, c});
            continue;
        }
        if (flag == 0) {
            a = v;
            have = 1;
            continue;
        }
        if (flag == 1) {
            a = b;
        }
        b = c;
        c = v;
        mesh.triangles.push_back({a, b, c});
    }
}

void ReadLattice(MeshReader& r, int perrow, ShadingMesh& mesh) {
    std::vector<MeshVertex> previous, row;
    while (true) {
        row.clear();
        while (static_cast<int>(row.size()) < perrow && r.HasVertex(false)) row.push_back(r.Vertex());
        if (static_cast<int>(row.size()) < perrow) return;
        if (!previous.empty()) {
            for (size_t i = 0; i + 1 < row.size(); ++i) {
                mesh.triangles.push_back({previous[i], previous[i + 1], row[i]});
                mesh.triangles.push_back({previous[i + 1], row[i + 1], row[i]});
            }
        }
        previous.swap(row);
    }
}

// Where the stream's n-th point of a patch lies in the 4 x 4 grid (i * 4 + j, i along u).
constexpr std::array<int, 16> kStreamToGrid{0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};

using Point2 = std::array<double, 2>;

Point2 Combine(std::initializer_list<std::pair<double, Point2>> terms) {
    Point2 p{0, 0};
    for (const auto& [w, q] : terms) {
        p[0] += w * q[0];
        p[1] += w * q[1];
    }
    return p;
}

// The interior points of the tensor patch that draws the same surface as a Coons patch.
void CoonsInterior(std::array<Point2, 16>& g) {
    auto at = [&](int i, int j) -> Point2& { return g[static_cast<size_t>(i * 4 + j)]; };
    const double k = 1.0 / 9;
    at(1, 1) = Combine({{-4 * k, at(0, 0)}, {6 * k, at(0, 1)}, {6 * k, at(1, 0)}, {-2 * k, at(0, 3)}, {-2 * k, at(3, 0)},
                        {3 * k, at(3, 1)}, {3 * k, at(1, 3)}, {-k, at(3, 3)}});
    at(1, 2) = Combine({{-4 * k, at(0, 3)}, {6 * k, at(0, 2)}, {6 * k, at(1, 3)}, {-2 * k, at(0, 0)}, {-2 * k, at(3, 3)},
                        {3 * k, at(3, 2)}, {3 * k, at(1, 0)}, {-k, at(3, 0)}});
    at(2, 2) = Combine({{-4 * k, at(3, 3)}, {6 * k, at(3, 2)}, {6 * k, at(2, 3)}, {-2 * k, at(3, 0)}, {-2 * k, at(0, 3)},
                        {3 * k, at(2, 0)}, {3 * k, at(0, 2)}, {-k, at(0, 0)}});
    at(2, 1) = Combine({{-4 * k, at(3, 0)}, {6 * k, at(3, 1)}, {6 * k, at(2, 0)}, {-2 * k, at(3, 3)}, {-2 * k, at(0, 0)},
                        {3 * k, at(0, 1)}, {3 * k, at(2, 3)}, {-k, at(0, 3)}});
}

void ReadPatches(MeshReader& r, bool tensor, ShadingMesh& mesh) {
    const int points = tensor ? 16 : 12;
    std::array<Point2, 16> stream{};  // the previous patch's points in stream order
    std::array<std::array<float, 4>, 4> colours{};
    bool first = true;
    while (r.HasFlag()) {
        const uint32_t flag = r.Flag();
        // A first patch that shares an edge has nothing to share it with: the rest cannot be placed.
        if (flag > 3 || (first && flag != 0)) return;
        const int given = flag == 0 ? 0 : 4;
        if (!r.Has(r.BitsOfPoints(points - given) + r.BitsOfColours(4 - given / 2))) return;
        std::array<Point2, 16> next{};
        std::array<std::array<float, 4>, 4> nextcolours{};
        if (flag != 0) {
            // The shared edge: points 3f to 3f + 3 of the previous patch (wrapping to its first),
            // and the colours of that edge's ends.
            for (int i = 0; i < 4; ++i) next[static_cast<size_t>(i)] = stream[static_cast<size_t>((3 * flag + i) % 12)];
            nextcolours[0] = colours[flag];
            nextcolours[1] = colours[(flag + 1) % 4];
        }
        for (int i = given; i < points; ++i) next[static_cast<size_t>(i)] = r.Point();
        for (int i = given / 2; i < 4; ++i) nextcolours[static_cast<size_t>(i)] = r.Colour();
        r.Align();
        stream = next;
        colours = nextcolours;
        first = false;

        MeshPatch patch;
        std::array<Point2, 16> grid{};
        for (int i = 0; i < points; ++i) grid[static_cast<size_t>(kStreamToGrid[static_cast<size_t>(i)])] = next[static_cast<size_t>(i)];
        if (!tensor) CoonsInterior(grid);
        patch.p = grid;
        patch.c = colours;
        mesh.patches.push_back(patch);
    }
}

}  // namespace

int MeshComponents(const TShadingRec& sh) {
    if (sh.func) return 1;
    switch (sh.color.kind) {
    case kColourSpaceSeparation:
    case kColourSpaceIndexed:
        return 1;
    case kColourSpaceDeviceN:
        return std::clamp(sh.color.n, 1, 4);
    case kColourSpaceLab:
        return 3;
    default:
        return sh.color.ikind == 1 || sh.color.ikind == 4 ? sh.color.ikind : 3;
    }
}

ShadingMesh DecodeShadingMesh(const TShadingRec& sh) {
    ShadingMesh mesh;
    if (!IsMeshShading(sh) || sh.meshdata.empty()) return mesh;
    const int n = MeshComponents(sh);
    const bool flagged = sh.shadingtype != 5;
    if (!OneOf(sh.bitspercoordinate, {1, 2, 4, 8, 12, 16, 24, 32}) ||
        !OneOf(sh.bitspercomponent, {1, 2, 4, 8, 12, 16}) || (flagged && !OneOf(sh.bitsperflag, {2, 4, 8})) ||
        sh.decode.size() < static_cast<size_t>(4 + 2 * n)) {
        return mesh;
    }
    if (sh.shadingtype == 5 && sh.verticesperrow < 2) return mesh;
    MeshReader r(sh, n);
    switch (sh.shadingtype) {
    case 4:
        ReadFreeForm(r, mesh);
        break;
    case 5:
        ReadLattice(r, sh.verticesperrow, mesh);
        break;
    default:
        ReadPatches(r, sh.shadingtype == 7, mesh);
        break;
    }
    mesh.components = n;
    return mesh;
}

std::array<double, 2> PatchPoint(const MeshPatch& patch, double u, double v) {
    auto bernstein = [](double t) {
        const double s = 1 - t;
        return std::array<double, 4>{s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    };
    const auto bu = bernstein(u), bv = bernstein(v);
    std::array<double, 2> q{0, 0};
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = 0; j < 4; ++j) {
            const double w = bu[i] * bv[j];
            q[0] += w * patch.p[i * 4 + j][0];
            q[1] += w * patch.p[i * 4 + j][1];
        }
    }
    return q;
}

}  // namespace halvora
