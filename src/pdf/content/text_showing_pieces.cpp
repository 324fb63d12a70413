// Cutting a show's operand into pieces and decoding them: literal strings, hexadecimal strings
// (one or two bytes per code, by the font) and the numbers of a TJ array.
#include "model/document_state.h"
#include "foundation/number_text.h"
#include "pdf/content/char_code.h"
#include "pdf/content/interpreter_state.h"
#include "pdf/content/text_showing.h"
#include "pdf/file/pdf_string.h"
#include "pdf/content/encoding_cmap.h"

#include <cmath>

namespace halvora {

namespace {

constexpr char16_t kCodeZero = kDecodedZero;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// From the "(" at pos to the ")" that closes it, or to the end; pos ends after the piece.
std::string ScanLiteralPiece(std::string_view s, size_t& pos) {
    std::string piece(1, s[pos++]);
    int depth = 0;
    bool escaped = false;
    while (pos < s.size()) {
        const char c = s[pos++];
        // A backslash at a line's end continues the string on the next line, so neither it nor the
        // line break, with both characters of a CR LF, belongs to the text.
        if (c == '\\' && !escaped && pos < s.size() && IsLineBreak(s[pos])) {
            ++pos;
            if (pos < s.size() && IsLineBreak(s[pos])) ++pos;
            continue;
        }
        piece += c;
        if (c == '\\') {
            // A second backslash in a row cancels the first, so the parenthesis in "\\)" closes
            // the string while the one in "\)" does not.
            escaped = !escaped;
            continue;
        }
        const bool wasescaped = escaped;
        escaped = false;
        if (wasescaped) continue;
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) break;
    }
    return piece;
}

// From the "<" at pos to the first ">" not escaped by a backslash, or to the end.
std::string ScanHexPiece(std::string_view s, size_t& pos) {
    std::string piece(1, s[pos++]);
    bool escaped = false;
    while (pos < s.size()) {
        const char c = s[pos++];
        piece += c;
        if (c == '>' && !escaped) break;
        escaped = c == '\\' && !escaped;
    }
    return piece;
}

// Word spacing applies to the one-byte code 32 whatever glyph it draws, as readers apply it;
// codes, where given, are the piece's one-byte codes beside its text. Without them a blank of
// the text takes it.
void AddSpacingFor(TInterpState& st, TShowWork& w, std::u16string_view text, std::u16string_view codes = {}) {
    for (size_t i = 0; i < text.size(); ++i) {
        const bool word = i < codes.size() ? codes[i] == 32 : text[i] == u' ';
        w.spacing.push_back(word ? st.text.wordspacing : 0.0f);
        w.adjustment.push_back(0);
    }
}

bool TwoByteCodes(const TPDFFont* f) { return f && f->unicodecmap && !f->cmaponebyte; }

// Fonts with a code page are left out because ShowTextOperator converts their bytes itself after
// decoding. No font passes both this test and TwoByteCodes.
bool CMapCodes(const TPDFFont* f) { return f && f->encodingcmap && !f->unicodecmap && f->fontcodepage == 0; }

// Bytes through the font's encoding CMap: each code takes as many bytes as its code space says;
// the element kept is the code, the text shown that of its CID.
void ShowCMapCodes(TInterpState& st, TShowWork& w, const TPDFFont& f, const std::vector<uint8_t>& bytes, bool hex) {
    const EncodingCMap& cmap = *f.encodingcmap;
    // Strings written back keep the codes' width: a CMap of one-byte codes gets one byte a code.
    bool onebyte = !bytes.empty();
    for (size_t pos = 0; pos < bytes.size();) {
        const EncodingCMap::Code code = cmap.NextCode(std::span(bytes).subspan(pos));
        pos += static_cast<size_t>(code.length);
        onebyte = onebyte && code.length == 1;
    }
    st.text.smode = onebyte ? (hex ? 2 : 1) : (hex ? 3 : 4);
    for (size_t pos = 0; pos < bytes.size();) {
        const EncodingCMap::Code code = cmap.NextCode(std::span(bytes).subspan(pos));
        pos += static_cast<size_t>(code.length);
        const uint32_t cid = cmap.Cid(code);
        const char16_t stored = code.value == 0 ? kCodeZero : static_cast<char16_t>(code.value & 0xFFFF);
        char16_t shown = stored;
        if (f.cidtexts) {
            const std::u16string text = f.cidtexts->Text(cid);
            // Only a text of one UTF-16 unit is taken, so that display, codes, spacing and CIDs
            // keep one element per code. A CID that stands for "ffi" shows its code instead.
            if (text.size() == 1) shown = text[0];
        }
        w.codes += stored;
        w.charset += stored;
        w.display += shown;
        w.cids.push_back(cid);
        // Word spacing applies to the one-byte code 32.
        w.spacing.push_back(code.length == 1 && code.value == 32 ? st.text.wordspacing : 0.0f);
        w.adjustment.push_back(0);
    }
}

std::vector<uint8_t> CodeBytes(std::u16string_view codes) {
    std::vector<uint8_t> bytes;
    bytes.reserve(codes.size());
    for (const char16_t c : codes) bytes.push_back(c == kCodeZero ? 0 : static_cast<uint8_t>(c & 0xFF));
    return bytes;
}

// Needs a piece of at least two characters, which DecodeShowOperand checks, since the first and
// last are cut off.
void ShowLiteralPiece(TInterpState& st, TShowWork& w, const std::string& piece) {
    const TPDFFont* f = st.doc.fontrecords.afont;
    const std::u16string bytes = konvertSlash(std::string_view(piece).substr(1, piece.size() - 2));
    if (CMapCodes(f)) {
        ShowCMapCodes(st, w, *f, CodeBytes(bytes), false);
        return;
    }
    std::u16string text;
    if (TwoByteCodes(f)) {
        st.text.smode = 4;
        const auto byte = [](char16_t c) { return c == kCodeZero ? 0u : uint32_t{c} & 0xFFu; };
        // Two bytes make one code, high byte first: 30 and 42 hexadecimal give 3042. A single byte
        // left at the end is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const uint32_t code = byte(bytes[i]) * 256 + byte(bytes[i + 1]);
            text += code == 0 ? kCodeZero : static_cast<char16_t>(code);
        }
        w.codes += text;
        w.charset = w.codes;
    } else {
        st.text.smode = 1;
        w.codes += bytes;
        w.charset += getstrincharset0(f, bytes, f ? f->baseencoding : 2);
        text = GetTextFromNtextW(f, bytes);
        w.display += text;
        // The bytes go along with the text so that word spacing follows code 32, even where the
        // font's encoding shows another character for it.
        AddSpacingFor(st, w, text, bytes);
        return;
    }
    w.display += text;
    AddSpacingFor(st, w, text);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Collects digits into codes of two or four digits. The count and the value so far live in
// st.text, not here, so digits at the end of a piece without ">" stay pending instead of being
// filled up.
void ShowHexPiece(TInterpState& st, TShowWork& w, std::string piece) {
    const TPDFFont* f = st.doc.fontrecords.afont;
    TInterpTextState& ts = st.text;
    w.hexopen = piece.find('>') == std::string::npos;
    if (!piece.empty() && piece[0] == '<') piece.erase(0, 1);
    if (CMapCodes(f)) {
        std::string digits;
        for (const char c : piece) {
            if (HexDigit(c) >= 0) digits += c;
        }
        // An odd last digit is taken as if a zero followed: <414> gives the bytes 41 and 40.
        if (digits.size() % 2 != 0) digits += '0';
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < digits.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1])));
        }
        ShowCMapCodes(st, w, *f, bytes, true);
        return;
    }
    if (!w.hexopen) {
        ts.nibblecount = 0;
        ts.nibbleacc = 0;
    }
    // Both modes read four digits a code. In the first the codes are kept as they are and no
    // separate text is built; otherwise text is filled as well and goes through the font's tables.
    const bool modeA = f && f->cidfont && f->cidsetloaded && !f->cmaponebyte;
    const bool modeB = !modeA && f && (f->unicodecmap || f->identity) && !f->cmaponebyte;
    const int digits = modeA || modeB ? 4 : 2;
    ts.smode = modeA || modeB ? 3 : 2;
    std::u16string text;
    uint32_t previous = 32;
    auto emit = [&](uint32_t code) {
        if (modeA) {
            const char16_t stored = code == 0 ? kCodeZero : static_cast<char16_t>(code);
            w.charset += stored;
            w.codes += stored;
            return;
        }
        if (code != 0) {
            text += static_cast<char16_t>(code);
            w.codes += static_cast<char16_t>(code);
        } else {
            w.codes += kCodeZero;
            // A zero code is always kept in w.codes, but gives a blank in the text only when the
            // code before it was zero too. The display text can therefore be shorter than the
            // codes, which AdvanceGlyphs allows for.
            if (previous == 0) text += u' ';
        }
        previous = code;
    };
    for (const char c : piece) {
        const int d = HexDigit(c);
        // Skips blanks, line breaks and the closing ">", so digits on either side of them join
        // into one code.
        if (d < 0) continue;
        ts.nibbleacc = ts.nibbleacc * 16 + static_cast<uint32_t>(d);
        if (++ts.nibblecount < digits) continue;
        const uint32_t code = ts.nibbleacc & 0xFFFF;
        ts.nibbleacc = 0;
        ts.nibblecount = 0;
        emit(code);
    }
    if (!w.hexopen) {
        // A string that ends inside a code reads as if zeros followed, as readers of the format
        // do: <414> shows "A@", not just "A".
        if (ts.nibblecount > 0 && ts.nibblecount < digits) {
            // The digits read are the high ones, so the value moves up by four bits for each digit
            // missing: <41> in a font with four digits a code gives 4100.
            emit((ts.nibbleacc << (4 * (digits - ts.nibblecount))) & 0xFFFF);
        }
        ts.nibbleacc = 0;
        ts.nibblecount = 0;
    }
    if (f && (f->unicodecmap || (f->cidfont && f->cidsetloaded)) && !f->cmaponebyte) {
        // Replaces both texts by all codes of the show so far, not just this piece's. The two
        // lists are then filled up with zeros to the same length, so these codes take no word
        // spacing.
        w.charset = w.codes;
        w.display = w.codes;
        while (w.spacing.size() < w.codes.size()) w.spacing.push_back(0);
        while (w.adjustment.size() < w.codes.size()) w.adjustment.push_back(0);
        return;
    }
    w.charset += getstrincharset0(f, text, f ? f->baseencoding : 2);
    const std::u16string shown = GetTextFromNtextW(f, text);
    w.display += shown;
    AddSpacingFor(st, w, shown, text);
}

