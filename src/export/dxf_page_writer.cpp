/*
 * Turns path and text records into DXF entities on a DxfOutput. For a path, BeginObject resets the
 * state, WriteElements walks the elements and EndObject writes the SEQEND; the POLYLINE header is
 * held back until something is drawn, so an object without output leaves no empty entity. Curves
 * are cut into pieces, each tried as an arc if that is asked for and otherwise written as a
 * straight line. last_ and subpathStart_ outlive an object, so firstPointPending_ tells whether
 * they belong to the current one.
 */
#include "export/dxf_page_writer.h"

#include "export/aci_palette.h"
#include "export/dxf_glyphs.h"
#include "foundation/ansi_code_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace halvora {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

std::string Decimal(int i) { return std::to_string(i); }

// The text as the ANSI code page holds it, without the characters below code 32.
std::string StripControlChars(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Runs on the converted bytes: a CR or LF inside the text would end the DXF line early and
        // put the following code and value lines out of step. Without the cast, bytes from 128 up
        // would be negative where char is signed, and be dropped.
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out;
}

}  // namespace

// Gives exactly p0 at t = 0 and p3 at t = 1 for finite input, so neighbouring pieces meet. For 0,
// 0, 8, 8 at t = 0.5 the result is (3 * 8 + 8) / 8 = 4.
float BezierPoint(float p0, float p1, float p2, float p3, long double t) {
    const long double u = 1.0L - t;
    const long double v = u * u * u * p0 + 3.0L * t * u * u * p1 + 3.0L * t * t * u * p2 + t * t * t * p3;
    return static_cast<float>(v);
}

// Can be called before each vertex, as it does nothing while a polyline is open. The colour index
// serves as both the colour (62) and the layer name (8); 66 with 1 announces the vertices that
// follow.
void DxfPageWriter::OpenPolyline(uint32_t colour) {
    if (polylineOpen_) return;
    polylineOpen_ = true;
    const int index = NearestACIIndex(colour);
    out_.Lines({"0", "POLYLINE", "  62"});
    out_.Line("  " + Decimal(index));
    out_.Line("8");
    out_.Line(Decimal(index));
    out_.Lines({"66", "1"});
}

// Expects the header to be written already: it ends the polyline and starts another only if
// vertices precede the move. A move to the point where the pen already is writes nothing, so the
// line runs on.
void DxfPageWriter::PolylineMoveTo(float x, float y) {
    const bool continues = x == last_.x && y == last_.y && !firstPointPending_;
    if (!continues) {
        if (vertexWritten_) {
            const int index = NearestACIIndex(colour_);
            out_.Lines({"0", "SEQEND", "0", "POLYLINE", "  62"});
            out_.Line("  " + Decimal(index));
            out_.Line("8");
            out_.Line(Decimal(index));
            out_.Lines({"66", "1"});
        }
        vertexWritten_ = true;
        out_.Vertex(x, y, 0);
        last_ = {x, y};
    }
    firstPointPending_ = false;
    subpathStart_ = {x, y};
}

void DxfPageWriter::BeginObject(uint32_t colour) {
    colour_ = colour;
    polylineOpen_ = false;
    vertexWritten_ = false;
    firstPointPending_ = true;
}

void DxfPageWriter::EndObject() {
    if (!polylineOpen_) return;
    out_.Lines({"0", "SEQEND"});
    polylineOpen_ = false;
}

void DxfPageWriter::WritePathObject(const ttext& t) {
    BeginObject(t.col1);
    const bool filled = t.fill == 1 || t.fill == 2;
    const bool writeFill = filled && !options_.DoNoExportFilledCheck;
    // The outline is written once whichever of the two conditions holds, so a filled shape with a
    // white stroke still comes out through writeFill.
    const bool writeStroke = t.stroke && (t.col1 != kWhite || !options_.DonotExportWhiteLinesCheck);
    if (writeFill || writeStroke) WriteElements(t);
    if (writeFill && !t.stroke && !firstPointPending_) {
        // A filled-only shape is closed back to the start of its last subpath. A path of which
        // nothing was taken has no subpath of its own: closing it would draw to a stale point.
        OpenPolyline(colour_);
        out_.Vertex(subpathStart_.x, subpathStart_.y);
    }
    EndObject();
}

