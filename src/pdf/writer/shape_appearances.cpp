// Appearance streams of new shape annotations, drawn in page space: the stream's box is the
// annotation's rectangle, so the form is placed where it was drawn without any scaling.
#include "pdf/writer/shape_appearances.h"

#include "foundation/utf.h"
#include "pdf/writer/annotation_lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvora {

namespace {

struct Point {
    double x = 0, y = 0;
};

std::string N(double v) { return AnnotNumber(v); }

std::string Colour(uint32_t colour, const char* op) {
    return N((colour & 0xFF) / 255.0) + " " + N(((colour >> 8) & 0xFF) / 255.0) + " " + N(((colour >> 16) & 0xFF) / 255.0) +
           " " + op + "\n";
}

bool IsShape(int32_t kind) {
    return kind == kAnnotSquare || kind == kAnnotCircle || kind == kAnnotLine || kind == kAnnotInk ||
           kind == kAnnotPolygon || kind == kAnnotPolyLine;
}

std::u16string TrimmedName(std::u16string s) {
    while (!s.empty() && s.back() <= u' ') s.pop_back();
    while (!s.empty() && s.front() <= u' ') s.erase(s.begin());
    return s;
}

// The line's pen: width, dashes (a dashed border style) and, for freehand strokes, round ends.
std::string Pen(const TComment& c) {
    std::string s = N(c.lw) + " w\n";
    if (c.kind == kAnnotInk || c.kind == kAnnotPolyLine) s += "1 J 1 j\n";
    if (TrimmedName(c.style) == u"/D" && c.dcount > 0) {
        s += "[";
        for (int32_t i = 0; i < c.dcount && i < static_cast<int32_t>(c.d.size()); ++i) s += " " + N(c.d[static_cast<size_t>(i)]);
        s += " ] 0 d\n";
    }
    return s;
}

// The line ending names of /LE, start and end.
std::pair<std::u16string, std::u16string> LineEndings(const std::u16string& le) {
    std::vector<std::u16string> names;
    for (size_t p = le.find(u'/', le.find(u'[')); p != std::u16string::npos && le.find(u'[') != std::u16string::npos;) {
        const size_t end = le.find_first_of(u"/] \r\n\t", p + 1);
        names.push_back(le.substr(p, end == std::u16string::npos ? std::u16string::npos : end - p));
        if (end == std::u16string::npos) break;
        p = le.find(u'/', end);
    }
    if (names.size() < 2) return {};
    return {names[0], names[1]};
}

bool IsArrow(const std::u16string& name) { return name == u"/OpenArrow" || name == u"/ClosedArrow"; }

// Two strokes from the tip back along the line, 30 degrees to each side.
std::string ArrowHead(Point tip, Point from, double size, bool closed) {
    const double dx = from.x - tip.x, dy = from.y - tip.y, len = std::hypot(dx, dy);
    if (len <= 0) return {};
    const double ux = dx / len, uy = dy / len, c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const Point a{tip.x + size * (ux * c - uy * s), tip.y + size * (uy * c + ux * s)};
    const Point b{tip.x + size * (ux * c + uy * s), tip.y + size * (uy * c - ux * s)};
    return N(a.x) + " " + N(a.y) + " m " + N(tip.x) + " " + N(tip.y) + " l " + N(b.x) + " " + N(b.y) + " l" +
           (closed ? " h B\n" : " S\n");
}

// An ellipse inside the box of four Bezier quarters.
std::string Ellipse(double l, double b, double r, double t) {
    constexpr double k = 0.5522847498;
    const double cx = (l + r) / 2, cy = (b + t) / 2, rx = (r - l) / 2, ry = (t - b) / 2;
    std::string s = N(cx + rx) + " " + N(cy) + " m\n";
    s += N(cx + rx) + " " + N(cy + k * ry) + " " + N(cx + k * rx) + " " + N(cy + ry) + " " + N(cx) + " " + N(cy + ry) + " c\n";
    s += N(cx - k * rx) + " " + N(cy + ry) + " " + N(cx - rx) + " " + N(cy + k * ry) + " " + N(cx - rx) + " " + N(cy) + " c\n";
    s += N(cx - rx) + " " + N(cy - k * ry) + " " + N(cx - k * rx) + " " + N(cy - ry) + " " + N(cx) + " " + N(cy - ry) + " c\n";
    s += N(cx + k * rx) + " " + N(cy - ry) + " " + N(cx + rx) + " " + N(cy - k * ry) + " " + N(cx + rx) + " " + N(cy) + " c\n";
    return s + "h\n";
}

struct Box {
    double l = 0, b = 0, r = 0, t = 0;
};

Box Around(const std::vector<Point>& points, double margin) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        box.l = std::min(box.l, p.x), box.r = std::max(box.r, p.x);
        box.b = std::min(box.b, p.y), box.t = std::max(box.t, p.y);
    }
    return {box.l - margin, box.b - margin, box.r + margin, box.t + margin};
}

}  // namespace

