// Picture effects of the image frame.
#include "imageeditor/effects.h"

#include "imageeditor/bordered_copy.h"
#include "platform/dib/dib_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace halvora {

namespace {

// With no active selection the whole picture counts. Otherwise the mask seldib decides, read at
// the same coordinates as the picture, where 1 means selected.
bool Selected(const ImageFrame& f, int32_t x, int32_t y) { return !f.selaktiv || getpixel(f.seldib, x, y) == 1; }

// Channel totals over 25 pixels, at most 25 * 255 = 6375 each. Weighted by 30, 59 and 11 they
// reach at most 637,500, well inside int32_t.
struct Sums {
    int32_t r = 0, g = 0, b = 0;
};

// Adds up the 5 by 5 window centred on (x, y), the pixel itself included. At the picture's edge
// the window reaches two pixels outside, so `work` must be the bordered copy and not the picture.
// The bytes lie in the order blue, green, red.
Sums Neighbourhood(const dib& work, int32_t x, int32_t y) {
    Sums s;
    for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
            const uint8_t* p = WorkPixel(work, x + dx, y + dy);
            s.b += p[0];
            s.g += p[1];
            s.r += p[2];
        }
    }
    return s;
}

// The three neighbourhood filters: undo level, true colour only, the work copy, then fn on every
// (selected) pixel with its sums and its bytes.
template <typename Fn>
void NeighbourhoodFilter(ImageFrame& f, Fn fn) {
    f.progress().step(0);
    f.SaveForUndo();
    if (f.di.poi == nullptr || DibBitCount(f.di) != 24) return;
    // The sums are read from this copy while the results go into f.di. Reading from f.di instead
    // would mix already filtered pixels into the windows of their neighbours.
    const dib work = BorderedCopy(f);
    if (work.poi == nullptr) {
        f.MemoryMessage(true);
        f.progress().step(0);
        return;
    }
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = f.di.TopRow(y);
        for (int32_t x = 0; x < w; ++x)
            if (Selected(f, x, y)) fn(Neighbourhood(work, x, y), row + 3 * x);
        f.RowProgress(y, h);
    }
    f.progress().step(0);
}

}  // namespace

// The shadow is the selection's shape moved by (px, py), painted only where it falls outside the
// selection. trans is the old picture's share in percent: 0 covers fully, 100 leaves the pixel as
// it was. blur is the width, in percent of the way from centre to edge, of the outer zone that
// fades out. Only 24-bit pictures are blended; at other depths `color` goes to setpixel unchanged.
void DrawShadow(ImageFrame& f, int32_t px, int32_t py, int32_t trans, int32_t blur, uint32_t color) {
    if (!f.selaktiv || f.di.poi == nullptr) return;
    const SelRect& s = f.selrect;
    const int32_t hw = std::abs(s.Right - s.Left) / 2, hh = std::abs(s.Bottom - s.Top) / 2;
    // The centre of the moved shadow, not of the selection; the fading is measured from here.
    const int32_t cx = s.Left + px + hw, cy = s.Top + py + hh;
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    const bool trueColour = DibBitCount(f.di) == 24;
    const int32_t rows = s.Bottom - s.Top;
    f.progress().step(0);
    for (int32_t y = s.Top + py; y <= s.Bottom + py; ++y) {
        for (int32_t x = s.Left + px; x <= s.Right + px; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            // A pixel that is itself selected stays uncovered, so the shadow seems to lie behind
            // the selection. The second test looks back by the offset to see whether the pixel
            // casting the shadow here is selected.
            if (getpixel(f.seldib, x, y) == 1 || getpixel(f.seldib, x - px, y - py) != 1) continue;
            if (!trueColour) {
                setpixel(f.di, x, y, color);
                continue;
            }
            // The distance from the centre, from 0 to 100 at the edge. It stays 0, and so unfaded,
            // when the selection has no half width or half height to divide by.
            int32_t a = 0;
            if (hw != 0 && hh != 0) {
                const int32_t dx = std::abs(cx - x), dy = std::abs(cy - y);
                const int32_t c1 = dx * 100 / hw, c2 = dy * 100 / hh;
                const int32_t r = static_cast<int32_t>(std::nearbyint(std::sqrt(double(dx) * dx + double(dy) * dy))) * 100 /
                                  std::max(hw, hh);
                // blur also mixes a rectangular distance with a round one. With hw 50, hh 20, dx
                // 25, dy 10 and blur 50, c1 and c2 are 50, r is 27 * 100 / 50 = 54 and a becomes
                // 52. The cap is needed at the corners, where r exceeds 100.
                a = std::min(100, ((100 - blur) * std::max(c1, c2) + blur * r) / 100);
            }
            // A blur of 0 leaves no fading band (and no division by it).
            const int32_t fade = blur > 0 && a > 100 - blur ? (a - (100 - blur)) * 100 / blur : 0;
            const uint32_t old = getpixel(f.di, x, y);
            uint32_t out = 0;
            // Each channel is blended twice: fade draws the shadow colour towards the old pixel,
            // then trans mixes the old pixel in again. With colour 0, old value 200, fade 50 and
            // trans 20, sv is 100 and the result is (80 * 100 + 20 * 200) / 100 = 120.
            for (int sh = 0; sh < 24; sh += 8) {
                const int32_t pv = static_cast<int32_t>(old >> sh & 0xFF), cv = static_cast<int32_t>(color >> sh & 0xFF);
                const int32_t sv = ((100 - fade) * cv + fade * pv) / 100;
                out |= static_cast<uint32_t>(((100 - trans) * sv + trans * pv) / 100) << sh;
            }
            setpixel(f.di, x, y, out);
        }
        // Progress over the shadow's rows; a one-row selection has none in between.
        if (rows > 0) f.progress().step(std::clamp((y - s.Top - py) * 100 / rows, 0, 100));
    }
    f.progress().step(0);
}

