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

constexpr int32_t kSymbolicFlag = 4;

std::string Latin1(std::u16string_view s) {
    std::string out;
    for (const char16_t c : s) out += static_cast<char>(c & 0xFF);
    return out;
}

FT_UInt NameIndex(FT_Face face, const std::string& name) {
    if (name.empty() || !FT_HAS_GLYPH_NAMES(face)) return 0;
    return FT_Get_Name_Index(face, name.c_str());
}

// The glyph index of the n-th entry (from 1) of the face's current charmap.
FT_UInt NthCharmapEntry(FT_Face face, int32_t n) {
    FT_UInt index = 0;
    FT_ULong code = FT_Get_First_Char(face, &index);
    for (int32_t k = 1; index != 0; ++k) {
        if (k == n) return index;
        code = FT_Get_Next_Char(face, code, &index);
    }
    return 0;
}

// The Unicode value of a glyph name: the glyph list, else the uniXXXX and uXXXX forms.
uint32_t NameToUnicode(const std::string& name) {
    if (const uint16_t u = GlyphNameToUnicode(name)) return u;
    const bool uni = name.size() == 7 && name.starts_with("uni");
    const bool u = !uni && name.size() >= 5 && name.size() <= 7 && name[0] == 'u';
    if (!uni && !u) return 0;
    uint32_t value = 0;
    for (size_t i = uni ? 3 : 1; i < name.size(); ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

struct OutlineTarget {
    QPainterPath* path;
    FT_Vector last{};
};

QPointF Pt(const FT_Vector* v) { return {v->x / 64.0, -v->y / 64.0}; }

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

void GetType1GlyphCodeForCharCode(TPDFFont& font, int32_t& i, bool retten) {
    FT_Face face = font.ftface.get();
    if (!face) return;
    if (font.cidfont && font.hascidset && !font.cidsetdata.empty()) {
        const size_t bits = font.cidsetdata.size() * 8;
        if (i >= 0 && static_cast<size_t>(i) < bits) {
            int32_t n = 0;
            for (int32_t k = 0; k < i; ++k) {
                if (font.cidsetdata[static_cast<size_t>(k / 8)] & (1u << (k % 8))) ++n;
            }
            i = n;
        }
        return;
    }
    const auto code = static_cast<uint16_t>(i == 0xFFFF ? 0 : i);
    if (!face->charmap) {
        i = static_cast<int32_t>(NameIndex(face, "G" + std::to_string(code)));
        return;
    }
    const bool symbolic = (font.fontflags & kSymbolicFlag) != 0;
    const std::string basename = Latin1(CharCodeToGlyphName(code, font.baseencoding));
    FT_UInt g = 0;
    if (font.fontsubtype == 1 && font.embedded && !symbolic) {
        g = NameIndex(face, basename);
    } else {
        g = FT_Get_Char_Index(face, code);
    }
    if (g == 0 && retten) {
        g = NameIndex(face, basename);
        if (g == 0) {
            SetFontEncodingMac(font);
            g = FT_Get_Char_Index(face, TranslateCharCode(code, font.baseencoding, 1));
            SetFontEncoding(font);
        }
        if (g == 0) g = NthCharmapEntry(face, code);
    }
    i = static_cast<int32_t>(g);
}

uint32_t GlyphIndexForCode(TPDFFont& font, uint16_t code) {
    FT_Face face = font.ftface.get();
    if (!face) return 0;
    const int32_t c = code;
    if (font.cidfont) {
        const size_t at = static_cast<size_t>(c) * 2;
        if (font.hascidtogid && at + 1 < font.cidtogiddata.size()) {
            return static_cast<uint32_t>(font.cidtogiddata[at] << 8 | font.cidtogiddata[at + 1]);
        }
        if (!font.identity && (!font.hasfontfile || font.systemfontdata)) return FT_Get_Char_Index(face, c);
        return static_cast<uint32_t>(c);
    }
    const bool symbolic = (font.fontflags & kSymbolicFlag) != 0;
    int32_t i = c;
    if ((!font.hasencoding || symbolic) && font.fontsubtype != 1) {
        FT_UInt first = 0;
        const FT_ULong high = FT_Get_First_Char(face, &first) & 0xFF00;
        const FT_UInt g = FT_Get_Char_Index(face, high | static_cast<FT_ULong>(c));
        if (g != 0) return g;
    } else if (font.embedded) {
        const int32_t k = c == 0xFFFF ? 0 : c;
        i = k;
        if (k <= 255 && font.glyphnamedefined[static_cast<size_t>(k)]) {
            const std::string& name = font.glyphnames[static_cast<size_t>(k)];
            const FT_UInt g = font.truetype || font.fontsubtype == 2 ? FT_Get_Char_Index(face, NameToUnicode(name))
                                                                      : NameIndex(face, name);
            if (g != 0 || !(font.truetype || font.fontsubtype == 2)) return g;
        }
    } else if (c == 0xFFFF) {
        i = 0;
    }
    GetType1GlyphCodeForCharCode(font, i, true);
    return static_cast<uint32_t>(i);
}

bool CacheGlyph(TPDFFont& font, uint16_t code, const Tfontresult& glyph) {
    if (glyph.buffer.size() >= kMaxCachedGlyphBytes) return false;
    CacheOf(font).entries[code].push_back(glyph);
    return true;
}

int GetCachedChar(TPDFFont& font, uint16_t code, float charsize, const GlyphMatrix& matrix, Tfontresult& result,
                  bool addpath, float wid, float mulit, bool& needtofreeit) {
    needtofreeit = false;
    FT_Face face = font.ftface.get();
    if (!face) return FT_Err_Invalid_Face_Handle;
    TGlyphCache& cache = CacheOf(font);
    if (!addpath) {
        const auto it = cache.entries.find(code);
        if (it != cache.entries.end()) {
            for (const Tfontresult& r : it->second) {
                if (r.charsize0 == charsize && r.matrix0 == matrix && r.wid0 == wid) {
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
        const double f = wid / advance;
        if (std::isfinite(f)) {
            if (!font.subset) {
                fitted.xx = std::llround(std::clamp(fitted.xx * f, -1e15, 1e15));
                fitted.yx = std::llround(std::clamp(fitted.yx * f, -1e15, 1e15));
            } else if (f < 0) {
                fitted.xx = -fitted.xx;
                fitted.yx = -fitted.yx;
            }
        }
    }
    FT_Matrix m{static_cast<FT_Fixed>(fitted.xx), static_cast<FT_Fixed>(fitted.xy), static_cast<FT_Fixed>(fitted.yx),
                static_cast<FT_Fixed>(fitted.yy)};
    FT_Vector delta{0, 0};
    FT_Set_Transform(face, &m, &delta);
    // For an outline the glyph stays in the slot unrendered.
    const FT_Int32 flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | (addpath ? 0 : FT_LOAD_RENDER);
    const int error = FT_Load_Glyph(face, glyph, flags);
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
            const uint8_t* src = b.pitch > 0 ? b.buffer + static_cast<size_t>(y) * b.pitch
                                             : b.buffer + static_cast<size_t>(r.rows - 1 - y) * r.pitch;
            std::copy(src, src + r.pitch, r.buffer.begin() + static_cast<std::ptrdiff_t>(y) * r.pitch);
        }
    } else {
        r.rows = r.width = r.pitch = 0;
    }
    r.wid0 = wid;
    r.charsize0 = charsize;
    r.matrix0 = matrix;
    needtofreeit = !CacheGlyph(font, code, r);
    result = std::move(r);
    return 0;
}

QPainterPath GlyphSlotOutline(FT_FaceRec_* face) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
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
