/*
 * Checks the 2D matrix helpers against results worked out by hand: inversion, the row limit of the
 * linear solver, transforms about a point, the skew made by dragging a handle, and the rounding of
 * integer points. A matrix is six floats that take a point to x * m[0] + y * m[2] + m[4] and x *
 * m[1] + y * m[3] + m[5]. Several tests send points through that mapping instead of comparing
 * elements, so they pin down where points land.
 */
#include "pdf/content/matrix_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace halvora {
namespace {

void ExpectMatrixNear(const TMatrixx& got, const TMatrixx& want, float tolerance = 1e-5f) {
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

std::array<float, 2> Apply(const TMatrixx& m, float x, float y) {
    return {x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]};
}

TEST(MatrixMaths, InvertsOrRefusesSingularMatrices) {
    // The inverse undoes the scale and then the shift: 1/2 and 1/4 on the diagonal, -10/2 = -5 and
    // -20/4 = -5 for the offsets.
    TMatrixx m{2, 0, 0, 4, 10, 20};
    ASSERT_TRUE(invertmatrix(m));
    ExpectMatrixNear(m, {0.5f, 0, 0, 0.25f, -5, -5});

    // A turned and sheared matrix times its inverse is the identity.
    const TMatrixx a{0.8f, 0.6f, -1.2f, 1.6f, 33, -7};
    // The inversion overwrites its argument, so a copy keeps the original for the product.
    TMatrixx inverse = a;
    ASSERT_TRUE(invertmatrix(inverse));
    ExpectMatrixNear(multiplicateMatrix(a, inverse), kIdentityMatrix);

    // The determinants are 0, for example 1 * 4 - 2 * 2 in the second matrix. A refusal must leave
    // the matrix exactly as it was.
    for (TMatrixx singular : {TMatrixx{0, 0, 0, 1, 0, 0}, TMatrixx{1, 2, 2, 4, 5, 6}, TMatrixx{0, 0, 0, 0, 3, 3}}) {
        const TMatrixx before = singular;
        EXPECT_FALSE(invertmatrix(singular));
        EXPECT_EQ(singular, before);
    }
}

TEST(MatrixMaths, GaussJordanRefusesMoreThanTenRows) {
    GaussMatrix g{};
    float det = 0, cond = 0;
    EXPECT_EQ(GaussJordan(g, 11, det, cond), 1);
}

TEST(MatrixMaths, TransformsAboutAPoint) {
    ExpectMatrixNear(Rotieren(40, -13, 0), kIdentityMatrix);
    ExpectMatrixNear(Vergroessern(40, -13, 100), kIdentityMatrix);
    // Mirroring at 100 gives 2 * 100 - 30 = 170 and leaves the other coordinate alone.
    const auto mirrored = Apply(Mirror(100), 30, 7);
    EXPECT_FLOAT_EQ(mirrored[0], 170);
    EXPECT_FLOAT_EQ(mirrored[1], 7);
    const auto flipped = Apply(Flip(100), 7, 30);
    EXPECT_FLOAT_EQ(flipped[0], 7);
    EXPECT_FLOAT_EQ(flipped[1], 170);
    // A positive angle turns clockwise; the point itself stays.
    const TMatrixx r = Rotieren(10, 10, static_cast<float>(std::numbers::pi / 2));
    const auto turned = Apply(r, 20, 10);
    EXPECT_NEAR(turned[0], 10, 1e-4);
    EXPECT_NEAR(turned[1], 0, 1e-4);
    const auto centre = Apply(r, 10, 10);
    EXPECT_NEAR(centre[0], 10, 1e-4);
    EXPECT_NEAR(centre[1], 10, 1e-4);
    // Skew: x gains tan(w2) * (y - y0) about the point.
    const auto skewed = Apply(Skew(0, 50, 0, static_cast<float>(std::numbers::pi / 4)), 0, 60);
    EXPECT_NEAR(skewed[0], 10, 1e-4);
    EXPECT_NEAR(skewed[1], 60, 1e-4);
    TMatrixx s{2, 0, 0, 2, 0, 0};
    // The point is passed negated: doubling 30 and 40 and adding -30 and -40 leads back to (30,
    // 40).
    MakeMatrixPointed(s, -30, -40);
    const auto fixed = Apply(s, 30, 40);
    EXPECT_FLOAT_EQ(fixed[0], 30);
    EXPECT_FLOAT_EQ(fixed[1], 40);
}

TEST(MatrixMaths, SkewDragKeepsTheOppositeEdge) {
    const TRect rre{100, 50, 300, 150};
    const int32_t height = 800;
    ExpectMatrixNear(MakeSkewMatrix(12, rre, 0, 0, 1, 0, 0, false, height), kIdentityMatrix);
    for (const int32_t handle : {12, 13, 14, 15}) {
        for (const int32_t offset : {-40, 7, 90}) {
            const TMatrixx m = MakeSkewMatrix(handle, rre, offset, offset, 1, 0, 0, false, height);
            // The fixed edge's corner, in page units (y measured up from the view's height).
            const float x = handle == 14 ? 300.0f : 100.0f;
            // The view counts y downwards, so the bottom edge 150 becomes 800 - 150 = 650. The
            // corner (100, 650) lies on both the left and the bottom edge and so serves handles 12
            // and 15.
            const float y = static_cast<float>(height - (handle == 13 ? rre.top : rre.bottom));
            const auto p = Apply(m, x, y);
            EXPECT_NEAR(p[0], x, 1e-3) << handle << " " << offset;
            EXPECT_NEAR(p[1], y, 1e-3) << handle << " " << offset;
        }
    }
    // The element is the angle itself: a drag of the width's length gives pi/4, not tan(pi/4).
    const TMatrixx m = MakeSkewMatrix(14, rre, 0, 200, 1, 0, 0, false, height);
    EXPECT_NEAR(m[1], std::numbers::pi / 4, 1e-6);
}

TEST(MatrixMaths, PointRoundsHalfToEven) {
    struct Case {
        int32_t x, y;
        TMatrixx m;
        int32_t wx, wy;
    };
    const Case cases[] = {
        {5, 7, {0.5f, 0, 0, 0.5f, 0, 0}, 2, 4},  // 2.5 -> 2, 3.5 -> 4
        {1, 1, {1, 0, 0, 1, 0.5f, -0.5f}, 2, 0},  // 1.5 -> 2, 0.5 -> 0
        {3, 0, {0, 1, -1, 0, 0, 0}, 0, 3},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        // The point is changed in place. Rounding halves up would turn 2.5 into 3 and fail the
        // first case.
        TransFormPointInt(x, y, c.m);
        EXPECT_EQ(x, c.wx);
        EXPECT_EQ(y, c.wy);
    }
}

}  // namespace
}  // namespace halvora
