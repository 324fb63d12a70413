/*
 * Paints one text record by one of three routes: Type 3 glyphs are interpreted and painted as page
 * objects, fonts with a FreeType face as cached bitmaps or outlines, and everything else as
 * outlines of a window system font. PaintTextRecord chooses the route and falls through to the
 * system font when PaintFreeType returns false. The routes place glyphs with the record's matrix2
 * and GlyphOffset. The last two can also add the text's outlines to a clip path, which is in page
 * space whichever of them built it.
 */
#include "render/text_painter.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/type3_glyph.h"
#include "pdf/file/pdf_string.h"
#include "render/glyph_cache.h"
#include "render/installed_fonts.h"
#include "render/object_painter.h"
#include "render/path_painter.h"
#include "render/pattern_painter.h"
#include "render/spell_marks.h"
#include "render/type3_pattern_fill.h"
#include "render/window_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace halvora {

namespace {

// i x j for every pair of bytes.
const std::array<std::array<uint16_t, 256>, 256>& Mul88() {
    // Built once, on the first call. The largest product, 255 x 255 = 65025, still fits 16 bits.
    static const auto table = [] {
        std::array<std::array<uint16_t, 256>, 256> t{};
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) t[i][j] = static_cast<uint16_t>(i * j);
        return t;
    }();
    return table;
}

// Points are row vectors, so m acts first and n second; swapping the arguments changes the result
// as soon as one scales and the other moves.
TMatrixx Multiply(const TMatrixx& m, const TMatrixx& n) {
    return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

double HScale(const ttextobj& o) { return o.hscaling / 100.0; }

// The page point of glyph i's origin.
QPointF GlyphOrigin(const ttextobj& o, size_t i) {
    // The offset along the line and the text rise are in text space; matrix2 takes both to the
    // page, so a rise on rotated text moves at right angles to the line.
    const TMatrixx& m = o.matrix2;
    const double x = GlyphOffset(o, i), y = o.textrise;
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// The decoder's marker for code 0 is turned back into 0 before the glyph is looked up.
uint16_t CodeAt(const ttextobj& o, size_t i) {
    const char16_t c = o.codetext[i];
    return static_cast<uint16_t>(c == kDecodedZero ? 0 : c);
}

// Blends a coverage bitmap in colour into the bitmap at (x0, y0), straight into its bytes.
void BlendCoverage(QImage& image, const Tfontresult& g, int x0, int y0, QRgb colour) {
    const auto& mul = Mul88();
    const int cb = qBlue(colour), cg = qGreen(colour), cr = qRed(colour);
    for (int row = 0; row < g.rows; ++row) {
        const int y = y0 + row;
        // The bitmap is written without a painter, so rows and columns outside the image have to
        // be skipped here.
        if (y < 0 || y >= image.height()) continue;
        uint8_t* line = image.scanLine(y);
        const uint8_t* cov = g.buffer.data() + static_cast<size_t>(row) * g.pitch;
        for (int col = 0; col < g.width; ++col) {
            const int x = x0 + col;
            const int c = cov[col];
            if (c == 0 || x < 0 || x >= image.width()) continue;
            uint8_t* px = line + 4 * x;
            // Bytes lie as blue, green, red, alpha. The two weights add up to 255, so the sum is
            // at most 65025 and the quotient fits a byte: half coverage, 128, of 200 over 100
            // gives (12700 + 25600) / 256 = 149.
            px[0] = static_cast<uint8_t>((mul[px[0]][255 - c] + mul[cb][c]) / 256);
            px[1] = static_cast<uint8_t>((mul[px[1]][255 - c] + mul[cg][c]) / 256);
            px[2] = static_cast<uint8_t>((mul[px[2]][255 - c] + mul[cr][c]) / 256);
            // The fourth byte is the bitmap's alpha: ink makes it more opaque, never less.
            px[3] = static_cast<uint8_t>(px[3] + (255 - px[3]) * c / 255);
        }
    }
}

// The coverage as a premultiplied picture in colour, for drawing under a clip or an opacity.
QImage CoverageImage(const Tfontresult& g, QRgb colour) {
    QImage img(g.width, g.rows, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < g.rows; ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        const uint8_t* cov = g.buffer.data() + static_cast<size_t>(row) * g.pitch;
        for (int col = 0; col < g.width; ++col) {
            line[col] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), cov[col]));
        }
    }
    return img;
}

