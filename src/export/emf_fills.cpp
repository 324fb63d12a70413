#include "export/emf_fills.h"

#include "export/emf_path.h"
#include "export/svg_fill_painter.h"
#include "model/document_state.h"
#include "model/pattern_record.h"
#include "pdf/content/text_outlines.h"
#include "platform/metafile/emf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace halvora {

namespace {

// Pictures have at most 4 million pixels; a larger area is painted coarser and stretched.
constexpr double kMaxPicturePixels = 1 << 22;

int32_t Round(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

// The "x y m", "x y l" and "x1 y1 x2 y2 x3 y3 c" lines of glyph outlines as the metafile's path,
// every contour closed; the box of its points grows by them.
template <typename ToPoint>
void AddOutlines(EmfWriter& canvas, std::string_view text, const ToPoint& point, SvgBox& box) {
    bool open = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        double v[6] = {};
        size_t n = 0;
        char op = 0;
        while (!line.empty()) {
            const size_t skip = line.find_first_not_of(" \r");
            if (skip == std::string_view::npos) break;
            line.remove_prefix(skip);
            const auto parsed = std::from_chars(line.data(), line.data() + line.size(), v[std::min<size_t>(n, 5)]);
            if (n < 6 && parsed.ec == std::errc{}) {
                line.remove_prefix(static_cast<size_t>(parsed.ptr - line.data()));
                ++n;
                continue;
            }
            op = line.front();
            break;
        }
        if (op == 'm' && n == 2) {
            if (open) canvas.CloseFigure();
            canvas.MoveTo(point(v[0], v[1]));
            open = true;
        } else if (op == 'l' && n == 2) {
            canvas.LineTo(point(v[0], v[1]));
        } else if (op == 'c' && n == 6) {
            canvas.PolyBezierTo(point(v[0], v[1]), point(v[2], v[3]), point(v[4], v[5]));
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < n; i += 2) Include(box, v[i], v[i + 1]);
    }
    if (open) canvas.CloseFigure();
}

}  // namespace

EmfPaintedFills::EmfPaintedFills(DocumentState& doc, SvgFillPainter& painter, int32_t page,
                                 const EmfExportOptions& options)
    : doc_(doc), painter_(painter), page_(page), k_(EmfScale(options)), windowheight_(options.windowheight) {
    if (page >= 1 && static_cast<uint32_t>(page) <= doc.pages.count) {
        const TPageBox& media = doc.pages[static_cast<size_t>(page - 1)].mediabox;
        media_ = {std::min(media.x1, media.x2), std::min(media.y1, media.y2), std::max(media.x1, media.x2),
                  std::max(media.y1, media.y2)};
    }
}

bool EmfPaintedFills::PaintsPattern(int32_t patnr) const {
    if (patnr < 1 || static_cast<uint32_t>(patnr) > doc_.patterns.count) return false;
    const TPatternRec& pattern = doc_.patterns[static_cast<uint32_t>(patnr - 1)];
    if (pattern.patterntype == 1) return true;
    // A shading the page painter cannot paint leaves the object its own colour.
    return pattern.patterntype == 2 && Paintable(pattern.shading) && doc_.viewoptions.ShowShadingCheck;
}

bool EmfPaintedFills::Paints(const ttext& t) const {
    // Where the export writes no fill colour, or draws no path, it paints no picture either.
    if (t.highlighted || !doc_.viewoptions.colorscheck) return false;
    if (t.objtyp == kObjText) {
        if (!t.textobj || !doc_.viewoptions.ShowTransparentCheck) return false;
        // Render modes 0, 2, 4 and 6 fill the glyphs.
        const uint8_t mode = t.textobj->rendermode;
        return (mode == 0 || mode == 2 || mode == 4 || mode == 6) && PaintsPattern(t.gstate->pat0);
    }
    if (t.objtyp != kObjPath || IsStateMarker(t) || !doc_.viewoptions.vektorcheck) return false;
    if (t.issh) return doc_.viewoptions.ShowShadingCheck;
    return t.fill != 0 && doc_.viewoptions.ShowTransparentCheck && PaintsPattern(t.gstate->pat0);
}

void EmfPaintedFills::Follow(const ttext& t) {
    clips_.Follow(t);
}

SvgBox EmfPaintedFills::ClipBox() const {
    return clips_.Box(media_);
}

EmfPoint EmfPaintedFills::Point(double x, double y) const {
    return EmfPoint{Round(x * k_), windowheight_ - Round(y * k_) - 1};
}

