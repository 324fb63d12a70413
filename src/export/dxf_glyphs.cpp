// Glyph outlines are read with FreeType at 100 units per em, unhinted, and taken apart into
// straight and quadratic records in whole font units (y upwards from the baseline), the form
// the outline writer works on. Quadratic pieces become 16 straight segments each.
#include "export/dxf_glyphs.h"

#include "model/installed_face.h"
#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <memory>

namespace halvora {

namespace {

struct LibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// A point in 16.16 fixed-point font units.
struct FixedPoint {
    int32_t x = 0, y = 0;
};

struct GlyphRecord {
    int type = 1;  // 1 straight lines, 2 quadratic spline
    std::vector<FixedPoint> points;
};

struct GlyphContour {
    FixedPoint start;
    std::vector<GlyphRecord> records;
};

struct LoadedGlyph {
    int a = 0, b = 0, c = 0;  // ABC widths in whole units
    int originx = 0;          // x of the black box's left edge
    std::vector<GlyphContour> contours;
};

FixedPoint ToFixed(const FT_Vector& v) {
    return {static_cast<int32_t>(v.x * 1024), static_cast<int32_t>(v.y * 1024)};
}

FixedPoint Middle(FixedPoint a, FixedPoint b) {
    return {static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
}

void AddPoint(GlyphContour& contour, int type, FixedPoint p) {
    if (contour.records.empty() || contour.records.back().type != type || type == 2) {
        contour.records.push_back({type, {}});
    }
    contour.records.back().points.push_back(p);
}

// One contour of the outline as a start point and line and spline records. Runs of off-curve
// points form one spline record that ends at the next on-curve point; cubic pieces (CFF fonts)
// are cut into eight straight lines.
GlyphContour TakeContour(const FT_Outline& outline, int first, int last) {
    GlyphContour contour;
    const int count = last - first + 1;
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % count)]); };
    auto point = [&](int i) { return ToFixed(outline.points[first + (i % count)]); };
    int begin = 0;
    while (begin < count && tag(begin) != FT_CURVE_TAG_ON) ++begin;
    if (begin == count) {
        contour.start = Middle(point(count - 1), point(0));
        begin = 0;
        GlyphRecord spline{2, {}};
        for (int i = 0; i < count; ++i) spline.points.push_back(point(i));
        spline.points.push_back(contour.start);
        contour.records.push_back(std::move(spline));
        return contour;
    }
    contour.start = point(begin);
    GlyphRecord spline{2, {}};
    FixedPoint current = contour.start;
    for (int step = 1; step <= count; ++step) {
        const int i = begin + step;
        const FixedPoint p = point(i);
        if (tag(i) == FT_CURVE_TAG_ON) {
            if (!spline.points.empty()) {
                spline.points.push_back(p);
                contour.records.push_back(std::move(spline));
                spline = GlyphRecord{2, {}};
            } else if (step < count) {
                AddPoint(contour, 1, p);
            }
            current = p;
        } else if (tag(i) == FT_CURVE_TAG_CONIC) {
            spline.points.push_back(p);
        } else if (step + 2 <= count) {
            // A cubic piece: two control points and an end point.
            const FixedPoint c2 = point(i + 1);
            const FixedPoint end = point(i + 2);
            for (int k = 1; k <= 8; ++k) {
                const double t = k / 8.0, u = 1 - t;
                const FixedPoint q{
                    static_cast<int32_t>(u * u * u * current.x + 3 * t * u * u * p.x + 3 * t * t * u * c2.x + t * t * t * end.x),
                    static_cast<int32_t>(u * u * u * current.y + 3 * t * u * u * p.y + 3 * t * t * u * c2.y + t * t * t * end.y)};
                if (!(step + 2 == count && k == 8)) AddPoint(contour, 1, q);
            }
            current = end;
            step += 2;
        }
    }
    if (!spline.points.empty()) {
        spline.points.push_back(contour.start);
        contour.records.push_back(std::move(spline));
    }
    return contour;
}

bool LoadGlyphOutline(FT_Face face, char16_t ch, LoadedGlyph& glyph) {
    glyph.contours.clear();
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    glyph.a = static_cast<int>(std::lround(slot->metrics.horiBearingX / 64.0));
    glyph.b = static_cast<int>(std::lround(slot->metrics.width / 64.0));
    glyph.c = static_cast<int>(std::lround(slot->metrics.horiAdvance / 64.0)) - glyph.a - glyph.b;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return false;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    glyph.originx = static_cast<int>(box.xMin >> 6);
    const FT_Outline& outline = slot->outline;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points) break;
        glyph.contours.push_back(TakeContour(outline, first, last));
        first = last + 1;
    }
    return !glyph.contours.empty();
}