bool PaintType3(ListContext& c, ttext& t, TPDFFont& font) {
    ttextobj& o = *t.textobj;
    // A negative size turns the glyph half a turn: its y flip is in matrix2 already, the x flip
    // is made here.
    const double th = t.fsizeisnegativ ? -HScale(o) : HScale(o);
    const float fs = t.textobj->fsizeTf;
    TMatrixx fm = font.fontmatrix;
    // Without a matrix of its own the font uses 1000 glyph units to one unit of text size.
    if (!font.hasfontmatrix) fm = {0.001f, 0, 0, 0.001f, 0, 0};
    auto names = c.s.type3names.find(t.fontnr);
    // The resource names are looked up once per font number and kept in the session for later
    // runs.
    if (names == c.s.type3names.end())
        names = c.s.type3names.emplace(t.fontnr, Type3GlyphResourceNames(c.s.doc, t.fontnr)).first;
    // Under a pattern fill the glyphs' marks in the text's own fill are gathered and take the
    // pattern; a glyph that colours itself is painted as it is.
    std::optional<GlyphPatternFill> patterned;
    if (t.gstate->pat0 > 0 && !c.opaque && !t.highlighted) patterned.emplace(c);
    const uint32_t fill = patterned ? InheritedGlyphFill(t.col2) : t.col2;
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        const uint16_t code = CodeAt(o, i);
        // Type 3 glyphs are found by a single byte; the cast below would fold a larger code onto a
        // wrong glyph.
        if (code > 255) continue;
        TType3Glyph* glyph = FindType3Glyph(font, static_cast<uint8_t>(code));
        if (!glyph) continue;
        // The scope spans interpreting, painting and clearing, since all three work on the glyph's
        // own object list; a glyph whose scope is not entered is skipped.
        ActiveScope scope(c.s, ActiveKind::Glyph, glyph);
        if (!scope.entered()) continue;
        const TMatrixx s{static_cast<float>(th * fs), 0, 0, fs, static_cast<float>(GlyphOffset(o, i)), o.textrise};
        // Glyph space goes through the font matrix, then size and offset, then matrix2. With the
        // default matrix and size 12, 500 glyph units become 6 units before matrix2 applies.
        const TMatrixx placement = Multiply(fm, Multiply(s, o.matrix2));
        if (!InterpretType3Glyph(c.s.doc, t.fontnr, *glyph, placement, t.col1, fill, names->second)) continue;
        if (!patterned || !patterned->Add(glyph->objects, fill)) {
            c.p.save();
            PaintFormXObject(c.s, glyph->objects, c.p, c.bit, -1, true);
            c.p.restore();
        }
        ClearTextList(glyph->objects);
    }
    // The gathered marks take the pattern only once the whole run is known, hence after the loop.
    if (patterned) patterned->Paint(t.gstate->pat0, t.gstate->pat0col);
    return true;
}

