// Brush engine, lines, shapes, flood fill, pipette and text placing of the image frame.
#include "imageeditor/painting_tools.h"

#include "imageeditor/editor_texts.h"
#include "platform/dib/dib_depth.h"
#include "platform/dib/dib_draw.h"
#include "platform/dib/dib_fill.h"
#include "platform/dib/dib_library.h"
#include "platform/dib/dib_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace halvora {

namespace {

// Offsets lo..hi of a brush or line of size s: odd sizes centred, even ones one more right/down.
void SizeOffsets(int32_t s, int32_t& lo, int32_t& hi) {
    lo = -(s / 2);
    hi = s / 2;
    // For 4 the two halves give -2..2, five offsets, so lo moves to -1 and the range is -1..2; for
    // 7, -3..3 already has seven.
    if (hi - lo + 1 > s) ++lo;
}

// One brush stamp as a square of offsets lo..hi in both directions around the stamped point. Both
// shape and hard start at the top-left corner, so lo has to be subtracted from an offset before
// either is read.
struct Brush {
    int32_t size = 1, lo = 0, hi = 0;
    dib shape;                 // 0 where the brush paints
    std::vector<int32_t> hard;  // transparency per offset, empty when unused
    int32_t Hard(int32_t dx, int32_t dy) const {
        if (hard.empty()) return 0;
        const int32_t n = hi - lo + 1;
        // Stored row by row: with size 4 and lo -1, offset (2, 0) is column 3 of row 1, index 1 *
        // 4 + 3 = 7.
        return hard[static_cast<size_t>((dy - lo) * n + (dx - lo))];
    }
};

// Builds the stamp from the current settings and the picture's depth. When the shape cannot be
// made it comes back with an empty poi, which the caller has to test before stamping.
Brush MakeBrush(const ImageFrame& f) {
    Brush b;
    b.size = std::clamp(f.settings.SizeEdit, 1, 200);
    SizeOffsets(b.size, b.lo, b.hi);
    const int32_t n = b.hi - b.lo + 1;
    newdib(b.shape, n, n, 1);
    if (b.shape.poi == nullptr) return b;
    // Every pixel starts as 1, not painting; the form chosen further down then draws its painting
    // pixels as 0.
    recht_filled(b.shape, 0, 0, n, n, 1);
    const int32_t form = f.settings.FormBox;
    // Soft edges need colours that can be mixed, so only 24-bit pictures get them, and brushes up
    // to size 3 stay fully hard.
    if (DibBitCount(f.di) == 24 && b.size > 3) {
        b.hard.resize(static_cast<size_t>(n) * n);
        for (int32_t dy = b.lo; dy <= b.hi; ++dy) {
            for (int32_t dx = b.lo; dx <= b.hi; ++dx) {
                int32_t d = 0;
                if (form == 1) {
                    // Distance from the centre in percent of the radius, rounded to whole pixels
                    // first. With size 7 (hi 3), offset (1, 1) is 1.41, rounded to 1, giving 33.
                    if (b.hi != 0) d = static_cast<int32_t>(std::nearbyint(std::sqrt(double(dx * dx + dy * dy)))) * 100 / b.hi;
                } else if (b.hi != 0) {
                    // The other forms use the sum of both distances: with hi 3, offset (2, 1)
                    // gives 3 * 100 / 6 = 50.
                    d = (std::abs(dx) + std::abs(dy)) * 100 / (2 * b.hi);
                }
                // Corners of the square lie outside the round brush's radius: offset (3, 3) with
                // hi 3 would give 133.
                d = std::min(d, 100);
                // Hardness 100 makes every entry 0; hardness 50 turns a distance of 33 into a
                // transparency of 16.
                b.hard[static_cast<size_t>((dy - b.lo) * n + (dx - b.lo))] = d * (100 - f.settings.HardEdit) / 100;
            }
        }
    }
    const int32_t W = n, H = n;
    if (b.size == 1 || form == 0) {
        recht_filled(b.shape, 0, 0, W, H, 0);
    } else if (form == 1) {
        FilledEllipse(b.shape, 0, 0, W - 1, H - 1, 0);
    } else if (form == 2) {
        line(b.shape, 0, 0, W, H, 0);
        // A second line one pixel lower thickens the diagonal; the opposite diagonal below is
        // doubled sideways.
        line(b.shape, 0, 1, W, H + 1, 0);
    } else if (form == 3) {
        line(b.shape, 0, H, W, 0, 0);
        line(b.shape, 1, H, W + 1, 0, 0);
    } else if (form == 4) {
        recht_filled(b.shape, 0, H / 3, W, 2 * H / 3, 0);
    } else {
        recht_filled(b.shape, W / 3, 0, 2 * W / 3, H, 0);
    }
    return b;
}

void PutBrushPixel(ImageFrame& f, const Brush& b, int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t c) {
    if (x < 0 || y < 0 || x >= DibWidth(f.di) || y >= DibHeight(f.di)) return;
    // Paletted pixels hold palette indexes, which cannot be blended, so transparency and hardness
    // have no effect here.
    if (f.Paletted()) {
        setpixel(f.di, x, y, c);
        return;
    }
    const int32_t t0 = f.settings.OpaCityEdit, h = b.Hard(dx, dy);
    // The edge transparency takes its share of what the general transparency leaves opaque: t0 =
    // 20 and h = 50 give 20 * 50 / 100 + 50 = 60. The result stays within 0..100, as the blend
    // below needs.
    const int32_t t = h == 0 ? t0 : t0 * (100 - h) / 100 + h;
    const uint32_t old = getpixel(f.di, x, y);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t nv = static_cast<int32_t>(c >> shift & 0xFF), ov = static_cast<int32_t>(old >> shift & 0xFF);
        // Each byte is mixed separately, t being the old colour's weight: new 200 over old 100 at
        // t = 60 gives (200 * 40 + 100 * 60) / 100 = 140.
        out |= static_cast<uint32_t>((nv * (100 - t) + ov * t) / 100) << shift;
    }
    setpixel(f.di, x, y, out);
}