std::optional<ShapeAppearance> NewShapeAppearance(const TComment& c, float top) {
    if (c.readed || c.apps.count > 0 || !IsShape(c.kind)) return std::nullopt;
    // A cloudy border is the page view's own drawing; other readers draw theirs.
    if (c.kind == kAnnotPolygon && TrimmedName(c.texts->bes) == u"/C") return std::nullopt;
    const auto at = [&](double x, double y) { return Point{x * 72, double{top} - y * 72}; };
    const double lw = std::max(0.0f, c.lw);
    Box box;
    std::string body = Pen(c) + Colour(c.color, "RG");
    const bool fill = c.icolorpresent && (c.kind == kAnnotSquare || c.kind == kAnnotCircle || c.kind == kAnnotPolygon);
    if (fill) body += Colour(c.icolor, "rg");
    const char* paint = fill ? "B\n" : "S\n";
    if (c.kind == kAnnotSquare || c.kind == kAnnotCircle) {
        box = {c.x1 * 72.0, top - c.y2 * 72.0, c.x2 * 72.0, top - c.y1 * 72.0};
        if (box.r - box.l <= 0 || box.t - box.b <= 0) return std::nullopt;
        // The stroke lies inside the rectangle, as the page view draws it.
        const double in = std::min({lw / 2, (box.r - box.l) / 2, (box.t - box.b) / 2});
        if (c.kind == kAnnotSquare) {
            body += N(box.l + in) + " " + N(box.b + in) + " " + N(box.r - box.l - 2 * in) + " " + N(box.t - box.b - 2 * in) + " re\n";
        } else {
            body += Ellipse(box.l + in, box.b + in, box.r - in, box.t - in);
        }
        body += paint;
    } else if (c.kind == kAnnotLine) {
        const Point a = at(double{c.x1} + c.lline[0], double{c.y1} + c.lline[1]);
        const Point b = at(double{c.x1} + c.lline[2], double{c.y1} + c.lline[3]);
        const auto [start, end] = LineEndings(c.texts->le);
        const double arrow = std::max(6.0, 3 * lw);
        box = Around({a, b}, lw / 2 + 1 + (IsArrow(start) || IsArrow(end) ? arrow : 0));
        body += N(a.x) + " " + N(a.y) + " m " + N(b.x) + " " + N(b.y) + " l S\n";
        if (IsArrow(start)) body += ArrowHead(a, b, arrow, start == u"/ClosedArrow");
        if (IsArrow(end)) body += ArrowHead(b, a, arrow, end == u"/ClosedArrow");
    } else {
        if (ListsOf(c).ink.count == 0) return std::nullopt;
        std::vector<Point> points;
        for (const TInkPoint& p : ListsOf(c).ink) points.push_back(at(double{c.x1} + p.x, double{c.y1} + p.y));
        box = Around(points, lw / 2 + 1);
        body += N(points[0].x) + " " + N(points[0].y) + " m\n";
        for (size_t i = 1; i < points.size(); ++i) body += N(points[i].x) + " " + N(points[i].y) + " l\n";
        if (points.size() == 1) body += N(points[0].x) + " " + N(points[0].y) + " l\n";  // a dot
        body += c.kind == kAnnotPolygon ? std::string("h ") + paint : std::string("S\n");
    }
    ShapeAppearance out;
    TComAppearance& a = out.appearance;
    a.kind = kAppNormal;
    a.rebuilt = true;
    a.streamsetted = true;
    a.bbox = {static_cast<float>(box.l), static_cast<float>(box.b), static_cast<float>(box.r), static_cast<float>(box.t)};
    std::string resources = "/Resources << >>";
    if (c.caalphapresent) {
        const std::string alpha = N(std::clamp(c.caalpha, 0.0f, 1.0f));
        resources = "/Resources << /ExtGState << /GS0 << /CA " + alpha + " /ca " + alpha + " >> >> >>";
        body = "/GS0 gs\n" + body;
    }
    a.resources = FromUtf8(resources);
    const std::string stream = "q\n" + body + "Q";
    a.stream.assign(stream.begin(), stream.end());
    a.length = static_cast<int32_t>(a.stream.size());
    out.rect = RectEntry("/Rect", box.l, box.b, box.r, box.t);
    return out;
}

}  // namespace halvora
