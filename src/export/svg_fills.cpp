#include "export/svg_fills.h"

#include "export/fill_areas.h"
#include "export/svg_fill_painter.h"
#include "export/svg_page_writer.h"
#include "export/svg_text.h"
#include "model/document_state.h"
#include "model/pattern_record.h"
#include "foundation/number_text.h"
#include "model/shading_record.h"
#include "pdf/resources/shading_reader.h"
#include "platform/lazy_nettle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvora {

namespace {

// Pictures cover their area at 144 pixels per inch, and at most 4 million pixels.
constexpr double kPixelsPerPoint = 2;
constexpr double kMaxPicturePixels = 1 << 22;
// A gradient's colours are taken at this many steps of its parameter, before the stops that a
// straight blend of their neighbours gives are left out.
constexpr int kSamples = 256;

std::string Number(double v) { return SvgNumber(static_cast<float>(v)); }

// -v, without a negative zero.
double Negated(float v) { return v == 0 ? 0.0 : -double(v); }

struct Stop {
    double offset = 0;
    uint32_t colour = 0;
    bool clear = false;
};

// Whether colour c lies within one step of each channel of the blend of a and b at f.
bool OnBlend(uint32_t c, uint32_t a, uint32_t b, double f) {
    for (int shift = 0; shift < 24; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF, cc = (c >> shift) & 0xFF;
        if (std::fabs(cc - (ca + (cb - ca) * f)) > 1) return false;
    }
    return true;
}

// The stops of colours at rising offsets without those that a straight blend of the stops kept
// around them gives: a shading of one exponential function keeps its two ends.
std::vector<Stop> Simplified(const std::vector<double>& offsets, const std::vector<uint32_t>& colours) {
    std::vector<Stop> stops{{offsets[0], colours[0]}};
    size_t from = 0;
    for (size_t to = 2; to < offsets.size(); ++to) {
        bool blends = true;
        const double span = offsets[to] - offsets[from];
        for (size_t i = from + 1; i < to && blends; ++i) {
            const double f = span > 0 ? (offsets[i] - offsets[from]) / span : 0;
            blends = OnBlend(colours[i], colours[from], colours[to], f);
        }
        if (blends) continue;
        from = to - 1;
        stops.push_back({offsets[from], colours[from]});
    }
    if (offsets.size() > 1) stops.push_back({offsets.back(), colours.back()});
    return stops;
}

void AppendStops(std::string& out, const std::vector<Stop>& stops) {
    for (const Stop& s : stops) {
        out += "<stop";
        // Six places: finer than any reader's steps of colour.
        AppendSvgAttribute(out, "offset", FloatToStrGeneral(std::nearbyint(std::clamp(s.offset, 0.0, 1.0) * 1e6) / 1e6));
        AppendSvgAttribute(out, "stop-color", SvgRgb(s.colour));
        if (s.clear) AppendSvgAttribute(out, "stop-opacity", "0");
        out += " />";
    }
}

std::string Url(const std::string& id) { return "url(#" + id + ")"; }

}  // namespace

SvgPaintedFills::SvgPaintedFills(DocumentState& doc, SvgFillPainter& painter, int32_t page, float top,
                                 const TPageBox& media)
    : doc_(doc), painter_(painter), page_(page), top_(top) {
    media_ = {std::min(media.x1, media.x2), std::min(media.y1, media.y2), std::max(media.x1, media.x2),
              std::max(media.y1, media.y2)};
}

bool SvgPaintedFills::Writes(const ttext& t) const {
    if (t.objtyp != kObjPath || IsStateMarker(t) || t.highlighted) return false;
    // The page painter paints shadings in a flat colour, and patterns not at all, when the view
    // options say so: the plain path element says the same.
    if (t.issh) return doc_.viewoptions.ShowShadingCheck;
    if (!doc_.viewoptions.ShowTransparentCheck) return false;
    return (t.fill != 0 && t.gstate->pat0 > 0) || (t.stroke && t.gstate->pat1 > 0);
}

void SvgPaintedFills::Follow(const ttext& t) {
    clips_.Follow(t);
}

std::string SvgPaintedFills::NewId(const char* kind) { return kind + std::to_string(++ids_); }

SvgBox SvgPaintedFills::ClipBox() const {
    return clips_.Box(media_);
}

