/*
 * Turns vector paths and pictures into RTF drawing shapes, sent piece by piece to the line buffer
 * in file order. A path is first collected as vertices and segment codes, because its bounds and
 * the two counts are written ahead of the lists. A picture is found or loaded, resampled upright
 * by PlacedPicture, and written by AppendRtfPicture as a hexadecimal metafile inside the shape's
 * pib property. Positions are twips, 20 to the point, with y counted down.
 */
#include "export/rtf_shapes.h"

#include "model/document_state.h"
#include "platform/dib/dib.h"
#include "platform/dib/dib_depth.h"
#include "platform/metafile/wmf_writer.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/content/inline_picture.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

// Pictures larger than this on the page (in points, per side) are not resampled.
constexpr int32_t kMaxPictureSide = 14400;

// Name and value go out unescaped, so they must hold no braces or backslashes; the callers here
// pass fixed names and numbers.
std::u16string Property(std::u16string_view name, std::u16string_view value) {
    return u"{\\sp{\\sn " + std::u16string(name) + u"}{\\sv " + std::u16string(value) + u"}}";
}

// std::to_string gives only ASCII digits and a minus sign, so widening each char is exact.
std::u16string Decimal(int64_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

struct Vertex {
    double x = 0, y = 0;
};

}  // namespace

void AppendPathShape(RtfLines& out, const ttext& t, const RtfPaper& paper) {
    std::vector<Vertex> vertices;
    std::vector<int32_t> segments;
    // With paper.left 0 and paper.top 842, the point (72, 770) becomes (1440, 1440).
    const auto vertex = [&](float x, float y) { vertices.push_back({(x - paper.left) * 20.0, (paper.top - y) * 20.0}); };
    bool substart = true;
    float startx = 0, starty = 0;
    float linewidth = 0;
    for (size_t i = 0; i < t.path.size(); ++i) {
        const TPathPoint& p = t.path[i];
        // Tested before draws, so a closing record goes back to the stored start point whatever
        // else it holds. With no subpath open it adds nothing.
        if (p.closes) {
            if (!substart) {
                segments.push_back(kRtfSegLine);
                vertex(startx, starty);
            }
            substart = true;
        } else if (p.draws) {
            // The shape has a single line width, so the last drawn segment's width wins.
            linewidth = p.style->pagewidth;
            const TPathXY s = SegmentStart(t.path, i);
            // Control points lying exactly on the two ends make a straight line, which takes one
            // vertex instead of three. A nearly straight curve stays a curve.
            if (p.c1x == s.x && p.c1y == s.y && p.c2x == p.endx && p.c2y == p.endy) {
                segments.push_back(kRtfSegLine);
                vertex(p.endx, p.endy);
            } else {
                // A curve code uses up three vertices, a move or line code one. The two lists must
                // stay in step: move, line, curve, close gives five codes with the end code, and
                // six vertices.
                segments.push_back(kRtfSegCurve);
                vertex(p.c1x, p.c1y);
                vertex(p.c2x, p.c2y);
                vertex(p.endx, p.endy);
            }
            if (substart) startx = s.x, starty = s.y;
            substart = false;
        } else {
            segments.push_back(kRtfSegMove);
            vertex(p.endx, p.endy);
            if (substart) startx = p.endx, starty = p.endy;
            substart = false;
        }
    }
    segments.push_back(kRtfSegEnd);
    // The end code has no vertex and is always present, so only the vertex list shows whether
    // there is anything to write.
    if (vertices.empty()) return;

    // Control points count towards the bounds, so the box can be larger than the visible curve.
    double minx = vertices[0].x, maxx = minx, miny = vertices[0].y, maxy = miny;
    for (const Vertex& v : vertices) {
        minx = std::min(minx, v.x), maxx = std::max(maxx, v.x);
        miny = std::min(miny, v.y), maxy = std::max(maxy, v.y);
    }
    out.Append(u"{\\shp{\\*\\shpinst");
    out.Append(u"\\shpleft" + RtfRound(minx) + u"\\shptop" + RtfRound(miny) + u"\\shpright" + RtfRound(maxx) +
               u"\\shpbottom" + RtfRound(maxy));
    out.Append(u"\\shpbxpage\\shpbypage");
    out.Append(u"\\shpwr3\\shpfblwtxt1");
    out.Append(Property(u"fBehindDocument", u"1"));
    out.Append(Property(u"shapeType", u"0"));
    // The geometry is given the box's own size in twips, so vertex coordinates need no scaling,
    // only the shift by minx and miny.
    out.Append(Property(u"geoRight", RtfRound(maxx - minx)));
    out.Append(Property(u"geoBottom", RtfRound(maxy - miny)));
    if (t.stroke) {
        out.Append(Property(u"fLine", u"1"));
        // A width of 0.5 points gives 6350.
        out.Append(Property(u"lineWidth", RtfTrunc(static_cast<double>(linewidth) * 12700)));
        out.Append(Property(u"lineColor", Decimal(t.col1)));
    } else {
        out.Append(Property(u"fLine", u"0"));
    }
    if (t.fill > 0) {
        out.Append(Property(u"fillcolor", Decimal(t.col2)));
        out.Append(Property(u"fFilled", u"1"));
    } else {
        out.Append(Property(u"fFilled", u"0"));
    }
    out.Append(u"{\\sp{\\sn pVerticies}{\\sv 8;" + Decimal(static_cast<int64_t>(vertices.size())));
    // Relative to the box: with minx 1440, a vertex at x 2000 is written as 560.
    for (const Vertex& v : vertices) out.Append(u";(" + RtfRound(v.x - minx) + u"," + RtfRound(v.y - miny) + u")");
    out.Append(u"}}");
    out.Append(u"{\\sp{\\sn psegmentinfo}{\\sv 2;" + Decimal(static_cast<int64_t>(segments.size())));
    for (const int32_t s : segments) out.Append(u";" + Decimal(s));
    out.Append(u"}}");
    // Closes the shpinst and shp groups opened at the start.
    out.Append(u"}}");
}

