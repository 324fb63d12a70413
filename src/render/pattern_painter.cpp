/*
 * Fills a path with a numbered pattern, clipping the painter to the path and painting the pattern
 * over the bitmap behind that clip. A shading pattern paints its background, if it has one, and
 * then the shading. A tiling pattern is measured first; then its cell's content is interpreted and
 * painted into a tile by a session of its own, and the tile is laid out at whole-pixel steps. The
 * matrix's translation is left out of the measuring and of the cell, and comes in only when the
 * tiles are placed.
 */
#include "render/pattern_painter.h"

#include "foundation/number_text.h"
#include "model/document_state.h"
#include "pdf/resources/shading_reader.h"
#include "render/object_painter.h"
#include "render/shading_painter.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Tiles larger than this are not made: the object keeps its own colour.
constexpr int64_t kMaxTilePixels = int64_t{1} << 24;

// The clamp keeps the cast within int32_t, and a value that is not finite gives 0. Halves go to
// the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int32_t RoundPixels(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

std::pair<double, double> TransformVector(double x, double y, const TMatrixx& m) {
    return {m[0] * x + m[2] * y, m[1] * x + m[3] * y};
}

}  // namespace

TileGeometry TilingGeometry(const TPatternRec& pattern, double z) { return TilingGeometry(pattern, pattern.matrix, z); }

// The box's size comes from two opposite corners, so a box 10 wide under a scale of 1.5 at z = 2
// is 30 pixels. A mirroring matrix swaps the corners, hence the absolute values and the minimum
// for the origin.
TileGeometry TilingGeometry(const TPatternRec& pattern, const TMatrixx& m, double z) {
    const TBox& b = pattern.bbox;
    const auto [X1, Y1] = TransformVector(b[0], b[1], m);
    const auto [X2, Y2] = TransformVector(b[2], b[3], m);
    TileGeometry g;
    g.width = std::abs(RoundPixels(std::fabs(X2 - X1) * z));
    g.height = std::abs(RoundPixels(std::fabs(Y2 - Y1) * z));
    g.originx = RoundPixels(std::min(X1, X2) * z);
    g.originy = RoundPixels(std::min(Y1, Y2) * z);
    const auto [sx, sy] = TransformVector(pattern.xstep, pattern.ystep, m);
    // At least 1, since the steps later serve as divisors and as loop increments.
    g.stepx = std::max(1, std::abs(RoundPixels(sx * z)));
    g.stepy = std::max(1, std::abs(RoundPixels(sy * z)));
    return g;
}

// A tile larger than the step loses its right columns and top rows. With a tile 5 high and a step
// of 8, tile row 4 goes to step row 7 and row 0 to row 3; rows 0 to 2 stay clear.
QImage StepImage(const QImage& tile, const TileGeometry& g) {
    QImage step(g.stepx, g.stepy, QImage::Format_ARGB32_Premultiplied);
    step.fill(Qt::transparent);
    const int w = std::min(g.width, tile.width()), h = std::min(g.height, tile.height());
    // Row r of the step counts from the top; the tile's lowest row lies on the step's lowest.
    for (int v = 0; v < std::min(h, g.stepy); ++v) {
        const int r = g.stepy - 1 - v;
        const auto* src = reinterpret_cast<const QRgb*>(tile.constScanLine(h - 1 - v));
        auto* dst = reinterpret_cast<QRgb*>(step.scanLine(r));
        std::copy(src, src + std::min(w, g.stepx), dst);
    }
    return step;
}

