/*
 * Walks the codes of one text run, loads each glyph unscaled from the font record's FreeType face
 * and writes its contours as PDF path operators. CollectTextOutlines builds one Emitter per glyph,
 * whose six numbers take design units straight to the target space, and FT_Outline_Decompose hands
 * it to the four callbacks. These append to the shared path string and keep the current point, so
 * they depend on being called in outline order. The pen position moves after each code, whether or
 * not it drew anything.
 */
#include "pdf/content/text_outlines.h"

#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "pdf/content/glyph_index.h"
#include "pdf/file/pdf_string.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <charconv>
#include <cmath>

namespace halvora {

namespace {

// Page points with three decimals, trailing zeros dropped ("12.5", "-3", never "-0").
void AppendNumber(std::string& out, double v) {
    // Values that would round to zero leave here, which is what rules out "-0". NaN and infinity
    // become 0 too, so that no word such as "nan" gets into the path.
    if (!std::isfinite(v) || std::fabs(v) < 0.0005) {
        out += '0';
        return;
    }
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    // Three fixed decimals put a point in the number, so the zeros dropped are decimals only:
    // 100.000 becomes "100." and then "100".
    std::string_view s(buffer, static_cast<size_t>(r.ptr - buffer));
    while (s.ends_with('0')) s.remove_suffix(1);
    if (s.ends_with('.')) s.remove_suffix(1);
    out += s;
}

// One glyph's design-unit outline to page points: x' = a u + c v + e, y' = b u + d v + f.
struct Emitter {
    std::string* out;
    double a, b, c, d, e, f;
    // The current point in design units. FreeType does not pass a curve's start to the callbacks,
    // and ConicTo needs it.
    FT_Vector last{};
    int32_t contours = 0;

    void Point(const FT_Vector& p) {
        const double u = static_cast<double>(p.x), v = static_cast<double>(p.y);
        AppendNumber(*out, a * u + c * v + e);
        *out += ' ';
        AppendNumber(*out, b * u + d * v + f);
    }
    void PointD(double u, double v) {
        AppendNumber(*out, a * u + c * v + e);
        *out += ' ';
        AppendNumber(*out, b * u + d * v + f);
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    auto* em = static_cast<Emitter*>(user);
    em->Point(*to);
    *em->out += " m\r\n";
    em->last = *to;
    ++em->contours;
    // Zero tells FreeType to go on; another value would end the decomposition early.
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto* em = static_cast<Emitter*>(user);
    em->Point(*to);
    *em->out += " l\r\n";
    em->last = *to;
    return 0;
}

// A quadratic piece raised to the cubic one with the same curve.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* em = static_cast<Emitter*>(user);
    const double x0 = static_cast<double>(em->last.x), y0 = static_cast<double>(em->last.y);
    const double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
    const double x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
    // Each cubic control lies two thirds of the way from an end point to the quadratic control:
    // from (0,0) over (300,600) to (600,0) the controls are (200,400) and (400,400).
    em->PointD(x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0));
    *em->out += ' ';
    em->PointD(x3 + 2.0 / 3.0 * (cx - x3), y3 + 2.0 / 3.0 * (cy - y3));
    *em->out += ' ';
    em->Point(*to);
    *em->out += " c\r\n";
    em->last = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* em = static_cast<Emitter*>(user);
    em->Point(*c1);
    *em->out += ' ';
    em->Point(*c2);
    *em->out += ' ';
    em->Point(*to);
    *em->out += " c\r\n";
    em->last = *to;
    return 0;
}

}  // namespace

bool CollectTextOutlines(DocumentState& doc, const ttext& t, const TMatrixx& textspace, TextOutlines& out) {
    out = {};
    if (!t.textobj || t.fontnr < 0 || static_cast<uint32_t>(t.fontnr) >= doc.fontrecords.fonts.count) return false;
    TPDFFont& font = doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)];
    FT_Face face = font.ftface.get();
    const float fs = t.textobj->fsizeTf;
    if (!font.faceloaded || !face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
    // Written as !(fs > 0) so that NaN fails as well as zero.
    if (!(fs > 0) || !std::isfinite(fs)) return false;
    const ttextobj& o = *t.textobj;
    const TMatrixx& m = textspace;
    const double th = o.hscaling / 100.0;
    const double unit = fs / static_cast<double>(face->units_per_EM);
    static const FT_Outline_Funcs kFuncs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
    double x = GlyphOffset(o, 0);
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        const char16_t c = o.codetext[i];
        const auto code = static_cast<uint16_t>(c == kDecodedZero ? 0 : c);
        const float wid = i < o.wids.size() ? o.wids[i] : 0;
        const uint32_t glyph = GlyphIndexForCode(font, code);
        // Without scaling, the outline and horiAdvance stay in design units, which the factor unit
        // expects. A glyph that fails to load draws nothing but still advances below.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Painting stretches a glyph of a font not subset to the width the document gives it.
            double sx = th * unit, sy = unit;
            const double advance = static_cast<double>(face->glyph->metrics.horiAdvance) * unit;
            // With size 12, 1000 units per em and horiAdvance 500 the advance is 6; a given width
            // of 6.6 widens the glyph by 1.1.
            if (!font.hascidwidths && wid != 0 && advance != 0 && !font.subset) sx *= wid / advance;
            if (font.cidfont && t.fsizeisnegativ) sx = -sx;
            const double y = o.textrise;
            // The pen position and the rise are text space lengths already, so they go through m
            // without the design-unit factor.
            Emitter em{&out.path, m[0] * sx, m[1] * sx, m[2] * sy, m[3] * sy, m[0] * x + m[2] * y + m[4],
                       m[1] * x + m[3] * y + m[5]};
            FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &em);
            if (em.contours > 0) ++out.glyphs;
        }
        const double w = i < o.wids.size() ? o.wids[i] : 0;
        const double a = i < o.adds.size() ? o.adds[i] : 0;
        // The same step AdvanceGlyphs takes in text_showing.cpp; the two must agree or the
        // outlines drift from the run.
        x += (w + a) * th;
    }
    return true;
}

}  // namespace halvora
