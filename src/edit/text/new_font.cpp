#include "edit/text/new_font.h"

#include "edit/text/font_collection.h"

#include "foundation/number_text.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_table.h"
#include "platform/font_match.h"
#include "edit/objects/content_splice.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <random>

namespace halvora {

namespace {

constexpr int32_t kFirstChar = 32;
constexpr int32_t kLastChar = 255;

// A plain TrueType program (no collection, no CFF outlines): what /FontFile2 may hold.
bool PlainTrueType(const std::vector<uint8_t>& d) {
    if (d.size() < 12) return false;
    const uint32_t tag = uint32_t{d[0]} << 24 | uint32_t{d[1]} << 16 | uint32_t{d[2]} << 8 | d[3];
    return tag == 0x00010000u || tag == 0x74727565u;  // 1.0 or "true"
}

bool Delimiter(char16_t c) {
    return c == u'#' || c == u'%' || c == u'(' || c == u')' || c == u'/' || c == u'<' || c == u'>' || c == u'[' ||
           c == u']' || c == u'{' || c == u'}';
}

void AppendHexEscape(std::string& out, uint32_t v) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "#%02X", v);
    out += buffer;
}

std::u16string Wide(const std::string& s) { return {s.begin(), s.end()}; }

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Advance of a glyph in thousandths of an em, unhinted.
int32_t Advance(FT_Face face, FT_UInt glyph) {
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &adv) != 0 || face->units_per_EM == 0) return 0;
    return static_cast<int32_t>(std::lround(static_cast<double>(adv) * 1000.0 / face->units_per_EM));
}

int32_t Thousandths(FT_Face face, double units) {
    return face->units_per_EM == 0 ? 0 : static_cast<int32_t>(std::lround(units * 1000.0 / face->units_per_EM));
}

// The descriptor's /Flags: FixedPitch, Serif, Symbolic or Nonsymbolic (never both), Italic.
int32_t Flags(FT_Face face, bool italic) {
    int32_t flags = 0;
    if (FT_IS_FIXED_WIDTH(face)) flags |= 1;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        const int family = os2->sFamilyClass >> 8;
        if ((family >= 1 && family <= 5) || family == 7) flags |= 2;
    }
    bool symbol = false;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) symbol = symbol || face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL;
    flags |= symbol ? 4 : 32;
    if (italic || (face->style_flags & FT_STYLE_FLAG_ITALIC)) flags |= 64;
    return flags;
}

std::string DescriptorText(FT_Face face, const std::string& basefont, bool italic) {
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The italic angle is a 16.16 number of degrees.
    const double angle = post ? static_cast<double>(post->italicAngle) / 65536.0 : 0.0;
    const double ascent = hhea ? hhea->Ascender : face->ascender;
    const double descent = hhea ? hhea->Descender : face->descender;
    return "/FontDescriptor <</Type/FontDescriptor /FontName " + basefont + " /MissingWidth 1000 /FontBBox[" +
           std::to_string(Thousandths(face, face->bbox.xMin)) + " " + std::to_string(Thousandths(face, face->bbox.yMin)) +
           " " + std::to_string(Thousandths(face, face->bbox.xMax)) + " " +
           std::to_string(Thousandths(face, face->bbox.yMax)) + "] /Flags " + std::to_string(Flags(face, italic)) +
           "/Ascent " + std::to_string(Thousandths(face, ascent)) + "/Descent " +
           std::to_string(Thousandths(face, descent)) + "/ItalicAngle " + FloatToStrPlain(static_cast<float>(angle)) +
           ">> ";
}

// Widths of codes 32 to 255 of WinAnsi: "/FirstChar .. /Widths [..] ", also into the record.
std::string SimpleWidths(FT_Face face, TPDFFont& font) {
    std::string text = "/FirstChar " + std::to_string(kFirstChar) + " /LastChar " + std::to_string(kLastChar) +
                       " /Widths [";
    font.firstchar = kFirstChar;
    for (int32_t code = kFirstChar; code <= kLastChar; ++code) {
        const std::u16string name = CharCodeToGlyphName(static_cast<uint16_t>(code), 2);
        uint16_t u = GlyphNameToUnicode(std::string(name.begin(), name.end()));
        if (u == 0 && code < 128) u = static_cast<uint16_t>(code);
        const int32_t w = u == 0 ? 0 : Advance(face, FT_Get_Char_Index(face, u));
        font.widths[static_cast<size_t>(code - kFirstChar)] = static_cast<float>(w);
        font.widthdefined[static_cast<size_t>(code - kFirstChar)] = true;
        text += std::to_string(w) + " ";
    }
    return text + "] ";
}

// The glyph of every Unicode value (two bytes, high first) and its advance.
void UnicodeTables(FT_Face face, TPDFFont& font) {
    font.cidtogiddata.assign(131072, 0);
    font.cidwidths = std::make_unique<TCIDWidths>();
    for (uint32_t u = 0; u < 65536; ++u) {
        const FT_UInt g = FT_Get_Char_Index(face, u);
        font.cidtogiddata[2 * u] = static_cast<uint8_t>(g >> 8);
        font.cidtogiddata[2 * u + 1] = static_cast<uint8_t>(g & 0xFF);
        font.cidwidths->widths[u] = static_cast<int16_t>(std::clamp(Advance(face, g), -32768, 32767));
        font.cidwidths->present[u] = true;
    }
    font.hascidtogid = true;
    font.hascidwidths = true;
}