// Works backwards from each target pixel to a source pixel, so a rotated or skewed picture leaves
// no holes. There is no blending. Without usable input or memory the result has no pixels, which
// the caller detects by its null poi.
dib PlacedPicture(const dib& source, const TMatrixx& m, int32_t x, int32_t y, int32_t w, int32_t h, double top) {
    dib result;
    const int32_t sw = DibWidth(source), sh = DibHeight(source);
    // Zero when the matrix squashes the unit square to a line or point; the inverse below divides
    // by it.
    const double det = static_cast<double>(m[0]) * m[3] - static_cast<double>(m[1]) * m[2];
    if (source.poi == nullptr || sw < 1 || sh < 1 || det == 0 || !std::isfinite(det)) return result;
    if (!result.Allocate(w, h, 24)) return result;
    for (int32_t py = 0; py < h; ++py) {
        uint8_t* row = result.TopRow(py);
        for (int32_t px = 0; px < w; ++px) {
            // The page point at the pixel's centre back through the matrix into the unit square.
            const double ex = x + px + 0.5 - m[4], ey = top - (y + py + 0.5) - m[5];
            // For matrix 200 0 0 100 50 600, top 842, x 50 and y 142, the first pixel has ex 0.5,
            // ey 99.5 and det 20000, so u is 0.0025 and v 0.995: the picture's top left.
            const double u = (m[3] * ex - m[2] * ey) / det, v = (m[0] * ey - m[1] * ex) / det;
            const auto sx = static_cast<int32_t>(std::clamp(std::floor(u * sw), 0.0, sw - 1.0));
            // v runs upwards and rows run down, hence 1 - v. Clamping comes before the cast
            // because converting an out-of-range double to an integer is undefined.
            const auto sy = static_cast<int32_t>(std::clamp(std::floor((1 - v) * sh), 0.0, sh - 1.0));
            const DibRgb c = DibColourAt(source, sx, sy);
            // 24-bit DIB pixels are stored blue first.
            row[px * 3] = c.b;
            row[px * 3 + 1] = c.g;
            row[px * 3 + 2] = c.r;
        }
    }
    return result;
}

