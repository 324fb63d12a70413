/*
 * Creates a font record for text that is to be written in a newly chosen font. The chosen face is
 * matched to a font file, a unique resource name is made, and the record is filled with flags,
 * widths, descent and the tail text of its PDF font dictionary. FreeType opens the file's bytes
 * just to measure them; afterwards the same bytes move into the record if they form a plain
 * TrueType program, otherwise the record is marked as not embedded. Measuring therefore has to
 * come before the bytes are cleared, replaced or moved. The remaining functions reuse a font made
 * earlier or tell whether one is available.
 */
#include "edit/text/new_font.h"

#include "edit/text/font_collection.h"

#include "foundation/number_text.h"
#include "model/document_state.h"
#include "pdf/content/font_face.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_table.h"
#include "platform/font_match.h"
#include "pdf/content/content_splice.h"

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
    // The tag is stored big-endian. 12 bytes is the length of the sfnt header, so shorter or empty
    // data is refused before any byte is read.
    const uint32_t tag = uint32_t{d[0]} << 24 | uint32_t{d[1]} << 16 | uint32_t{d[2]} << 8 | d[3];
    return tag == 0x00010000u || tag == 0x74727565u;  // 1.0 or "true"
}

bool Delimiter(char16_t c) {
    return c == u'#' || c == u'%' || c == u'(' || c == u')' || c == u'/' || c == u'<' || c == u'>' || c == u'[' ||
           c == u']' || c == u'{' || c == u'}';
}

// Two digits is the minimum width, so a blank becomes "#20". The buffer holds "#", up to eight hex
// digits and the terminating zero.
void AppendHexEscape(std::string& out, uint32_t v) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "#%02X", v);
    out += buffer;
}

// Widens byte by byte without decoding, so it suits ASCII only; the names and dictionary texts
// built here keep to that.
std::u16string Wide(const std::string& s) { return {s.begin(), s.end()}; }

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Advance of a glyph in thousandths of an em, unhinted.
int32_t Advance(FT_Face face, FT_UInt glyph) {
    // FT_LOAD_NO_SCALE gives the advance in font units, so no size has to be set on the face
    // first. With 2048 units per em, an advance of 1229 becomes 600. A failed lookup counts as
    // width 0.
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &adv) != 0 || face->units_per_EM == 0) return 0;
    return static_cast<int32_t>(std::lround(static_cast<double>(adv) * 1000.0 / face->units_per_EM));
}

int32_t Thousandths(FT_Face face, double units) {
    return face->units_per_EM == 0 ? 0 : static_cast<int32_t>(std::lround(units * 1000.0 / face->units_per_EM));
}

// The descriptor's /Flags: FixedPitch, Serif, Symbolic or Nonsymbolic (never both), Script, Italic.
// Serif and Script follow the OS/2 family class; a face with a symbol character map is Symbolic.
int32_t Flags(FT_Face face, bool italic) {
    int32_t flags = 0;
    if (FT_IS_FIXED_WIDTH(face)) flags |= 1;
    int family = 0;
    // The high byte of sFamilyClass is the class, the low byte its subclass, hence the shift by 8.
    // Without an OS/2 table the class stays 0 and neither Serif nor Script is set.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) family = os2->sFamilyClass >> 8;
    if ((family >= 1 && family <= 5) || family == 7) flags |= 2;
    bool symbol = false;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) symbol = symbol || face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL;
    flags |= symbol ? 4 : 32;
    if (family == 10) flags |= 8;
    if (italic || (face->style_flags & FT_STYLE_FLAG_ITALIC)) flags |= 64;
    return flags;
}

// The character range of the face's OS/2 table, the last limited to 255; 32 ... 255 without it.
std::pair<int32_t, int32_t> CharRange(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Because both ends are limited to
    // 255, code - first never exceeds 255 in the width loops; a face that starts above 255 yields
    // the single code 255.
    if (!os2 || os2->version == 0xFFFF) return {kFirstChar, kLastChar};
    const int32_t first = std::min<int32_t>(os2->usFirstCharIndex, kLastChar);
    return {first, std::min<int32_t>(os2->usLastCharIndex, kLastChar)};
}

// The descent in thousandths of an em, negative below the baseline.
int32_t DescentOf(FT_Face face) {
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    return Thousandths(face, hhea ? hhea->Descender : face->descender);
}

