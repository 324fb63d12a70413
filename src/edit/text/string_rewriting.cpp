/*
 * Rewrites the string operands of text runs directly in a page's content bytes and keeps the byte
 * offsets held by the text records in step. A deletion cuts the run's per-glyph lists and hands
 * the remaining codes and numbers to SetNewText, which copies the bytes before the run, replaces
 * the operand that StringScanner finds, appends the old tail and shifts the later offsets.
 * DeleteMarkedTexts takes another path: it empties strings in one pass over the page and leaves
 * the offsets as they were, so they no longer fit the stored bytes.
 */
#include "edit/text/string_rewriting.h"

#include "pdf/content/content_splice.h"
#include "edit/objects/text_position.h"
#include "edit/text/string_scanner.h"
#include "edit/text/text_unicode.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"

#include <algorithm>
#include <cmath>

namespace halvora {

namespace {

constexpr char16_t kZero = 0xFFFF;

const char* const kHex = "0123456789ABCDEF";

// The highest digit goes first, and digits fixes the length with leading zeros: 0x4A gives "4A"
// with two digits and "004A" with four.
void AppendHex(std::string& out, uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}

// One code in the form of the run's strings (smode 1 literal, 2 two hex digits, 3 four, 4 literal
// two bytes per code).
void AppendCode(std::string& out, char16_t c, uint8_t smode) {
    // The marker for code 0 must become a real zero here, or the two-byte forms would write FFFF.
    // The one-byte forms keep only the low byte, so 0x0141 is written as 0x41.
    const uint32_t v = c == kZero ? 0 : c;
    if (smode == 2) return AppendHex(out, v & 0xFF, 2);
    if (smode == 3) return AppendHex(out, v, 4);
    if (smode == 4) AppendLiteralByte(out, static_cast<uint8_t>(v >> 8));
    AppendLiteralByte(out, static_cast<uint8_t>(v & 0xFF));
}

// smode 0 counts as literal too, which matches AppendCode, where it falls through to a single
// literal byte.
bool LiteralStrings(uint8_t smode) { return smode == 1 || smode == 4 || smode == 0; }

std::string Number(float v) { return FloatToStrPlain(v); }

// Each number that is not zero closes the open string, stands between the strings and opens the
// next one. Codes A and B with widths -50 and 0 and a firstmove of 20 give "[()20(A)-50(B)]" in
// literal form. Missing widths count as 0, so the list may be shorter than the codes.
std::string ArrayText(std::u16string_view codes, std::span<const float> widths, float firstmove, uint8_t smode) {
    const char open = LiteralStrings(smode) ? '(' : '<';
    const char close = LiteralStrings(smode) ? ')' : '>';
    std::string s = "[";
    s += open;
    if (firstmove != 0) s += close + Number(firstmove) + open;
    for (size_t k = 0; k < codes.size(); ++k) {
        AppendCode(s, codes[k], smode);
        const float w = k < widths.size() ? widths[k] : 0.0f;
        if (w != 0) s += close + Number(w) + open;
    }
    s += close;
    s += ']';
    return s;
}

// The delimiters found in the content choose between hex and literal, not smode, which here only
// sets the bytes per code. The new string therefore keeps the brackets of the old one even if
// smode names the other form.
std::string StringText(std::u16string_view codes, StringScanner::Kind kind, uint8_t smode) {
    std::string s(1, kind == StringScanner::Kind::Hex ? '<' : '(');
    for (const char16_t c : codes) {
        if (kind == StringScanner::Kind::Hex) {
            AppendHex(s, c == kZero ? 0 : c, smode == 2 ? 2 : 4);
        } else {
            AppendCode(s, c, smode == 4 ? 4 : 1);
        }
    }
    s += kind == StringScanner::Kind::Hex ? '>' : ')';
    return s;
}

// Only the numbers of the first n glyphs count, so surplus entries in widths do not force a plain
// string into an array.
bool AnyNonZero(std::span<const float> widths, size_t n) {
    for (size_t k = 0; k < n && k < widths.size(); ++k) {
        if (widths[k] != 0) return true;
    }
    return false;
}

}  // namespace

std::string ShowArrayText(std::u16string_view codes, std::span<const float> widths, float firstmove, uint8_t smode) {
    return ArrayText(codes, widths, firstmove, smode);
}

float LeadingMove(const ttext& t) {
    // These values are divisors below, so a run without them reports no leading move.
    if (!t.textobj || t.textobj->fsizeTf == 0 || t.textobj->hscaling == 0) return 0;
    const ttextobj& o = *t.textobj;
    // The distance from xoffset to the run's start is undone by font size and horizontal scaling:
    // a distance of 2 at size 10 and 50 percent gives 2 * 1000 / 10 * 100 / 50 = 400.
    return (RunStart(t) - o.xoffset) * 1000.0f / std::fabs(t.textobj->fsizeTf) * 100.0f / o.hscaling;
}

namespace {

// Returns null for an index outside the list, which the callers turn into their own failure value.
ttext* Record(DocumentState& doc, int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= doc.texte.count) return nullptr;
    doc.texte.GetObject(static_cast<uint32_t>(index));
    return &doc.texte[static_cast<size_t>(index)];
}

}  // namespace