class OutlineWriter {
public:
    OutlineWriter(DxfOutput& out, const TGlyphPlacement& p) : out_(out), p_(p) {}

    void WriteGlyphOutline(const LoadedGlyph& glyph, int originx) {
        for (const GlyphContour& contour : glyph.contours) {
            out_.Lines({"0", "POLYLINE", "8", "0", "66", "1"});
            const Pt start = GlyphPoint(glyph, contour.start, originx);
            Pt current = start;
            for (const GlyphRecord& r : contour.records) {
                if (r.type == 1) {
                    for (const FixedPoint& fp : r.points) {
                        const Pt q = GlyphPoint(glyph, fp, originx);
                        WriteGlyphSegment(current, q);
                        current = q;
                    }
                } else if (r.type == 2 && r.points.size() >= 2) {
                    const size_t m = r.points.size();
                    for (size_t i = 0; i + 1 < m; ++i) {
                        const Pt control = GlyphPoint(glyph, r.points[i], originx);
                        const FixedPoint endFixed = i + 2 == m ? r.points[i + 1] : Middle(r.points[i], r.points[i + 1]);
                        const Pt end = GlyphPoint(glyph, endFixed, originx);
                        SubdivideQuadratic(current, control, end, 0);
                        current = end;
                    }
                }
            }
            WriteGlyphSegment(current, start);
            out_.Lines({"0", "SEQEND"});
        }
    }

private:
    struct Pt {
        float x = 0, y = 0;
    };

    static Pt GlyphPoint(const LoadedGlyph& glyph, FixedPoint p, int originx) {
        // The whole-unit part of a 16.16 value (arithmetic shift: toward minus infinity).
        const int32_t x = p.x >> 16;
        const int32_t y = p.y >> 16;
        return {static_cast<float>(x - glyph.originx + originx), static_cast<float>(y)};
    }

    void SubdivideQuadratic(Pt p0, Pt p1, Pt p2, int depth) {
        if (depth == 4) {
            WriteGlyphSegment(p0, p2);
            return;
        }
        const Pt m01{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
        const Pt m12{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
        const Pt m{(m01.x + m12.x) / 2, (m01.y + m12.y) / 2};
        SubdivideQuadratic(p0, m01, m, depth + 1);
        SubdivideQuadratic(m, m12, p2, depth + 1);
    }

    void WriteGlyphSegment(Pt a, Pt b) {
        Place(a);
        Place(b);
    }

    void Place(Pt q) {
        const float h = static_cast<float>(p_.height) / 100;
        const float x = p_.x0 + ((q.x * p_.cosine - q.y * p_.sine) / p_.scale) * h;
        const float y = p_.y0 + ((q.x * p_.sine + q.y * p_.cosine - 100) / p_.scale) * h;
        out_.VertexInUnits(x, y);
    }

    DxfOutput& out_;
    const TGlyphPlacement& p_;
};

}  // namespace

void CreateGlyph(DxfOutput& out, std::u16string_view text, std::string_view fontname, const TGlyphPlacement& placement,
                 const std::vector<float>& adds) {
    const MatchedFont font = MatchFontFile(fontname, true, false);
    FT_Library rawLibrary = nullptr;
    if (font.file.empty() || FT_Init_FreeType(&rawLibrary) != 0) return;
    const LibraryPtr library(rawLibrary);
    FT_Face rawFace = OpenInstalledFace(library.get(), font.file, font.index);
    if (rawFace == nullptr) return;
    const FacePtr face(rawFace);
    if (FT_Set_Char_Size(face.get(), 0, 100 * 64, 72, 72) != 0) return;

    OutlineWriter writer(out, placement);
    LoadedGlyph glyph;
    float pen = 0;
    float lastGoodPen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool loaded = LoadGlyphOutline(face.get(), text[i], glyph);
        pen += static_cast<float>(glyph.a);
        int originx = 0;
        if (std::isfinite(pen) && std::fabs(pen) < 2e9f) {
            originx = static_cast<int>(pen);
            lastGoodPen = pen;
        } else {
            originx = static_cast<int>(lastGoodPen);
        }
        if (loaded) writer.WriteGlyphOutline(glyph, originx);
        pen += static_cast<float>(glyph.b + glyph.c);
        if (i < adds.size()) pen += adds[i] * placement.hscaling / 100 * 100;
    }
}

}  // namespace halvora
