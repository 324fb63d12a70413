/*
 * Follows a drag of the selection frame from press to release. While the pointer moves, the
 * functions derive a rectangle, centre, angle or preview matrix from the press state and the
 * current pointer, not from the previous step, so errors do not add up. SelectionReleaseMatrix
 * then turns the last preview into one matrix in page points, where y grows upward. The pointer
 * should go through ConstrainPointer first in both phases, so that the result matches the preview.
 */
#include "edit/gestures/selection_drag.h"

#include "edit/objects/hit_geometry.h"
#include "pdf/content/matrix_maths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace halvora {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int32_t RoundInt(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The anchor of a resize: the corner or edge opposite the handle.
PixelPoint Anchor(int32_t handle, const TRect& r) {
    // An edge handle changes one axis only. The scale on the other axis is 1, so either end would
    // do there.
    switch (handle) {
        case 1:
        case 5:
        case 7: return {r.right, r.bottom};
        case 2:
        case 8: return {r.left, r.bottom};
        case 3:
        case 6: return {r.right, r.top};
        default: return {r.left, r.top};
    }
}

// Moves the point to the origin, applies the linear part and moves it back, which leaves (x, y)
// itself fixed.
TMatrixx AboutPagePoint(const TMatrixx& linear, float x, float y) {
    return multiplicateMatrix(multiplicateMatrix(TranslationMatrix(-x, -y), linear), TranslationMatrix(x, y));
}

}  // namespace

PixelPoint ConstrainPointer(const SelectionDrag& d, DragKeys keys, PixelPoint p) {
    // Shift is tested first and wins when both keys are held.
    if (keys.shift) return {p.x, d.press.y};
    if (keys.ctrl) return {d.press.x, p.y};
    return p;
}

TRect AspectResize(int32_t handle, const TRect& start, const TRect& rect) {
    const int32_t w0 = start.right - start.left + 1, h0 = start.bottom - start.top + 1;
    if (w0 <= 0 || h0 <= 0) return rect;
    int32_t w = rect.right - rect.left + 1;
    const int32_t hn = rect.bottom - rect.top + 1;
    // For a start of 100 by 50 pixels dragged to 150 by 60, the width asks for a height of 75,
    // which is more than 60, so the result is 150 by 75. Dragged to 150 by 100, the height leads
    // and the width becomes 200.
    int32_t h = RoundInt(static_cast<double>(w) * h0 / w0);
    if (hn > h) {
        h = hn;
        w = RoundInt(static_cast<double>(h) * w0 / h0);
    }
    // w and h count pixels with both edges, as w0 and h0 do: the far edge lies w - 1 away, so
    // that a corner not moved leaves the rectangle as it was.
    const int32_t dw = w - 1, dh = h - 1;
    switch (handle) {
        case 1: return {start.right - dw, start.bottom - dh, start.right, start.bottom};
        case 2: return {start.left, start.bottom - dh, start.left + dw, start.bottom};
        case 3: return {start.right - dw, start.top, start.right, start.top + dh};
        case 4: return {start.left, start.top, start.left + dw, start.top + dh};
        default: return rect;
    }
}

