// Matrix routines of object editing: concatenation, inversion by Gauss-Jordan elimination, the
// transforms about a point that the selection commands build, the matrices of handle drags, and
// the transformation of an integer point. Every result is stored in single precision.
#pragma once

#include "model/page_object.h"

#include <array>
#include <cstdint>

namespace halvora {

// im = nm x cm: nm applied first, then cm.
TMatrixx multiplicateMatrix(const TMatrixx& nm, const TMatrixx& cm);

// Replaces cm by its inverse; false (cm unchanged) when it is singular.
bool invertmatrix(TMatrixx& cm);

// In-place inversion of the top-left n x n block with row pivoting. 0 done, 1 when n is above 10,
// -1 when singular (a pivot column of exact zeros).
using GaussMatrix = std::array<std::array<float, 10>, 10>;
int32_t GaussJordan(GaussMatrix& m, int32_t n, float& det, float& cond);

TMatrixx TranslationMatrix(float tx, float ty);

// Transforms about the point (x, y): a clockwise turn by w radians, a scale in percent, a skew by
// the angles w1 (of x into y) and w2 (of y into x), a mirror about the vertical line through x and a
// flip about the horizontal line through y.
TMatrixx Rotieren(float x, float y, float w);
TMatrixx Vergroessern(float x, float y, float percent);
TMatrixx Skew(float x, float y, float w1, float w2);
TMatrixx Mirror(float x);
TMatrixx Flip(float y);

// rotmatrix := T(movx, movy) x rotmatrix x T(-movx, -movy).
void MakeMatrixPointed(TMatrixx& rotmatrix, float movx, float movy);

// The rotation of a drag of the selection's rotation handle, about the drag start point.
TMatrixx MakeRotMatrix(float wink, int32_t dragtextstartx, int32_t dragtextstarty, float zoom, float subx,
                       float suby);

// The skew of a drag of an edge handle (12 top, 13 bottom, 14 left, 15 right) of the selection
// rectangle rre (view pixels); the edge opposite the handle stays. The matrix element is the
// angle itself, not its tangent. viewheight is the page view's drawing height in pixels.
TMatrixx MakeSkewMatrix(int32_t handle, const TRect& rre, int32_t dragtextstartx, int32_t dragtextstarty,
                        float zoom, float subx, float suby, bool nosub, int32_t viewheight);

// The point's image, each coordinate rounded to the nearest integer (ties to even).
void TransFormPointInt(int32_t& rx1, int32_t& ry1, const TMatrixx& m);

// Whether every element is finite.
bool IsFiniteMatrix(const TMatrixx& m);

}  // namespace halvora