// Each return of false comes before the painter is changed, so the caller's own fill starts from
// the state it had.
bool FillWithPattern(ListContext& c, const QPainterPath& path, int32_t patnr, uint32_t colour, int alpha) {
    DocumentState& doc = c.s.doc;
    if (patnr < 1 || static_cast<uint32_t>(patnr) > doc.patterns.count) return false;
    TPatternRec& pattern = doc.patterns[static_cast<uint32_t>(patnr - 1)];
    QPainter& p = c.p;
    // Pattern space maps to the default space of the content that uses the pattern.
    const TMatrixx m = ConcatMatrices(pattern.matrix, c.s.patternbase);
    if (pattern.patterntype == 2) {
        const TShadingRec& sh = pattern.shading;
        if (!ShadingPaintable(sh) || !doc.viewoptions.ShowShadingCheck) return false;
        p.save();
        p.setTransform(c.toDevice);
        p.setClipPath(path, Qt::IntersectClip);
        if (const auto background = ReadShadingBackground(doc, sh)) {
            // A pattern's background fills what it paints before the shading, inside its box.
            p.save();
            // The box lies in pattern space, so its clip needs m before the page's transform. The
            // inner save and restore keep this clip off the shading painted afterwards.
            if (sh.bboxsetted) {
                const TBox& b = sh.bbox;
                QPainterPath box;
                box.addRect(QRectF(QPointF(b[0], b[1]), QPointF(b[2], b[3])));
                p.setTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * c.toDevice);
                p.setClipPath(box, Qt::IntersectClip);
            }
            p.resetTransform();
            const QRgb rgb = ShadingColours(doc, sh).Components(*background);
            p.fillRect(c.bit.image.rect(), QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
            p.restore();
        }
        PaintShadingInClip(c, sh, m, alpha);
        p.restore();
        return true;
    }
    if (pattern.patterntype != 1) return false;
    const double z = c.s.rc.Scale();
    const TileGeometry g = TilingGeometry(pattern, m, z);
    if (g.width <= 0 || g.height <= 0 || int64_t{g.width} * g.height > kMaxTilePixels) return false;
    // Entered before the cell is interpreted and painted, because its content can itself fill with
    // patterns.
    ActiveScope scope(c.s, ActiveKind::Pattern, &pattern);
    if (!scope.entered()) return false;

    // The cell with its bounding box's corner on the tile's lower-left pixel.
    const TBox& b = pattern.bbox;
    const auto [X1, Y1] = TransformVector(b[0], b[1], m);
    const auto [X2, Y2] = TransformVector(b[2], b[3], m);
    // The corner that maps lowest moves to zero. For a box from 0 to 10 mirrored by m[0] = -1, tx
    // is -10, and x = 10 lands on pixel 0 and x = 0 on the far edge.
    const float tx = X1 >= X2 ? -b[2] : -b[0];
    const float ty = Y1 >= Y2 ? -b[3] : -b[1];
    const TMatrixx linear{m[0], m[1], m[2], m[3], 0, 0};
    const size_t len = std::min<size_t>(pattern.formpoi.size(), static_cast<size_t>(std::max(pattern.formlen, 0)));
    // The shift goes in front of the content, inside q and Q; the line ends keep the content's
    // last token apart from the Q.
    std::string head = "q 1 0 0 1 " + FloatToStrPlain(tx) + " " + FloatToStrPlain(ty) + " cm\r";
    std::vector<uint8_t> content(head.begin(), head.end());
    content.insert(content.end(), pattern.formpoi.begin(), pattern.formpoi.begin() + static_cast<std::ptrdiff_t>(len));
    for (const char ch : std::string("\rQ\r")) content.push_back(static_cast<uint8_t>(ch));
    TDynaArray<ttext> list;
    const bool uncoloured = pattern.painttype == 2;
    InterpretContentInto(c.s, std::move(content), list, &linear, uncoloured, colour, colour);

    TBitmapPart tile;
    if (!tile.Allocate(g.width, g.height)) return false;
    tile.image.fill(Qt::transparent);
    {
        // The cell's session takes over the depth and the active set, so nesting counts on from
        // the caller's. Its page area is the tile itself, without offsets.
        PaintSession cell(doc, c.s.host, c.s.rc);
        cell.thepage = c.s.thepage;
        cell.depth = c.s.depth;
        cell.active = c.s.active;
        cell.rc.width = g.width;
        cell.rc.height = g.height;
        cell.rc.opfx = cell.rc.opfy = 0;
        cell.rc.pixfx = cell.rc.pixfy = 0;
        QPainter tp(&tile.image);
        PaintFormXObject(cell, list, tp, tile, -1, c.opaque);
    }
    ClearTextList(list);

    // Pattern space's origin on the page, in the bitmap's pixels.
    const RenderContext& rc = c.s.rc;
    // Summed in 64 bits, as several rounded terms of up to 1e9 can exceed 32. Rows count
    // downwards, so oy is the border just below the tile's lowest row: height 100 and originy 10,
    // with no other offsets, give 90.
    const int64_t ox = int64_t{g.originx} + RoundPixels((m[4] - rc.opfx) * z) - rc.pixfx - c.bit.startx;
    const int64_t oy = int64_t{rc.height} + rc.pixfy - g.originy - RoundPixels((m[5] - rc.opfy) * z) - c.bit.starty;
    p.save();
    p.setTransform(c.toDevice);
    p.setClipPath(path, Qt::IntersectClip);
    p.resetTransform();
    p.setOpacity(p.opacity() * alpha / 255.0);
    if (int64_t{g.stepx} * g.stepy <= kMaxTilePixels) {
        QBrush brush(StepImage(tile.image, g));
        // The step's picture ends with the tile's lowest row, so a step border must fall on oy: 90
        // with a step of 8 starts at 2, and borders follow at 10, 18 and on to 90.
        brush.setTransform(QTransform::fromTranslate(static_cast<double>(PositiveMod(ox, g.stepx)),
                                                     static_cast<double>(PositiveMod(oy, g.stepy))));
        p.fillRect(c.bit.image.rect(), brush);
    } else {
        // Steps too large for one picture of a step: the few tiles that meet the bitmap, one by
        // one, where the repeated step would put them.
        const int64_t w = c.bit.image.width(), h = c.bit.image.height();
        // One step early, so that a tile cut by the left or top edge is drawn too: ox = -3 with a
        // step of 10 gives 7, then -3.
        const int64_t firstx = PositiveMod(ox, g.stepx) - g.stepx;
        const int64_t firsty = PositiveMod(oy, g.stepy) - g.stepy;
        for (int64_t x = firstx; x < w; x += g.stepx) {
            // The tile sits at the bottom of its step, as in the repeated picture: a tile 100 high
            // in a step of 5000 starts 4900 rows down.
            for (int64_t y = firsty + g.stepy - std::min(g.height, g.stepy); y < h; y += g.stepy) {
                const QImage part = tile.image.copy(0, g.height - std::min(g.height, g.stepy), std::min(g.width, g.stepx),
                                                    std::min(g.height, g.stepy));
                p.drawImage(QPoint(static_cast<int>(x), static_cast<int>(y)), part);
            }
        }
    }
    p.restore();
    return true;
}

}  // namespace halvora