// Each channel is compared on its own, not the sum: at tolerance 25, differences of 25 in all
// three still match, while 26 in one does not. Palette indexes are compared by the colours they
// stand for.
bool ColoursWithin(const ImageFrame& f, uint32_t a, uint32_t b, int32_t tolerance) {
    int32_t r1, g1, b1, r2, g2, b2;
    f.GetColorRGB(a, r1, g1, b1);
    f.GetColorRGB(b, r2, g2, b2);
    return std::abs(r1 - r2) <= tolerance && std::abs(g1 - g2) <= tolerance && std::abs(b1 - b2) <= tolerance;
}

uint32_t Retouched(ImageFrame& f, const Brush& b, int32_t x, int32_t y, int32_t ox, int32_t oy) {
    const uint32_t c = getpixel(f.di, x, y);
    const int32_t s = b.size;
    // Clamping keeps a channel from wrapping or spilling into its neighbour: 250 + 8 stays at 255.
    auto each = [c](int32_t delta) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= static_cast<uint32_t>(std::clamp(static_cast<int32_t>(c >> shift & 0xFF) + delta, 0, 255)) << shift;
        return out;
    };
    switch (f.settings.RetouchBox) {
        case 0: return each(8);
        case 1: return each(-8);
        case 2: {
            const int32_t rx = f.Random(s), ry = f.Random(s);
            // Smearing reads around the segment's start (ox, oy) instead of the current pixel,
            // which pulls colour from there along the stroke.
            return getpixel(f.di, ox + b.lo + s / 2 - rx, oy + b.lo + s / 2 - ry);
        }
        default: {
            const int32_t rx = f.Random(s), ry = f.Random(s);
            // Mixing swaps in a random neighbour of the pixel itself: with size 7 the offset is 3
            // - 0..6, so up to 3 pixels either way.
            return getpixel(f.di, x + s / 2 - rx, y + s / 2 - ry);
        }
    }
}