// Returns false only when there is no usable face or size, which sends the caller to the system
// font. A size FreeType cannot take returns true: the run then stays unpainted and no other font
// stands in.
bool PaintFreeType(ListContext& c, ttext& t, TPDFFont& font, QColor colour, int fillalpha, int strokealpha,
                   QPainterPath* clip, bool draw) {
    FT_Face face = font.ftface.get();
    ttextobj& o = *t.textobj;
    const float fs = t.textobj->fsizeTf;
    if (!face || !(fs > 0) || !std::isfinite(fs)) return false;
    const int K = SizeFactor(fs);
    // FreeType counts sizes in 64ths. The factor K keeps precision for small text: size 12 gives
    // 12 x 2 x 64 = 1536, size 0.5 gives 0.5 x 100 x 64 = 3200. The glyph matrix divides K out
    // again.
    const double charsize = std::nearbyint(static_cast<double>(fs) * K * 64);
    if (charsize < 1 || charsize > 0x7FFFFFF || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charsize), 0, 0) != 0)
        return true;
    const double z = c.s.rc.Scale();
    const TMatrixx& m = o.matrix2;
    const double th = HScale(o);
    // Converts to 16.16 fixed point with K taken out: 1.0 at K 2 becomes 32768. The clamp keeps
    // huge matrix values within what llround can return.
    auto fixed = [&](double v) { return std::llround(std::clamp(v * 65536.0 / K, -1e15, 1e15)); };
    // Horizontal scaling belongs to the glyph's x axis, so it enters xx and yx only.
    GlyphMatrix gm{fixed(m[0] * th * z), fixed(m[2] * z), fixed(m[1] * th * z), fixed(m[3] * z)};
    if (font.cidfont && t.fsizeisnegativ) {
        gm.xx = -gm.xx;
        gm.yx = -gm.yx;
    }
    const uint8_t mode = o.rendermode;
    // Modes 0 to 3 fill, stroke, do both or do neither; 4 to 7 repeat them and also add the text
    // to the clip.
    const bool fills = draw && (mode == 0 || mode == 2 || mode == 4 || mode == 6);
    const bool strokes = draw && (mode == 1 || mode == 2 || mode == 5 || mode == 6);
    // Text filled with a pattern: its outlines are the area the pattern paints.
    const bool patternfill = fills && t.gstate->pat0 > 0 && !c.opaque && !t.highlighted;
    const bool outlines = strokes || patternfill || (clip && mode >= 4);
    QPainter& p = c.p;
    // Writing straight into the bitmap bypasses the painter, so it is allowed only when the
    // painter would change nothing: no clip, full opacity, plain source-over, and the byte layout
    // BlendCoverage expects.
    const bool direct = !p.hasClipping() && p.opacity() >= 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        fillalpha == 255 && c.bit.image.format() == QImage::Format_ARGB32_Premultiplied;
    const QRgb rgb = colour.rgb();
    QColor withAlpha = colour;
    withAlpha.setAlpha(fillalpha);
    QPainterPath outline;  // in device pixels
    outline.setFillRule(Qt::WindingFill);
    p.save();
    // Pens, bitmaps and outlines below are already in device pixels; the painter's transform would
    // move them a second time.
    p.resetTransform();
    // Where each glyph starts and the last one ends, for the spelling marks.
    const bool spellmarks = draw && c.s.doc.viewoptions.ShowSpellErrorsCheck;
    std::vector<QPoint> pens;
    bool pensvalid = spellmarks;
    // The pen is placed on the whole page's grid: a band places glyphs where the whole page does.
    const auto exactAt = [&](size_t i) -> std::optional<QPointF> {
        const QPointF pen = c.PageToWhole().map(GlyphOrigin(o, i));
        if (!std::isfinite(pen.x()) || !std::isfinite(pen.y()) || std::fabs(pen.x()) > 1e7 || std::fabs(pen.y()) > 1e7)
            return std::nullopt;
        return pen;
    };
    const QPointF start(c.bit.startx, c.bit.starty);
    // The nearest pixel, for the spelling marks.
    const auto pixelAt = [&](const QPointF& pen) {
        return QPoint(static_cast<int>(std::nearbyint(pen.x())) - c.bit.startx,
                      static_cast<int>(std::nearbyint(pen.y())) - c.bit.starty);
    };
    for (size_t i = 0; i < o.codetext.size(); ++i) {
        const uint16_t code = CodeAt(o, i);
        const std::optional<QPointF> at = exactAt(i);
        if (spellmarks) {
            if (at) pens.push_back(pixelAt(*at));
            // The marks pair characters with pens by index, so one glyph without a position gives
            // up the marks of the whole run.
            pensvalid = pensvalid && at.has_value();
        }
        if (!at) continue;
        const GlyphPlace place = PlaceGlyph(*at);
        const int px = place.pixel.x() - c.bit.startx;
        const int py = place.pixel.y() - c.bit.starty;
        const float wid = i < o.wids.size() ? o.wids[i] : 0;
        Tfontresult g;
        bool needtofree = false;
        if (fills && !patternfill) {
            if (GetCachedChar(font, code, static_cast<float>(charsize), gm, g, false, wid, static_cast<float>(K),
                              needtofree, place.phase) == 0 &&
                g.rows > 0) {
                // bitmap_top counts upwards from the baseline while image rows run down, hence the
                // subtraction.
                const int x0 = px + g.bitmap_left, y0 = py - g.bitmap_top;
                if (direct) {
                    BlendCoverage(c.bit.image, g, x0, y0, rgb);
                } else {
                    p.drawImage(x0, y0, CoverageImage(g, withAlpha.rgba()));
                }
            }
        }
        if (outlines && GetCachedChar(font, code, static_cast<float>(charsize), gm, g, true, wid,
                                      static_cast<float>(K), needtofree) == 0) {
            // The outline is read at once, because the face has a single glyph slot that the next
            // load overwrites. It moves by the exact pen, not the rounded pixel, so no phase is
            // passed above.
            outline.addPath(GlyphSlotOutline(face).translated(*at - start));
        }
    }
    if (patternfill) {
        bool invertible = false;
        const QTransform back = c.toDevice.inverted(&invertible);
        // The pattern painter takes its area in page space, so the device outline is mapped back;
        // if that or the pattern fails, the area gets the plain colour.
        if (!invertible || !FillWithPattern(c, back.map(outline), t.gstate->pat0, t.gstate->pat0col, fillalpha)) {
            p.fillPath(outline, withAlpha);
        }
    }
    if (strokes) {
        QPen pen(ToQColor(t.col1, strokealpha));
        // Thin strokes stay visible at one device pixel: a width of 0.2 at scale 2 would be 0.4
        // and is raised to 1.
        pen.setWidthF(std::max(1.0, o.textlinewidth * z));
        StrokeAsFill(p, outline, pen);
    }
    if (pensvalid) {
        // One more pen than there are codes marks the end of the last glyph.
        const std::optional<QPointF> after = exactAt(o.codetext.size());
        if (after) {
            pens.push_back(pixelAt(*after));
            PaintSpellMarks(p, c.s, t, pens);
        }
    }
    p.restore();
    // Runs even when nothing was drawn, since mode 7 text exists only for its clip.
    if (clip && mode >= 4) {
        bool invertible = false;
        const QTransform back = c.toDevice.inverted(&invertible);
        if (invertible) clip->addPath(back.map(outline));
    }
    return true;
}

