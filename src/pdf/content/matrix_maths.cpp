/*
 * Builds, combines and inverts affine matrices of six floats, which act on row vectors as x' =
 * m[0]x + m[2]y + m[4] and y' = m[1]x + m[3]y + m[5]. The transforms about a point, the drag
 * matrices and the re-centring all reduce to products from multiplicateMatrix, where the left
 * factor acts first. Inversion goes through GaussJordan on a 3 x 3 block and is accepted only if
 * the result is finite. Nothing here keeps state between calls.
 */
#include "pdf/content/matrix_maths.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace halvora {

TMatrixx multiplicateMatrix(const TMatrixx& nm, const TMatrixx& cm) {
    // Products in double, each element stored as a single.
    const auto f = [](double v) { return static_cast<float>(v); };
    // nm is widened to double before the products, so rounding to single happens once per element,
    // in f.
    const double a = nm[0], b = nm[1], c = nm[2], d = nm[3], e = nm[4], ff = nm[5];
    return {f(a * cm[0] + b * cm[2]),         f(a * cm[1] + b * cm[3]),         f(c * cm[0] + d * cm[2]),
            f(c * cm[1] + d * cm[3]),         f(e * cm[0] + ff * cm[2] + cm[4]), f(e * cm[1] + ff * cm[3] + cm[5])};
}

// Each pivot column is overwritten with the matching column of the inverse, so no second matrix is
// needed. On -1 the matrix is left half reduced and det and cond are not written.
int32_t GaussJordan(GaussMatrix& m, int32_t n, float& det, float& cond) {
    if (n > 10 || n < 1) return 1;
    const auto un = static_cast<size_t>(n);
    // The product of the row lengths has to be taken now, because elimination overwrites the rows.
    // It bounds the absolute determinant, so cond runs from 0 (nearly dependent rows) to 1
    // (perpendicular rows), apart from rounding.
    double lengths = 1;
    for (size_t i = 0; i < un; ++i) {
        double sum = 0;
        for (size_t j = 0; j < un; ++j) sum += static_cast<double>(m[i][j]) * m[i][j];
        lengths *= std::sqrt(sum);
    }
    std::array<size_t, 10> pivotrow{};
    double d = 1;
    for (size_t k = 0; k < un; ++k) {
        pivotrow[k] = k;
        size_t r = k;
        float best = std::fabs(m[k][k]);
        for (size_t i = k + 1; i < un; ++i) {
            if (std::fabs(m[i][k]) > best) {
                best = std::fabs(m[i][k]);
                r = i;
            }
        }
        if (best == 0) return -1;
        if (r != k) {
            std::swap(m[k], m[r]);
            pivotrow[k] = r;
            // Swapping two rows changes the sign of the determinant.
            d = -d;
        }
        const double p = m[k][k];
        d *= p;
        // With the pivot cell set to 1 first, the division below leaves 1/p in it, which is the
        // inverse's entry. p must already have been read.
        m[k][k] = 1;
        for (size_t j = 0; j < un; ++j) m[k][j] = static_cast<float>(m[k][j] / p);
        for (size_t i = 0; i < un; ++i) {
            if (i == k) continue;
            const double f = m[i][k];
            // Clearing the cell after saving f makes the loop below store -f/p here, again the
            // inverse's entry.
            m[i][k] = 0;
            for (size_t j = 0; j < un; ++j) m[i][j] = static_cast<float>(m[i][j] - f * m[k][j]);
        }
    }
    // Row swaps of the input become column swaps of the inverse, undone last to first. For
    // {{0,2},{4,0}} the rows are swapped, the reduction gives {{1/4,0},{0,1/2}}, and swapping the
    // columns gives the inverse {{0,1/4},{1/2,0}} with det -8.
    for (size_t k = un; k-- > 0;) {
        if (pivotrow[k] == k) continue;
        for (size_t i = 0; i < un; ++i) std::swap(m[i][k], m[i][pivotrow[k]]);
    }
    det = static_cast<float>(d);
    cond = lengths != 0 ? static_cast<float>(std::fabs(d) / lengths) : 0.0f;
    return 0;
}

bool invertmatrix(TMatrixx& cm) {
    GaussMatrix g{};
    // The block is the transpose of the row-vector form, with the constant row 0 0 1 at the
    // bottom; the read-back below uses the same layout.
    g[0] = {cm[0], cm[2], cm[4]};
    g[1] = {cm[1], cm[3], cm[5]};
    g[2] = {0, 0, 1};
    float det = 0;
    float cond = 0;
    if (GaussJordan(g, 3, det, cond) != 0) return false;
    const TMatrixx inverse{g[0][0], g[1][0], g[0][1], g[1][1], g[0][2], g[1][2]};
    // A tiny pivot passes the exact zero test but can overflow the quotients, so the result is
    // checked before cm is replaced.
    if (!IsFiniteMatrix(inverse)) return false;
    cm = inverse;
    return true;
}

TMatrixx TranslationMatrix(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }

namespace {

// Moves (x, y) to the origin, applies linear there and moves back, so (x, y) stays fixed. Scaling
// by 200 percent about (10, 20) gives {2, 0, 0, 2, -10, -20}, which maps (10, 20) to itself.
TMatrixx AboutPoint(float x, float y, const TMatrixx& linear) {
    return multiplicateMatrix(multiplicateMatrix(TranslationMatrix(-x, -y), linear), TranslationMatrix(x, y));
}

}  // namespace

