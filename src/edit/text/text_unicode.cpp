/*
 * Maps the codes held in text records to Unicode and typed Unicode back to codes. Reading selects
 * the record's font, then takes the shown text for a two-byte font and the plain code map for
 * others; extraction adds word gaps on top. Writing runs the other way: "#" escapes are undone,
 * characters become codes, and literal-string escapes come last. Looking up a font by number also
 * changes the document's current font, on which the code page conversion depends when it is given
 * code page 0.
 */
#include "edit/text/text_unicode.h"

#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/glyph_table.h"
#include "pdf/content/word_gaps.h"
#include "pdf/file/pdf_string.h"
#include "pdf/content/code_page.h"

#include <array>

namespace halvora {

namespace {

constexpr char16_t kZero = kDecodedZero;

// Makes font fontnr current; nullptr when it is no valid number.
const TPDFFont* SelectFont(DocumentState& doc, int32_t fontnr) {
    FontState& fs = doc.fontrecords;
    // A negative number, such as the -1 that means no font, and one past the end are refused
    // before the selection, so the current font then stays as it was.
    if (fontnr < 0 || static_cast<uint32_t>(fontnr) >= fs.fonts.count) return nullptr;
    fs.fonts.GetObject(static_cast<uint32_t>(fontnr));
    return &fs.fonts[static_cast<size_t>(fontnr)];
}

// Writes three digits from the low nine bits: 10 gives 0, 1, 2. The fixed length keeps a digit
// that follows from being read into the escape.
void AppendOctal(std::u16string& out, char16_t lead, uint32_t value) {
    out += lead;
    out += static_cast<char16_t>(u'0' + (value / 64) % 8);
    out += static_cast<char16_t>(u'0' + (value / 8) % 8);
    out += static_cast<char16_t>(u'0' + value % 8);
}

}  // namespace

std::u16string UnicodeToCodes(const TPDFFont* font, std::u16string_view text) {
    if (font == nullptr) return std::u16string(text);
    if (font->unicoderanges.count > 0) return ProcessFROMUnicode(font, text);
    // Two-byte fonts without a map (the fonts made with Unicode encoding among them) take the
    // Unicode values as their codes.
    if (font->cidfont) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t u : text) {
        const std::string name = UnicodeToGlyphName(u);
        // 0 means here that the character has no glyph name or the base encoding no code for it;
        // its own Unicode value then stands in.
        uint16_t b = name.empty() ? 0 : GlyphNameToCharCode(name, font->baseencoding);
        if (b == 0) b = u;
        // The lowest slot the font's own table gives this character; by its Unicode value first,
        // so that a character the /Differences place elsewhere than the base encoding finds it.
        int32_t slot = -1;
        for (const uint16_t want : {static_cast<uint16_t>(u), b}) {
            for (int32_t s = 0; s < 256 && slot < 0; ++s) {
                if (font->unicodedefined[static_cast<size_t>(s)] && font->unicodes[static_cast<size_t>(s)] == want) slot = s;
            }
            if (slot >= 0) break;
        }
        // Without a slot the value in b goes out as the code. Slot 0 is a valid find and is
        // written as the marker, not as a zero unit.
        const char16_t code = slot >= 0 ? static_cast<char16_t>(slot) : static_cast<char16_t>(b);
        out += code == 0 ? kZero : code;
    }
    return out;
}

std::u16string RauteEncode(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        // Back to a real 0 first, or the marker would count as a printable unit and miss the #000
        // form. A, # and a line feed come out as A###012.
        const char16_t v = c == kZero ? 0 : c;
        if (v == u'#') {
            out += u"##";
        } else if (v >= 32) {
            out += v;
        } else {
            AppendOctal(out, u'#', v);
        }
    }
    return out;
}

std::u16string RauteDecode(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    bool open = false;
    int digits = 0;
    uint32_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (open) {
            if (c == u'#') {  // a "#" inside an open escape closes it as a plain "#"
                open = false;
                out += u'#';
                continue;
            }
            // #012 gives 1 * 8 + 2 = 10. A character that is no digit still uses up one of the
            // three places but adds nothing, so #0x1 gives 1.
            if (c >= u'0' && c <= u'9') value = value * 8 + (c - u'0');
            if (++digits == 3) {
                open = false;
                out += value == 0 ? kZero : static_cast<char16_t>(value & 0xFFFF);
            }
            continue;
        }
        if (c != u'#') {
            out += c;
        } else if (i + 1 < text.size() && text[i + 1] == u'#') {
            out += u'#';
            ++i;
        } else {
            open = true;
            digits = 0;
            value = 0;
        }
    }
    return out;
}

std::u16string LiteralStringBody(std::u16string_view codes) {
    std::u16string out;
    out.reserve(codes.size());
    for (const char16_t c : codes) {
        const char16_t v = c == kZero ? 0 : c;
        if (v == u'\\' || v == u'(' || v == u')') {
            out += u'\\';
            out += v;
        } else if (v < 32) {
            AppendOctal(out, u'\\', v);
        } else {
            out += v;
        }
    }
    return out;
}

