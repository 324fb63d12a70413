// Pattern fills: a tiling pattern's cell is painted once into a tile and repeated at its steps
// (the gaps stay clear); a shading pattern is painted per pixel inside the filled path.
#pragma once

#include <QImage>
#include <QPainterPath>

#include <array>
#include <cstdint>

namespace halvora {

struct ListContext;
struct TPatternRec;

// Where the tile of a tiling pattern lies at scale z: its size, its steps (at least one pixel)
// and its origin in pixels.
struct TileGeometry {
    int32_t width = 0, height = 0;
    int32_t stepx = 1, stepy = 1;
    int32_t originx = 0, originy = 0;
};
TileGeometry TilingGeometry(const TPatternRec& pattern, double z);
// The same with the pattern's matrix m (its own matrix placed in the space the pattern is used in).
TileGeometry TilingGeometry(const TPatternRec& pattern, const std::array<float, 6>& m, double z);

// The repeated picture of one step: the tile's pixels in its upper-left corner, clear elsewhere.
QImage StepImage(const QImage& tile, const TileGeometry& g);

// ((n mod m) + m) mod m.
inline int32_t PositiveMod(int64_t n, int64_t m) { return static_cast<int32_t>(((n % m) + m) % m); }

// Fills path (page points) with pattern number patnr (1-based) at alpha 0 to 255; colour is the
// colour of an uncoloured pattern. False when the pattern cannot be painted: the caller fills
// with the object's own colour.
bool FillWithPattern(ListContext& c, const QPainterPath& path, int32_t patnr, uint32_t colour, int alpha);

}  // namespace halvora