// Shades a bevel along the inside of the selection's bounding rectangle: left and top get the
// lighter half of `color`, right and bottom the darker half. Unless `solid` is set, the shading
// fades into the picture towards the inner edge of the band. Only selected pixels change.
void Buttonize(ImageFrame& f, int32_t px, int32_t trans, bool solid, uint32_t color) {
    if (!f.selaktiv || f.di.poi == nullptr || DibBitCount(f.di) != 24) return;
    const SelRect& s = f.selrect;
    const int32_t a = std::abs(s.Right - s.Left), b = std::abs(s.Bottom - s.Top);
    // A band of width 0, or a selection one pixel wide or high, has no bevel to shade.
    if (px <= 0 || a == 0 || b == 0) return;
    const int32_t cx = s.Left + (a >> 1), cy = s.Top + (b >> 1);
    // The height of the top and bottom bands, scaled to the selection's proportions so that the
    // bands meet on its diagonals. With px 10, a 100 and b 50, q is 5; with px 4, a 100 and b 10
    // it rounds to 0, which the code below has to allow for.
    const int32_t q = static_cast<int32_t>(std::nearbyint(static_cast<double>(px) * b / a));
    const int32_t R = static_cast<int32_t>(color & 0xFF), G = static_cast<int32_t>(color >> 8 & 0xFF),
                  B = static_cast<int32_t>(color >> 16 & 0xFF);
    f.progress().step(0);
    for (int32_t y = s.Top; y <= s.Bottom; ++y) {
        for (int32_t x = s.Left; x <= s.Right; ++x) {
            if (getpixel(f.seldib, x, y) != 1) continue;
            const bool inLeft = x - s.Left <= px, inRight = s.Right - x <= px;
            const bool inTop = q > 0 && y - s.Top <= q, inBottom = q > 0 && s.Bottom - y <= q;
            if (!inLeft && !inRight && !inTop && !inBottom) continue;
            int32_t w = 0, v = 0;
            // Brings both distances from the centre to the scale of the longer side, so that w ==
            // v on the diagonals and v < w in the top and bottom triangles. With a 100 and b 50, a
            // pixel 20 below and 30 beside the centre has w 40 and v 30 and belongs to the bottom.
            if (b < a) {
                w = std::abs(y - cy) * a / b;
                v = std::abs(x - cx);
            } else {
                w = std::abs(y - cy);
                v = std::abs(x - cx) * b / a;
            }
            const int32_t dl = x - s.Left, dr = s.Right - x, dt = y - s.Top, db = s.Bottom - y;
            // left and top rise from half of k at the outer edge to k at the inner one; right and
            // bottom rise from 0 to half of k. With k 200, px 10 and a distance of 4, left gives
            // 200 - 60 = 140 and right 200 - 160 = 40.
            auto left = [&](int32_t k) { return k - k * (px - dl) / (2 * px); };
            auto right = [&](int32_t k) { return k - (2 * px - dr) * k / (2 * px); };
            // A top and bottom band of width 0 (a wide, flat selection) shades nothing.
            auto top = [&](int32_t k) { return q == 0 ? k : k - k * (q - dt) / (2 * q); };
            auto bottom = [&](int32_t k) { return q == 0 ? k : k - (2 * q - db) * k / (2 * q); };
            auto vertical = [&](int32_t d) { return q == 0 ? 0 : d * 100 / q; };
            // Only the upper right and lower left corners need averaging, because a light side
            // meets a dark one there. At the other two corners both sides follow the same shading.
            const bool diagonal = w == v && ((x > cx && y < cy) || (y > cy && x < cx));
            const int32_t channel[3] = {R, G, B};
            int32_t shade[3] = {0, 0, 0}, weight = 0;
            for (int c = 0; c < 3; ++c) {
                const int32_t k = channel[c];
                if (diagonal && inLeft) {
                    shade[c] = (left(k) + bottom(k)) >> 1;
                    weight = dl * 100 / px;
                } else if (diagonal && inRight) {
                    shade[c] = (right(k) + top(k)) >> 1;
                    weight = dr * 100 / px;
                } else if (v < w) {
                    shade[c] = inTop ? top(k) : bottom(k);
                    weight = vertical(inTop ? dt : db);
                } else {
                    shade[c] = inLeft ? left(k) : right(k);
                    weight = (inLeft ? dl : dr) * 100 / px;
                }
            }
            // weight is the old picture's share, 0 at the outer edge and 100 at the inner.
            // Clearing it gives the band the same strength across its width, leaving only trans.
            if (solid) weight = 0;
            const int32_t t = std::min(100, weight + trans);
            const uint32_t old = getpixel(f.di, x, y);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                const int32_t pv = static_cast<int32_t>(old >> (8 * c) & 0xFF);
                out |= static_cast<uint32_t>(std::clamp((shade[c] * (100 - t) + pv * t) / 100, 0, 255)) << (8 * c);
            }
            setpixel(f.di, x, y, out);
        }
        f.RowProgress(y - s.Top, b + 1);
    }
    f.progress().step(0);
}

