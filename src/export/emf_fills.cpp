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
#include <string>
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

bool EmfPaintedFills::Type3(const ttext& t) const {
    const auto& fonts = doc_.fontrecords.fonts;
    return t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < fonts.count &&
           (fonts[static_cast<size_t>(t.fontnr)].type3 || fonts[static_cast<size_t>(t.fontnr)].fontsubtype == 3);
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

bool EmfPaintedFills::PaintsStroke(const ttext& t) const {
    if (t.highlighted || !doc_.viewoptions.colorscheck || !doc_.viewoptions.vektorcheck) return false;
    if (t.objtyp != kObjPath || IsStateMarker(t) || t.issh || !t.stroke) return false;
    return doc_.viewoptions.ShowTransparentCheck && PaintsPattern(t.gstate->pat1);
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

namespace {

// The part of a picture that is not clear: its columns x0 to x1 and rows y0 to y1 (from the top),
// each end past the last; all 0 for a picture clear everywhere.
struct PaintedPart {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

PaintedPart PaintedPartOf(const SvgPicturePixels& picture) {
    PaintedPart part{picture.width, picture.height, 0, 0};
    const auto width = static_cast<size_t>(picture.width);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.argb.data() + static_cast<size_t>(y) * width;
        int32_t first = 0;
        while (first < picture.width && row[first] >> 24 == 0) ++first;
        if (first == picture.width) continue;
        int32_t last = picture.width - 1;
        while (row[last] >> 24 == 0) --last;
        part.x0 = std::min(part.x0, first);
        part.x1 = std::max(part.x1, last + 1);
        part.y0 = std::min(part.y0, y);
        part.y1 = y + 1;
    }
    if (part.x1 <= part.x0) return {};
    return part;
}

// A premultiplied pixel weighed by alpha (0 to 255): it stays premultiplied.
uint32_t Weighed(uint32_t argb, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= (((argb >> shift) & 0xFF) * alpha + 127) / 255 << shift;
    return out;
}

// Whether every pixel of the picture but those of its outer rows and columns is opaque; false
// for a picture too small to have any others.
bool OpaqueButItsBorder(const SvgPicturePixels& picture) {
    if (picture.width < 3 || picture.height < 3) return false;
    const auto width = static_cast<size_t>(picture.width);
    for (int32_t y = 1; y + 1 < picture.height; ++y) {
        const uint32_t* row = picture.argb.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 1; x + 1 < picture.width; ++x)
            if (row[x] >> 24 != 0xFF) return false;
    }
    return true;
}

// The outer pixels made opaque in the colour of the pixel next to them inwards.
void FillBorder(SvgPicturePixels& picture) {
    const int32_t w = picture.width, h = picture.height;
    const auto at = [&](int32_t x, int32_t y) -> uint32_t& {
        return picture.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (y > 0 && y + 1 < h && x > 0 && x + 1 < w) continue;
            at(x, y) = at(std::clamp(x, 1, w - 2), std::clamp(y, 1, h - 2));
        }
    }
}

}  // namespace

void EmfPaintedFills::DrawPicture(EmfWriter& canvas, const ttext& t, const SvgBox& area, bool clipped,
                                  const ttext* coverage) {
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
    SvgPicturePixels picture = painter_.PaintedPixels(doc_, t, a);
    if (picture.argb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) ||
        picture.argb.empty())
        return;
    const EmfPoint at = Point(a.x, a.y + height / k_);
    if (coverage) {
        const SvgPicturePixels cut = painter_.PaintedPixels(doc_, *coverage, a);
        if (cut.width != picture.width || cut.height != picture.height || cut.argb.size() != picture.argb.size()) return;
        if (picture.width == width && picture.height == height) {
            // On the metafile's own pixels: cut to the pixels the record covers at least half, as
            // readers cut to a path, so that the picture's own edge needs no smoothing.
            SelectCoveredPixels(canvas, cut, at);
            clipped = true;
        } else {
            for (size_t i = 0; i < picture.argb.size(); ++i) picture.argb[i] = Weighed(picture.argb[i], cut.argb[i] >> 24);
        }
    }
    // A picture on the metafile's own pixels keeps only the part it paints: a pattern that draws
    // a few lines over a large area would otherwise fill the file with clear pixels.
    const PaintedPart part = picture.width == width && picture.height == height ? PaintedPartOf(picture)
                                                                                : PaintedPart{0, 0, width, height};
    if (part.x1 <= part.x0 || part.y1 <= part.y0) return;
    if (part.x1 - part.x0 == picture.width && part.y1 - part.y0 == picture.height) {
        // Where the area's edge alone leaves pixels part clear, the clip cuts them: the picture is
        // written opaque, which readers that leave out blended pictures draw too.
        if (clipped && OpaqueButItsBorder(picture)) FillBorder(picture);
        canvas.Picture(at, width, height, picture.width, picture.height, picture.argb);
        return;
    }
    const int32_t w = part.x1 - part.x0, h = part.y1 - part.y0;
    std::vector<uint32_t> kept;
    kept.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = part.y0; y < part.y1; ++y) {
        const auto row = picture.argb.begin() + static_cast<ptrdiff_t>(y) * picture.width;
        kept.insert(kept.end(), row + part.x0, row + part.x1);
    }
    canvas.Picture({at.x + part.x0, at.y + part.y0}, w, h, w, h, kept);
}