std::string DescriptorText(FT_Face face, const std::string& basefont, bool italic) {
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The italic angle is a 16.16 number of degrees.
    const double angle = post ? static_cast<double>(post->italicAngle) / 65536.0 : 0.0;
    const double ascent = hhea ? hhea->Ascender : face->ascender;
    // The text is a fragment to be joined to other dictionary entries, so it ends with a blank. An
    // italicAngle of -786432 is written as -12 degrees.
    return "/FontDescriptor <</Type/FontDescriptor /FontName " + basefont + " /MissingWidth 1000 /FontBBox[" +
           std::to_string(Thousandths(face, face->bbox.xMin)) + " " + std::to_string(Thousandths(face, face->bbox.yMin)) +
           " " + std::to_string(Thousandths(face, face->bbox.xMax)) + " " +
           std::to_string(Thousandths(face, face->bbox.yMax)) + "] /Flags " + std::to_string(Flags(face, italic)) +
           "/Ascent " + std::to_string(Thousandths(face, ascent)) + "/Descent " +
           std::to_string(DescentOf(face)) + "/ItalicAngle " + FloatToStrPlain(static_cast<float>(angle)) +
           ">> ";
}

// The advance of WinAnsi code `code` in the face (a code WinAnsi leaves empty has width 0).
int32_t WinAnsiWidth(FT_Face face, int32_t code) {
    // Goes from code to glyph name to Unicode value to glyph: 128 is Euro in WinAnsi, hence
    // U+20AC. The 2 is the same encoding number that the new record gets as baseencoding. Codes
    // below 128 whose name leads to no Unicode value stand for themselves.
    const std::u16string name = CharCodeToGlyphName(static_cast<uint16_t>(code), 2);
    uint16_t u = GlyphNameToUnicode(std::string(name.begin(), name.end()));
    if (u == 0 && code < 128) u = static_cast<uint16_t>(code);
    return u == 0 ? 0 : Advance(face, FT_Get_Char_Index(face, u));
}

// Widths of the face's codes up to 255 of WinAnsi: "/FirstChar .. /Widths [..] ", also into
// the record. The codes are WinAnsi's, which the font's /Encoding names, so the Euro sign and the
// quotes of 128 ... 159 get their own glyphs' widths.
std::string SimpleWidths(FT_Face face, TPDFFont& font) {
    const auto [first, last] = CharRange(face);
    std::string text = "/FirstChar " + std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths [";
    font.firstchar = first;
    for (int32_t code = first; code <= last; ++code) {
        const int32_t w = WinAnsiWidth(face, code);
        // The position in the record is relative to firstchar, just as the written array is
        // relative to /FirstChar. Record and text must start at the same code or every width
        // shifts.
        font.widths[static_cast<size_t>(code - first)] = static_cast<float>(w);
        font.widthdefined[static_cast<size_t>(code - first)] = true;
        text += std::to_string(w) + " ";
    }
    return text + "] ";
}

// The Japanese font's widths: "/W [ F [w ...] ] ", the codes measured as Unicode values.
std::string JapaneseWidths(FT_Face face, TPDFFont& font) {
    const auto [first, last] = CharRange(face);
    std::string text = "/W [ " + std::to_string(first) + " [";
    font.firstchar = first;
    for (int32_t code = first; code <= last; ++code) {
        const int32_t w = Advance(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(code)));
        font.widths[static_cast<size_t>(code - first)] = static_cast<float>(w);
        font.widthdefined[static_cast<size_t>(code - first)] = true;
        text += std::to_string(w) + " ";
    }
    return text + "] ] ";
}

// The glyph of every Unicode value (two bytes, high first) and its advance.
// Without a font program (the Japanese character set) every glyph index is 0.
void UnicodeTables(FT_Face face, TPDFFont& font, bool glyphs) {
    font.cidtogiddata.assign(131072, 0);
    font.cidwidths = std::make_unique<TCIDWidths>();
    for (uint32_t u = 0; u < 65536; ++u) {
        const FT_UInt g = FT_Get_Char_Index(face, u);
        // The loop variable is the Unicode value, so this relies on the caller having selected the
        // Unicode character map. For U+0041 with glyph 0x0123, bytes 130 and 131 become 0x01 and
        // 0x23.
        if (glyphs) {
            font.cidtogiddata[2 * u] = static_cast<uint8_t>(g >> 8);
            font.cidtogiddata[2 * u + 1] = static_cast<uint8_t>(g & 0xFF);
        }
        // Widths are kept in 16 bits, so an extreme advance is limited instead of wrapping round.
        font.cidwidths->widths[u] = static_cast<int16_t>(std::clamp(Advance(face, g), -32768, 32767));
        font.cidwidths->present[u] = true;
    }
    font.hascidtogid = true;
    font.hascidwidths = true;
}

// Names are compared with their leading slash, the form in which records keep them.
bool ResnameTaken(const DocumentState& doc, const std::u16string& name) {
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.resname == name) return true;
    }
    return false;
}

}  // namespace

// Characters outside 33 ... 126 are dropped, not escaped, so "Times New Roman" gives
// "/TimesNewRoman". Different faces can thus share a form; AddNewFontFromFile makes the name
// unique.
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

// Unlike the resource form, blanks are kept as escapes: bold "Times New Roman" gives
// "/Times#20New#20Roman,Bold". The style suffix is added after escaping, so its comma stays
// literal.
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
    const MatchedFont match = MatchFontFile(face8, choice.bold, choice.italic, choice.japanese ? "ja" : choice.lang);
    return AddNewFontFromFile(doc, choice, match.file, match.index);
}

