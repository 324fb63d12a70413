// The Unicode text of a font's codes beyond the encoding names: glyph names outside the glyph
// list, the font program's own encoding (a Type 1 or CFF encoding vector, a TrueType symbol or
// Mac charmap), the built-in encodings of Symbol and ZapfDingbats, and for CID fonts the text of
// each CID from the character collection or the embedded program.
#include "model/document_state.h"
#include "pdf/content/base14_metrics.h"
#include "pdf/content/font_detail_readers.h"
#include "pdf/content/font_face_text.h"
#include "pdf/content/font_record.h"
#include "pdf/content/glyph_name_text.h"
#include "pdf/content/glyph_table.h"
#include "pdf/content/predefined_cmaps.h"
#include "pdf/content/zapf_dingbats_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <optional>

namespace halvora {

namespace {

constexpr int32_t kStandard = 0, kWinAnsi = 2;

// The one UTF-16 unit the code table can hold for a text: the text itself, or the presentation
// form of a Latin ligature. 0 when there is none.
char16_t TableUnit(std::u16string_view text) {
    if (text.size() == 1 && (text[0] < 0xD800 || text[0] > 0xDFFF)) return text[0];
    static constexpr std::pair<std::u16string_view, char16_t> kLigatures[] = {
        {u"ff", 0xFB00}, {u"fi", 0xFB01}, {u"fl", 0xFB02}, {u"ffi", 0xFB03}, {u"ffl", 0xFB04}, {u"st", 0xFB06},
    };
    for (const auto& [letters, unit] : kLigatures) {
        if (text == letters) return unit;
    }
    return 0;
}

// The code table holds one unit a code; a longer text (the ligature f_t, a character beyond the
// Basic Multilingual Plane) is kept whole beside it, the table holding its first unit.
bool SetCodeText(TPDFFont& f, size_t code, std::u16string_view text) {
    if (text.empty()) return false;
    char16_t unit = TableUnit(text);
    if (unit == 0) {
        unit = text[0];
        f.codetexts.Set(static_cast<uint32_t>(code), text);
    }
    f.unicodes[code] = unit;
    f.unicodedefined[code] = true;
    return true;
}

// The fourteen glyphs of the font's metrics at codes 128 to 141 are not in the built-in table.
constexpr std::pair<std::string_view, char16_t> kMoreDingbats[] = {
    {"a89", 0x2768}, {"a90", 0x2769}, {"a93", 0x276A}, {"a94", 0x276B}, {"a91", 0x276C},
    {"a92", 0x276D}, {"a205", 0x276E}, {"a85", 0x276F}, {"a206", 0x2770}, {"a86", 0x2771},
    {"a87", 0x2772}, {"a88", 0x2773}, {"a95", 0x2774}, {"a96", 0x2775},
};

std::u16string ZapfDingbatsText(std::string_view name) {
    for (const TZapfDingbatsGlyph& g : ZapfDingbatsGlyphTable) {
        if (name == g.glyphname) return std::u16string(1, g.unicode);
    }
    for (const auto& [glyph, unicode] : kMoreDingbats) {
        if (name == glyph) return std::u16string(1, unicode);
    }
    return {};
}

bool IsZapfDingbats(const TPDFFont& f) { return f.fontname == u"ZapfDingbats" || f.fontname == u"Dingbats"; }
bool IsSymbol(const TPDFFont& f) { return f.fontname == u"Symbol"; }

// The text of a glyph name of this font: its own names first for ZapfDingbats (a1, a2 ...).
std::u16string NameText(const TPDFFont& f, std::string_view name) {
    if (IsZapfDingbats(f)) {
        if (std::u16string t = ZapfDingbatsText(name); !t.empty()) return t;
    }
    return GlyphNameText(name);
}

// The texts of the program's glyphs, read from the face the first time they are asked for:
// most fonts never need them.
class LazyGlyphTexts {
public:
    explicit LazyGlyphTexts(TPDFFont& f) : f_(f) {}
    const IndexedText* Get() {
        if (!f_.faceloaded || f_.ftface == nullptr) return nullptr;
        if (!texts_) texts_ = FaceGlyphTexts(f_.ftface);
        return &*texts_;
    }

private:
    TPDFFont& f_;
    std::optional<IndexedText> texts_;
};

// The glyph index a name of the numbered kinds stands for: g12, G12, cid12, glyph12, index12.
// Producers that subset a program name the codes after the glyph indexes they picked.
std::optional<uint32_t> NumberedGlyphIndex(std::string_view name) {
    for (const std::string_view prefix : {"glyph", "index", "cid", "g", "G"}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 6) return std::nullopt;
        uint32_t value = 0;
        for (const char d : digits) {
            if (d < '0' || d > '9') return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(d - '0');
        }
        return value;
    }
    return std::nullopt;
}

// Codes named by /Differences (or ZapfDingbats' own names) whose names are not in the glyph list:
// the name's own reading, else the text the program gives the glyph of that name, else, for a
// numbered name the program does not hold, the text of the glyph with that index.
void NamedCodes(TPDFFont& f, LazyGlyphTexts& lazy) {
    for (size_t c = 0; c < 256; ++c) {
        if (!f.glyphnamedefined[c] || f.unicodedefined[c]) continue;
        if (SetCodeText(f, c, NameText(f, f.glyphnames[c]))) continue;
        if (f.glyphindexdefined[c] && f.glyphindex[c] > 0) {
            if (const IndexedText* glyphs = lazy.Get()) SetCodeText(f, c, glyphs->Text(static_cast<uint32_t>(f.glyphindex[c])));
        } else if (const std::optional<uint32_t> gid = NumberedGlyphIndex(f.glyphnames[c]); gid && *gid > 0) {
            if (const IndexedText* glyphs = lazy.Get()) SetCodeText(f, c, glyphs->Text(*gid));
        }
    }
}

bool IsTrueTypeProgram(const TPDFFont& f) { return f.fontsubtype == 2 || f.fontfilekind == 2; }

// The text of each code through the embedded program's own encoding; nothing where the program
// has none.
std::array<std::u16string, 256> ProgramCodeTexts(TPDFFont& f, const IndexedText& glyphs) {
    std::array<std::u16string, 256> texts;
    const std::array<uint32_t, 256> gids = BuiltInCodeGlyphs(f.ftface);
    for (size_t c = 0; c < 256; ++c) {
        if (gids[c] == 0) continue;
        texts[c] = IsTrueTypeProgram(f) ? glyphs.Text(gids[c]) : NameText(f, FaceGlyphName(f.ftface, gids[c]));
        if (texts[c].empty()) texts[c] = glyphs.Text(gids[c]);
    }
    return texts;
}

// The encoding of Symbol or ZapfDingbats as their metrics give it.
std::array<std::u16string, 256> MetricsCodeTexts(const TPDFFont& f, std::u16string_view basefont) {
    std::array<std::u16string, 256> texts;
    const TBase14Font* font = FindBase14Font(basefont);
    if (font == nullptr) return texts;
    for (const TBase14Metric& m : font->metrics) {
        if (m.code >= 0 && m.code < 256) texts[static_cast<size_t>(m.code)] = NameText(f, m.name);
    }
    return texts;
}

constexpr int32_t kSymbolicFlag = 4;
constexpr char16_t kBullet = 0x2022;

// A code the font's own encoding leaves open, in the Latin encoding a font of its kind starts
// from: StandardEncoding, or for a symbolic TrueType font WinAnsiEncoding, whose unused codes
// above 0x7E stand for the bullet.
std::u16string LatinCodeText(const TPDFFont& f, uint16_t code) {
    const bool winansi = IsTrueTypeProgram(f) && (f.fontflags & kSymbolicFlag) != 0;
    const int32_t encoding = winansi ? kWinAnsi : kStandard;
    if (CodeIsEncoded(code, encoding)) {
        return std::u16string(1, static_cast<char16_t>(TranslateCharCode(code, encoding, kUnicodeColumn)));
    }
    if (winansi && code >= 0x7F && code <= 0x9F) return std::u16string(1, kBullet);
    return {};
}

// Codes the encoding names leave to a font's own encoding: the program's, Symbol's and
// ZapfDingbats', else the Latin encoding of the font's kind.
void OwnEncodingCodes(TPDFFont& f, const IndexedText* glyphs) {
    std::array<std::u16string, 256> texts;
    if (glyphs != nullptr) texts = ProgramCodeTexts(f, *glyphs);
    const bool symbol = IsSymbol(f), dingbats = IsZapfDingbats(f);
    if (symbol || dingbats) {
        const auto own = MetricsCodeTexts(f, symbol ? u"/Symbol" : u"/ZapfDingbats");
        for (size_t c = 0; c < 256; ++c) {
            if (texts[c].empty()) texts[c] = own[c];
        }
    }
    for (size_t c = 0; c < 256; ++c) {
        if (f.glyphnamedefined[c] || f.unicodedefined[c]) continue;  // the /Differences decide
        if (SetCodeText(f, c, texts[c])) continue;
        if (!symbol && !dingbats && SetCodeText(f, c, LatinCodeText(f, static_cast<uint16_t>(c)))) continue;
        // A code the font's encoding leaves without a glyph shows nothing: a blank, not the code
        // read in some other encoding.
        f.unicodedefined[c] = true;
        f.unicodes[c] = 0;
    }
}

// WinAnsiEncoding's unused codes above 0x7E show the bullet.
void WinAnsiUnusedCodes(TPDFFont& f) {
    for (uint16_t c = 0x7F; c <= 0x9F; ++c) {
        if (!f.unicodedefined[c] && !f.glyphnamedefined[c] && !CodeIsEncoded(c, kWinAnsi)) {
            SetCodeText(f, c, std::u16string(1, kBullet));
        }
    }
}

void SimpleFontTexts(TPDFFont& f) {
    LazyGlyphTexts glyphs(f);
    NamedCodes(f, glyphs);
    if (!f.namedbaseencoding) {
        OwnEncodingCodes(f, glyphs.Get());
    } else if (f.baseencoding == kWinAnsi) {
        WinAnsiUnusedCodes(f);
    }
}

// The CIDs of a TrueType program name glyphs through the CIDToGIDMap (two bytes a CID), or are
// the glyph indexes themselves; a bare CFF or Type 1 program's glyph indexes are its CIDs.
std::shared_ptr<const IndexedText> ProgramCidTexts(TPDFFont& f) {
    FT_Bool cidkeyed = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(f.ftface, &cidkeyed) == 0 && cidkeyed) return nullptr;  // no names
    auto glyphs = std::make_shared<IndexedText>(FaceGlyphTexts(f.ftface));
    if (glyphs->empty()) return nullptr;
    if (!IsTrueTypeProgram(f) || !f.cidtogidloaded) return glyphs;
    auto bycid = std::make_shared<IndexedText>();
    const std::vector<uint8_t>& map = f.cidtogiddata;
    for (size_t cid = 0; cid + 1 < map.size() && cid / 2 <= 0xFFFF; cid += 2) {
        const uint32_t gid = uint32_t{map[cid]} << 8 | map[cid + 1];
        if (gid != 0) bycid->Set(static_cast<uint32_t>(cid / 2), glyphs->Text(gid));
    }
    return bycid;
}

