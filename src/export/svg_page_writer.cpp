#include "export/svg_page_writer.h"

#include "export/svg_text.h"
#include "export/text_direction.h"
#include "foundation/number_text.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace halvora {

namespace {

constexpr const char* kCaps[] = {"butt", "round", "square"};
constexpr const char* kJoins[] = {"miter", "round", "bevel"};

void AppendPoint(std::string& d, float x, float y, float top) {
    AppendFloatPlain(d, x);
    d += ' ';
    AppendFloatPlain(d, top - y);
    d += ' ';
}

struct Axis {
    double dx = 0, dy = 0;
};

// An axis of the text's glyphs on the page: the line matrix's first (0) or second (2) column
// through the CTM; none where a number is not finite.
Axis TextAxis(const ttext& t, int column) {
    const TMatrixx& l = t.matrix0;
    const TMatrixx& c = t.textobj->matrix1;
    const Axis a{double(l[column]) * c[0] + double(l[column + 1]) * c[2],
                 double(l[column]) * c[1] + double(l[column + 1]) * c[3]};
    return std::isfinite(a.dx) && std::isfinite(a.dy) ? a : Axis{};
}

// The angle in degrees (counter-clockwise, -180 to 180, to a ten-thousandth) by which a text
// record's base line is turned from the page's x axis; none where it runs along it.
std::optional<double> TextTurn(const ttext& t) {
    double degrees = t.alpha;
    if (t.textobj) {
        const Axis x = TextAxis(t, 0);
        if (x.dx == 0 && x.dy == 0) return std::nullopt;
        degrees = std::atan2(x.dy, x.dx) * 180 / std::numbers::pi;
    }
    if (!std::isfinite(degrees)) return std::nullopt;
    degrees = std::remainder(degrees, 360.0);
    degrees = std::nearbyint(degrees * 1e4) / 1e4;
    if (degrees == -180) degrees = 180;
    if (std::fabs(degrees) < 0.01) return std::nullopt;
    return degrees;
}

// The size of turned text along its glyphs' upright: the record's size measures it along the
// page's axes, which at other angles than right ones is too large.
float TurnedTextSize(const ttext& t) {
    if (!t.textobj) return t.fsize;
    const Axis up = TextAxis(t, 2);
    const double size = std::hypot(up.dx, up.dy) * t.textobj->fsizeTf;
    return std::isfinite(size) && size > 0 ? static_cast<float>(size) : t.fsize;
}

// The angle of t's rotate() transform, and its pivot: the start of the base line.
struct TextRotation {
    std::optional<double> degrees;
    std::string x, y;
};

TextRotation RotationOf(const ttext& t, float top) {
    TextRotation r{std::nullopt, SvgNumber(t.xp), SvgNumber(top - t.yp + t.fsize)};
    // The y axis points down: a turn to the left is a negative rotation.
    if (const std::optional<double> turn = TextTurn(t)) r.degrees = *turn == 180 ? 180 : -*turn;
    return r;
}

}  // namespace

void AppendSvgAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void AppendSvgPathData(std::string& out, const ttext& t, float top) {
    bool closed = false;
    for (const TPathPoint& e : t.path) {
        if (e.closes) {
            // "re" closes its rectangle and "f" closes again: one Z says it.
            if (!closed) out += "Z ";
        } else if (e.draws) {
            if (e.curve) {
                out += "C ";
                AppendPoint(out, e.c1x, e.c1y, top);
                AppendPoint(out, e.c2x, e.c2y, top);
            } else {
                out += "L ";
            }
            AppendPoint(out, e.endx, e.endy, top);
        } else {
            out += "M ";
            AppendPoint(out, e.endx, e.endy, top);
        }
        closed = e.closes != 0;
    }
}