// An empty file name is accepted: the record is still made, with default metrics and no program.
// The return value is the index of the new record.
int32_t AddNewFontFromFile(DocumentState& doc, const NewFontChoice& choice, const std::string& file, int index) {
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
    font.fontcodepage = choice.japanese ? 932 : 0;
    font.bold = choice.bold;
    font.italic = choice.italic;
    // Matches the /MissingWidth 1000 written in the descriptor, so the record and the saved
    // dictionary agree.
    font.missingwidth = 1000;
    font.hasmissingwidth = true;
    *font.resnames.Add() = Wide(resname);
    *font.respages.Add() = 0;
    if (choice.japanese) {
        // When unicode is chosen as well and the face opens, UnicodeTables replaces this table
        // with one that has a width for every code, so the default no longer matters.
        font.cidwidths = std::make_unique<TCIDWidths>();
        font.cidwidths->defaultwidth = 1000;
        font.hascidwidths = true;
    }

    // FT_New_Memory_Face does not copy the bytes, so data must stay unchanged while the face is
    // open. The face is closed at the end of the block below, before data is touched again.
    std::vector<uint8_t> data = file.empty() ? std::vector<uint8_t>() : ReadFontFileBytes(file);
    const std::shared_ptr<FtLibrary> lib = EnsureFreeType(doc);
    FT_Face raw = nullptr;
    if (!data.empty() && lib &&
        FT_New_Memory_Face(lib->get(), data.data(), static_cast<FT_Long>(data.size()), index, &raw) == 0) {
        // The face measures; the record gets the program only for the Latin character set.
        const std::unique_ptr<FT_FaceRec_, FaceCloser> face(raw);
        FT_Select_Charmap(raw, FT_ENCODING_UNICODE);
        std::string tail;
        if (choice.unicode) {
            UnicodeTables(raw, font, !choice.japanese);
        } else if (!choice.japanese) {
            tail = SimpleWidths(raw, font);
        }
        tail += DescriptorText(raw, basefont, choice.italic);
        // Replaces the tail, so the descriptor text built just above is not kept for the Japanese
        // character set.
        if (choice.japanese) tail = choice.unicode ? std::string() : JapaneseWidths(raw, font);
        font.descent = static_cast<float>(DescentOf(raw));
        font.fontdicttail = Wide(tail);
    } else if (!choice.japanese) {
        // Reached when there is no file, no FreeType library or no face that opens. The descriptor
        // gets fixed metrics, and its descent of -200 is repeated in the record.
        font.fontdicttail = Wide("/FontDescriptor <</Type/FontDescriptor /FontName " + basefont +
                                 " /MissingWidth 1000 /FontBBox[0 -200 1000 800] /Flags 32/Ascent 800/Descent -200"
                                 "/ItalicAngle 0>> ");
        font.descent = -200;
    }
    // /FontFile2 holds plain TrueType only: a collection member is written as a program of its
    // own; a CFF face is written unembedded. The Japanese character set keeps no program.
    if (choice.japanese) {
        data.clear();
    } else if (IsFontCollection(data)) {
        // A negative index counts as the first member. If the member cannot be extracted, data
        // ends up empty and the font is left unembedded.
        std::optional<std::vector<uint8_t>> member = CollectionMember(data, static_cast<uint32_t>(std::max(index, 0)));
        data = member ? std::move(*member) : std::vector<uint8_t>();
    } else if (index != 0) {
        // FreeType uses the upper bits of an index for named instances of a variable font; the
        // file's bytes alone would not carry that choice, so they are not kept.
        data.clear();
    }
    if (PlainTrueType(data)) {
        TPDFFont& again = doc.fontrecords.fonts[nr];
        // The bytes move into the record first, so that the face is loaded from the record's own
        // buffer and not from the local one.
        again.fontdata = std::move(data);
        again.fontdatalen = static_cast<int32_t>(again.fontdata.size());
        LoadFontFaceNow(doc, again, again.fontdata.data(), again.fontdata.size());
    } else {
        // Overrides choice.embed, since there is no program that could be written.
        doc.fontrecords.fonts[nr].embedfont = false;
    }
    doc.fontrecords.fonts.GetObject(nr);
    return static_cast<int32_t>(nr);
}

int32_t AddNewFontNow(DocumentState& doc, bool japanese) {
    for (uint32_t i = 0; i < doc.fontrecords.fonts.count; ++i) {
        const TPDFFont& f = doc.fontrecords.fonts[i];
        // Comparing only the start also finds names that were given extra digits to make them
        // unique, such as "/Arial7".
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
    // respages holds page indices from 0, while CurrentPageNumber counts from 1. A font made by
    // AddNewFontFromFile gets an entry at once and so counts on every page; other fonts count only
    // on pages they list.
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