const SvgPaintedFills::ClipPath& SvgPaintedFills::ClipOf(std::string& defs, const ttext& t, uint8_t rule) {
    const auto [at, made] = clipids_.try_emplace(&t);
    if (!made) return at->second;
    at->second.id = ++ids_;
    defs += "<clipPath id=\"clip" + std::to_string(at->second.id) + "\"><path d=\"";
    AppendSvgPathData(defs, t, top_);
    defs += '"';
    AppendSvgAttribute(defs, "clip-rule", rule == 2 ? "evenodd" : "nonzero");
    defs += " /></clipPath>\r\n";
    return at->second;
}

namespace {

// How an SVG gradient element lays out a shading's parameter: the offsets of its ends along the
// gradient, which ends extend, and whether the parameter runs backwards.
struct GradientShape {
    bool radial = false;
    double lowoffset = 0, highoffset = 1;
    bool lowextend = false, highextend = false, reversed = false;
};

// The gradient shape of shading sh placed on the page by m; none where SVG's gradients cannot say
// it, so that the shading is painted as a picture.
std::optional<GradientShape> GradientShapeOf(const TShadingRec& sh, const TMatrixx& m) {
    if (!sh.func || sh.bboxsetted || (sh.shadingtype != 2 && sh.shadingtype != 3)) return std::nullopt;
    const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
    if (!std::isfinite(det) || det == 0 || !std::all_of(m.begin(), m.end(), [](float v) { return std::isfinite(v); }))
        return std::nullopt;
    const std::array<float, 6>& c = sh.coords;
    GradientShape g;
    g.radial = sh.shadingtype == 3;
    g.lowextend = sh.extend[0];
    g.highextend = sh.extend[1];
    if (!g.radial) return g;
    // A radial gradient runs from its centre (or focus) to its circle, which is the larger of the two.
    const double r0 = c[2], r1 = c[5];
    const bool concentric = c[0] == c[3] && c[1] == c[4];
    if (concentric && r0 >= 0 && r1 >= 0 && r0 != r1) {
        const double r = std::max(r0, r1);
        g.lowoffset = r0 / r;
        g.highoffset = r1 / r;
        g.reversed = r1 < r0;
    } else if (r0 == 0 && r1 > 0 && std::hypot(double(c[3]) - c[0], double(c[4]) - c[1]) < r1 * 0.999) {
        // The circles grow from a point inside the last one: SVG's focus.
        g.lowextend = true;
    } else {
        return std::nullopt;
    }
    if (g.reversed) std::swap(g.lowextend, g.highextend);
    return g;
}

}  // namespace

std::optional<std::string> SvgPaintedFills::Gradient(std::string& defs, const TShadingRec& sh, const TMatrixx& m,
                                                     std::string_view unturn) {
    const std::optional<GradientShape> shape = GradientShapeOf(sh, m);
    if (!shape) return std::nullopt;
    const std::array<float, 6>& c = sh.coords;
    const bool radial = shape->radial, reversed = shape->reversed;
    const double lowoffset = shape->lowoffset, highoffset = shape->highoffset;
    const bool lowextend = shape->lowextend, highextend = shape->highextend;
    const std::string element = radial ? "<radialGradient" : "<linearGradient";
    std::vector<float> values(kSamples + 1);
    std::vector<double> offsets(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i) {
        const double f = static_cast<double>(i) / kSamples;
        values[static_cast<size_t>(i)] = static_cast<float>(sh.domain[0] + f * (double(sh.domain[1]) - sh.domain[0]));
        offsets[static_cast<size_t>(i)] = lowoffset + f * (highoffset - lowoffset);
    }
    std::vector<uint32_t> colours = painter_.ColoursOfShading(doc_, sh, values);
    if (colours.size() != values.size()) return std::nullopt;
    if (reversed) {
        std::reverse(offsets.begin(), offsets.end());
        std::reverse(colours.begin(), colours.end());
    }
    std::vector<Stop> stops;
    const bool point = !radial && c[0] == c[2] && c[1] == c[3];
    if (point) {
        // An axis without a direction paints the colour of its start everywhere.
        stops.push_back({0, colours[reversed ? colours.size() - 1 : 0]});
    } else {
        stops = Simplified(offsets, colours);
        // Beyond an end that does not extend nothing is painted: a clear stop on the same offset.
        if (!lowextend) stops.insert(stops.begin(), Stop{stops.front().offset, stops.front().colour, true});
        if (!highextend) stops.push_back(Stop{stops.back().offset, stops.back().colour, true});
    }
    const std::string id = NewId("paint");
    defs += element;
    AppendSvgAttribute(defs, "id", id);
    AppendSvgAttribute(defs, "gradientUnits", "userSpaceOnUse");
    if (!radial) {
        AppendSvgAttribute(defs, "x1", Number(c[0]));
        AppendSvgAttribute(defs, "y1", Number(c[1]));
        AppendSvgAttribute(defs, "x2", Number(c[2]));
        AppendSvgAttribute(defs, "y2", Number(c[3]));
    } else {
        AppendSvgAttribute(defs, "cx", Number(c[3]));
        AppendSvgAttribute(defs, "cy", Number(c[4]));
        AppendSvgAttribute(defs, "r", Number(std::max(c[2], c[5])));
        AppendSvgAttribute(defs, "fx", Number(c[0]));
        AppendSvgAttribute(defs, "fy", Number(c[1]));
    }
    // Shading space to the page, then the page's y turned.
    AppendSvgAttribute(defs, "gradientTransform",
              std::string(unturn) + "matrix(" + Number(m[0]) + " " + Number(Negated(m[1])) + " " + Number(m[2]) + " " +
                  Number(Negated(m[3])) + " " + Number(m[4]) + " " + Number(double(top_) - m[5]) + ")");
    defs += '>';
    AppendStops(defs, stops);
    defs += radial ? "</radialGradient>\r\n" : "</linearGradient>\r\n";
    return id;
}