// Puts one stamp at (x_, y_), skipping pixels outside the shape, the picture or an active
// selection. The modes are tested in the order clone, replace, retouch, so an earlier flag wins if
// several are set; (ox, oy) matters only to smearing.
void SetBrushPixel(ImageFrame& f, const Brush& b, int32_t x_, int32_t y_, int32_t ox, int32_t oy, uint32_t farbe) {
    const int32_t w = DibWidth(f.di), h = DibHeight(f.di);
    for (int32_t dy = b.lo; dy <= b.hi; ++dy) {
        for (int32_t dx = b.lo; dx <= b.hi; ++dx) {
            if (getpixel(b.shape, dx - b.lo, dy - b.lo) != 0) continue;
            const int32_t x = x_ + dx, y = y_ + dy;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            const bool inSelection = !f.selaktiv || getpixel(f.seldib, x, y) == 1;
            if (!inSelection) continue;
            // Drawn anew for each pixel: Random(100) is 0..99, so density 100 paints every pixel
            // and density 1 about one in a hundred.
            auto dense = [&] { return f.Random(100) < f.settings.DensEdit; };
            if (f.CloneNow) {
                if (!dense()) continue;
                int32_t qx = 0, qy = 0;
                if (f.settings.CloneBox == 0) {
                    // Aligned: the distance from source to first press stays fixed over later
                    // strokes. With source (10, 10) and first press (50, 40), painting (60, 45)
                    // reads (20, 15).
                    qx = x + f.clx - f.cfx;
                    qy = y + f.cly - f.cfy;
                } else {
                    // Not aligned: the distance is taken from the current stroke's press, so each
                    // stroke begins at the source again. clsx and clsy are paint-box pixels and
                    // must be converted first.
                    qx = x + f.clx - f.ToPicture(f.clsx);
                    qy = y + f.cly - f.ToPicture(f.clsy);
                }
                // A source point outside the picture leaves the target pixel as it was. The source
                // is read from the picture being painted, so pixels stamped earlier can be copied
                // on.
                if (qx >= 0 && qy >= 0 && qx < w && qy < h) PutBrushPixel(f, b, x, y, dx, dy, getpixel(f.di, qx, qy));
            } else if (f.Replace) {
                if (ColoursWithin(f, getpixel(f.di, x, y), f.RepColor, f.settings.TolEdit) && dense())
                    PutBrushPixel(f, b, x, y, dx, dy, farbe);
            } else if (f.Retouch) {
                if (dense()) PutBrushPixel(f, b, x, y, dx, dy, Retouched(f, b, x, y, ox, oy));
            } else if (dense()) {
                PutBrushPixel(f, b, x, y, dx, dy, farbe);
            }
        }
    }
}

// The points of the digital line, from (x1, y1) to (x2, y2).
std::vector<TPoint> LinePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Steps along the longer axis, called a, so there is one point per step and no gap. From (0,
    // 0) to (4, 2), err starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    // Equal ends give a single point.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    int32_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    const bool reversed = a1 > a2;
    if (reversed) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    std::vector<TPoint> pts;
    const int32_t da = a2 - a1, db = std::abs(b2 - b1), step = b1 < b2 ? 1 : -1;
    int32_t err = da / 2, b = b1;
    for (int32_t a = a1; a <= a2; ++a) {
        pts.push_back(steep ? TPoint{b, a} : TPoint{a, b});
        err -= db;
        if (err < 0) {
            b += step;
            err += da;
        }
    }
    // The loop only counts upwards; turning the list round restores the stroke's direction, which
    // matters because later stamps work on pixels that earlier ones changed.
    if (reversed) std::reverse(pts.begin(), pts.end());
    return pts;
}

// Draws through `draw` into the picture, or into the background of a floating selection, which is
// then drawn on top again.
template <typename Draw>
void DrawUnderFloating(ImageFrame& f, Draw draw) {
    if (!f.DragingNotFinished || f.tempdi.poi == nullptr) {
        draw(f.di);
        return;
    }
    draw(f.tempdi);
    f.di = MakeDIBCopy(f.tempdi);
    // FloatLeft and FloatTop are picture pixels, while DrawDragedDib is given paint-box pixels,
    // hence the conversion.
    f.DrawDragedDib(f.ToPaintBox(f.FloatLeft), f.ToPaintBox(f.FloatTop), true, false);
}

}  // namespace

// The brush is built once per call and stamped at each line point. All stamps share (x1, y1) as
// the smearing origin, so splitting a line into several calls changes the smeared result.
void BrushLine(ImageFrame& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t farbe) {
    if (f.di.poi == nullptr) return;
    const Brush b = MakeBrush(f);
    if (b.shape.poi == nullptr) {
        f.MemoryMessage();
        return;
    }
    for (const TPoint& p : LinePoints(x1, y1, x2, y2)) SetBrushPixel(f, b, p.x, p.y, x1, y1, farbe);
}