// Splits the run at blanks and line breaks and applies each number in thousandths of the font
// size. A word that is no number is passed over and the rest still count.
void ApplyArrayAdjustment(TInterpState& st, TShowWork& w, std::string piece) {
    if (!piece.empty() && piece[0] == '>') piece.erase(0, 1);
    const float scale = std::fabs(st.text.fontsize) / 1000.0f;
    size_t start = 0;
    while (start <= piece.size()) {
        size_t end = piece.find_first_of(" \r\n", start);
        if (end == std::string::npos) end = piece.size();
        const std::string_view word = std::string_view(piece).substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        float n = 0;
        try {
            n = static_cast<float>(StrToFloatChecked(word, 1));
        } catch (const StrToFloatError&) {
            continue;
        }
        if (!w.spacing.empty()) {
            // A positive number moves the next glyph back: -250 at size 12 adds 3 after the last
            // character. Several numbers in a row add up here, while adjustment keeps only the
            // last.
            w.spacing.back() -= n * scale;
            w.adjustment.back() = n;
        } else {
            // Before the first character there is no entry to change, so the line position itself
            // moves. Horizontal scaling has to be applied here; for the entries above
            // AdvanceGlyphs does it.
            st.text.lineadvx -= n * scale * st.text.hscaling / 100.0f;
        }
    }
}

}  // namespace

