// Geometry of the image frame. Pixel moves of every depth go through the single-pixel calls.
#include "imageeditor/geometry.h"

#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace halvora {

namespace {

// A new picture of width x height in d's depth and palette.
dib Like(const dib& d, int32_t width, int32_t height) {
    dib out;
    // An empty source or a size below 1 gives an empty picture, which the callers test through poi
    // before they write a pixel.
    if (d.poi == nullptr || width < 1 || height < 1) return out;
    const int32_t bits = DibBitCount(d);
    // Up to 8 bits the palette is copied with its full entry count, for example 1 << 4 = 16
    // colours at 4 bits. Deeper pictures get none.
    newdib(out, width, height, bits, bits <= 8 ? d.pmi->bmiColors.data() : nullptr, bits <= 8 ? 1 << bits : 0);
    return out;
}

// Walks the target and asks sourceOf where each pixel comes from, so no target pixel is left
// unset. The coordinates are not checked here: sourceOf has to stay inside d for every target
// position.
template <typename Map>
dib Remap(const dib& d, int32_t width, int32_t height, Map sourceOf) {
    dib out = Like(d, width, height);
    if (out.poi == nullptr) return out;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const auto [sx, sy] = sourceOf(x, y);
            setpixel(out, x, y, getpixel(d, sx, sy));
        }
    return out;
}

// Under the default rounding mode halves go to the even neighbour: 0.5 becomes 0 and 1.5 becomes
// 2.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Without a selection the whole picture is replaced by its mirror image. With one, the selection
// is first made floating and only the floating pictures are mirrored. A mirror image that cannot
// be made leaves the old picture in place.
void Flip(ImageFrame& f, dib (*mirror)(const dib&)) {
    if (!f.selaktiv) {
        dib m = mirror(f.di);
        if (m.poi != nullptr) f.di = std::move(m);
        f.Notify(f.hooks.repaint);
        return;
    }
    if (!f.DragingNotFinished) f.MakeSelectionDragable();
    // The selection could not be made floating, so there is nothing to mirror and the picture
    // stays as it is.
    if (!f.DragingNotFinished) return;
    dib m1 = mirror(f.dragdi1);
    if (m1.poi != nullptr) f.dragdi1 = std::move(m1);
    if (f.dragSel) {
        dib m2 = mirror(f.dragdi2);
        if (m2.poi != nullptr) f.dragdi2 = std::move(m2);
    }
    // FloatLeft and FloatTop are in picture pixels, while the drawing call is given paint-box
    // pixels, hence the conversion.
    f.DrawDragedDib(f.ToPaintBox(f.FloatLeft), f.ToPaintBox(f.FloatTop), true, true);
    f.UpdateSelddib();
    f.Notify(f.hooks.repaint);
}

}  // namespace

dib MirrorDibH(const dib& d) {
    const int32_t w = DibWidth(d);
    // In a row of five, target 0 reads source 4 and the middle pixel 2 reads itself.
    return Remap(d, w, DibHeight(d), [w](int32_t x, int32_t y) { return std::pair{w - 1 - x, y}; });
}

dib MirrorDibV(const dib& d) {
    const int32_t h = DibHeight(d);
    return Remap(d, DibWidth(d), h, [h](int32_t x, int32_t y) { return std::pair{x, h - 1 - y}; });
}

void FlipH(ImageFrame& f) { Flip(f, MirrorDibH); }
void FlipV(ImageFrame& f) { Flip(f, MirrorDibV); }

// The lambda is the inverse of the formula below, since Remap asks from the target's side. For a 4
// x 3 picture the result is 3 x 4, and its top left pixel reads old (3, 0), the former top right
// corner.
dib RotLeft(const dib& d) {
    const int32_t w = DibWidth(d);
    // new(y, w - 1 - x) = old(x, y)
    return Remap(d, DibHeight(d), w, [w](int32_t X, int32_t Y) { return std::pair{w - 1 - Y, X}; });
}

