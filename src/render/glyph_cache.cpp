/*
 * Turns character codes into glyph bitmaps or outlines through the font record's FreeType face. A
 * bitmap request searches the record's cache first; on a miss it fits the matrix to the wanted
 * width, renders, and stores a copy if the size allows. An outline request bypasses the cache and
 * leaves the glyph in the face's slot, so GlyphSlotOutline has to run before another glyph is
 * loaded into that face. The character size must already be set on the face, since nothing here
 * sets it.
 */
#include "render/glyph_cache.h"

#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "pdf/content/glyph_table.h"
#include "pdf/file/pdf_string.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <string>

namespace halvora {

namespace {

struct OutlineTarget {
    QPainterPath* path;
    FT_Vector last{};
};

// FreeType outlines are in 26.6 pixels with y up, the path in whole pixels with y down: (128, 64)
// becomes (2, -1).
QPointF Pt(const FT_Vector* v) { return {v->x / 64.0, -v->y / 64.0}; }

// Like the other callbacks it returns 0, because any other value makes FT_Outline_Decompose stop
// early.
int MoveTo(const FT_Vector* to, void* user) {
    auto* t = static_cast<OutlineTarget*>(user);
    t->path->moveTo(Pt(to));
    t->last = *to;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* t = static_cast<OutlineTarget*>(user);
    t->path->lineTo(Pt(to));
    t->last = *to;
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* t = static_cast<OutlineTarget*>(user);
    t->path->quadTo(Pt(control), Pt(to));
    t->last = *to;
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* t = static_cast<OutlineTarget*>(user);
    t->path->cubicTo(Pt(c1), Pt(c2), Pt(to));
    t->last = *to;
    return 0;
}

TGlyphCache& CacheOf(TPDFFont& font) {
    if (!font.glyphcache) font.glyphcache = std::make_shared<TGlyphCache>();
    return *font.glyphcache;
}

}  // namespace

// The limit itself is refused: 200 x 150 bytes are not kept, 200 x 149 are. Duplicates are not
// looked for here; GetCachedChar stores only after a miss.
bool CacheGlyph(TPDFFont& font, uint16_t code, const Tfontresult& glyph) {
    if (glyph.buffer.size() >= kMaxCachedGlyphBytes) return false;
    CacheOf(font).entries[code].push_back(glyph);
    return true;
}

int GetCachedChar(TPDFFont& font, uint16_t code, float charsize, const GlyphMatrix& matrix, Tfontresult& result,
                  bool addpath, float wid, float mulit, bool& needtofreeit, GlyphPhase phase) {
    needtofreeit = false;
    FT_Face face = font.ftface.get();
    if (!face) return FT_Err_Invalid_Face_Handle;
    TGlyphCache& cache = CacheOf(font);
    // The cache holds bitmaps only, and an outline caller needs the glyph itself in the slot, so
    // it must load every time.
    if (!addpath) {
        const auto it = cache.entries.find(code);
        if (it != cache.entries.end()) {
            for (const Tfontresult& r : it->second) {
                if (r.charsize0 == charsize && r.matrix0 == matrix && r.wid0 == wid && r.phase0 == phase) {
                    result = r;
                    return 0;
                }
            }
        }
    }
    const FT_UInt glyph = GlyphIndexForCode(font, code);
    GlyphMatrix fitted = matrix;
    if (!font.hascidwidths && wid != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->linearHoriAdvance != 0) {
        // linearHoriAdvance is 16.16 pixels at the face's size, which is mulit times the drawing
        // size: the factor that makes the glyph as wide as the document says.
        const double advance = face->glyph->linearHoriAdvance / 65536.0 / mulit;
        // With linearHoriAdvance 655360 and mulit 1 the advance is 10 pixels; a wid of 8 gives f =
        // 0.8, and an xx of 65536 becomes 52429.
        const double f = wid / advance;
        if (std::isfinite(f)) {
            // A subset's own glyphs keep their shapes; an installed face standing in for a
            // program that could not be read is fitted like any other.
            if (!font.subset || font.systemfontdata) {
                // Only the x column is scaled, which stretches the glyph along its own baseline
                // even when the matrix rotates it. The clamp keeps llround within range.
                fitted.xx = std::llround(std::clamp(fitted.xx * f, -1e15, 1e15));
                fitted.yx = std::llround(std::clamp(fitted.yx * f, -1e15, 1e15));
            } else if (f < 0) {
                // Only the sign counts here: wid -8 against an advance of 10 mirrors the glyph at
                // its own width.
                fitted.xx = -fitted.xx;
                fitted.yx = -fitted.yx;
            }
        }
    }
    FT_Matrix m{static_cast<FT_Fixed>(fitted.xx), static_cast<FT_Fixed>(fitted.xy), static_cast<FT_Fixed>(fitted.yx),
                static_cast<FT_Fixed>(fitted.yy)};
    // The phase moves the outline right (in 26.6 pixels) before it is rendered.
    if (addpath) phase = {};
    // Phase 3 gives 48/64, three quarters of a pixel. FreeType adds it after the matrix, so it
    // runs across the page whatever the rotation.
    FT_Vector delta{phase.x * (64 / kGlyphPhases), 0};
    FT_Set_Transform(face, &m, &delta);
    // For an outline the glyph stays in the slot unrendered.
    const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (addpath ? 0 : FT_LOAD_RENDER);
    const int error = FT_Load_Glyph(face, glyph, flags);
    // The transform stays on the face until replaced, so it is cleared before the error check and
    // a failed load leaves none behind either.
    FT_Set_Transform(face, nullptr, nullptr);
    if (error != 0) return error;
    if (addpath) {
        result = Tfontresult{};
        result.advancex = static_cast<int32_t>(face->glyph->advance.x);
        result.advancey = static_cast<int32_t>(face->glyph->advance.y);
        needtofreeit = true;
        return 0;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    Tfontresult r;
    r.advancex = static_cast<int32_t>(slot->advance.x);
    r.advancey = static_cast<int32_t>(slot->advance.y);
    r.bitmap_left = slot->bitmap_left;
    r.bitmap_top = slot->bitmap_top;
    r.rows = static_cast<int32_t>(b.rows);
    r.width = static_cast<int32_t>(b.width);
    r.pitch = std::abs(b.pitch);
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer && r.pitch > 0) {
        r.buffer.resize(static_cast<size_t>(r.pitch) * r.rows);
        for (int32_t y = 0; y < r.rows; ++y) {
            // A negative pitch means the bottom row is stored first; with 3 rows, row 0 is then
            // read from stored row 2. The copy is top row first in both cases.
            const uint8_t* src = b.pitch > 0 ? b.buffer + static_cast<size_t>(y) * b.pitch
                                             : b.buffer + static_cast<size_t>(r.rows - 1 - y) * r.pitch;
            std::copy(src, src + r.pitch, r.buffer.begin() + static_cast<std::ptrdiff_t>(y) * r.pitch);
        }
    } else {
        r.rows = r.width = r.pitch = 0;
    }
    r.wid0 = wid;
    r.charsize0 = charsize;
    // The key takes the matrix as asked for, not the fitted one, because the lookup runs before
    // fitting.
    r.matrix0 = matrix;
    r.phase0 = phase;
    needtofreeit = !CacheGlyph(font, code, r);
    result = std::move(r);
    return 0;
}

QPainterPath GlyphSlotOutline(FT_FaceRec_* face) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A slot that GetCachedChar has rendered holds a bitmap, so it yields an empty path; only a
    // load with addpath leaves an outline.
    if (!face || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return path;
    static const FT_Outline_Funcs kFuncs{&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
    OutlineTarget target{&path, {}};
    FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &target);
    if (face->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) path.setFillRule(Qt::OddEvenFill);
    return path;
}

void ClearFontCache(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) f.glyphcache.reset();
}

}  // namespace halvora