bool ResnameTaken(const DocumentState& doc, const std::u16string& name) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.resname == name) return true;
    }
    return false;
}

}  // namespace

std::string ResourceFormOfFace(std::u16string_view face) {
    std::string out = "/";
    for (const char16_t c : face) {
        if (c < 33 || c > 126) continue;
        if (Delimiter(c)) {
            AppendHexEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string BaseFontFormOfFace(std::u16string_view face, bool bold, bool italic) {
    std::string out = "/";
    for (const char16_t c : face) {
        if (c == 0) continue;
        if (c < 33 || c > 126 || Delimiter(c)) {
            AppendHexEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (bold && italic) return out + ",BoldItalic";
    if (italic) return out + ",Italic";
    if (bold) return out + ",Bold";
    return out;
}

int32_t AddNewFont(DocumentState& doc, const NewFontChoice& choice) {
    const std::string face8(choice.face.begin(), choice.face.end());
    std::string resname = choice.lang == "ja" ? "/MSPGothic" : ResourceFormOfFace(choice.face);
    std::uniform_int_distribution<int> digit(0, 9);
    while (ResnameTaken(doc, Wide(resname))) resname += static_cast<char>('0' + digit(doc.objectedit.namerandom));
    const std::string basefont = BaseFontFormOfFace(choice.face, choice.bold, choice.italic);

    const uint32_t nr = AddFontRecord(doc, Wide(resname));
    TPDFFont& font = doc.fontrecords.fonts[nr];
    font.basefont = Wide(basefont);
    font.fontname = choice.face;
    font.newfont = true;
    font.tosave = true;
    font.embedfont = choice.embed;
    font.isidentityh = choice.unicode;
    font.cidfont = choice.unicode;
    font.unicodecmap = choice.unicode;
    font.fontsubtype = choice.unicode ? 4 : 2;
    font.truetype = true;
    font.baseencoding = 2;
    font.fontcodepage = 0;
    font.bold = choice.bold;
    font.italic = choice.italic;
    font.missingwidth = 1000;
    font.hasmissingwidth = true;
    *font.resnames.Add() = Wide(resname);
    *font.respages.Add() = 0;

    const MatchedFont match = MatchFontFile(face8, choice.bold, choice.italic, choice.lang);
    std::vector<uint8_t> data = match.file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(match.file);
    const std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    FT_Face raw = nullptr;
    if (!data.empty() && lib &&
        FT_New_Memory_Face(lib->get(), data.data(), static_cast<FT_Long>(data.size()), match.index, &raw) == 0) {
        const std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw);
        FT_Select_Charmap(raw, FT_ENCODING_UNICODE);
        std::string tail;
        if (choice.unicode) {
            UnicodeTables(raw, font);
        } else {
            tail = SimpleWidths(raw, font);
        }
        tail += DescriptorText(raw, basefont, choice.italic);
        font.fontdicttail = Wide(tail);
    } else {
        font.fontdicttail = Wide("/FontDescriptor <</Type/FontDescriptor /FontName " + basefont +
                                 " /MissingWidth 1000 /FontBBox[0 -200 1000 800] /Flags 32/Ascent 800/Descent -200"
                                 "/ItalicAngle 0>> ");
    }
    // /FontFile2 holds plain TrueType only: a collection member is written as a program of its
    // own; a CFF face is written unembedded.
    if (IsFontCollection(data)) {
        std::optional<std::vector<uint8_t>> member = CollectionMember(data, static_cast<uint32_t>(std::max(match.index, 0)));
        data = member ? std::move(*member) : std::vector<uint8_t>();
    } else if (match.index != 0) {
        data.clear();
    }
    if (PlainTrueType(data)) {
        TPDFFont& again = doc.fontrecords.fonts[nr];
        again.fontdata = std::move(data);
        again.fontdatalen = static_cast<int32_t>(again.fontdata.size());
        LoadFontFaceNow(doc, again, again.fontdata.data(), again.fontdata.size());
    } else {
        doc.fontrecords.fonts[nr].embedfont = false;
    }
    doc.fontrecords.fonts.GetObject(nr);
    return static_cast<int32_t>(nr);
}

int32_t AddNewFontNow(DocumentState& doc, bool japanese) {
    for (uint32_t i = 0; i < doc.fontrecords.fonts.count; ++i) {
        const TPDFFont& f = doc.fontrecords.fonts[i];
        if (f.newfont && f.resname.starts_with(japanese ? u"/MSPGothic" : u"/Arial")) return static_cast<int32_t>(i);
    }
    NewFontChoice choice;
    if (japanese) {
        choice.face = u"MS PGothic";
        choice.lang = "ja";
    }
    return AddNewFont(doc, choice);
}

bool ExistOneFont(const DocumentState& doc) {
    const int32_t page = CurrentPageNumber(doc) - 1;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.newfont && f.respages.count > 0) return true;
        for (const int32_t p : f.respages) {
            if (p == page) return true;
        }
    }
    return false;
}

}  // namespace halvora