TMatrixx Rotieren(float x, float y, float w) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(w)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(w)));
    return AboutPoint(x, y, {c, -s, s, c, 0, 0});
}

TMatrixx Vergroessern(float x, float y, float percent) {
    const float s = percent / 100.0f;
    return AboutPoint(x, y, {s, 0, 0, s, 0, 0});
}

TMatrixx Skew(float x, float y, float w1, float w2) {
    return AboutPoint(x, y, {1, static_cast<float>(std::tan(static_cast<double>(w1))),
                             static_cast<float>(std::tan(static_cast<double>(w2))), 1, 0, 0});
}

// The image is x' = 2x - px for a point at px: with x = 5, a point at 3 lands at 7.
TMatrixx Mirror(float x) { return AboutPoint(x, 0, {-1, 0, 0, 1, 0, 0}); }

TMatrixx Flip(float y) { return AboutPoint(0, y, {1, 0, 0, -1, 0, 0}); }

// The signs are the reverse of AboutPoint's, so the point that rotmatrix's linear part turns about
// becomes (-movx, -movy).
void MakeMatrixPointed(TMatrixx& rotmatrix, float movx, float movy) {
    rotmatrix = multiplicateMatrix(multiplicateMatrix(TranslationMatrix(movx, movy), rotmatrix),
                                   TranslationMatrix(-movx, -movy));
}

TMatrixx MakeRotMatrix(float wink, int32_t dragtextstartx, int32_t dragtextstarty, float zoom, float subx,
                       float suby) {
    // The pivot is the start point scaled by zoom and then shifted: start 100, zoom 0.5 and subx
    // 20 give 70. t holds its negative, which is why the last factor negates t again.
    const TMatrixx t = TranslationMatrix(-(static_cast<float>(dragtextstartx) * zoom + subx),
                                         -(static_cast<float>(dragtextstarty) * zoom + suby));
    const auto c = static_cast<float>(std::cos(static_cast<double>(wink)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(wink)));
    return multiplicateMatrix(multiplicateMatrix(t, {c, -s, s, c, 0, 0}), TranslationMatrix(-t[4], -t[5]));
}

TMatrixx MakeSkewMatrix(int32_t handle, const TRect& rre, int32_t dragtextstartx, int32_t dragtextstarty,
                        float zoom, float subx, float suby, bool nosub, int32_t viewheight) {
    // Height and width come from rre before any vertical flip, so nosub does not change their
    // sign.
    const auto h = static_cast<double>(rre.bottom - rre.top);
    const auto w = static_cast<double>(rre.right - rre.left);
    TRect r = rre;
    // This flip cancels the one in the computation of y below. With viewheight 800 and bottom 300,
    // nosub gives 800 - 500 = 300 before zoom, otherwise y starts from 500.
    if (nosub) {
        r.top = viewheight - rre.top;
        r.bottom = viewheight - rre.bottom;
    }
    // The left bottom corner serves handles 12 and 15; 13 needs the top edge and 14 the right edge
    // to stay in place.
    int32_t px = r.left;
    int32_t py = r.bottom;
    if (handle == 13) py = r.top;
    if (handle == 14) px = r.right;
    const float x = static_cast<float>(px) * zoom + subx;
    const float y = static_cast<float>(viewheight - py) * zoom + suby;
    TMatrixx s{1, 0, 0, 1, 0, 0};
    constexpr double kHalfPi = std::numbers::pi / 2;
    switch (handle) {
        // The dragtextstart values act as the drag's offset here, and for a positive h or w an
        // offset of 0 gives angle 0. With h = 100 and an x offset of 10, handle 12 gives about
        // 0.0997 and handle 13 about -0.0997.
        case 12: s[2] = static_cast<float>(std::atan2(h, -static_cast<double>(dragtextstartx)) - kHalfPi); break;
        case 13: s[2] = static_cast<float>(std::atan2(-h, -static_cast<double>(dragtextstartx)) + kHalfPi); break;
        case 14: s[1] = static_cast<float>(std::atan2(static_cast<double>(dragtextstarty), w)); break;
        case 15: s[1] = static_cast<float>(std::atan2(-static_cast<double>(dragtextstarty), w)); break;
        default: break;
    }
    return multiplicateMatrix(multiplicateMatrix(TranslationMatrix(-x, -y), s), TranslationMatrix(x, y));
}

void TransFormPointInt(int32_t& rx1, int32_t& ry1, const TMatrixx& m) {
    // Both inputs are copied first, since ry1 also depends on the old rx1.
    const auto x = static_cast<double>(rx1);
    const auto y = static_cast<double>(ry1);
    const auto nx = static_cast<float>(x * m[0] + y * m[2] + m[4]);
    const auto ny = static_cast<float>(x * m[1] + y * m[3] + m[5]);
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    rx1 = static_cast<int32_t>(std::nearbyint(nx));
    ry1 = static_cast<int32_t>(std::nearbyint(ny));
}

bool IsFiniteMatrix(const TMatrixx& m) {
    for (const float v : m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace halvora