std::string SvgPaintedFills::Picture(const ttext& t, SvgBox area, std::string_view attributes) {
    area = Intersect(area, media_);
    if (area.Empty() || !std::isfinite(area.x1 - area.x0) || !std::isfinite(area.y1 - area.y0)) return {};
    // The picture is embedded as base64 text by nettle; without it the fill is left out, as a
    // picture that could not be painted is.
    const NettleFunctions& nettle = Nettle();
    if (!nettle.complete) return {};
    double scale = kPixelsPerPoint;
    const double pixels = (area.x1 - area.x0) * (area.y1 - area.y0) * scale * scale;
    if (pixels > kMaxPicturePixels) scale *= std::sqrt(kMaxPicturePixels / pixels);
    SvgPictureArea a;
    a.scale = scale;
    a.x = static_cast<float>(area.x0);
    a.y = static_cast<float>(area.y0);
    a.width = std::max(1, static_cast<int32_t>(std::ceil((area.x1 - a.x) * scale)));
    a.height = std::max(1, static_cast<int32_t>(std::ceil((area.y1 - a.y) * scale)));
    const std::string png = painter_.PaintedArea(doc_, t, a);
    if (png.empty()) return {};
    const double w = a.width / scale, h = a.height / scale;
    std::string out = "<image";
    AppendSvgAttribute(out, "x", Number(a.x));
    AppendSvgAttribute(out, "y", Number(double(top_) - (a.y + h)));
    AppendSvgAttribute(out, "width", Number(w));
    AppendSvgAttribute(out, "height", Number(h));
    AppendSvgAttribute(out, "preserveAspectRatio", "none");
    out += attributes;
    out += " xlink:href=\"data:image/png;base64,";
    const size_t at = out.size();
    out.resize(at + BASE64_ENCODE_RAW_LENGTH(png.size()));
    nettle.base64EncodeRaw(out.data() + at, png.size(), reinterpret_cast<const uint8_t*>(png.data()));
    out += "\" />";
    return out;
}

const TShadingRec* SvgPaintedFills::NamedShading(const ttext& t) {
    if (!shadings_) {
        // The first paintable record of each name that this page or every page names, as the page
        // painter takes it.
        shadings_.emplace();
        for (uint32_t i = 0; i < doc_.shadings.count; ++i) {
            const TShadingRec& sh = doc_.shadings[i];
            if ((sh.page == -1 || sh.page == page_ - 1) && Paintable(sh)) shadings_->try_emplace(sh.name, &sh);
        }
    }
    const std::u16string& command = t.textcommand;
    if (command.size() < 3) return nullptr;
    const auto found = shadings_->find(command.substr(0, command.size() - 3));
    return found == shadings_->end() ? nullptr : found->second;
}

const TPatternRec* SvgPaintedFills::PatternOf(int32_t patnr) const {
    if (patnr < 1 || static_cast<uint32_t>(patnr) > doc_.patterns.count) return nullptr;
    return &doc_.patterns[static_cast<uint32_t>(patnr - 1)];
}

