/*
 * Snaps the pointer to the nearest text line and text start on the page and lays out the new
 * text's first line from there. The search compares positions in page pixels, with y running
 * downwards, and works on the pointer as given. Only afterwards is each axis snapped on its own,
 * and band and guides are built from the result.
 */
#include "edit/tools/add_text_preview.h"

#include "model/document_state.h"

#include <cmath>
#include <numbers>

namespace halvora {

namespace {

double RoundHalfEven(double v) { return std::isfinite(v) ? std::nearbyint(v) : 0; }

}  // namespace

AddTextPreviewBand AddTextPreviewOf(DocumentState& doc, const AddTextPreviewInputs& in) {
    const double z = in.zoom, s = in.dpi, H = in.H;
    // 72 points at zoom 100 and 96 dpi give 96 pixels.
    const auto px = [z, s](double p) { return z * p / 100 * s / 72; };
    double X = in.X, Y = in.Y;
    double bestx = 100, besty = 100;
    double sx = -16777215, sy = -16777215;
    double gx = 0, gy1 = 0, gy2 = 0;
    if (!in.shift) {
        for (ttext& t : doc.texte) {
            if (t.objtyp != kObjText) continue;
            t.highlighted = false;
            if (t.page != in.page) continue;
            const double ox = px(t.xp - in.originx);
            const double oy = H - px(t.yp - t.hoch - in.originy);
            const double ob = H - px(t.yp - in.originy);
            // Comparisons with values that are not numbers are false: such a record is never kept.
            if (std::fabs(Y - oy) < besty) {
                besty = std::fabs(Y - oy);
                sy = oy;
                gx = ox;
            } else if (oy == sy && std::fabs(gx - X) > std::fabs(ox - X)) {
                gx = ox;  // the nearest text on the same line
            }
            // A start counts only within a tenth of the page height, 100 pixels on a page 1000
            // high.
            if (std::fabs(X - ox) < bestx && std::fabs(oy - Y) < 0.1 * H) {
                bestx = std::fabs(X - ox);
                sx = ox;
                gy1 = oy;
                gy2 = ob;
            } else if (ox == sx && std::fabs(gy1 - Y) > std::fabs(oy - Y)) {
                gy1 = oy;  // the nearest text in the same column
                gy2 = ob;
            }
        }
    }
    // The guides begin at the pointer as it was before snapping.
    const double X0 = X, Y0 = Y;
    const double reach = z * 7 / 100;
    const bool snapx = !in.alt && reach > bestx, snapy = !in.alt && reach > besty;
    if (snapx) X = RoundHalfEven(sx);
    if (snapy) Y = RoundHalfEven(sy);

    AddTextPreviewBand b;
    // 12 points at zoom 100 and 96 dpi give -16, so at angle 0 the top edge lies 16 pixels above
    // the baseline.
    b.height = RoundHalfEven(-in.fontsize * z / 100 * s / 72);
    const double a = in.angle * std::numbers::pi / 180, sn = std::sin(a), cs = std::cos(a);
    // Width plus height is at least the page's diagonal, so the band runs off the page at any
    // angle and the outline needs no right edge.
    const double D = static_cast<double>(in.W) + in.H;
    const QPointF p0(X, Y), p1(X + sn * b.height, Y + cs * b.height);
    const QPointF p2 = p1 + QPointF(cs * D, -sn * D), p3(X + cs * D, Y - sn * D);
    b.at = p0;
    b.top = p1;
    b.band = QPolygonF({p1, p2, p3, p0});
    b.outline = {QLineF(p1, p2), QLineF(p1, p0), QLineF(p0, p3)};
    if (snapx) {
        b.guides.emplace_back(QPointF(X, Y0), QPointF(X, RoundHalfEven(gy1)));
        b.guides.emplace_back(QPointF(X, RoundHalfEven(gy1)), QPointF(X, RoundHalfEven(gy2)));
    }
    if (snapy) b.guides.emplace_back(QPointF(X0, Y), QPointF(RoundHalfEven(gx), Y));
    return b;
}

}  // namespace halvora