void EmfPaintedFills::SelectCoveredPixels(EmfWriter& canvas, const SvgPicturePixels& cover, EmfPoint at) const {
    // Each row's runs of covered pixels, a run carried down while the rows below repeat it.
    struct Run {
        int32_t x0, x1, y0;
    };
    std::vector<Run> open, next;
    canvas.SetPolyFillMode(WINDING);
    canvas.BeginClipPath();
    const auto close = [&](const Run& r, int32_t y1) {
        canvas.MoveTo({at.x + r.x0, at.y + r.y0});
        canvas.LineTo({at.x + r.x1, at.y + r.y0});
        canvas.LineTo({at.x + r.x1, at.y + y1});
        canvas.LineTo({at.x + r.x0, at.y + y1});
        canvas.CloseFigure();
    };
    const auto width = static_cast<size_t>(cover.width);
    for (int32_t y = 0; y <= cover.height; ++y) {
        next.clear();
        if (y < cover.height) {
            const uint32_t* row = cover.argb.data() + static_cast<size_t>(y) * width;
            for (int32_t x = 0; x < cover.width;) {
                if (row[x] >> 24 < 0x80) {
                    ++x;
                    continue;
                }
                const int32_t x0 = x;
                while (x < cover.width && row[x] >> 24 >= 0x80) ++x;
                next.push_back({x0, x, y});
            }
        }
        for (Run& r : next) {
            const auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) { return o.x0 == r.x0 && o.x1 == r.x1; });
            if (same != open.end()) {
                r.y0 = same->y0;
                same->x1 = same->x0;  // carried on: not closed here
            }
        }
        for (const Run& r : open)
            if (r.x1 > r.x0) close(r, y);
        std::swap(open, next);
    }
    canvas.EndPath();
    canvas.SelectClipPath(RGN_AND);
}

SvgBox EmfPaintedFills::SelectOutlineClip(EmfWriter& canvas, std::string_view outlines) const {
    const auto point = [this](double x, double y) { return Point(x, y); };
    canvas.SetPolyFillMode(WINDING);
    canvas.BeginClipPath();
    SvgBox box = kNothing;
    AddOutlines(canvas, outlines, point, box);
    canvas.EndPath();
    canvas.SelectClipPath(RGN_AND);
    return box;
}

void EmfPaintedFills::Draw(EmfWriter& canvas, const ttext& t) {
    const auto point = [this](double x, double y) { return Point(x, y); };
    if (t.objtyp == kObjText) {
        TextOutlines outlines;
        // A Type3 font's glyphs are drawings: an installed face's outlines would be other letters.
        const bool drawn = Type3(t);
        if (!drawn) painter_.LoadInstalledFace(doc_, t);
        canvas.SaveDC();
        SelectPageClips(canvas);
        if (drawn || !CollectTextOutlines(doc_, t, t.textobj->matrix2, outlines) || outlines.glyphs == 0) {
            // No outlines to cut by: the pattern over the text's box, kept where the page painter
            // paints the glyphs (in their flat colour, at full opacity) and clear elsewhere.
            const SvgBox area = OnPixels(Intersect(TextBox(t), ClipBox()));
            ttext glyphs = CopyPageObject(t);
            TRecordState& state = EditState(glyphs);
            state.pat0 = 0;
            state.gstatenr = 0;
            if (glyphs.rare) glyphs.rare->transparency.reset();
            DrawPicture(canvas, TextFillOverBox(t, area), area, false, &glyphs);
            canvas.RestoreDC();
            return;
        }
        const SvgBox glyphs = SelectOutlineClip(canvas, outlines.path);
        // The pattern over the glyphs' box, as the page painter fills a box in the text's place.
        const SvgBox area = OnPixels(Intersect(Grown(glyphs, 0.5), ClipBox()));
        const ttext box = TextFillOverBox(t, area);
        DrawPicture(canvas, box, area);
        canvas.RestoreDC();
        return;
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
}

bool EmfPaintedFills::DrawStroke(EmfWriter& canvas, const ttext& t) {
    const std::string outline = painter_.StrokeArea(doc_, t, k_);
    if (outline.empty()) return false;
    canvas.SaveDC();
    SelectPageClips(canvas);
    const SvgBox area = OnPixels(Intersect(Grown(SelectOutlineClip(canvas, outline), 0.5), ClipBox()));
    ttext paint = CopyPageObject(t);
    paint.setclip = 0;
    paint.fill = 0;
    if (t.gstate->gstatenr == 0 && !RareOf(t).transparency) {
        // The stroke's pattern filling the box under the clip: an opaque pattern gives an opaque
        // picture, which readers that leave out blended pictures draw too. The stroke's own
        // opacity may differ from the fill's, so a stroke under a graphics state is painted as is.
        TRecordState& state = EditState(paint);
        state.pat0 = state.pat1;
        state.pat0col = state.pat1col;
        state.pat0comp = state.pat1comp;
        paint.col2 = t.col1;
        paint.path = TPathPoints(RectanglePath(area));
        paint.fill = 1;
        paint.stroke = false;
    }
    DrawPicture(canvas, paint, area);
    canvas.RestoreDC();
    return true;
}

}  // namespace halvora