void SvgPaintedFills::AppendShading(std::string& defs, std::string& body, const ttext& t, const SvgBox& clip) {
    const TShadingRec* sh = NamedShading(t);
    if (!sh) return;
    SvgBox area = clip;
    if (sh->bboxsetted) area = Intersect(area, MappedBox(sh->bbox, t.matrix0));
    if (area.Empty()) return;
    if (const auto id = Gradient(defs, *sh, t.matrix0)) {
        body = "<rect";
        AppendSvgAttribute(body, "x", Number(area.x0));
        AppendSvgAttribute(body, "y", Number(double(top_) - area.y1));
        AppendSvgAttribute(body, "width", Number(area.x1 - area.x0));
        AppendSvgAttribute(body, "height", Number(area.y1 - area.y0));
        AppendSvgAttribute(body, "fill", Url(*id));
        body += " />";
        return;
    }
    body = Picture(t, area, {});
}

SvgPaintedFills::Side SvgPaintedFills::PaintOf(std::string& defs, int32_t patnr, std::string_view unturn) {
    const TPatternRec* pattern = PatternOf(patnr);
    if (!pattern) return {};
    if (pattern->patterntype == 2) {
        const TShadingRec& sh = pattern->shading;
        // A shading the page painter cannot paint leaves the path its own colour.
        if (!Paintable(sh) || !doc_.viewoptions.ShowShadingCheck) return {};
        if (!ReadShadingBackground(doc_, sh)) {
            if (const auto id = Gradient(defs, sh, pattern->matrix, unturn)) return {Url(*id), false};
        }
        return {{}, true};
    }
    return {{}, pattern->patterntype == 1};
}

void SvgPaintedFills::AppendPatternPath(std::string& defs, std::string& body, const ttext& t, const SvgBox& clip) {
    const Side fill = t.fill != 0 ? PaintOf(defs, t.gstate->pat0) : Side{};
    const Side stroke = t.stroke ? PaintOf(defs, t.gstate->pat1) : Side{};
    const auto line = [&body](const std::string& text) {
        if (text.empty()) return;
        if (!body.empty()) body += "\r\n";
        body += text;
    };
    if (fill.picture) {
        // The pattern over the path's box, cut to the path: its edge stays sharp at any size.
        const SvgBox area = Grown(Intersect(PathBox(t), clip), 0.5);
        ttext box = CopyPageObject(t);
        box.path = TPathPoints(RectanglePath(area));
        box.stroke = false;
        box.setclip = 0;
        std::string shape = "<clipPath id=\"clip" + std::to_string(++ids_) + "\"><path d=\"";
        AppendSvgPathData(shape, t, top_);
        shape += '"';
        AppendSvgAttribute(shape, "clip-rule", t.fill == 2 ? "evenodd" : "nonzero");
        shape += " /></clipPath>";
        const std::string image = Picture(box, area, " clip-path=\"url(#clip" + std::to_string(ids_) + ")\"");
        if (!image.empty()) {
            defs += shape + "\r\n";
            line(image);
        }
    }
    // The rest of the path as a path element: what is not painted as a picture.
    const SvgPaint paint{fill.paint, stroke.paint};
    if (fill.picture || stroke.picture) {
        ttext rest = CopyPageObject(t);
        if (fill.picture) rest.fill = 0;
        if (stroke.picture) rest.stroke = false;
        std::string element;
        if (AppendSvgPathElement(element, rest, top_, &paint)) line(element);
    } else {
        std::string element;
        if (AppendSvgPathElement(element, t, top_, &paint)) line(element);
    }
    if (stroke.picture) {
        // The stroke's outline as the page painter fills it with the pattern, over the path's box
        // grown by the longest a miter join reaches.
        float width = 0;
        for (const TPathPoint& e : t.path) width = std::max(width, std::fabs(e.style->pagewidth));
        ttext outline = CopyPageObject(t);
        outline.fill = 0;
        outline.setclip = 0;
        line(Picture(outline, Intersect(Grown(PathBox(t), 5.0 * width + 1), clip), {}));
    }
}

void SvgPaintedFills::AppendClipped(std::string& out, std::string& defs, const std::string& body) {
    // The clips the page set, one group each, innermost last.
    std::string open, close;
    for (const ttext* c : clips_.InForce()) {
        const ClipPath& path = ClipOf(defs, *c, c->setclip);
        open += "<g clip-path=\"url(#clip" + std::to_string(path.id) + ")\">\r\n";
        close += "\r\n</g>";
    }
    out += defs;
    out += open;
    out += body;
    out += close;
}

