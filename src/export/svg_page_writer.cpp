#include "export/svg_page_writer.h"

#include "export/svg_text.h"
#include "foundation/number_text.h"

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

void Attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

}  // namespace

bool AppendSvgPathElement(std::string& out, const ttext& t, float top) {
    if (t.fill == 0 && !t.stroke) return false;
    // The coordinates go straight into the output: a drawing's paths hold most of its numbers.
    out += "<path d=\"";
    const char* cap = kCaps[0];
    const char* join = kJoins[0];
    std::string dashes;
    float width = 1;
    bool closed = false;
    for (const TPathPoint& e : t.path) {
        if (e.closes) {
            // "re" closes its rectangle and "f" closes again: one Z says it.
            if (!closed) out += "Z ";
        } else if (e.draws) {
            cap = kCaps[e.cap < 3 ? e.cap : 0];
            join = kJoins[e.join < 3 ? e.join : 0];
            const std::vector<float>& lengths = DashLengths(e);
            if (!lengths.empty()) {
                std::string array;
                for (const float v : lengths) {
                    AppendFloatPlain(array, v);
                    array += ' ';
                }
                dashes.clear();
                Attribute(dashes, "stroke-dashoffset", std::to_string(e.dashphase));
                Attribute(dashes, "stroke-dasharray", array);
            }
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
        width = e.pagewidth;
        closed = e.closes != 0;
    }
    out += '"';

    const bool filled = t.fill != 0;
    if (t.stroke) {
        out += dashes;
        Attribute(out, "stroke-linecap", cap);
        Attribute(out, "stroke-linejoin", join);
        if (filled) Attribute(out, "fill-rule", t.fill == 2 ? "evenodd" : "nonzero");
        Attribute(out, "stroke", SvgRgb(t.col1));
        out += " stroke-width=\"";
        AppendFloatPlain(out, width);
        out += '"';
        if (filled) Attribute(out, "fill", SvgRgb(t.col2));
        Attribute(out, "fill-opacity", filled ? "1" : "0");
    } else {
        Attribute(out, "fill-rule", t.fill == 2 ? "evenodd" : "nonzero");
        Attribute(out, "fill", SvgRgb(t.col2));
        Attribute(out, "fill-opacity", "1");
    }
    out += " />";
    return true;
}

std::string SvgPathElement(const ttext& t, float top) {
    std::string out;
    AppendSvgPathElement(out, t, top);
    return out;
}

std::string SvgTextElement(const ttext& t, float top, std::u16string_view fontname, std::u16string_view text) {
    std::string out = "<text";
    Attribute(out, "x", SvgNumber(t.xp));
    Attribute(out, "y", SvgNumber(top - t.yp + t.fsize));
    Attribute(out, "fill", SvgRgb(t.col2));
    Attribute(out, "font-family", EscapeSVGAttribute(fontname));
    Attribute(out, "font-size", SvgNumber(t.fsize));
    out += '>';
    out += EscapeSVGText(text);
    out += "</text>";
    return out;
}

}  // namespace halvora
