// The geometry of mesh shadings (types 4 to 7): the bit-packed vertices of the stream decoded to
// triangles (free-form and lattice meshes) or to bicubic patches (Coons and tensor-product),
// in shading space, each corner with its colour values: one parameter of the shading's function,
// or the components of its colour space.
#pragma once

#include "model/shading_record.h"

#include <array>
#include <cstddef>
#include <vector>

namespace halvora {

struct MeshVertex {
    double x = 0, y = 0;
    std::array<float, 4> c{};
};

using MeshTriangle = std::array<MeshVertex, 3>;

// A tensor-product patch: control points p[i * 4 + j] with i along u and j along v (a Coons
// patch gets the interior points that give the same surface), and the corner colours at
// (u, v) = (0, 0), (0, 1), (1, 1), (1, 0).
struct MeshPatch {
    std::array<std::array<double, 2>, 16> p{};
    std::array<std::array<float, 4>, 4> c{};
};

struct ShadingMesh {
    int components = 0;  // colour values per vertex; 0 when the stream could not be read
    std::vector<MeshTriangle> triangles;
    std::vector<MeshPatch> patches;
};

// The colour values a vertex carries: 1 with a function, else the colour space's components.
int MeshComponents(const TShadingRec& sh);

// Decodes sh.meshdata. Layouts the dictionary does not allow (bit widths, a /Decode array too
// short, fewer than two vertices a row) give an empty mesh; a stream that ends inside a vertex
// or patch keeps what came before.
ShadingMesh DecodeShadingMesh(const TShadingRec& sh);

// The point of a patch at (u, v) in [0, 1]^2.
std::array<double, 2> PatchPoint(const MeshPatch& patch, double u, double v);

}  // namespace halvora
