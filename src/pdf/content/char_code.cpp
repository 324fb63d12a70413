// Codes to Unicode through a font's code table and ToUnicode ranges, and back; the width
// recomputation of an edited text object.
#include "pdf/content/char_code.h"

#include "model/document_state.h"
#include "pdf/content/glyph_table.h"
#include "pdf/content/font_record.h"
#include "model/page_object.h"
#include "pdf/file/pdf_string.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace halvora {

namespace {

constexpr char16_t kCodeZero = kDecodedZero;

// What the glyph tables give for a one-byte code in an encoding: its Unicode value through its
// glyph name (the code itself when the name is not in the glyph list), and the code of its row in
// the table's Unicode column. Decoding and text extraction ask this for every character of a font
// without a Unicode table, so the answers of the five encodings are worked out once.
class OneByteCodes {
public:
    OneByteCodes() {
        for (int32_t e = 0; e <= kUnicodeColumn; ++e) {
            for (uint16_t c = 0; c < 256; ++c) {
                byname_[static_cast<size_t>(e)][c] = ByName(c, e);
                column_[static_cast<size_t>(e)][c] = static_cast<char16_t>(TranslateCharCode(c, e, kUnicodeColumn));
            }
        }
    }

    char16_t ByGlyphName(uint16_t code, int32_t encoding) const {
        if (Tabled(code, encoding)) return byname_[static_cast<size_t>(encoding)][code];
        return ByName(code, encoding);
    }

    char16_t InUnicodeColumn(uint16_t code, int32_t encoding) const {
        if (Tabled(code, encoding)) return column_[static_cast<size_t>(encoding)][code];
        return static_cast<char16_t>(TranslateCharCode(code, encoding, kUnicodeColumn));
    }

private:
    static bool Tabled(uint16_t code, int32_t encoding) {
        return encoding >= 0 && encoding <= kUnicodeColumn && code < 256;
    }

    static char16_t ByName(uint16_t code, int32_t encoding) {
        const std::u16string name = CharCodeToGlyphName(code, encoding);
        const uint16_t u = GlyphNameToUnicode(std::string(name.begin(), name.end()));
        return u != 0 ? static_cast<char16_t>(u) : static_cast<char16_t>(code);
    }