// Gives each tile of breit by hoch pixels the colour of its top left pixel. This works in place
// because that pixel is only ever overwritten with its own value. Palette pictures copy indices,
// so the palette stays as it is.
void MosaikEffekt(ImageFrame& f, int32_t breit, int32_t hoch) {
    dib& d = f.di;
    if (d.poi == nullptr || breit < 1 || hoch < 1) return;
    const int32_t w = DibWidth(d), h = DibHeight(d), bits = DibBitCount(d);
    f.progress().step(0);
    if (bits == 8 || bits == 24) {
        const int32_t n = bits / 8;
        for (int32_t y = 0; y < h; ++y) {
            // Integer division finds the tile's first row: with hoch 8, row 19 takes its colours
            // from row 16.
            const uint8_t* first = d.TopRow(y / hoch * hoch);
            uint8_t* row = d.TopRow(y);
            uint8_t colour[3] = {first[0], n == 3 ? first[1] : uint8_t{0}, n == 3 ? first[2] : uint8_t{0}};
            for (int32_t x = 0; x < w; ++x) {
                if (!Selected(f, x, y)) continue;
                if (x % breit == 0) std::copy(first + n * x, first + n * x + n, colour);
                std::copy(colour, colour + n, row + n * x);
            }
            f.RowProgress(y, h);
        }
    } else {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
                if (Selected(f, x, y)) setpixel(d, x, y, getpixel(d, x / breit * breit, y / hoch * hoch));
            f.RowProgress(y, h);
        }
    }
    f.progress().step(0);
}

// Darkens dark surroundings: where the mean luminance of the window is below 96, the pixel becomes
// half the window's mean colour. The divisor 2500 is 25 pixels times the weight total of 100. For
// a uniform value of 80 the sums are 2000, and 2000 / 50 writes 40.
void DibErodeFilter(ImageFrame& f) {
    NeighbourhoodFilter(f, [](const Sums& s, uint8_t* p) {
        if ((30 * s.r + 59 * s.g + 11 * s.b) / 2500 >= 96) return;
        p[0] = static_cast<uint8_t>(s.b / 50);
        p[1] = static_cast<uint8_t>(s.g / 50);
        p[2] = static_cast<uint8_t>(s.r / 50);
    });
}

void DibDilateFilter(ImageFrame& f) {
    NeighbourhoodFilter(f, [](const Sums& s, uint8_t* p) {
        const int32_t sum = 30 * s.r + 59 * s.g + 11 * s.b;
        if (sum / 2500 <= 160) return;
        // Dividing by 2000 instead of 2500 brightens the mean by a quarter: a mean of 180 gives
        // 225, and from 204 upwards the result is 255. One value goes into all three channels, so
        // the changed pixels turn grey.
        p[0] = p[1] = p[2] = static_cast<uint8_t>(std::min(255, sum / 2000));
    });
}

void AddNoise(ImageFrame& f, int32_t stark, int32_t wahrs) {
    dib& d = f.di;
    if (d.poi == nullptr || DibBitCount(d) != 24) return;
    const int32_t w = DibWidth(d), h = DibHeight(d);
    f.progress().step(0);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = d.TopRow(y);
        for (int32_t x = 0; x < w; ++x) {
            // wahrs is the chance in percent that a pixel is changed. Unselected pixels draw no
            // random number, so the selection also affects which numbers the later pixels get.
            if (!Selected(f, x, y) || f.Random(100) >= wahrs) continue;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uint8_t>(std::clamp(row[3 * x + c] + f.Random(stark) - stark / 2, 0, 255));
        }
        f.RowProgress(y, h);
    }
    f.progress().step(0);
}

// Replaces a pixel by the mean of its window when at least one channel differs from that mean by
// more than grenze. With red 200, a mean of 120 and grenze 50, the difference of 80 replaces all
// three channels; pixels near their mean keep their detail.
void DelNoise(ImageFrame& f, int32_t grenze) {
    NeighbourhoodFilter(f, [grenze](const Sums& s, uint8_t* p) {
        const int32_t mr = s.r / 25, mg = s.g / 25, mb = s.b / 25;
        if (std::abs(mr - p[2]) > grenze || std::abs(mg - p[1]) > grenze || std::abs(mb - p[0]) > grenze) {
            p[0] = static_cast<uint8_t>(mb);
            p[1] = static_cast<uint8_t>(mg);
            p[2] = static_cast<uint8_t>(mr);
        }
    });
}

}  // namespace halvora