void DxfPageWriter::WriteElements(const ttext& t) {
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& e = t.path[i];
        if (e.closes) {
            // A close before any point has no start to go back to.
            if (firstPointPending_) continue;
            OpenPolyline(colour_);
            out_.Vertex(subpathStart_.x, subpathStart_.y);
            last_ = subpathStart_;
        } else if (e.draws) {
            // A path that begins with a drawing element has no move to set the start, so it is
            // taken from the segment itself.
            if (firstPointPending_) {
                firstPointPending_ = false;
                const TPathXY s = SegmentStart(t.path, i);
                subpathStart_ = {s.x, s.y};
            }
            if (e.curve) {
                WriteCurveElement(e, SegmentStart(t.path, i));
            } else {
                OpenPolyline(colour_);
                out_.Vertex(e.endx, e.endy, 0);
                vertexWritten_ = true;
                last_ = {e.endx, e.endy};
            }
        } else {
            OpenPolyline(colour_);
            PolylineMoveTo(e.endx, e.endy);
        }
    }
}

void DxfPageWriter::WriteCurveElement(const TPathPoint& e, TPathXY start) {
    // The number of pieces is kept within 1 to 100, which also rules out a division by zero below.
    const int n = options_.DivideEd < 1 ? 1 : (options_.DivideEd > 100 ? 100 : options_.DivideEd);
    const bool arcs = options_.createarcsCheck;
    auto at = [&e, start](long double t) {
        return DxfPoint{BezierPoint(start.x, e.c1x, e.c2x, e.endx, t), BezierPoint(start.y, e.c1y, e.c2y, e.endy, t)};
    };
    if (!arcs) {
        OpenPolyline(colour_);
        out_.Vertex(start.x, start.y, 0);
    }
    for (int k = 1; k <= n; ++k) {
        const long double tk = static_cast<long double>(k) / n;
        if (arcs) {
            const DxfPoint a = at(static_cast<long double>(k - 1) / n);
            // The middle of the piece in t: with n = 4, piece 1 runs from 0 to 0.25 and is sampled
            // at 0.125.
            const DxfPoint m = at((static_cast<long double>(k) - 0.5L) / n);
            const DxfPoint c = at(tk);
            if (ArcThroughPoints(a, m, c)) continue;
            OpenPolyline(colour_);
            out_.Vertex(a.x, a.y, 0);
        }
        const DxfPoint b = at(tk);
        OpenPolyline(colour_);
        out_.Vertex(b.x, b.y, 0);
    }
    vertexWritten_ = true;
    last_ = {e.endx, e.endy};
    OpenPolyline(colour_);
    // A bulge applies to the segment that leaves its vertex. After a final arc this vertex, at the
    // same place with bulge 0, keeps that arc's bulge off whatever is drawn next.
    out_.Vertex(e.endx, e.endy, 0);
}

// Replaces m by the nearest of 1999 points on the chord's perpendicular bisector, less than half a
// chord away, so the arc stays below a semicircle. For a = (0, 0), m = (1, 0.5), c = (2, 0) the
// candidates are (1, -j / 1000) and j = -500 wins.
bool DxfPageWriter::ArcThroughPoints(DxfPoint a, DxfPoint m, DxfPoint c) {
    const float hx = (c.x - a.x) / 2;
    const float hy = (c.y - a.y) / 2;
    const float qx = a.x + hx;
    const float qy = a.y + hy;
    bool found = false;
    DxfPoint best;
    double bestDistance = 0;
    for (int j = 999; j >= -999; --j) {
        const DxfPoint k{static_cast<float>(qx + j * static_cast<double>(hy) / 1000),
                         static_cast<float>(qy - j * static_cast<double>(hx) / 1000)};
        const double dx = static_cast<double>(k.x) - m.x;
        const double dy = static_cast<double>(k.y) - m.y;
        const double distance = std::sqrt(dx * dx + dy * dy) / 2;
        if (!std::isfinite(distance)) continue;
        if (!found || distance < bestDistance) {
            found = true;
            best = k;
            bestDistance = distance;
        }
    }
    // Coordinates that are not finite leave no candidate; the caller then draws a straight piece.
    if (!found) return false;
    return WriteArcVertices(a, best, c);
}

