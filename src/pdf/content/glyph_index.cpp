#include "pdf/content/glyph_index.h"

#include "pdf/content/encoding_cmap.h"
#include "pdf/content/font_face.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_table.h"
#include "model/page_object.h"
#include "foundation/utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>

namespace halvora {

namespace {

constexpr int32_t kSymbolicFlag = 4;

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

// The glyph of code in the encoding built into a Type1 or CFF program (FreeType offers it as an
// Adobe charmap); 0 when the face has none or it lacks the code.
FT_UInt BuiltinEncodingIndex(FT_Face face, uint32_t code) {
    const FT_CharMap selected = face->charmap;
    FT_UInt g = 0;
    for (FT_Int i = 0; i < face->num_charmaps && g == 0; ++i) {
        const FT_CharMap m = face->charmaps[i];
        if (m->encoding != FT_ENCODING_ADOBE_CUSTOM && m->encoding != FT_ENCODING_ADOBE_STANDARD &&
            m->encoding != FT_ENCODING_ADOBE_EXPERT)
            continue;
        if (FT_Set_Charmap(face, m) == 0) g = FT_Get_Char_Index(face, code);
    }
    if (selected) FT_Set_Charmap(face, selected);
    return g;
}

// The CID of a code of a font whose codes go through an encoding CMap: the code's two-byte form
// first, then (for codes of one byte) its one-byte form.
uint32_t CidOfCode(const TPDFFont& font, int32_t c) {
    if (!font.encodingcmap || font.unicodecmap || font.fontcodepage != 0) return static_cast<uint32_t>(c);
    const uint32_t cid = font.encodingcmap->Cid({static_cast<uint32_t>(c), 2});
    if (cid == 0 && c < 256) return font.encodingcmap->Cid({static_cast<uint32_t>(c), 1});
    return cid;
}

// A font drawn with an installed face, not a program of its own: the glyph its encoding names
// for code (a /Differences name, else the named base encoding's), found by name or through the
// name's Unicode value, as other readers find it. 0 when the encoding names none or the face
// lacks it; the code itself would pick another glyph (MacRoman's space, 0xCA, is U+00CA).
FT_UInt InstalledFaceGlyph(const TPDFFont& font, FT_Face face, int32_t code) {
    if (code < 0 || code > 255) return 0;
    const auto k = static_cast<size_t>(code);
    std::string name;
    if (font.glyphnamedefined[k]) {
        name = font.glyphnames[k];
    } else if (font.namedbaseencoding && CodeIsEncoded(static_cast<uint16_t>(code), font.baseencoding)) {
        name = Utf16ToLatin1(CharCodeToGlyphName(static_cast<uint16_t>(code), font.baseencoding));
    }
    if (name.empty() || name == ".notdef") return 0;
    if (const FT_UInt g = NameIndex(face, name)) return g;
    if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE) return 0;
    const uint32_t u = NameToUnicode(name);
    return u != 0 ? FT_Get_Char_Index(face, u) : 0;
}

// A TrueType program read through its Unicode charmap: the glyph of the Unicode value of the name
// the font's named base encoding gives code (WinAnsi's 0x85 is the ellipsis, U+2026), as readers
// look up such fonts; 0 when the encoding is not named or the charmap lacks the value.
FT_UInt TrueTypeEncodedGlyph(const TPDFFont& font, FT_Face face, int32_t code) {
    if (code < 0 || code > 255 || !font.namedbaseencoding) return 0;
    if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE) return 0;
    if (!CodeIsEncoded(static_cast<uint16_t>(code), font.baseencoding)) return 0;
    const uint32_t u = NameToUnicode(Utf16ToLatin1(CharCodeToGlyphName(static_cast<uint16_t>(code), font.baseencoding)));
    return u != 0 ? FT_Get_Char_Index(face, u) : 0;
}

}  // namespace

double GlyphOffset(const ttextobj& o, size_t i) {
    double x = o.xoffset;
    const double th = o.hscaling / 100.0;
    for (size_t j = 0; j < i; ++j) {
        const double w = j < o.wids.size() ? o.wids[j] : 0;
        const double a = j < o.adds.size() ? o.adds[j] : 0;
        x += (w + a) * th;
    }
    return x;
}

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
    const std::string basename = Utf16ToLatin1(CharCodeToGlyphName(code, font.baseencoding));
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
        if (!font.identity && (!font.hasfontfile || font.systemfontdata)) {
            const size_t at = static_cast<size_t>(c) * 2;
            if (font.hascidtogid && at + 1 < font.cidtogiddata.size()) {
                return static_cast<uint32_t>(font.cidtogiddata[at] << 8 | font.cidtogiddata[at + 1]);
            }
            return FT_Get_Char_Index(face, c);
        }
        const uint32_t cid = CidOfCode(font, c);
        const size_t at = static_cast<size_t>(cid) * 2;
        if (font.hascidtogid && at + 1 < font.cidtogiddata.size()) {
            return static_cast<uint32_t>(font.cidtogiddata[at] << 8 | font.cidtogiddata[at + 1]);
        }
        return cid;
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
        } else if (font.truetype || font.fontsubtype == 2) {
            if (const FT_UInt g = TrueTypeEncodedGlyph(font, face, k)) return g;
        }
        // A Type1 font without /Encoding uses the encoding of its own program; so does one whose
        // /Encoding names no encoding (as /NULL), as other readers draw it.
        const bool noencoding = !font.hasencoding || (!font.encodingknown && !font.hasencodingdict);
        if (font.fontsubtype == 1 && noencoding) {
            if (const FT_UInt g = BuiltinEncodingIndex(face, static_cast<uint32_t>(k))) return g;
        }
    } else {
        if (c == 0xFFFF) i = 0;
        if (const FT_UInt g = InstalledFaceGlyph(font, face, i)) return g;
    }
    GetType1GlyphCodeForCharCode(font, i, true);
    return static_cast<uint32_t>(i);
}

}  // namespace halvora