std::u16string MakeUpStr2tt2W(DocumentState& doc, int32_t fontnr, std::u16string_view codes, bool escapes) {
    const TPDFFont* font = SelectFont(doc, fontnr);
    const std::u16string text = CodesToUnicode(font, codes);
    return escapes ? RauteEncode(text) : text;
}

std::u16string MakeUpStr2tt2W(DocumentState& doc, const ttext& t, bool escapes) {
    if (!t.textobj) return {};
    const TPDFFont* font = SelectFont(doc, t.fontnr);
    // A two-byte font's codes may stand for CIDs of any CMap: what the interpreter showed for
    // each code that no map covers is its best text.
    if (font != nullptr && font->cidfont) {
        const std::u16string text = ShownTextUnicode(font, *t.textobj);
        return escapes ? RauteEncode(text) : text;
    }
    return MakeUpStr2tt2W(doc, t.fontnr, t.textobj->codetext, escapes);
}

std::u16string RecordUnicode(DocumentState& doc, const ttext& t, std::vector<size_t>& starts) {
    starts.clear();
    if (!t.textobj) return {};
    const TPDFFont* font = SelectFont(doc, t.fontnr);
    return font != nullptr && font->cidfont ? ShownTextUnicode(font, *t.textobj, &starts)
                                            : CodesToUnicode(font, t.textobj->codetext, &starts);
}

std::u16string ExtractedText(DocumentState& doc, const ttext& t) {
    if (!t.textobj) return {};
    std::vector<size_t> starts;
    const std::u16string text = RecordUnicode(doc, t, starts);
    return InsertWordGaps(text, starts, WordGapsAfter(t));
}

std::vector<ExtractedPiece> ExtractedPieces(DocumentState& doc, const ttext& t) {
    if (!t.textobj) return {ExtractedPiece{}};
    const ttextobj& o = *t.textobj;
    std::vector<size_t> starts;
    const std::u16string text = RecordUnicode(doc, t, starts);
    const std::vector<bool> gaps = WordGapsAfter(t);
    const size_t n = starts.size();
    // Cutting needs one start and one gap flag for each code; if the counts differ, the whole text
    // is one piece at advance 0.
    if (n == 0 || n != o.codetext.size() || n != gaps.size()) return {ExtractedPiece{0, text}};
    const double scale = o.hscaling / 100.0;
    std::vector<ExtractedPiece> pieces;
    double advance = 0, start = 0;
    size_t first = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = i < o.wids.size() ? o.wids[i] : 0;
        const double a = i < o.adds.size() ? o.adds[i] : 0;
        // Spacing counts like width, and both are scaled: width 6 and spacing 2 at 50 percent move
        // on by 4.
        advance += (w + a) * scale;
        // A gap flag at i cuts after code i; the last code closes the final piece whether flagged
        // or not.
        if (!gaps[i] && i + 1 < n) continue;
        // Offsets come from starts because one code can write several units: with starts 0, 1, 3
        // and a gap after the second code, the first piece is units 0 to 2.
        const size_t to = i + 1 < n ? starts[i + 1] : text.size();
        pieces.push_back(ExtractedPiece{start, text.substr(starts[first], to - starts[first])});
        first = i + 1;
        start = advance;
    }
    // Codes that write nothing make no piece of their own.
    std::erase_if(pieces, [&](const ExtractedPiece& p) { return p.text.empty() && pieces.size() > 1; });
    if (pieces.empty()) pieces.push_back(ExtractedPiece{0, {}});
    return pieces;
}

std::u16string MakeUpStr2tt2(DocumentState& doc, int32_t fontnr, std::u16string_view s, int32_t mode, bool escapes) {
    if (mode == 2) return MakeUpStr2tt2W(doc, fontnr, s, escapes);
    return MakeUpStr2tt2W(doc, fontnr, konvertSlash(s), escapes);
}

std::u16string DeMakeUpStrtt2tt2(DocumentState& doc, std::u16string_view text, bool forfile, int32_t fontnr,
                                 bool escapes) {
    const std::u16string plain = escapes ? RauteDecode(text) : std::u16string(text);
    const std::u16string codes = fontnr >= 0 ? UnicodeToCodes(SelectFont(doc, fontnr), plain) : plain;
    // Escaping has to follow the mapping, since it is the codes, not the characters, that must not
    // appear as a bare parenthesis or backslash in the string.
    return forfile ? LiteralStringBody(codes) : codes;
}

std::u16string InterpretinCodePage(DocumentState& doc, std::u16string_view text, int32_t codepage) {
    if (codepage != 0) return UnicodeToCodePageBytes(text, codepage);
    // With code page 0 the result depends on the font that is current at the call; without a font
    // or a ToUnicode map the text passes unchanged.
    const TPDFFont* font = doc.fontrecords.afont;
    if (font != nullptr && font->hastounicode) return ProcessFROMUnicode(font, text);
    return std::u16string(text);
}

}  // namespace halvora