void CidFontTexts(TPDFFont& f) {
    // A predefined CMap other than the Unicode ones is read from its file: it decodes the codes
    // where no code page serves, and gives the CIDs of the widths where one does.
    if (!f.encodingcmap && f.encodingname.size() > 1 && !f.unicodecmap) {
        f.encodingcmap = EncodingCMap::Predefined(std::string_view(f.encodingname).substr(1));
    }
    // A TrueType program shown through an Identity CMap takes its codes as glyphs (through the
    // CIDToGIDMap), whatever collection the font names: the program's own cmap reads them, as
    // readers do. Writers name Adobe-Japan1 for fonts that hold no CID of it.
    const bool faceready = f.faceloaded && f.ftface != nullptr;
    if (faceready && f.identitycmap && IsTrueTypeProgram(f)) {
        if (std::shared_ptr<const IndexedText> own = ProgramCidTexts(f); own && !own->empty()) {
            f.cidtexts = std::move(own);
            return;
        }
    }
    if (std::shared_ptr<const IndexedText> collection = CollectionCidTexts(f.cidordering)) {
        f.cidtexts = std::move(collection);
        return;
    }
    if (faceready) f.cidtexts = ProgramCidTexts(f);
}

}  // namespace

void ReadFontCodeTexts(DocumentState& doc) {
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.readdone || f.borrowed) continue;
        if (f.cidfont) {
            CidFontTexts(f);
        } else if (!f.unicodecmap) {
            SimpleFontTexts(f);
        }
    }
}

}  // namespace halvora