    using Table = std::array<std::array<char16_t, 256>, kUnicodeColumn + 1>;
    Table byname_{};
    Table column_{};
};

const OneByteCodes& OneByte() {
    static const OneByteCodes codes;
    return codes;
}

// The last range of the map that covers c: a later mapping of a code replaces an earlier one, as
// in any CMap.
const TToUnicodeRange* RangeOfCode(const TPDFFont& font, char16_t c) {
    for (uint32_t i = font.unicoderanges.count; i-- > 0;) {
        const TToUnicodeRange& r = font.unicoderanges[i];
        if (r.fromcode <= c && c <= r.tocode) return &r;
    }
    return nullptr;
}

// A ToUnicode map of many ranges applied to a long string would walk the whole list for every
// code; above this many range tests the range of each code is looked up once instead.
constexpr uint64_t kWalkLimit = uint64_t{1} << 16;
constexpr uint32_t kNoRange = UINT32_MAX;

// The next code at or after c that no earlier range has claimed (0x10000 when none is left).
uint32_t Unclaimed(std::vector<uint32_t>& next, uint32_t c) {
    uint32_t root = c;
    while (next[root] != root) root = next[root];
    while (next[c] != root) {
        const uint32_t up = next[c];
        next[c] = root;
        c = up;
    }
    return root;
}

// For every 16-bit code, the index of the last range in list order that covers it. Each code is
// claimed once, walking the list backwards, so the cost does not grow with how much the ranges
// overlap.
std::vector<uint32_t> RangeOfEachCode(const TPDFFont& font) {
    std::vector<uint32_t> first(0x10000, kNoRange);
    std::vector<uint32_t> next(0x10001);
    std::iota(next.begin(), next.end(), 0u);
    for (uint32_t index = font.unicoderanges.count; index-- > 0;) {
        const TToUnicodeRange& r = font.unicoderanges[index];
        for (uint32_t c = Unclaimed(next, r.fromcode); c <= r.tocode; c = Unclaimed(next, c)) {
            first[c] = index;
            next[c] = c + 1;
        }
    }
    return first;
}

// The range of the font's map that decides a code: the list is walked for short texts, a table
// of every code's range is built for long ones.
class RangeFinder {
public:
    RangeFinder(const TPDFFont& font, size_t length) : font_(font) {
        if (uint64_t{font.unicoderanges.count} * length > kWalkLimit) first_ = RangeOfEachCode(font);
    }
    const TToUnicodeRange* Find(char16_t c) const {
        if (font_.unicoderanges.count == 0) return nullptr;
        if (first_.empty()) return RangeOfCode(font_, c);
        return first_[c] == kNoRange ? nullptr : &font_.unicoderanges[first_[c]];
    }

private:
    const TPDFFont& font_;
    std::vector<uint32_t> first_;
};

// The target of range r for code c.
void AppendRangeTarget(std::u16string& out, const TToUnicodeRange& r, char16_t c) {
    const uint32_t offset = uint32_t{c} - r.fromcode;
    if (!r.longtarget.empty()) {
        out += r.longtarget;
        out.back() = static_cast<char16_t>((offset + out.back()) & 0xFFFF);
    } else if (r.target <= 0xFFFF) {
        out += static_cast<char16_t>((offset + r.target) & 0xFFFF);
    } else {
        // Only the last unit counts through the range: the first unit of a surrogate pair or
        // ligature stays as written.
        out += static_cast<char16_t>(r.target >> 16);
        out += static_cast<char16_t>((offset + (r.target & 0xFFFF)) & 0xFFFF);
    }
}

const TPDFFont* FontAt(DocumentState& doc, int32_t fontnr) {
    FontState& fs = doc.fontrecords;
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= fs.fonts.count) return nullptr;
    return fs.fonts.GetObject(static_cast<uint32_t>(fontnr));
}

bool IsCourier(std::u16string_view name) {
    return name == u"Courier" || name == u"Courier-Bold" || name == u"Courier-BoldOblique" ||
           name == u"Courier-Oblique";
}

float GlyphWidth(const TPDFFont& font, char16_t code, float size) {
    if (font.hascidwidths && font.cidwidths) {
        const int64_t k = int64_t{code == kCodeZero ? 0 : code} - font.cidcodeoffset;
        const TCIDWidths& w = *font.cidwidths;
        if (k >= 0 && k <= 65535 && w.present[static_cast<size_t>(k)]) return w.widths[static_cast<size_t>(k)] / 1000.0f * size;
        return w.defaultwidth / 1000.0f * size;
    }
    return NAN;
}

}  // namespace

std::u16string getstrincharset0(const TPDFFont* font, std::u16string_view s, int32_t cod, bool) {
    const OneByteCodes& codes = OneByte();
    // One character for each code.
    std::u16string out(s.size(), u'\0');
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c > 255 && c != kCodeZero) {
            out[i] = c;
            continue;
        }
        const size_t k = c == kCodeZero ? 0 : c;
        if (font && font->unicodedefined[k]) {
            out[i] = font->unicodes[k] != 0 ? static_cast<char16_t>(font->unicodes[k]) : u' ';
        } else {
            out[i] = codes.InUnicodeColumn(c, cod);
        }
    }
    return out;
}

std::u16string getstrincharset0(DocumentState& doc, std::u16string_view s, int32_t cod, bool transform) {
    return getstrincharset0(doc.fontrecords.afont, s, cod, transform);
}

std::u16string GetTextFromNtextW(const TPDFFont* font, std::u16string_view ss) {
    return getstrincharset0(font, ss, font ? font->baseencoding : 2, true);
}