// Width and height change places as in RotLeft. For a 4 x 3 picture the new top left pixel reads
// old (0, 2), the former bottom left corner.
dib RotRight(const dib& d) {
    const int32_t h = DibHeight(d);
    // new(h - 1 - y, x) = old(x, y)
    return Remap(d, h, DibWidth(d), [h](int32_t X, int32_t Y) { return std::pair{Y, h - 1 - X}; });
}

dib Rot180(const dib& d) {
    const int32_t w = DibWidth(d), h = DibHeight(d);
    return Remap(d, w, h, [w, h](int32_t x, int32_t y) { return std::pair{w - 1 - x, h - 1 - y}; });
}

// Turns the four corners about the centre to find the size of the result, then fetches the nearest
// source pixel for each target pixel. Going from target to source avoids the holes that pushing
// source pixels forward would leave.
dib DibRotxxx(const dib& d, double winkel, int32_t richt, uint32_t col2, bool intp) {
    (void)intp;
    if (d.poi == nullptr) return {};
    const double a = (richt == 1 ? -winkel : winkel) * std::numbers::pi / 180;
    const double s = std::sin(a), c = std::cos(a);
    const int32_t w = DibWidth(d), h = DibHeight(d);
    // Halves are split so that they add up to the full size when it is odd: a width of 5 runs from
    // -2 to 3.
    const int32_t cornersX[4] = {w - w / 2, w - w / 2, -(w >> 1), -(w >> 1)};
    const int32_t cornersY[4] = {-(h >> 1), h - h / 2, h - h / 2, -(h >> 1)};
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t x = Round(cornersX[i] * c - cornersY[i] * s), y = Round(cornersX[i] * s + cornersY[i] * c);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // A 4 x 2 picture turned by 90 degrees has corners from -1 to 1 across and from -2 to 2 down,
    // which makes the result 2 x 4.
    const int32_t W = maxX - minX, H = maxY - minY;
    dib out = Like(d, W, H);
    if (out.poi == nullptr) return out;
    for (int32_t Y = 0; Y < H; ++Y) {
        const double dy = Y - (H >> 1);
        for (int32_t X = 0; X < W; ++X) {
            const double dx = X - (W >> 1);
            const int32_t x = Round(dx * c - dy * s) + (w >> 1), y = Round(dx * s + dy * c) + (h >> 1);
            // Target pixels whose source lies outside the picture take col2, which must be a pixel
            // value of d's own depth: a palette index in paletted pictures.
            setpixel(out, X, Y, x >= 0 && y >= 0 && x < w && y < h ? getpixel(d, x, y) : col2);
        }
    }
    return out;
}

dib Resize(const ImageFrame& f, int32_t breit, int32_t hoch, bool interpol) {
    return ResizePicture(f.di, breit, hoch, interpol, {.oneBitRowsFromTop = true, .zeroToOne = false});
}

dib AddBorders(const ImageFrame& f, int32_t top, int32_t bottom, int32_t left, int32_t right) {
    // Summed in 64 bits, so that large borders are rejected by the next test instead of
    // overflowing. Negative borders crop: left = -10 makes the picture 10 narrower, and column 0
    // then reads source column 10.
    const int64_t w = static_cast<int64_t>(left) + DibWidth(f.di) + right, h = static_cast<int64_t>(top) + DibHeight(f.di) + bottom;
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return {};
    return NewCanvas(f.di, static_cast<int32_t>(w), static_cast<int32_t>(h), left, top, f.col2);
}