bool AppendSvgPathElement(std::string& out, const ttext& t, float top, const SvgPaint* paint) {
    if (t.fill == 0 && !t.stroke) return false;
    // The coordinates go straight into the output: a drawing's paths hold most of its numbers.
    out += "<path d=\"";
    AppendSvgPathData(out, t, top);
    out += '"';
    // The pen: caps and joins of the last drawn segment, the last dashes given, the last width.
    const char* cap = kCaps[0];
    const char* join = kJoins[0];
    const std::vector<float>* lengths = nullptr;
    int32_t phase = 0;
    float width = 1;
    for (const TPathPoint& e : t.path) {
        if (e.draws && !e.closes) {
            cap = kCaps[e.style->cap < 3 ? e.style->cap : 0];
            join = kJoins[e.style->join < 3 ? e.style->join : 0];
            if (!DashLengths(e).empty()) {
                lengths = &DashLengths(e);
                phase = e.style->dashphase;
            }
        }
        width = e.style->pagewidth;
    }

    const bool filled = t.fill != 0;
    const auto fill = [&] { return paint && !paint->fill.empty() ? paint->fill : SvgRgb(t.col2); };
    if (t.stroke) {
        if (lengths) {
            std::string array;
            for (const float v : *lengths) {
                AppendFloatPlain(array, v);
                array += ' ';
            }
            AppendSvgAttribute(out, "stroke-dashoffset", std::to_string(phase));
            AppendSvgAttribute(out, "stroke-dasharray", array);
        }
        AppendSvgAttribute(out, "stroke-linecap", cap);
        AppendSvgAttribute(out, "stroke-linejoin", join);
        if (filled) AppendSvgAttribute(out, "fill-rule", t.fill == 2 ? "evenodd" : "nonzero");
        AppendSvgAttribute(out, "stroke", paint && !paint->stroke.empty() ? paint->stroke : SvgRgb(t.col1));
        out += " stroke-width=\"";
        AppendFloatPlain(out, width);
        out += '"';
        if (filled) AppendSvgAttribute(out, "fill", fill());
        AppendSvgAttribute(out, "fill-opacity", filled ? "1" : "0");
    } else {
        AppendSvgAttribute(out, "fill-rule", t.fill == 2 ? "evenodd" : "nonzero");
        AppendSvgAttribute(out, "fill", fill());
        AppendSvgAttribute(out, "fill-opacity", "1");
    }
    out += " />";
    return true;
}

std::string SvgPathElement(const ttext& t, float top) {
    std::string out;
    AppendSvgPathElement(out, t, top);
    return out;
}

std::string SvgTextElement(const ttext& t, float top, std::u16string_view fontname, std::u16string_view text,
                           const SvgTextPaint* paint) {
    const TextRotation rotation = RotationOf(t, top);
    std::string out = "<text";
    if (paint && !paint->id.empty()) AppendSvgAttribute(out, "id", paint->id);
    AppendSvgAttribute(out, "x", rotation.x);
    AppendSvgAttribute(out, "y", rotation.y);
    AppendSvgAttribute(out, "fill", paint && !paint->fill.empty() ? paint->fill : SvgRgb(t.col2));
    if (paint && paint->clear) AppendSvgAttribute(out, "fill-opacity", "0");
    AppendSvgAttribute(out, "font-family", EscapeSVGAttribute(fontname));
    AppendSvgAttribute(out, "font-size", SvgNumber(rotation.degrees ? TurnedTextSize(t) : t.fsize));
    // Turned about the start of its base line, as the page draws it.
    if (rotation.degrees) {
        AppendSvgAttribute(out, "transform", "rotate(" + FloatToStrGeneral(*rotation.degrees) + " " + rotation.x + " " +
                                                 rotation.y + ")");
    }
    out += '>';
    out += EscapeSVGText(TextInReadingOrder(text));
    out += "</text>";
    return out;
}

std::string SvgTextUnturn(const ttext& t, float top) {
    const TextRotation rotation = RotationOf(t, top);
    if (!rotation.degrees) return {};
    return "rotate(" + FloatToStrGeneral(-*rotation.degrees) + " " + rotation.x + " " + rotation.y + ") ";
}

}  // namespace halvora