// Text without a face: the window system's font of that family, glyph by glyph as outlines.
void PaintSystemText(ListContext& c, ttext& t, const QColor& colour, QPainterPath* clip, bool draw) {
    if (!WindowFontsReady()) return;
    ttextobj& o = *t.textobj;
    const TPDFFont* font =
        t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < c.s.doc.fontrecords.fonts.count
            ? &c.s.doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)]
            : nullptr;
    QFont qfont(font && font->fontname.size() > 1 ? QString::fromStdU16String(SubstituteFaceName(font->fontname))
                                                   : QStringLiteral("Arial"));
    // Outlines are taken at 1000 pixels and scaled by size / 1000 below, so small text keeps its
    // shape. The negative y scale turns Qt's downward axis into the page's upward one.
    qfont.setPixelSize(1000);
    qfont.setBold(font && font->bold);
    qfont.setItalic(font && font->italic);
    const std::u16string& text = o.disptext.empty() ? o.unitext : o.disptext;
    QPainterPath all;
    const double th = HScale(o);
    const float fs = t.textobj->fsizeTf;
    for (size_t i = 0; i < text.size() && i < o.codetext.size(); ++i) {
        QPainterPath glyph;
        glyph.addText(0, 0, qfont, QString(QChar(text[i])));
        const TMatrixx s{static_cast<float>(th * fs / 1000), 0, 0, -fs / 1000, static_cast<float>(GlyphOffset(o, i)),
                         o.textrise};
        const TMatrixx m = Multiply(s, o.matrix2);
        all.addPath(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]).map(glyph));
    }
    all.setFillRule(Qt::WindingFill);
    const uint8_t mode = o.rendermode;
    if (draw && (mode == 0 || mode == 2 || mode == 4 || mode == 6)) {
        const bool patterned =
            t.gstate->pat0 > 0 && !c.opaque && !t.highlighted && FillWithPattern(c, all, t.gstate->pat0, t.gstate->pat0col, colour.alpha());
        if (!patterned) {
            c.p.setTransform(c.toDevice);
            c.p.fillPath(all, colour);
        }
    }
    if (clip && mode >= 4) clip->addPath(all);
}

}  // namespace

