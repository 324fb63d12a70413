/*
 * Turns a FreeType outline into charstring bytes in two stages. OutlineOfGlyph loads the glyph in
 * font units and lets FT_Outline_Decompose drive the callbacks, which collect scaled, rounded
 * absolute points in a Walk. Type2Charstring or Type1Charstring then passes the finished outline
 * to Path, which writes the differences between those points through Number. Because rounding
 * comes before the differences are taken, rounding errors do not add up along a contour.
 */
#include "pdf/content/charstring_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace halvora {

namespace {

// The state the callbacks share through FreeType's user pointer. The current point stays unscaled
// because ConicTo combines it with unscaled font coordinates.
struct Walk {
    GlyphOutline out;
    double scale = 1;
    double cx = 0, cy = 0;  // the current point, unscaled

    int32_t X(double v) const { return static_cast<int32_t>(std::lround(v * scale)); }
    void Add(GlyphOutline::Step::Kind kind, std::initializer_list<double> xy) {
        GlyphOutline::Step s;
        s.kind = kind;
        int i = 0;
        for (auto it = xy.begin(); it != xy.end(); it += 2, ++i) {
            s.x[i] = X(*it);
            s.y[i] = X(*(it + 1));
        }
        // Copying the single point to index 2 lets Path find the end point there for lines and
        // curves alike, while it still writes a move or line from index 0.
        if (kind != GlyphOutline::Step::Kind::Curve) {
            s.x[2] = s.x[0];
            s.y[2] = s.y[0];
        }
        out.steps.push_back(s);
    }
};

Walk& W(void* user) { return *static_cast<Walk*>(user); }

int MoveTo(const FT_Vector* to, void* user) {
    Walk& w = W(user);
    w.Add(GlyphOutline::Step::Kind::Move, {double(to->x), double(to->y)});
    w.cx = double(to->x);
    w.cy = double(to->y);
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    Walk& w = W(user);
    w.Add(GlyphOutline::Step::Kind::Line, {double(to->x), double(to->y)});
    w.cx = double(to->x);
    w.cy = double(to->y);
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Walk& w = W(user);
    w.Add(GlyphOutline::Step::Kind::Curve,
          {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)});
    w.cx = double(to->x);
    w.cy = double(to->y);
    return 0;
}

// A quadratic curve is the cubic whose control points lie two thirds of the way to its one.
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    Walk& w = W(user);
    // From (0,0) with control (30,60) to (60,0) the cubic's control points become (20,40) and
    // (40,40). The callbacks must keep cx and cy current, or this first control point is wrong.
    const double x1 = w.cx + 2.0 / 3.0 * (double(c->x) - w.cx), y1 = w.cy + 2.0 / 3.0 * (double(c->y) - w.cy);
    const double x2 = double(to->x) + 2.0 / 3.0 * (double(c->x) - double(to->x));
    const double y2 = double(to->y) + 2.0 / 3.0 * (double(c->y) - double(to->y));
    w.Add(GlyphOutline::Step::Kind::Curve, {x1, y1, x2, y2, double(to->x), double(to->y)});
    w.cx = double(to->x);
    w.cy = double(to->y);
    return 0;
}

// A charstring number: one byte from -107 to 107, two up to +-1131, else the long form
// (255 and 32 bits in Type 1, 28 and 16 bits in Type 2).
void Number(std::vector<uint8_t>& s, int32_t v, bool type2) {
    // The one-byte form gives 32 to 246; bytes below 32 are left to operators and the 28 prefix.
    if (v >= -107 && v <= 107) {
        s.push_back(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        // 500 gives 392 after subtracting 108, so the bytes are 248 and 136; -500 takes the next
        // branch and gives 252 and 136.
        s.push_back(static_cast<uint8_t>((v - 108) / 256 + 247));
        s.push_back(static_cast<uint8_t>((v - 108) % 256));
    } else if (v <= -108 && v >= -1131) {
        s.push_back(static_cast<uint8_t>((-v - 108) / 256 + 251));
        s.push_back(static_cast<uint8_t>((-v - 108) % 256));
    } else if (type2) {
        // Clamping keeps a value outside 16 bits from wrapping round to the opposite sign.
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
        s.insert(s.end(), {28, static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u & 0xFF)});
    } else {
        const auto u = static_cast<uint32_t>(v);
        s.insert(s.end(), {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                           static_cast<uint8_t>(u)});
    }
}

// The outline as relative moves, lines and curves; closepath (Type 1) ends each contour.
void Path(std::vector<uint8_t>& s, const GlyphOutline& outline, bool type2, std::vector<uint8_t> widthprefix) {
    int32_t x = 0, y = 0;
    bool open = false;
    for (const GlyphOutline::Step& step : outline.steps) {
        using Kind = GlyphOutline::Step::Kind;
        // A line that rounding has shrunk to nothing is dropped; x and y hold the last point
        // written, in target units.
        if (step.kind == Kind::Line && step.x[2] == x && step.y[2] == y) continue;
        if (step.kind == Kind::Move) {
            // In Type 1, closepath leaves the current point where it is, so the next move is still
            // relative to the last point written.
            if (open && !type2) s.push_back(9);
            // Type 2 takes the width as an extra operand before the first move. Clearing the
            // prefix afterwards keeps it off later contours.
            s.insert(s.end(), widthprefix.begin(), widthprefix.end());
            widthprefix.clear();
            open = true;
        }
        const int n = step.kind == Kind::Curve ? 3 : 1;
        // Each point is relative to the one before it, control points included: from (0,0) the
        // curve (20,40), (40,40), (60,0) writes 20 40 20 0 20 -40.
        for (int i = 0; i < n; ++i) {
            Number(s, step.x[i] - x, type2);
            Number(s, step.y[i] - y, type2);
            x = step.x[i];
            y = step.y[i];
        }
        s.push_back(step.kind == Kind::Move ? 21 : step.kind == Kind::Line ? 5 : 8);
    }
    if (open && !type2) s.push_back(9);
    // An outline without a move, such as a space, still has its width pending here, so it goes
    // before the final operator.
    s.insert(s.end(), widthprefix.begin(), widthprefix.end());
    s.push_back(14);
}

}  // namespace

std::optional<GlyphOutline> OutlineOfGlyph(FT_FaceRec_* face, uint32_t glyph, double unitsperem) {
    // The zero test protects the division below, and loading without scaling makes the points
    // arrive in the font units that this division assumes.
    if (!face || face->units_per_EM == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return std::nullopt;
    }
    Walk w;
    w.scale = unitsperem / face->units_per_EM;
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &w) != 0) return std::nullopt;
    w.out.advance = w.X(double(face->glyph->metrics.horiAdvance));
    return std::move(w.out);
}

std::vector<uint8_t> Type2Charstring(const GlyphOutline& outline, int32_t defaultwidth, int32_t nominalwidth) {
    std::vector<uint8_t> width, s;
    // The width is left out when it equals the default. With default 500 and nominal 600, an
    // advance of 650 is written as 50. Both values must come from the Private dictionary that will
    // govern this charstring.
    if (outline.advance != defaultwidth) Number(width, outline.advance - nominalwidth, true);
    Path(s, outline, true, std::move(width));
    return s;
}

std::vector<uint8_t> Type1Charstring(const GlyphOutline& outline) {
    std::vector<uint8_t> s;
    Number(s, 0, false);
    Number(s, outline.advance, false);
    s.push_back(13);  // hsbw: side bearing 0, the current point starts at the origin
    Path(s, outline, false, {});
    return s;
}

}  // namespace halvora