bool SvgPaintedFills::Append(std::string& out, const ttext& t) {
    const SvgBox clip = ClipBox();
    std::string defs, body;
    if (t.issh) {
        AppendShading(defs, body, t, clip);
    } else {
        AppendPatternPath(defs, body, t, clip);
    }
    if (body.empty()) return false;
    AppendClipped(out, defs, body);
    return true;
}

bool SvgPaintedFills::WritesText(const ttext& t) const {
    // As for paths: without the view option the page painter paints the text its own colour.
    if (t.objtyp != kObjText || !t.textobj || t.highlighted || !doc_.viewoptions.ShowTransparentCheck) return false;
    // Render modes 0, 2, 4 and 6 fill the glyphs; the others leave the fill's pattern unused.
    const uint8_t mode = t.textobj->rendermode;
    return t.gstate->pat0 > 0 && (mode == 0 || mode == 2 || mode == 4 || mode == 6);
}

bool SvgPaintedFills::PaintedAsPicture(int32_t patnr) const {
    const TPatternRec* pattern = PatternOf(patnr);
    if (!pattern) return false;
    if (pattern->patterntype == 1) return true;
    // A shading as PaintOf paints it: a picture where it has a background or SVG's gradients
    // cannot say it (a mesh, a function-based shading).
    const TShadingRec& sh = pattern->shading;
    if (pattern->patterntype != 2 || !Paintable(sh) || !doc_.viewoptions.ShowShadingCheck) return false;
    return ReadShadingBackground(doc_, sh) || !GradientShapeOf(sh, pattern->matrix);
}

namespace {

double Area(const SvgBox& b) { return b.Empty() ? 0 : (b.x1 - b.x0) * (b.y1 - b.y0); }

SvgBox Union(const SvgBox& a, const SvgBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

void SvgPaintedFills::AddShow(TextRun& run, TextShow show) const {
    const SvgBox b = TextBox(*show.t);
    run.box = run.shows.empty() ? b : Union(run.box, b);
    run.covered += Area(b);
    run.shows.push_back(std::move(show));
}

bool SvgPaintedFills::JoinsPicture(const TextRun& run, const ttext& next) const {
    if (run.shows.empty()) return false;
    const ttext& first = *run.shows.front().t;
    if (!WritesText(first) || !WritesText(next) || !(*first.gstate == *next.gstate)) return false;
    if (first.textobj->matrix1 != next.textobj->matrix1 || RareOf(first).transparency != RareOf(next).transparency)
        return false;
    if (!PaintedAsPicture(first.gstate->pat0)) return false;
    const SvgBox b = TextBox(next);
    const double covered = run.covered + Area(b);
    return covered > 0 && Area(Union(run.box, b)) <= 2 * covered;
}

bool SvgPaintedFills::AppendTextRun(std::string& out, const TextRun& textrun) {
    const std::vector<TextShow>& run = textrun.shows;
    if (run.empty()) return false;
    const ttext& t = *run.front().t;
    std::string defs, body;
    const Side fill = PaintOf(defs, t.gstate->pat0, SvgTextUnturn(t, top_));
    std::vector<SvgTextPaint> paints(run.size());
    for (SvgTextPaint& paint : paints) paint.fill = fill.paint;
    if (fill.picture) {
        // The pattern over the glyphs' box, cut to the glyphs that the reader draws: the text
        // elements themselves, kept clear above the picture, so that they stay text to read and find.
        const SvgBox clip = ClipBox();
        SvgBox area = kNothing;
        for (const TextShow& show : run) area = Union(area, Intersect(TextBox(*show.t), clip));
        const ttext box = TextFillOverBox(t, area);
        for (SvgTextPaint& paint : paints) paint.id = NewId("text");
        const std::string clipid = NewId("clip");
        const std::string image = Picture(box, area, " clip-path=\"" + Url(clipid) + "\"");
        if (!image.empty()) {
            defs += "<clipPath id=\"" + clipid + "\">";
            for (const SvgTextPaint& paint : paints) defs += "<use xlink:href=\"#" + paint.id + "\" />";
            defs += "</clipPath>\r\n";
            body = image + "\r\n";
            for (SvgTextPaint& paint : paints) paint.clear = true;
        }
    }
    if (paints.front().fill.empty() && !paints.front().clear) return false;
    for (size_t i = 0; i < run.size(); ++i) {
        SvgTextPaint& paint = paints[i];
        if (!paint.clear) paint.id.clear();
        if (i > 0) body += "\r\n";
        body += SvgTextElement(*run[i].t, top_, run[i].fontname, run[i].text, &paint);
    }
    AppendClipped(out, defs, body);
    return true;
}

}  // namespace halvora