void CommitLineOrShape(ImageFrame& f) {
    // Steps the end back one paint-box pixel before converting: at 16:1 an end of 32 would reach
    // picture pixel 2, 31 stays in pixel 1. This changes PaintInfo itself, so the function must
    // run once per stroke.
    --f.PaintInfo.ax;
    --f.PaintInfo.ay;
    const int32_t x1 = f.ToPicture(f.PaintInfo.sx), y1 = f.ToPicture(f.PaintInfo.sy);
    const int32_t x2 = f.ToPicture(f.PaintInfo.ax), y2 = f.ToPicture(f.PaintInfo.ay);
    const uint32_t c = f.paintcolor;
    if (f.PaintZeug == kPaintShape) {
        const bool filled = f.settings.StilBox == 1;
        // Square and circle use the same calls as rectangle and ellipse; nothing here evens out
        // the sides, so PaintInfo must already hold them equal.
        const bool round = f.settings.TypBox == 2 || f.settings.TypBox == 3;
        DrawUnderFloating(f, [&](dib& d) {
            if (round)
                (filled ? FilledEllipse : ellipse)(d, x1, y1, x2, y2, c);
            else
                (filled ? recht_filled : rechteck)(d, x1, y1, x2, y2, c);
        });
        return;
    }
    if (f.PaintZeug != kPaintLine) return;
    const int32_t dx = x2 - x1, dy = y2 - y1;
    // The line's angle in degrees, by proportion rather than arctangent: dx 10, dy 5 gives 22.5,
    // dx 5, dy 10 gives 67.5. A line without length keeps 45, which also avoids dividing by zero.
    double a = 45;
    if (std::abs(dy) <= std::abs(dx)) {
        if (dx != 0) a = 45.0 * dy / dx;
    } else {
        a = 90 - 45.0 * dx / dy;
    }
    const double rad = a * std::numbers::pi / 180;
    int32_t lo = 0, hi = 0;
    SizeOffsets(std::clamp(f.settings.BreitEdit, 1, 100), lo, hi);
    // Offset across the line, added as (-x, +y) below: a horizontal line has angle 0 and gets (0,
    // t), so its copies are stacked vertically.
    auto off = [rad](int32_t t) {
        return TPoint{static_cast<int32_t>(std::nearbyint(std::sin(rad) * t)),
                      static_cast<int32_t>(std::nearbyint(std::cos(rad) * t))};
    };
    DrawUnderFloating(f, [&](dib& d) {
        TPoint prev = off(lo);
        for (int32_t t = lo; t <= hi; ++t) {
            const TPoint e = off(t);
            line(d, x1 - e.x, y1 + e.y, x2 - e.x, y2 + e.y, c);
            // When both coordinates of the offset change at once, neighbouring copies touch only
            // at corners; these two lines, mixing the old and new offset, close the holes.
            line(d, x1 - prev.x, y1 + e.y, x2 - prev.x, y2 + e.y, c);
            line(d, x1 - e.x, y1 + prev.y, x2 - e.x, y2 + prev.y, c);
            prev = e;
        }
    });
}

dib ConvertPatternToPicture(const dib& picture, const dib& sample) {
    const int32_t pbits = DibBitCount(picture), sbits = DibBitCount(sample);
    if (sample.poi == nullptr || picture.poi == nullptr) return {};
    // Only true colour is copied unchanged. Paletted samples of equal depth still go through the
    // colour search, since the same index may be another colour in the picture's palette.
    if (pbits == sbits && pbits > 8) return MakeDIBCopy(sample);
    dib out;
    const int32_t w = DibWidth(sample), h = DibHeight(sample);
    newdib(out, w, h, pbits, pbits <= 8 ? picture.pmi->bmiColors.data() : nullptr, pbits <= 8 ? 1 << pbits : 0);
    if (out.poi == nullptr) return {};
    if (pbits > 8 && sbits > 8) return out;  // true colour of another depth: blank
    const std::vector<PALETTEENTRY> palette = PaletteOf(picture);
    NearestColourCache nearest(palette);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const PixelColour c = ColourOfValue(sample, getpixel(sample, x, y));
            setpixel(out, x, y, pbits <= 8 ? static_cast<uint32_t>(nearest.Find(c.r, c.g, c.b)) : RgbValue(c));
        }
    }
    return out;
}