void EmfPaintedFills::SelectPageClips(EmfWriter& canvas) const {
    const auto point = [this](double x, double y) { return Point(x, y); };
    for (const ttext* c : clips_.InForce()) {
        canvas.SetPolyFillMode(c->setclip == 2 ? ALTERNATE : WINDING);
        canvas.BeginClipPath();
        AddPath(canvas, *c, point);
        canvas.EndPath();
        canvas.SelectClipPath(RGN_AND);
    }
}

SvgBox EmfPaintedFills::OnPixels(const SvgBox& area) const {
    if (area.Empty() || !(k_ > 0)) return {};
    // A side on a pixel's edge but for rounding stays there.
    constexpr double e = 1e-6;
    return {std::floor(area.x0 * k_ + e) / k_, std::floor(area.y0 * k_ + e) / k_, std::ceil(area.x1 * k_ - e) / k_,
            std::ceil(area.y1 * k_ - e) / k_};
}

void EmfPaintedFills::DrawPicture(EmfWriter& canvas, const ttext& t, const SvgBox& area) {
    if (area.Empty() || !(k_ > 0)) return;
    const double left = std::nearbyint(area.x0 * k_), right = std::nearbyint(area.x1 * k_);
    const double bottom = std::nearbyint(area.y0 * k_), top = std::nearbyint(area.y1 * k_);
    if (!(right - left >= 1 && top - bottom >= 1 && right - left < 1e6 && top - bottom < 1e6)) return;
    const auto width = static_cast<int32_t>(right - left), height = static_cast<int32_t>(top - bottom);
    SvgPictureArea a;
    a.scale = k_;
    a.x = left / k_;
    a.y = bottom / k_;
    a.width = width;
    a.height = height;
    const double pixels = double(width) * height;
    if (pixels > kMaxPicturePixels) {
        const double f = std::sqrt(kMaxPicturePixels / pixels);
        a.scale = k_ * f;
        a.width = std::max(1, static_cast<int32_t>(std::ceil(width * f)));
        a.height = std::max(1, static_cast<int32_t>(std::ceil(height * f)));
    }
    const SvgPicturePixels picture = painter_.PaintedPixels(doc_, t, a);
    if (picture.argb.empty()) return;
    canvas.Picture(Point(a.x, a.y + height / k_), width, height, picture.width, picture.height, picture.argb);
}

bool EmfPaintedFills::Draw(EmfWriter& canvas, const ttext& t) {
    const auto point = [this](double x, double y) { return Point(x, y); };
    if (t.objtyp == kObjText) {
        TextOutlines outlines;
        painter_.LoadInstalledFace(doc_, t);
        if (!CollectTextOutlines(doc_, t, t.textobj->matrix2, outlines) || outlines.glyphs == 0) return false;
        canvas.SaveDC();
        SelectPageClips(canvas);
        canvas.SetPolyFillMode(WINDING);
        canvas.BeginClipPath();
        SvgBox glyphs = kNothing;
        AddOutlines(canvas, outlines.path, point, glyphs);
        canvas.EndPath();
        canvas.SelectClipPath(RGN_AND);
        // The pattern over the glyphs' box, as the page painter fills a box in the text's place.
        const SvgBox area = OnPixels(Intersect(Grown(glyphs, 0.5), ClipBox()));
        const ttext box = TextFillOverBox(t, area);
        DrawPicture(canvas, box, area);
        canvas.RestoreDC();
        return true;
    }
    canvas.SaveDC();
    SelectPageClips(canvas);
    if (t.issh) {
        // The shading over the clip in force.
        DrawPicture(canvas, t, OnPixels(ClipBox()));
    } else {
        canvas.SetPolyFillMode(t.fill == 2 ? ALTERNATE : WINDING);
        canvas.BeginClipPath();
        AddPath(canvas, t, point);
        canvas.EndPath();
        canvas.SelectClipPath(RGN_AND);
        // The pattern over the path's box: its edge stays that of the path at any size.
        const SvgBox area = OnPixels(Intersect(Grown(PathBox(t), 0.5), ClipBox()));
        ttext box = CopyPageObject(t);
        box.path = TPathPoints(RectanglePath(area));
        box.stroke = false;
        box.setclip = 0;
        DrawPicture(canvas, box, area);
    }
    canvas.RestoreDC();
    return true;
}

}  // namespace halvora