void AppendLiteralByte(std::string& out, uint8_t b) {
    if (b == '(' || b == ')' || b == '\\') {
        out += '\\';
        out += static_cast<char>(b);
    } else if (b < 32) {
        // The escape has three digits even for small values, so that a digit following in the text
        // is not read as part of it: byte 10 becomes "\012".
        out += '\\';
        out += static_cast<char>('0' + (b >> 6));
        out += static_cast<char>('0' + ((b >> 3) & 7));
        out += static_cast<char>('0' + (b & 7));
    } else {
        out += static_cast<char>(b);
    }
}

bool SetNewText(DocumentState& doc, int32_t objtoset, std::u16string_view newtext, std::span<const float> nwidths,
                bool donotinterpret, float firstmove) {
    ttext* t = Record(doc, objtoset);
    if (t == nullptr) return false;
    TPageRec* page = PageToEdit(doc, t->page);
    if (page == nullptr) return false;
    const std::span<const uint8_t> old = PageContent(*page);
    const int64_t from = t->streampos, end = t->streamend;
    // streampos is the operand's first byte and streamend the operator's first byte, which must
    // itself lie inside the content because it is read below.
    if (from < 0 || end < from || end >= static_cast<int64_t>(old.size())) return false;
    // A shown string that needs numbers becomes an array, so that later glyphs keep their places.
    const bool numbers = firstmove != 0 || AnyNonZero(nwidths, newtext.size());
    const uint8_t opchar = old[static_cast<size_t>(end)];
    const bool tj = opchar == 'T' && end + 1 < static_cast<int64_t>(old.size()) && old[static_cast<size_t>(end) + 1] == 'j';
    const bool quote = opchar == '\'' || opchar == '"';

    ContentBuilder out;
    out.Reserve(old.size() + newtext.size() * 4 + 32);
    out.Append(old.first(static_cast<size_t>(from)));
    // With arrays on, a whole TJ array closes once and is replaced as one operand, instead of once
    // for each string inside it.
    StringScanner scanner(true);
    bool toarray = false;
    for (int64_t p = from; p <= end; ++p) {
        const uint8_t c = old[static_cast<size_t>(p)];
        const StringScanner::Step step = scanner.Feed(c);
        if (step == StringScanner::Step::Outside) {
            out.AppendContentByte(c);
        } else if (step == StringScanner::Step::Dictionary) {
            // The first "<" was reported as an opening byte and not written, so both are written
            // here. Opening and inner bytes of strings write nothing, since the replacement goes
            // out at the closing byte.
            out.Append("<<");
        } else if (step == StringScanner::Step::Closes) {
            const StringScanner::Kind kind = scanner.kind();
            if (kind == StringScanner::Kind::Array) {
                out.Append(ArrayText(newtext, nwidths, firstmove, t->smode));
            } else if (numbers && (tj || quote)) {
                toarray = true;
                out.Append(quote ? "()" : ArrayText(newtext, nwidths, firstmove, t->smode));
            } else {
                out.Append(StringText(newtext, kind, t->smode));
            }
        }
    }
    int64_t consumed = end + 1;  // old bytes written or replaced so far
    if (toarray && tj) {
        // The operator byte "T" went out above; its "j" becomes "J".
        out.AppendContentByte('J');
        consumed = end + 2;
    }
    int64_t arraystart = -1;
    std::vector<uint8_t> bytes = out.Take();
    if (toarray && quote) {
        // ' and " keep their line move with an empty string; the glyphs follow as an array.
        arraystart = static_cast<int64_t>(bytes.size()) + 1;
        const std::string array = " " + ArrayText(newtext, nwidths, firstmove, t->smode) + " TJ";
        bytes.insert(bytes.end(), array.begin(), array.end());
    }
    // The shift is taken before the tail is appended: it is the new length up to this point less
    // the old bytes it stands for. Turning (AB) into (ABC) gives 1.
    const int64_t d = static_cast<int64_t>(bytes.size()) - consumed;
    bytes.insert(bytes.end(), old.begin() + consumed, old.end());
    StoreContent(*page, std::move(bytes));
    // The records still hold offsets into the old content here, so a caller that passes
    // donotinterpret must renew them before the next edit relies on them.
    if (donotinterpret) return true;
    SetStateToModified(doc);
    const int32_t oldend = static_cast<int32_t>(end);
    const int32_t pagenr = t->page;
    for (ttext& r : doc.texte) {
        if (r.page != pagenr) continue;
        for (int32_t* o : {&r.streampos, &r.streamend, &r.streamend2}) {
            // Offsets before the operator stay, including the run's own streampos, because nothing
            // in front of its operand has changed length.
            if (*o >= oldend) *o = static_cast<int32_t>(*o + d);
        }
    }
    if (arraystart >= 0) {
        // The run now belongs to the added array: its operand starts at "[", streamend is the "T"
        // of TJ, and streamend2 is the position just after the "J".
        t->streampos = static_cast<int32_t>(arraystart);
        t->streamend = static_cast<int32_t>(consumed + d - 2);
        t->streamend2 = static_cast<int32_t>(consumed + d);
    }
    return true;
}