void FloodFill(ImageFrame& f, int32_t x, int32_t y) {
    const bool sampled = f.settings.FillStyleBox == kFillSample;
    if (sampled && f.settings.pattern.poi == nullptr) {
        f.messages().show(MessageKind::Error, editortext::kNoSample);
        return;
    }
    dib sample;
    if (sampled) {
        sample = ConvertPatternToPicture(f.di, f.settings.pattern);
        if (sample.poi == nullptr) {
            f.MemoryMessage();
            return;
        }
    }
    dib work;
    // A 1-bit work picture of the same size as the picture, for filldib's use.
    newdib(work, DibWidth(f.di), DibHeight(f.di), 1);
    if (work.poi == nullptr) {
        f.MemoryMessage();
        return;
    }
    // Saved only after everything that can fail here has succeeded, so a refused fill uses up no
    // undo level.
    f.SaveForUndo();
    filldib(f.di, x, y, f.paintcolor, f.paint2color, f.settings.TolEdit, f.seldib, f.selaktiv, work,
            f.settings.FillStyleBox, f.settings.DirectBox, sampled ? &sample : nullptr);
    f.Notify(f.hooks.repaint);
}

void PressPaintingTool(ImageFrame& f, MouseButton button, KeyState keys, int32_t X, int32_t Y) {
    const int32_t x = f.ToPicture(X), y = f.ToPicture(Y);
    // Begins a drag with start, previous and current point all at the press. They are kept in
    // paint-box pixels and converted when drawing.
    auto stroke = [&](int32_t zeug) {
        f.PaintZeug = zeug;
        f.inPaint = true;
        f.PaintInfo.sx = f.PaintInfo.ox = f.PaintInfo.ax = X;
        f.PaintInfo.sy = f.PaintInfo.oy = f.PaintInfo.ay = Y;
        f.Capture = true;
    };
    switch (f.settings.tool) {
        case FrameTool::Brush:
            f.SaveForUndo();
            f.Replace = false;
            stroke(kPaintBrush);
            break;
        case FrameTool::Clone:
            if (keys.shift) {
                f.CloneSet = true;
                // A new source drops the old alignment; the next press without shift fixes a new
                // one in cfx and cfy.
                f.CloneFK = false;
                f.clx = x;
                f.cly = y;
            } else if (f.CloneSet) {
                if (!f.CloneFK) {
                    f.CloneFK = true;
                    f.cfx = x;
                    f.cfy = y;
                }
                f.clsx = X;
                f.clsy = Y;
                f.CloneNow = true;
                f.SaveForUndo();
                stroke(kPaintBrush);
            } else {
                f.messages().show(MessageKind::Error, editortext::kNoCloneSource, editortext::kNoCloneSourceCaption);
            }
            break;
        case FrameTool::Replace:
            f.Replace = true;
            // The left button replaces pixels near col2, any other button those near col1.
            f.RepColor = button == MouseButton::Left ? f.col2 : f.col1;
            f.SaveForUndo();
            stroke(kPaintBrush);
            break;
        case FrameTool::Retouch:
            // Lightening and darkening calculate with the bytes of a colour, which a palette index
            // does not have.
            if (DibBitCount(f.di) == 24) {
                f.Retouch = true;
                f.SaveForUndo();
                stroke(kPaintBrush);
            } else {
                f.messages().show(MessageKind::Information, editortext::kTrueColourOnly);
            }
            break;
        case FrameTool::Drop:
            // The raw pixel value is taken over, a palette index in paletted pictures; the middle
            // button does nothing.
            if (button == MouseButton::Left) f.setcol1(getpixel(f.di, x, y));
            if (button == MouseButton::Right) f.setcol2(getpixel(f.di, x, y));
            break;
        case FrameTool::Fill: FloodFill(f, x, y); break;
        case FrameTool::Line:
            f.SaveForUndo();
            stroke(kPaintLine);
            break;
        case FrameTool::Shape:
            f.SaveForUndo();
            stroke(kPaintShape);
            break;
        default: break;  // the text tool's dialog belongs to the window
    }
}

void InsertTextAsSelection(ImageFrame& f, dib textMask) {
    if (textMask.poi == nullptr || f.di.poi == nullptr) return;
    const int32_t w = DibWidth(textMask), h = DibHeight(textMask);
    const int32_t bits = DibBitCount(f.di);
    dib block;
    // Sharing the picture's palette lets col1, an index in paletted pictures, mean the same colour
    // in the block.
    newdib(block, w, h, bits, bits <= 8 ? f.di.pmi->bmiColors.data() : nullptr, bits <= 8 ? 1 << bits : 0);
    if (block.poi == nullptr) {
        f.MemoryMessage();
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (getpixel(textMask, x, y) == 1) setpixel(block, x, y, f.col1);
    // The mask goes along as the block's selection, so it is moved away only after the loop has
    // read it.
    f.InitDraging(std::move(block), std::move(textMask), true, false, kPaintPlacePicture, true);
}

}  // namespace halvora