bool DxfPageWriter::WriteArcVertices(DxfPoint p1, DxfPoint p2, DxfPoint p3) {
    const float x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const float det = x1 * y2 + x2 * y3 + x3 * y1 - x1 * y3 - x2 * y1 - x3 * y2;
    // det is twice the signed area of the triangle, near 0 for points in a line, which have no
    // circle. The negated test turns away NaN too.
    if (!(std::fabs(det) > 1e-8f)) return false;
    const float s1 = x1 * x1 + y1 * y1;
    const float s2 = x2 * x2 + y2 * y2;
    const float s3 = x3 * x3 + y3 * y3;
    const float cx = (s1 * (y2 - y3) + s2 * (y3 - y1) + s3 * (y1 - y2)) * 0.5f / det;
    const float cy = (s1 * (x3 - x2) + s2 * (x1 - x3) + s3 * (x2 - x1)) * 0.5f / det;
    const float r = std::hypot(x1 - cx, y1 - cy);
    const float a1 = std::atan2(y1 - cy, x1 - cx);
    const float a3 = std::atan2(y3 - cy, x3 - cx);
    const float pi = std::numbers::pi_v<float>;
    // The counterclockwise angle from p1 to p3; at pi or more the short arc runs clockwise, which
    // a negative bulge expresses.
    const float sweep = a3 > a1 ? a3 - a1 : 2 * pi - a1 + a3;
    const float chord = std::hypot(x1 - x3, y1 - y3);
    // The asin gives half the arc's angle, and a bulge is the tangent of a quarter of it. The
    // points (0, 0), (1, 0.5), (2, 0) give r = 1.25, asin(0.8) / 2 and a bulge of 0.5, made
    // negative as the sweep is about 254 degrees.
    const float half = std::asin(chord / (2 * r)) / 2;
    float bulge = std::tan(half);
    if (!std::isfinite(bulge)) bulge = 0;
    if (!(sweep < pi)) bulge = -bulge;
    OpenPolyline(colour_);
    out_.Vertex(x1, y1, bulge);
    OpenPolyline(colour_);
    out_.Vertex(x3, y3, bulge);
    return true;
}

void DxfPageWriter::WriteTextObject(const ttext& t, std::u16string_view unicode, double advance) {
    const float s = out_.scale();
    if (options_.TextasVectorCheck) {
        TGlyphPlacement placement;
        placement.x0 = t.xp / s;
        placement.y0 = t.yp / s;
        // A matrix from the file can make the size anything; past a mile of text it no longer matters.
        const double height = std::fabs(t.hoch);
        // The limit has to come before the cast, since a double outside the range of int has no
        // defined conversion.
        placement.height = std::isfinite(height) ? static_cast<int>(std::nearbyint(std::min(height, 1.0e6))) : 0;
        const double angle = static_cast<double>(t.alpha) * std::numbers::pi / 180;
        placement.sine = static_cast<float>(std::sin(angle));
        placement.cosine = static_cast<float>(std::cos(angle));
        placement.scale = s;
        placement.hscaling = t.textobj ? t.textobj->hscaling : 100;
        static const std::vector<float> noadds;
        CreateGlyph(out_, unicode, options_.FontBox, placement, t.textobj ? t.textobj->adds : noadds);
        return;
    }
    const int index = NearestACIIndex(t.col1);
    out_.Lines({"  0", "TEXT", "  62"});
    out_.Line("  " + Decimal(index));
    out_.Line("  8");
    out_.Line(Decimal(index));
    double dx = 0, dy = 0;
    if (advance != 0 && t.textobj) {
        dx = advance * t.textobj->matrix2[0];
        dy = advance * t.textobj->matrix2[1];
    }
    out_.Line(" 10");
    // Without an advance the 32-bit position goes out as it is, with no detour through double.
    out_.Coordinate(advance != 0 ? static_cast<float>(t.xp + dx) : t.xp);
    out_.Line(" 20");
    out_.Coordinate(advance != 0 ? static_cast<float>(t.yp - t.hoch + dy) : t.yp - t.hoch);
    out_.Lines({" 30", "0.0", " 40"});
    // ScaleFontEd is a percentage: 50 with fsize 12 and a unit scale of 2 gives a height of 3.
    out_.Number(std::fabs(static_cast<float>(options_.ScaleFontEd) * t.fsize / 100) / s);
    out_.Line(" 50");
    out_.Number(t.alpha);
    out_.Line("  1");
    out_.Line(StripControlChars(UnicodeToAnsi(unicode)));
}

}  // namespace halvora