std::u16string GetTextFromNtextW(DocumentState& doc, std::u16string_view ss) {
    return GetTextFromNtextW(doc.fontrecords.afont, ss);
}

std::u16string GetTextFromNtext(DocumentState& doc, std::u16string_view ss) { return GetTextFromNtextW(doc, ss); }

namespace {

std::u16string MapThroughRanges(const TPDFFont& font, std::u16string_view ss, std::vector<size_t>* starts) {
    std::u16string out;
    out.reserve(ss.size());
    const RangeFinder ranges(font, ss.size());
    for (const char16_t c : ss) {
        if (starts) starts->push_back(out.size());
        if (const TToUnicodeRange* r = ranges.Find(c)) {
            AppendRangeTarget(out, *r, c);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::u16string ProcessToUnicode(const TPDFFont* font, std::u16string_view ss) {
    if (!font || font->unicoderanges.count == 0) return std::u16string(ss);
    return MapThroughRanges(*font, ss, nullptr);
}

std::u16string ShownTextUnicode(const TPDFFont* font, const ttextobj& o, std::vector<size_t>* starts) {
    const std::u16string& codes = o.codetext;
    const std::u16string& shown = o.disptext;
    if (starts) starts->clear();
    if (!font) return shown;
    const bool aligned = shown.size() == codes.size();
    if (!aligned) return font->unicoderanges.count > 0 ? ProcessToUnicode(font, codes) : shown;
    const bool cids = font->cidfont && font->identitycmap && font->cidtexts;
    const bool longer = !font->cidfont && !font->codetexts.empty();
    const RangeFinder ranges(*font, codes.size());
    std::u16string out;
    out.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        if (starts) starts->push_back(out.size());
        const char16_t c = codes[i];
        // The code 0 travels as U+FFFF; a map gives it under 0, and maps of code 0xFFFF are rare.
        const char16_t plain = c == kCodeZero ? 0 : c;
        char16_t code = plain;
        const TToUnicodeRange* r = ranges.Find(code);
        if (r == nullptr && c == kCodeZero) r = ranges.Find(code = c);
        if (r != nullptr) {
            AppendRangeTarget(out, *r, code);
            continue;
        }
        if (cids && font->cidtexts->AppendTo(out, plain)) continue;
        if (longer && plain <= 0xFF && font->codetexts.AppendTo(out, plain)) continue;
        out += shown[i];
    }
    return out;
}

std::u16string ProcessToUnicode(DocumentState& doc, std::u16string_view ss) {
    return ProcessToUnicode(doc.fontrecords.afont, ss);
}

std::u16string ProcessFROMUnicode(const TPDFFont* font, std::u16string_view ss) {
    if (!font || font->unicoderanges.count == 0) return std::u16string(ss);
    std::u16string out(ss);
    for (char16_t& c : out) {
        for (const TToUnicodeRange& r : font->unicoderanges) {
            const uint32_t last = r.target + (uint32_t{r.tocode} - r.fromcode);
            if (r.tocode < r.fromcode || r.target > c || c > last) continue;
            c = static_cast<char16_t>((c - r.target + r.fromcode) & 0xFFFF);
            break;
        }
    }
    return out;
}

std::u16string ProcessFROMUnicode(DocumentState& doc, std::u16string_view ss) {
    return ProcessFROMUnicode(doc.fontrecords.afont, ss);
}

void RenderTextWids(DocumentState& doc) {
    ttext* t = doc.atext;
    if (!t || !t->textobj) return;
    const TPDFFont* font = FontAt(doc, t->fontnr);
    if (!font) return;
    TPDFFont& f = *doc.fontrecords.afont;
    const std::u16string& codes = t->textobj->codetext;
    const std::u16string& disp = t->textobj->disptext;
    const size_t n = codes.size();
    t->textobj->wids.assign(n, 0);
    t->textobj->adds.assign(n, 0);
    const int32_t dpi = doc.interp.screendpi;
    const auto height = static_cast<int32_t>(std::max(1.0, std::nearbyint(t->fsize * dpi / 72.0)));
    const float size = std::fabs(t->textobj->fsizeTf);
    for (size_t i = 0; i < n; ++i) {
        const char16_t code = codes[i];
        float w = GlyphWidth(f, code, size);
        if (std::isnan(w)) {
            const int64_t k = int64_t{code == kCodeZero && f.firstchar == 0 ? 0 : code} - f.firstchar;
            if (k >= 0 && k <= 255 && f.widthdefined[static_cast<size_t>(k)]) {
                if (f.type3 && !f.hasfontmatrix) f.fontmatrix[0] = 0.001f;
                w = f.type3 ? f.widths[static_cast<size_t>(k)] * f.fontmatrix[0] * t->textobj->fsizeTf
                            : f.widths[static_cast<size_t>(k)] / 1000.0f * t->textobj->fsizeTf;
            } else if (f.type3) {
                w = 0;  // no width of its own and no outline elsewhere to measure
            } else {
                const char16_t ch = i < disp.size() ? disp[i] : code;
                const float px = doc.screenfont.CharWidth(f.fontname, false, false, height, ch);
                w = t->fsize == 0 ? 0 : px * 72.0f / static_cast<float>(dpi) * t->textobj->fsizeTf / t->fsize;
                if (IsCourier(f.fontname)) w = t->textobj->fsizeTf * 0.6f;
            }
        }
        t->textobj->wids[i] = w;
    }
}

std::u16string CodesToUnicode(const TPDFFont* font, std::u16string_view codes, std::vector<size_t>* starts) {
    if (starts) starts->clear();
    if (font == nullptr) {
        if (starts) {
            for (size_t i = 0; i < codes.size(); ++i) starts->push_back(i);
        }
        return std::u16string(codes);
    }
    // A two-byte font's codes that its map leaves out pass as they are.
    if (font->unicoderanges.count > 0 && font->cidfont) return MapThroughRanges(*font, codes, starts);
    std::u16string out;
    out.reserve(codes.size());
    // A simple font's map may cover only some codes: the others read as the font's encoding has
    // them, as the page's shown text does.
    const RangeFinder ranges(*font, codes.size());
    // A CID font without a ToUnicode map: the text its character collection or program gives.
    const bool cids = font->cidfont && font->identitycmap && font->cidtexts;
    // A code whose glyph stands for several letters (f_t) or a character beyond the Basic
    // Multilingual Plane has its whole text beside the code table, which holds its first unit.
    const bool longer = !font->cidfont && !font->codetexts.empty();
    const OneByteCodes& onebyte = OneByte();
    for (const char16_t c : codes) {
        if (starts) starts->push_back(out.size());
        // The code 0 travels as U+FFFF; a map gives it under 0, and maps of code 0xFFFF are rare.
        const char16_t k = c == kDecodedZero ? 0 : c;
        char16_t code = k;
        const TToUnicodeRange* r = ranges.Find(code);
        if (r == nullptr && c == kDecodedZero) r = ranges.Find(code = c);
        if (r != nullptr) {
            AppendRangeTarget(out, *r, code);
            continue;
        }
        if (cids && font->cidtexts->AppendTo(out, k)) continue;
        if (longer && k < 256 && font->codetexts.AppendTo(out, k)) continue;
        if (k < 256 && font->unicodedefined[k]) {
            // A code the font's encoding leaves without a glyph draws nothing: a blank, as the
            // shown text has it, not the code read in another encoding.
            out += font->unicodes[k] != 0 ? static_cast<char16_t>(font->unicodes[k]) : u' ';
        } else if (c > 255) {
            out += c;
        } else {
            out += onebyte.ByGlyphName(c, font->baseencoding);
        }
    }
    return out;
}

}  // namespace halvora