void AppendRtfPicture(RtfLines& out, const dib& picture, double width, double height) {
    constexpr double kMetafileDpi = 96;
    // Two scales are in use: the metafile is sized in pixels at 96 per inch, the goal size in
    // twips. A width of 144 points gives 192 and 2880.
    const std::vector<uint8_t> wmf = StretchDibMetafile(
        picture, static_cast<int32_t>(std::nearbyint(kMetafileDpi * width / 72)),
        static_cast<int32_t>(std::nearbyint(kMetafileDpi * height / 72)));
    // Tested before the first Append, so a failure leaves no open pict group.
    if (wmf.empty()) return;
    out.Append(u"{\\pict\\picw" + Decimal(DibWidth(picture)) + u"\\pich" + Decimal(DibHeight(picture)));
    out.Append(u"\\picwgoal" + RtfTrunc(width * 20) + u"\\pichgoal" + RtfTrunc(height * 20));
    // The space ends the control word; without it, leading hex digits could be read as part of its
    // number.
    out.Append(u"\\wmetafile1 ");
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    for (const uint8_t b : wmf) {
        // Digits go out singly, high half first, so that the line buffer can break the data into
        // short lines; one long piece would never be split.
        out.Append(std::u16string_view(&kHex[b >> 4], 1));
        out.Append(std::u16string_view(&kHex[b & 15], 1));
    }
    out.Append(u"}");
}

void AppendPictureShape(RtfLines& out, DocumentState& doc, const ttext& t, const RtfPaper& paper) {
    const dib* source = nullptr;
    // Keeps an inline picture alive while source points into it.
    std::shared_ptr<const dib> inlinepicture;
    if (t.bildnr == -1) {
        inlinepicture = InlinePictureOf(doc, t);
        source = inlinepicture.get();
    } else if (t.bildnr >= 0 && static_cast<uint32_t>(t.bildnr) < doc.pictures.bilder.count) {
        TBild& b = doc.pictures.bilder[static_cast<size_t>(t.bildnr)];
        // Pictures are loaded on first need. If loading is switched off, poi stays null and no
        // shape is written.
        if (!b.isform && !b.di.poi && doc.pictures.ReadPicsCheck) LoadOnePicture(doc, b);
        source = &doc.pictures.bilder[static_cast<size_t>(t.bildnr)].di;
    }
    if (!source || source->poi == nullptr) return;

    // The box of the unit square on the page, in whole points, y counted down from the top.
    const TMatrixx& m = t.matrix0;
    // All four corners are needed, since rotation or mirroring can make any of them the outermost.
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
        const double px = m[0] * u + m[2] * v + m[4], py = m[1] * u + m[3] * v + m[5];
        minx = std::min(minx, px), maxx = std::max(maxx, px);
        miny = std::min(miny, py), maxy = std::max(maxy, py);
    }
    const double top = std::nearbyint(paper.top);
    // One infinite or NaN bound makes the whole sum non-finite.
    if (!std::isfinite(minx + maxx + miny + maxy)) return;
    const double x1 = std::nearbyint(minx), y1 = std::nearbyint(top - maxy);
    // Taken from the rounded edges, not from the rounded size: 10.4 to 20.6 becomes 10 to 21, 11
    // wide. Pictures sharing an edge therefore still meet.
    const double w = std::nearbyint(maxx) - x1, h = std::nearbyint(top - miny) - y1;

    out.Append(u"{\\shp{\\*\\shpinst");
    out.Append(u"\\shpbxpage\\shpbypage");
    out.Append(u"\\shpwr3\\shpfblwtxt1");
    out.Append(u"\\shpleft" + RtfTrunc((x1 - paper.left) * 20) + u"\\shptop" + RtfTrunc(y1 * 20) + u"\\shpright" +
               RtfTrunc((x1 + w - paper.left) * 20) + u"\\shpbottom" + RtfTrunc((y1 + h) * 20));
    out.Append(Property(u"fBehindDocument", u"1"));
    // Outside these limits, as for a picture rounded to zero width, the shape is still written and
    // closed but holds no picture.
    if (w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide) {
        const dib placed = PlacedPicture(*source, m, static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                                         static_cast<int32_t>(w), static_cast<int32_t>(h), top);
        if (placed.poi != nullptr) {
            out.Append(Property(u"shapeType", u"75"));
            out.Append(Property(u"fLine", u"0"));
            out.Append(Property(u"fFilled", u"0"));
            out.Append(u"{\\sp{\\sn pib}{\\sv ");
            // One pixel per point makes w and h both the pixel size and the size in points.
            AppendRtfPicture(out, placed, w, h);
            out.Append(u"}}");
        }
    }
    out.Append(u"}}");
}

}  // namespace halvora