void DecodeShowOperand(TInterpState& st, TShowWork& w, std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        std::string piece;
        while (pos < s.size()) {
            const char c = s[pos];
            if (c == '(' || c == '<') {
                // pos stays on the opening character, so the next round reads the string: [(A)
                // -120 (B)] gives "(A)", " -120 " and "(B)".
                if (!piece.empty()) break;  // the pending numbers come first
                piece = c == '(' ? ScanLiteralPiece(s, pos) : ScanHexPiece(s, pos);
                break;
            }
            ++pos;
            // Brackets are dropped but blanks are kept, because ApplyArrayAdjustment needs them to
            // tell the numbers apart.
            if (c != '[' && c != ']') piece += c;
        }
        // A ">" at the start closes the string left open before it, so what follows is read as
        // numbers and not as more digits.
        if (piece.size() >= 2 && piece[0] == '>' && w.hexopen) w.hexopen = false;
        if (piece.size() >= 2 && (piece[0] == '<' || w.hexopen)) {
            ShowHexPiece(st, w, piece);
        } else if (piece.size() >= 2 && piece[0] == '(') {
            ShowLiteralPiece(st, w, piece);
        } else if (w.isarray && !piece.empty()) {
            ApplyArrayAdjustment(st, w, piece);
        }
    }
}

}  // namespace halvora