GlyphPlace PlaceGlyph(const QPointF& pen) {
    // Across the page to the quarter pixel the origin lies in; down the page to the nearest
    // pixel, so that a line of text keeps one crisp baseline.
    const double quarters = std::floor(pen.x() * kGlyphPhases);
    const double whole = std::floor(quarters / kGlyphPhases);
    GlyphPlace place;
    place.pixel = {static_cast<int>(whole), static_cast<int>(std::nearbyint(pen.y()))};
    place.phase.x = static_cast<uint8_t>(quarters - whole * kGlyphPhases);
    return place;
}

// Sizes below 1 get 100, sizes from 1 up to but not including 10 get 10, and larger ones 2.
// Whoever multiplies the size by this factor has to divide it out of the matrix.
int SizeFactor(float fsizeTf) {
    if (fsizeTf < 1) return 100;
    if (fsizeTf >= 10) return 2;
    return 10;
}

void PaintTextRecord(ListContext& c, ttext& t, int fillalpha, int strokealpha, QPainterPath* clip) {
    if (!t.textobj || t.textobj->codetext.empty()) return;
    DocumentState& doc = c.s.doc;
    const ViewOptions& options = doc.viewoptions;
    TPDFFont* font = t.fontnr >= 0 && static_cast<uint32_t>(t.fontnr) < doc.fontrecords.fonts.count
                         ? &doc.fontrecords.fonts[static_cast<uint32_t>(t.fontnr)]
                         : nullptr;
    const uint8_t mode = t.textobj->rendermode;
    // Mode 7 is never drawn but still goes on to the painters below, which add its outlines to the
    // clip.
    const bool draw = mode != 7 && (mode != 3 || options.showinvisibletext);
    // A highlight wins over the text's own colour, and with the colour option off the rest is
    // black.
    QColor colour = t.highlighted ? QColor(255, 0, 0) : options.colorscheck ? ToQColor(t.col2) : QColor(0, 0, 0);
    if (options.EmbFontCheck && font && font->type3 && font->hascharprocs) {
        if (draw) PaintType3(c, t, *font);
        return;
    }
    // Loading may set faceloaded, so the next condition tests it afresh.
    if (options.EmbFontCheck && font && !font->faceloaded && t.textobj->codepage == 0) LoadInstalledFont(doc, *font);
    if (options.EmbFontCheck && font && font->faceloaded &&
        PaintFreeType(c, t, *font, colour, fillalpha, strokealpha, clip, draw))
        return;
    colour.setAlpha(fillalpha);
    PaintSystemText(c, t, colour, clip, draw);
}

}  // namespace halvora