// links and oben say where the old top left corner lands on the new canvas, and may be negative.
// Whatever the old picture does not cover becomes col2.
dib NewCanvas(const dib& d, int32_t breit, int32_t hoch, int32_t links, int32_t oben, uint32_t col2) {
    dib out = Like(d, breit, hoch);
    if (out.poi == nullptr) return out;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    for (int32_t y = 0; y < hoch; ++y)
        for (int32_t x = 0; x < breit; ++x) {
            const int64_t sx = static_cast<int64_t>(x) - links, sy = static_cast<int64_t>(y) - oben;
            const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
            setpixel(out, x, y, inside ? getpixel(d, static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : col2);
        }
    return out;
}

// Pushes each pixel of from to its new place in the frame's picture. from must be a separate copy,
// because the target area is filled with col2 before the first pixel is read. Other depths, an
// empty picture or a different size return without a change.
void Perspektive(ImageFrame& f, const dib& from, int32_t stark, bool horz, bool persp) {
    dib& d = f.di;
    if (d.poi == nullptr || DibBitCount(d) != 24 || from.poi == nullptr) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    if (DibWidth(from) != w || DibHeight(from) != h) return;
    auto selected = [&](int32_t x, int32_t y) { return !f.selaktiv || getpixel(f.seldib, x, y) == 1; };
    f.progress().step(0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (selected(x, y)) setpixel(d, x, y, f.col2);
    // One-pixel-wide or -high pictures have no squeeze to spread (the divisors w - 1, h - 1 are 0).
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t tx = x, ty = y;
            if (persp && horz) {
                // k is the squeeze of this column in percent. A positive stark raises it from 0 at
                // the left edge to stark at the right; a negative one starts at -stark on the left
                // and falls to 0.
                const int32_t k = w < 2 ? 0 : (stark >= 0 ? stark * x / (w - 1) : stark * (x - w + 1) / (w - 1));
                // Rows draw in towards the middle row: with k = 50, a pixel 40 rows from the
                // middle lands 20 rows from it.
                ty = (100 - k) * (y - (h >> 1)) / 100 + (h >> 1);
            } else if (persp) {
                const int32_t k = h < 2 ? 0 : (stark >= 0 ? stark * y / (h - 1) : -stark * (h - y - 1) / (h - 1));
                tx = (100 - k) * (x - (w >> 1)) / 100 + (w >> 1);
            } else if (horz) {
                const int32_t l = stark * w / 100;
                // Rows shift from + l / 2 at the top to about - l / 2 at the bottom. With w = 200,
                // h = 100 and stark = 20, l is 40: row 0 moves by 20, row 50 by 0 and row 99 by
                // -19.
                tx = x + l / 2 - y * l / h;
            } else {
                const int32_t m = stark * w / 100;
                ty = y + m / 2 - x * m / w;
            }
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            // The selection limits where pixels may land, not where they come from, so unselected
            // parts can be drawn into it.
            if (!selected(tx, ty)) continue;
            setpixel(d, tx, ty, getpixel(from, x, y));
        }
        f.RowProgress(y, h);
    }
    f.progress().step(0);
}

// Works from target to source, unlike Perspektive, so the area needs no filling beforehand. from
// must still be a separate copy, or later pixels would read ones already changed.
void Woelben(ImageFrame& f, const dib& from, double wert, bool horz, bool vert) {
    dib& d = f.di;
    if (d.poi == nullptr || DibBitCount(d) != 24 || from.poi == nullptr) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    if (DibWidth(from) != w || DibHeight(from) != h) return;
    // The source index along one axis; a one-pixel axis (centre 0) maps onto itself.
    auto source = [wert](int32_t v, int32_t size) {
        const int32_t c = size >> 1;
        if (c == 0) return 0;
        // The distance from the centre is scaled to 0..1, bent by wert and scaled back; the next
        // line puts it on the same side of the centre again.
        const int32_t fv = static_cast<int32_t>(c * power(std::abs(v - c) / static_cast<double>(c), wert));
        // The clamp matters for even sizes, where c + fv can equal size: 100 + 100 is one past the
        // last index of 200 pixels.
        return std::clamp(v < c ? c - fv : c + fv, 0, size - 1);
    };
    f.progress().step(0);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t row = vert ? source(y, h) : y;
        for (int32_t x = 0; x < w; ++x) {
            if (f.selaktiv && getpixel(f.seldib, x, y) != 1) continue;
            setpixel(d, x, y, getpixel(from, horz ? source(x, w) : x, row));
        }
        f.RowProgress(y, h);
    }
    f.progress().step(0);
}

bool TakeNewPicture(ImageFrame& f, dib picture) {
    // Tested before the undo level is saved, so a picture that could not be made does not push out
    // an older level.
    if (picture.poi == nullptr) {
        f.MemoryMessage();
        return false;
    }
    f.SaveForUndo();
    return f.ReplacePicture(std::move(picture));
}

}  // namespace halvora
