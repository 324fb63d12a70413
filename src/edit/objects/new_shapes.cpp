/*
 * Turns a shape drawn with one of the tools into PDF path operators and adds it to the current
 * page's content. AddNewGrafik asks ShapePathLines for the geometry and ShapeStyleLines for
 * opacity, dashes, joins, colours and line width, then joins both into one text, style first,
 * because the painting operators use the state in force when they run. Corner and helper points
 * are in page space, while brush, polyline and polygon points are view pixels that PointList
 * converts. ShapePathLines may change the shape it is given, and an empty result means there is
 * nothing to add.
 */
#include "edit/objects/new_shapes.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/hit_geometry.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/page_record.h"

#include <cmath>
#include <numbers>

namespace halvora {
namespace {

struct Pt {
    double x = 0, y = 0;
};

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double s, Pt a) { return {s * a.x, s * a.y}; }
double Length(Pt a) { return std::hypot(a.x, a.y); }

std::string N(double v) { return FloatToStrPlain(static_cast<float>(v)); }

// One line of points and an operator: "x y x y ... op".
std::string Line(std::initializer_list<Pt> points, const char* op) {
    std::string s;
    for (const Pt& p : points) s += N(p.x) + " " + N(p.y) + " ";
    return s + op;
}

// The remainder is never negative, unlike that of % alone: Mod(-1, 5) is 4.
int32_t Mod(int32_t v, int32_t n) { return ((v % n) + n) % n; }

// 1 fills only, 0 closes and strokes, and other values close, fill and stroke. Both s and b close
// the path themselves and f closes it for filling, so callers need not draw the last side.
const char* FillOperator(int32_t fillmode) {
    switch (fillmode) {
        case 1: return "f";
        case 0: return "s";
        default: return "b";
    }
}

Pt Rotated(Pt v, double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// The two 10-point strokes of an arrow head at tip q, pointing back along v; none for v = 0.
void Head(std::vector<std::string>& out, Pt q, Pt v, bool startattip) {
    // The strokes leave the tip 25 degrees to either side of straight back (180 - 25 and 180 +
    // 25). For v pointing right they end about 9.06 points behind the tip and 4.23 above and below
    // it. The caller must still add the S.
    const double len = Length(v);
    if (len == 0) return;
    const Pt u = (1.0 / len) * v;
    const Pt d1 = 10.0 * Rotated(u, 155);
    const Pt d2 = 10.0 * Rotated(u, 205);
    if (startattip) out.push_back(Line({q}, "m"));
    out.push_back(Line({q + d1}, "l"));
    out.push_back(Line({q}, "m"));
    out.push_back(Line({q + d2}, "l"));
}

// Squares and circles keep the first corner and take the shorter side.
void MakeSidesEqual(NewShape& s) {
    // The sign of each side is kept, so the shape stays on the side of the first corner it was
    // dragged to: left 100, right 160, top 200, bottom 170 gives right 130.
    const float dy = std::fabs(s.picbottom - s.pictop);
    const float dx = std::fabs(s.picright - s.picleft);
    if (dy > dx) s.picbottom = s.picbottom >= s.pictop ? s.pictop + dx : s.pictop - dx;
    else s.picright = s.picright > s.picleft ? s.picleft + dy : s.picleft - dy;
}

void PointList(std::vector<std::string>& out, const NewShape& s, const TPageBox& box) {
    // Points per view pixel, with zoom in percent: at zoom 200 and 96 dpi it is 0.375, so 80
    // pixels become 30 points.
    const double scale = 100.0 / s.zoom * 72.0 / s.dpi;
    bool first = true;
    for (const auto& p : s.brushcords) {
        out.push_back(Line({{p[0] * scale + box.x1, p[1] * scale + box.y1}}, first ? "m" : "l"));
        first = false;
    }
}

// 16 quadratic pieces raised to cubics around the axes A1-A2 and the second semi-axis through q.
void Ellipse(std::vector<std::string>& out, Pt a1, Pt a2, Pt q, const char* fill) {
    const Pt z = 0.5 * (a1 + a2);
    const double a = Length(z - a1);
    // Without a length the axis has no direction, and the division below would be by zero. Nothing
    // is written, so the caller sees an empty path.
    if (a == 0) return;
    const double b = PointLineDistance(a1.x, a1.y, a2.x, a2.y, q.x, q.y);
    const Pt u = (1.0 / a) * (z - a1);
    const Pt v{-u.y, u.x};
    // Degrees count from the second semi-axis: 0 gives the centre plus b along v, 90 gives a2.
    const auto at = [&](double degrees, double scale) {
        const double r = degrees * std::numbers::pi / 180.0;
        return z + scale * (a * std::sin(r) * u + b * std::cos(r) * v);
    };
    Pt prev = at(0, 1);
    out.push_back(Line({prev}, "m"));
    for (int k = 1; k <= 16; ++k) {
        const Pt pk = at(22.5 * k, 1);
        // The control point lies halfway in angle, where the end tangents of a 22.5 degree piece
        // meet: 1 / cos(11.25 degrees) is about 1.0196, hence 1.02.
        const Pt ck = at(22.5 * k - 11.25, 1.02);
        const Pt c1 = prev + (2.0 / 3.0) * (ck - prev);
        const Pt c2 = ck + (1.0 / 3.0) * (pk - ck);
        out.push_back(Line({c1, c2, pk}, "c"));
        prev = pk;
    }
    out.push_back(fill);
}

void Dimension(std::vector<std::string>& out, const NewShape& s, int32_t rotate, const TPageBox& box,
               std::optional<DimensionTextPlace>* text) {
    const Pt p1{s.picleft, s.pictop}, p2{s.picright, s.picbottom};
    const double len = Length(p2 - p1);
    if (len == 0) return;
    // Unit normal to the left of p1 to p2: for a line running right it is (0, 1).
    const Pt n{(p1.y - p2.y) / len, (p2.x - p1.x) / len};
    const double t = PointLineDistance(p1.x, p1.y, p2.x, p2.y, s.pictempx, s.pictempy);
    const Pt o = t * n;
    // The extension lines run 5 points past the dimension line. Each component takes the sign of
    // the offset, so a negative distance extends outward too: t = -20 on a line running right ends
    // them at 25 below it.
    Pt e = 5.0 * n;
    if (o.x != 0) e.x = std::copysign(e.x, o.x);
    if (o.y != 0) e.y = std::copysign(e.y, o.y);
    out.push_back(Line({p1}, "m"));
    out.push_back(Line({p1 + o + e}, "l"));
    out.push_back("S");
    out.push_back(Line({p2}, "m"));
    out.push_back(Line({p2 + o + e}, "l"));
    out.push_back("S");
    out.push_back(Line({p1 + o}, "m"));
    out.push_back(Line({p2 + o}, "l"));
    out.push_back("S");

    if (text) {
        // View pixels per point, the inverse of the scale in PointList. The label sits at the
        // middle of the dimension line, with y flipped because the view counts downward.
        const double k = s.zoom / 100.0 * s.dpi / 72.0;
        DimensionTextPlace place;
        place.theex = static_cast<int32_t>(std::lround(k * (p1.x + (p2.x - p1.x) / 2 + o.x - box.x1)));
        place.theey = static_cast<int32_t>(
            std::lround(s.glpaintbox1height - 1 - k * (p1.y + (p2.y - p1.y) / 2 + o.y - box.y1)));
        double angle = std::atan2(p2.y - p1.y, p2.x - p1.x) * 180.0 / std::numbers::pi;
        if (rotate == 90 || rotate == 270) {
            place.theey = static_cast<int32_t>(std::lround(place.theey - k * (box.x2 - box.y2)));
            // A quarter turn less, wrapped to stay within -180 to 180: -135 becomes 135, not -225.
            angle = angle >= -90 ? angle - 90 : angle + 270;
        }
        // Turns text that would read upside down by half a turn, leaving -75 to 105 degrees: 170
        // becomes -10 and -80 becomes 100.
        if (angle < -75) angle += 180;
        if (angle > 105) angle -= 180;
        place.angle = static_cast<float>(angle);
        *text = place;
    }

    // Both heads point outward. The S before each has ended the path, so each must begin with its
    // own move to the tip.
    Head(out, p2 + o, p2 - p1, true);
    out.push_back("S");
    Head(out, p1 + o, p1 - p2, true);
    out.push_back("S");
}

}  // namespace

std::vector<std::string> ShapePathLines(NewShape& s, int32_t rotate, const TPageBox& box,
                                        std::optional<DimensionTextPlace>* text) {
    std::vector<std::string> out;
    const char* fill = FillOperator(s.fillmode);
    const bool turned = rotate == 90 || rotate == 270;

    // This does not end the work: the switch below still runs for the shape's tool.
    if (s.dimension) {
        Dimension(out, s, rotate, box, text);
    } else if (s.tool == ShapeTool::Polyline || s.tool == ShapeTool::Polygon) {
        PointList(out, s, box);
        out.push_back(s.tool == ShapeTool::Polyline ? "S" : fill);
    }
    if (s.tool == ShapeTool::Brush) {
        PointList(out, s, box);
        out.push_back("S");
    }

    const Pt p1{s.picleft, s.pictop}, p2{s.picright, s.picbottom};
    switch (s.tool) {
        case ShapeTool::LineHorizontal:
            out.push_back(Line({p1}, "m"));
            // On a page turned by 90 or 270 degrees, a line that looks horizontal in the view runs
            // along y in page space.
            out.push_back(Line({turned ? Pt{p1.x, p2.y} : Pt{p2.x, p1.y}}, "l"));
            out.push_back("S");
            break;
        case ShapeTool::LineVertical:
            out.push_back(Line({p1}, "m"));
            out.push_back(Line({turned ? Pt{p2.x, p1.y} : Pt{p1.x, p2.y}}, "l"));
            out.push_back("S");
            break;
        case ShapeTool::Arrow:
            out.push_back(Line({p1}, "m"));
            out.push_back(Line({p2}, "l"));
            // The current point is already the tip after the line above, so the head needs no move
            // of its own.
            Head(out, p2, p2 - p1, false);
            out.push_back("S");
            break;
        case ShapeTool::BezierCurve: {
            const Pt k{s.picstartx, s.picstarty};
            // The second control point is the helper point mirrored through p2, so the curve
            // leaves p2 towards the helper: p2 (100, 50) and helper (120, 60) give (80, 40).
            const Pt c{2.0 * p2.x - s.pictempx, 2.0 * p2.y - s.pictempy};
            out.push_back(Line({p1}, "m"));
            out.push_back(Line({k, c, p2}, "c"));
            out.push_back("S");
            break;
        }
        case ShapeTool::Line:
        case ShapeTool::DoubleLine: {
            out.push_back(Line({p1}, "m"));
            out.push_back(Line({p2}, "l"));
            out.push_back("S");
            const double len = Length(p2 - p1);
            if (s.tool == ShapeTool::DoubleLine && len != 0 && s.style.width != 0) {
                // The centre lines lie two line widths apart, which leaves a gap of one width: at
                // width 3 they are 6 apart with 3 clear between them.
                const Pt o = (2.0 * s.style.width / len) * Pt{p1.y - p2.y, p2.x - p1.x};
                out.push_back(Line({p1 + o}, "m"));
                out.push_back(Line({p2 + o}, "l"));
                out.push_back("S");
            }
            break;
        }
        case ShapeTool::Square:
        case ShapeTool::Rectangle:
        case ShapeTool::Table: {
            // Must come before a and b are read; p1 and p2 above still hold the corners as
            // dragged.
            if (s.tool == ShapeTool::Square) MakeSidesEqual(s);
            const Pt a{s.picleft, s.pictop}, b{s.picright, s.picbottom};
            out.push_back(Line({a}, "m"));
            out.push_back(Line({{b.x, a.y}}, "l"));
            out.push_back(Line({b}, "l"));
            out.push_back(Line({{a.x, b.y}}, "l"));
            out.push_back(fill);
            if (s.tool == ShapeTool::Table) {
                // Inner lines only, since the outline is already drawn: 4 columns from x 100 to
                // 300 give lines at 150, 200 and 250. With a count of 1 or less the loop does not
                // run, so zero is never divided by.
                const auto n = static_cast<int64_t>(std::llround(s.columns));
                const auto r = static_cast<int64_t>(std::llround(s.rows));
                for (int64_t i = 1; i < n; ++i) {
                    const double x = a.x + (b.x - a.x) / static_cast<double>(n) * static_cast<double>(i);
                    out.push_back(Line({{x, a.y}}, "m"));
                    out.push_back(Line({{x, b.y}}, "l"));
                    out.push_back("s");
                }
                for (int64_t j = 1; j < r; ++j) {
                    const double y = a.y + (b.y - a.y) / static_cast<double>(r) * static_cast<double>(j);
                    out.push_back(Line({{a.x, y}}, "m"));
                    out.push_back(Line({{b.x, y}}, "l"));
                    out.push_back("s");
                }
            }
            break;
        }
        case ShapeTool::Circle: {
            MakeSidesEqual(s);
            const double cx = s.picleft + (s.picright - s.picleft) / 2.0;
            const double cy = s.pictop + (s.picbottom - s.pictop) / 2.0;
            // The axis is the horizontal diameter, and the middle of the top edge gives a second
            // semi-axis of the same length.
            Ellipse(out, {s.picleft, cy}, {s.picright, cy}, {cx, s.pictop}, fill);
            break;
        }
        case ShapeTool::Ellipse:
            Ellipse(out, p1, p2, {s.pictempx, s.pictempy}, fill);
            break;
        default:
            break;
    }
    return out;
}

std::vector<std::string> ShapeStyleLines(DocumentState& doc, const ShapeLineStyle& style) {
    std::vector<std::string> out;
    out.push_back(AddGState(doc, static_cast<float>(doc.objectedit.SOpa) / 100.0f,
                            static_cast<float>(doc.objectedit.FOpa) / 100.0f) +
                  " gs");
    // Dash lengths grow with the line: width 2 gives 6 and 18. A pattern with one number uses it
    // for both dash and gap.
    const std::string a = N(3.0 * style.width);
    const std::string b = N(9.0 * style.width);
    switch (Mod(style.dashimage - 23, 5)) {
        case 0: out.push_back("[]0 d"); break;
        case 1: out.push_back("[" + a + "]0 d"); break;
        case 2: out.push_back("[" + b + "]0 d"); break;
        case 3: out.push_back("[" + b + " " + a + "]0 d"); break;
        default: out.push_back("[" + b + " " + a + " " + a + " " + a + "]0 d"); break;
    }
    // Mod keeps both numbers within 0 to 2, the join and cap styles PDF defines: joinimage 20
    // gives 1 j, a round join.
    out.push_back(std::to_string(Mod(style.joinimage - 19, 3)) + " j " + std::to_string(Mod(style.capimage - 16, 3)) +
                  " J " + getColorCommand(doc, doc.objectedit.Shape1, true));
    out.push_back(getColorCommand(doc, doc.objectedit.Shape2, false));
    out.push_back(N(style.width) + " w");
    return out;
}

bool AddNewGrafik(DocumentState& doc, NewShape& s, std::optional<DimensionTextPlace>* text) {
    TPageRec* page = PageToEdit(doc, CurrentPageNumber(doc));
    if (!page) return false;
    const std::vector<std::string> path = ShapePathLines(s, page->rotate, page->pagebox, text);
    // Checked before ShapeStyleLines, so a shape without a path returns before AddGState is called
    // on the document.
    if (path.empty()) return false;

    std::string shape;
    for (const std::string& line : ShapeStyleLines(doc, s.style)) shape += line + "\r\n";
    for (const std::string& line : path) shape += line + "\r\n";
    shape += "\r\n";
    // Behind the page's content, the shape has its own q and Q so that its colours, dashes and
    // width do not reach what is drawn after it.
    if (s.inback) return AddToPageSourceCode(doc, "\rq\r\n" + shape + "\rQ\r\n", {});
    // In front, the pair encloses the page's own content instead, so a matrix or clip left over
    // from it does not affect the shape.
    return AddToPageSourceCode(doc, "\rq\r\n", "\rQ\r\n" + shape);
}

}  // namespace halvora