TRect DraggedRect(const SelectionDrag& d, PixelPoint p, bool alt) {
    const int32_t dx = p.x - d.press.x, dy = p.y - d.press.y;
    const TRect& s = d.start;
    TRect r = s;
    // Moves and edge handles return at once; only the corners go on to the proportion step.
    // Nothing sorts the edges, so a handle pulled past the opposite side gives a rectangle with
    // right less than left, which the release turns into a mirroring scale.
    switch (d.handle) {
        case 0:
        case 9: return {s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
        case 1: r = {s.left + dx, s.top + dy, s.right, s.bottom}; break;
        case 2: r = {s.left, s.top + dy, s.right + dx, s.bottom}; break;
        case 3: r = {s.left + dx, s.top, s.right, s.bottom + dy}; break;
        case 4: r = {s.left, s.top, s.right + dx, s.bottom + dy}; break;
        case 5: return {s.left, s.top + dy, s.right, s.bottom};
        case 6: return {s.left, s.top, s.right, s.bottom + dy};
        case 7: return {s.left + dx, s.top, s.right, s.bottom};
        case 8: return {s.left, s.top, s.right + dx, s.bottom};
        default: return s;
    }
    return alt ? r : AspectResize(d.handle, s, r);
}

PixelPoint MovedCentre(const SelectionDrag& d, PixelPoint p) {
    // Adds the pointer's offset instead of taking its position, so the centre does not jump when
    // the press was slightly beside it.
    return {d.rotcentre.x + p.x - d.press.x, d.rotcentre.y + p.y - d.press.y};
}

std::optional<float> RotationAngle(PixelPoint centre, PixelPoint press, PixelPoint p, bool alt) {
    const double sx = press.x - centre.x, sy = press.y - centre.y;
    const double px = p.x - centre.x, py = p.y - centre.y;
    const double slen = std::hypot(sx, sy), plen = std::hypot(px, py);
    if (slen == 0 || plen == 0) return std::nullopt;
    // The press direction measured all round from straight up.
    double a0 = std::acos(std::clamp(-sy / slen, -1.0, 1.0));
    // acos covers only half a turn. A press right of the centre takes the other half, so a0 runs
    // counterclockwise from straight up.
    if (press.x > centre.x) a0 = kTwoPi - a0;
    // The unsigned angle between the two directions, 0 to pi. Rounding can push the quotient just
    // past 1, where acos would give NaN, hence the clamp.
    auto w = static_cast<float>(std::acos(std::clamp((sx * px + sy * py) / (slen * plen), -1.0, 1.0)));
    if (!alt) SnapWink(w);
    // Tells on which side of the press direction the pointer lies. With the press straight above
    // the centre, a0 is 0 and the sign is that of px: a pointer to the right gives pi / 2, one to
    // the left 3 pi / 2. Snapping comes before this, so it acts alike on both sides.
    if (std::cos(a0) * px - std::sin(a0) * py < 0) w = static_cast<float>(kTwoPi - w);
    return w;
}

std::string AngleText(float w) {
    double d = w * 180.0 / std::numbers::pi;
    // A turn of 270 degrees is shown as -90.00.
    if (d > 180) d -= 360;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f\u00B0", d);
    return text;
}

TMatrixx RotationPreviewMatrix(float w, PixelPoint centre) { return MakeRotMatrix(-w, centre.x, centre.y, 1, 0, 0); }

TMatrixx SkewPreviewMatrix(int32_t handle, const TRect& rre, PixelPoint press, PixelPoint p) {
    // In pixels y grows downward: the offset goes in reversed and the edges stay unflipped.
    return MakeSkewMatrix(handle, rre, press.x - p.x, press.y - p.y, 1, 0, 0, true, 0);
}

TTextMarkInt TransformQuad(const TTextMarkInt& q, const TMatrixx& m) {
    TTextMarkInt out = q;
    TransFormPointInt(out.x1, out.y1, m);
    TransFormPointInt(out.x2, out.y2, m);
    TransFormPointInt(out.x3, out.y3, m);
    TransFormPointInt(out.x4, out.y4, m);
    return out;
}

std::optional<TMatrixx> SelectionReleaseMatrix(const SelectionRelease& r) {
    const SelectionDrag& d = r.drag;
    const ViewGeometry& v = r.view;
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!(v.z > 0) || !std::isfinite(v.z)) return std::nullopt;
    const float k = 1.0f / v.z;
    TMatrixx m = kIdentityMatrix;
    switch (d.handle) {
        case 0:
        case 9:
            // The snap offset is added in pixels before scaling, and y changes sign because page
            // points grow upward. At z = 2, a move of 40 right and 20 down gives 20 and -10
            // points.
            m = TranslationMatrix(static_cast<float>(r.pointer.x - d.press.x + r.snap.x) * k,
                                  -static_cast<float>(r.pointer.y - d.press.y + r.snap.y) * k);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: {
            // These are distances between edges, without the extra pixel that AspectResize counts.
            // A width going from 100 to 150 scales by 1.5, and one going to -50 by -0.5, which
            // mirrors.
            const int32_t w0 = d.start.right - d.start.left, h0 = d.start.bottom - d.start.top;
            const int32_t w = r.last.right - r.last.left, h = r.last.bottom - r.last.top;
            // No scale can be formed to or from no extent: the objects stay as they are.
            if (w0 == 0 || h0 == 0 || w == 0 || h == 0) return std::nullopt;
            const PixelPoint a = Anchor(d.handle, r.last);
            const TMatrixx scale{static_cast<float>(static_cast<double>(w) / w0), 0, 0,
                                 static_cast<float>(static_cast<double>(h) / h0), 0, 0};
            // Scaling about the opposite corner or edge keeps it in place on the page.
            m = AboutPagePoint(scale, PageX(v, static_cast<float>(a.x)), PageY(v, static_cast<float>(a.y)));
            break;
        }
        case 11: {
            if (!r.wink) return std::nullopt;
            // wink runs clockwise on the screen, while a positive angle in page space runs
            // counterclockwise, so the full turn less wink is used. For pi / 2 this gives c = 0
            // and s = -1, which sends a point right of the centre to below it.
            const double a = kTwoPi - *r.wink;
            const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
            m = AboutPagePoint({c, s, -s, c, 0, 0}, PageX(v, static_cast<float>(d.rotcentre.x)),
                               PageY(v, static_cast<float>(d.rotcentre.y)));
            break;
        }
        case 12:
        case 13:
        case 14:
        case 15:
            // In page points the offset goes in as pointer minus press, the reverse of
            // SkewPreviewMatrix, along with the real scale, page origin and height.
            m = MakeSkewMatrix(d.handle, r.last, r.pointer.x - d.press.x, r.pointer.y - d.press.y, k, v.apagefx,
                               v.apagefy, false, v.height);
            break;
        default: return std::nullopt;  // the centre was moved, or no handle
    }
    // The inversion is tried on a copy so that m is returned as built. A matrix without an inverse
    // would flatten the objects.
    TMatrixx check = m;
    if (!IsFiniteMatrix(m) || !invertmatrix(check)) return std::nullopt;
    return m;
}

bool TogglesRotateMode(int32_t handle, const TRect& start, const TRect& last) {
    const bool same = start.left == last.left && start.top == last.top && start.right == last.right &&
                      start.bottom == last.bottom;
    // DraggedRect returns the start rectangle for handles 10 to 15, so an unchanged rectangle does
    // not show there that the pointer stayed still.
    return same && (handle < 10 || handle > 15);
}

// Halving the extent avoids the sum of two edges, which could overflow. The half is cut toward
// left and top: 10 to 15 gives 12.
PixelPoint RectCentre(const TRect& r) { return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2}; }

}  // namespace halvora