bool DelCharacters(DocumentState& doc, int32_t obj, int32_t pos, int32_t count, bool donotinterpretnew) {
    ttext* t = Record(doc, obj);
    if (t == nullptr || !t->textobj || pos < 0 || count <= 0) return false;
    ttextobj& o = *t->textobj;
    const size_t p = static_cast<size_t>(pos);
    if (p + static_cast<size_t>(count) > o.codetext.size()) return false;
    // The lists may be shorter than codetext, so the cut is clamped to each list. Removing 2
    // glyphs from position 1 of ABCD leaves AD, and the numbers that stood after B and C go with
    // them.
    const auto cut = [&](auto& list) {
        if (p < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(p),
                                        list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), p + count)));
    };
    cut(o.codetext);
    cut(o.disptext);
    cut(o.unitext);
    cut(o.gwids);
    cut(o.wids);
    cut(o.adds);
    std::vector<float> widths = o.gwids;
    // One number per remaining glyph, with 0 where the run had none.
    widths.resize(o.codetext.size(), 0.0f);
    const std::u16string codes = o.codetext;
    return SetNewText(doc, obj, codes, widths, donotinterpretnew, LeadingMove(*t));
}

bool DelOneCharacter(DocumentState& doc, int32_t obj, int32_t pos, bool donotinterpretnew) {
    return DelCharacters(doc, obj, pos, 1, donotinterpretnew);
}

float Zeichenbreite(const DocumentState& doc, int32_t obj, int32_t pos) {
    if (obj < 0 || static_cast<uint32_t>(obj) >= doc.texte.count) return 0;
    const ttext& t = doc.texte[static_cast<size_t>(obj)];
    if (!t.textobj || pos < 0) return 0;
    const ttextobj& o = *t.textobj;
    const size_t p = static_cast<size_t>(pos);
    if (p >= o.codetext.size() || p >= o.wids.size()) return 0;
    const float add = p < o.adds.size() ? o.adds[p] : 0.0f;
    // The glyph's own width and its addition are scaled together: (5 + 1) with a matrix factor of
    // 2 and 50 percent scaling gives 6.
    return (o.wids[p] + add) * o.matrix2[0] * o.hscaling / 100.0f;
}

int32_t GetZeichen(DocumentState& doc, int32_t obj, int32_t pos) {
    ttext* t = Record(doc, obj);
    if (t == nullptr || !t->textobj) return -1;
    const std::u16string text = MakeUpStr2tt2W(doc, t->fontnr, t->textobj->codetext, false);
    // The sum is formed in 64 bits so that the largest pos cannot overflow; a pos of -1 reads the
    // first character.
    const int64_t at = int64_t{pos} + 1;
    if (at < 0 || at >= static_cast<int64_t>(text.size())) return -1;
    return text[static_cast<size_t>(at)];
}

bool DeleteMarkedTexts(DocumentState& doc) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (page == nullptr) return false;
    const std::span<const uint8_t> old = PageContent(*page);
    // A flag per byte makes the order of the records irrelevant and lets overlapping runs be
    // marked twice without harm.
    std::vector<bool> marked(old.size(), false);
    for (const ttext& t : doc.texte) {
        if (t.page != n || t.objtyp != kObjText || !t.deletethis || t.streampos < 0) continue;
        const size_t to = std::min(static_cast<size_t>(std::max(t.streamend, 0)) + 1, old.size());
        for (size_t p = static_cast<size_t>(t.streampos); p < to; ++p) marked[p] = true;
    }
    ContentBuilder out;
    out.Reserve(old.size());
    // Arrays stay off here, so the strings inside a TJ array are emptied one by one and the
    // numbers between them remain: [(A)-50(B)] becomes [()-50()].
    StringScanner scanner;
    for (size_t p = 0; p < old.size(); ++p) {
        const uint8_t c = old[p];
        if (!marked[p]) {
            out.AppendContentByte(c);
            continue;
        }
        switch (scanner.Feed(c)) {
            case StringScanner::Step::Outside: out.AppendContentByte(c); break;
            case StringScanner::Step::Dictionary: out.Append("<<"); break;
            case StringScanner::Step::Closes: out.Append("()"); break;
            default: break;
        }
    }
    StoreContent(*page, out.Take());
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
