/*
 * Reads the strings of text operators from a page's content bytes, lets a dialog change them, and
 * writes the content back with the strings encoded anew. Both editing routines fix byte ranges,
 * collect string bodies with a scanner, turn them into text, cut the answer back into pieces and
 * store the rebuilt bytes. Two-byte and code-page fonts have their own routine, to which the other
 * one hands over. The font command first frames a run with a new text state, then uses the same
 * path to re-encode its strings.
 */
#include "edit/text/text_operator_editing.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "edit/objects/text_position.h"
#include "pdf/content/code_page.h"
#include "edit/text/cid_text_codes.h"
#include "edit/text/string_rewriting.h"
#include "edit/text/string_scanner.h"
#include "edit/text/text_unicode.h"
#include "foundation/number_text.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/text_showing.h"
#include "pdf/file/pdf_string.h"

#include <cmath>
#include <numbers>

namespace halvora {

namespace {

using Kind = StringScanner::Kind;
using Step = StringScanner::Step;
// Stands in for code 0 in the decoded strings; both write lambdas turn it back into a zero byte.
constexpr char16_t kZero = kDecodedZero;

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hex digits of a hex string's body in groups of `group` digits (an odd end counts as 0).
std::u16string HexCodes(const std::string& body, int group) {
    std::u16string out;
    uint32_t value = 0;
    int n = 0;
    for (const char ch : body) {
        const int d = HexDigit(static_cast<uint8_t>(ch));
        if (d < 0) continue;
        value = value * 16 + static_cast<uint32_t>(d);
        if (++n == group) {
            out += value == 0 ? kZero : static_cast<char16_t>(value);
            value = 0;
            n = 0;
        }
    }
    if (n > 0) {
        // Pads on the right, as PDF does for a missing last digit: with group 2, "414" gives 0x41
        // and then 4 * 16 = 0x40; with group 4, "41" gives 0x4100.
        for (; n < group; ++n) value *= 16;
        out += value == 0 ? kZero : static_cast<char16_t>(value);
    }
    return out;
}

std::u16string Latin1(const std::string& s) {
    std::u16string out;
    for (const char c : s) out += static_cast<char16_t>(static_cast<uint8_t>(c));
    return out;
}

// Byte ranges of the current page to work on: the given one, or with editall the operand and
// operator of every run of the page.
std::vector<std::pair<size_t, size_t>> Ranges(const DocumentState& doc, const TextEditArgs& a, int32_t page,
                                              size_t length) {
    std::vector<std::pair<size_t, size_t>> out;
    const auto add = [&](int64_t from, int64_t too) {
        // A start at or past the end drops the range, so empty content never reaches length - 1,
        // which would wrap around. An end past the content is cut: 90..120 in 100 bytes becomes
        // 90..99.
        if (from < 0 || too < from || static_cast<size_t>(from) >= length) return;
        out.emplace_back(static_cast<size_t>(from), std::min(static_cast<size_t>(too), length - 1));
    };
    if (!a.editall) {
        add(a.gfrom, a.gtoo);
        return out;
    }
    for (const ttext& t : doc.texte) {
        if (t.page == page && t.objtyp == kObjText) add(t.streampos, t.streamend);
    }
    return out;
}

// One string met in the ranges: its form and body bytes.
struct FoundString {
    Kind kind = Kind::Literal;
    std::string body;
};

std::vector<FoundString> CollectStrings(std::span<const uint8_t> content,
                                        const std::vector<std::pair<size_t, size_t>>& ranges) {
    std::vector<FoundString> out;
    for (const auto& [from, too] : ranges) {
        // A fresh scanner for each range, so a string cut off at the end of one cannot run on into
        // the next; having met no Closes, it is not collected.
        StringScanner scanner;
        std::string body;
        for (size_t p = from; p <= too; ++p) {
            const Step step = scanner.Feed(content[p]);
            if (step == Step::Opens) body.clear();
            if (step == Step::Inside) body += static_cast<char>(content[p]);
            if (step == Step::Closes) out.push_back({scanner.kind(), body});
        }
    }
    return out;
}

// The text before the first mark; the rest stays in text.
std::u16string NextPiece(std::u16string& text) {
    // Without a mark the whole text is the piece and text becomes empty, so "A↔B" yields "A", "B"
    // and then empty pieces for further strings.
    const size_t mark = text.find(kStringMark);
    std::u16string piece = text.substr(0, mark);
    text = mark == std::u16string::npos ? std::u16string() : text.substr(mark + 1);
    return piece;
}

std::u16string JoinWithMarks(const std::vector<std::u16string>& pieces) {
    std::u16string text;
    for (const std::u16string& p : pieces) text += p + kStringMark;
    while (!text.empty() && text.back() == kStringMark) text.pop_back();
    return text;
}

// Rebuilds the content: in the ranges every string is written anew by write(k) (k from 0).
std::vector<uint8_t> Rewrite(std::span<const uint8_t> content, const std::vector<std::pair<size_t, size_t>>& ranges,
                             const std::function<std::string(size_t, Kind)>& write) {
    ContentBuilder out;
    out.Reserve(content.size() + 64);
    size_t next = 0;
    size_t k = 0;
    for (const auto& [from, too] : ranges) {
        if (from < next) continue;  // overlapping ranges were rewritten once
        out.Append(content.subspan(next, from - next));
        StringScanner scanner;
        size_t opened = from;
        bool open = false;
        for (size_t p = from; p <= too; ++p) {
            const Step step = scanner.Feed(content[p]);
            // The opening byte is held back, because what follows decides its fate: Closes puts
            // the new string in its place, Dictionary gives back both angle brackets, and a range
            // end copies the bytes from opened on.
            if (step == Step::Opens) opened = p, open = true;
            if (step == Step::Outside) out.AppendContentByte(content[p]);
            if (step == Step::Dictionary) out.Append("<<"), open = false;
            if (step == Step::Closes) out.Append(write(k++, scanner.kind())), open = false;
        }
        // A string the range cuts off keeps its bytes.
        if (open) out.Append(content.subspan(opened, too + 1 - opened));
        next = too + 1;
    }
    out.Append(content.subspan(std::min(next, content.size())));
    return out.Take();
}

const TPDFFont* FontOf(DocumentState& doc, int32_t nr) {
    FontState& fs = doc.fontrecords;
    if (nr < 0 || static_cast<uint32_t>(nr) >= fs.fonts.count) return nullptr;
    fs.fonts.GetObject(static_cast<uint32_t>(nr));
    return &fs.fonts[static_cast<size_t>(nr)];
}

bool TwoByteOrCodePage(const TPDFFont* f) { return f != nullptr && (f->cidfont || f->fontcodepage > 0); }
// A composite font's codes are two bytes wide unless its embedded CMap declares only one-byte
// code space ranges (as the interpreter reads them).
bool TwoByteCodes(const TPDFFont* f) { return f != nullptr && f->cidfont && f->fontcodepage == 0 && !f->cmaponebyte; }

// The bytes must be stored before the page is interpreted, or the old content would be painted.
// With interpret false the caller interprets the page itself.
void Finish(DocumentState& doc, TPageRec& page, std::vector<uint8_t> bytes, int32_t n, bool interpret) {
    StoreContent(page, std::move(bytes));
    if (interpret) InterpretAndPaint(doc, n);
    SetStateToModified(doc);
}

void NoStrings(DocumentState& doc, const TextEditArgs& a) {
    if (!a.nochange && !a.searchandreplace) {
        doc.services().messages.show(MessageKind::Error, doc.translation.LanguageMessage(59));
    }
}

}  // namespace

// Decodes with fontnr and encodes with fontnr2; with editall no font takes part and the strings
// are raw codes. Here written is set only once new content is stored.
TextEditResult EditTextFromTo(DocumentState& doc, const TextEditArgs& a, const TextDialogs& dialogs) {
    TextEditResult result;
    if (!a.editall) {
        const TPDFFont* f = FontOf(doc, a.fontnr);
        if (f == nullptr) return result;
        if (a.zusammen && TwoByteOrCodePage(f)) return EditTextFromToDes(doc, a, dialogs);
    }
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (page == nullptr) return result;
    const std::span<const uint8_t> content = PageContent(*page);
    const auto ranges = Ranges(doc, a, n, content.size());
    std::vector<std::u16string> texts;
    for (const FoundString& s : CollectStrings(content, ranges)) {
        const std::u16string raw = Latin1(s.body);
        if (a.editall) {
            texts.push_back(s.kind == Kind::Hex ? HexCodes(s.body, 2) : konvertSlash(raw));
        } else {
            texts.push_back(s.kind == Kind::Hex ? MakeUpStr2tt2W(doc, a.fontnr, HexCodes(s.body, 2), false)
                                                : MakeUpStr2tt2(doc, a.fontnr, raw, 1, false));
        }
    }
    result.decodedtext = a.zusammen ? JoinWithMarks(texts) : std::u16string();
    if (texts.empty() || (a.zusammen && result.decodedtext.empty())) {
        NoStrings(doc, a);
        return result;
    }
    if (a.gettext) return result;
    // The new text of every string.
    std::u16string joined = result.decodedtext;
    // With nochange the strings pass on as read and are just encoded again for the target font.
    std::vector<std::u16string> changed = texts;
    if (!a.nochange && !a.delit) {
        if (a.zusammen) {
            const auto answer = dialogs.changetext ? dialogs.changetext(joined) : std::nullopt;
            if (!answer) return result;
            joined = *answer;
        } else {
            const auto answer = dialogs.grid ? dialogs.grid(texts) : std::nullopt;
            if (!answer) return result;
            changed = *answer;
        }
    }
    const TPDFFont* target = FontOf(doc, a.fontnr2);
    // The strings were read through a one-byte font, but the target needs the other encoder. The
    // answer is passed on as a ready dialog, so the user is not asked twice; the ranges are read
    // again there.
    if (a.zusammen && !a.editall && TwoByteOrCodePage(target)) {
        TextDialogs given;
        given.changetext = [joined](const std::u16string&) { return std::optional<std::u16string>(joined); };
        return EditTextFromToDes(doc, a, given);
    }
    // The new text is encoded in the font it is to be shown in.
    const int32_t encodefont = a.editall ? -1 : a.fontnr2;
    const auto write = [&](size_t k, Kind) {
        std::u16string text;
        // joined is used up piece by piece, so this relies on Rewrite calling it once per string,
        // in order. An answer with too few pieces or rows leaves the remaining strings empty;
        // surplus ones are dropped.
        if (!a.delit) text = a.zusammen ? NextPiece(joined) : (k < changed.size() ? changed[k] : std::u16string());
        const std::u16string body = DeMakeUpStrtt2tt2(doc, text, true, encodefont, false);
        std::string s = "(";
        // Each code becomes one byte, its low eight bits, and the zero mark becomes byte 0. A
        // string found in hex form is written as a literal here too.
        for (const char16_t c : body) s += static_cast<char>(c == kZero ? 0 : c & 0xFF);
        return s + ")";
    };
    Finish(doc, *page, Rewrite(content, ranges, write), n, a.interpretnew);
    result.written = true;
    return result;
}

// Reading and writing take their code width separately, from fontnr and fontnr2, so a run can move
// between a one-byte and a two-byte font.
TextEditResult EditTextFromToDes(DocumentState& doc, const TextEditArgs& a, const TextDialogs& dialogs) {
    TextEditResult result;
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return result;
    const TPDFFont* f = FontOf(doc, a.fontnr);
    const bool twobyte = TwoByteCodes(f);
    TPageRec* page = PageToEdit(doc, n);
    if (page == nullptr) return result;
    const std::span<const uint8_t> content = PageContent(*page);
    TextEditArgs range = a;
    range.editall = false;
    const auto ranges = Ranges(doc, range, n, content.size());
    bool hexmet = false;
    std::vector<std::u16string> texts;
    for (const FoundString& s : CollectStrings(content, ranges)) {
        if (s.kind == Kind::Hex) {
            hexmet = true;
            texts.push_back(HexCodes(s.body, twobyte ? 4 : 2));
            continue;
        }
        const std::u16string bytes = konvertSlash(Latin1(s.body));
        std::u16string codes;
        // Two-byte codes have the high byte first: 0x01, 0x41 gives 0x0141. A lone last byte is
        // the high half with 0 below it, so 0x41 gives 0x4100.
        for (size_t i = 0; i < bytes.size(); i += twobyte ? 2 : 1) {
            const uint32_t hi = bytes[i] == kZero ? 0 : bytes[i] & 0xFF;
            const uint32_t lo = i + 1 < bytes.size() && bytes[i + 1] != kZero ? bytes[i + 1] & 0xFF : 0;
            const uint32_t v = twobyte ? (hi << 8 | lo) : hi;
            codes += v == 0 ? kZero : static_cast<char16_t>(v);
        }
        texts.push_back(codes);
    }
    std::u16string text = JoinWithMarks(texts);
    if (text.empty()) {
        NoStrings(doc, a);
        return result;
    }
    if (f != nullptr && f->fontcodepage > 0) text = ConvertCodePageText(text, f->fontcodepage);
    if (f != nullptr && f->hastounicode) text = ProcessToUnicode(f, text);
    if (ReadsCidTexts(f)) text = CidCodesToText(*f, text, kStringMark);
    result.decodedtext = text;
    if (a.gettext) return result;
    if (!a.nochange) {
        const auto answer = dialogs.changetext ? dialogs.changetext(text) : std::nullopt;
        if (!answer) return result;
        text = *answer;
    }
    const TPDFFont* target = FontOf(doc, a.fontnr2);
    const bool twobyte2 = TwoByteCodes(target);
    if (target != nullptr && target->fontcodepage > 0) {
        text = UnicodeToCodePageBytes(text, target->fontcodepage);
    } else if (target != nullptr && target->hastounicode) {
        text = ProcessFROMUnicode(target, text);
    } else if (ReadsCidTexts(target)) {
        // A character the font has no CID for is not written as some other glyph.
        std::optional<std::u16string> cids = TextToCidCodes(*target, text, kStringMark);
        // Nothing has been stored yet, so the page keeps its old strings and written stays false.
        if (!cids) return result;
        text = std::move(*cids);
    }
    const auto write = [&](size_t, Kind) {
        std::u16string piece = a.delit ? std::u16string() : NextPiece(text);
        // One hex string among those read makes all of them hex. Deleting leaves empty strings,
        // "<>" or "()", in place, so the operators keep their operands.
        std::string s(1, hexmet ? '<' : '(');
        for (const char16_t c : piece) {
            const uint32_t v = c == kZero ? 0 : c;
            if (hexmet) {
                char buffer[8];
                // The mask keeps one-byte output at exactly two digits: 0x0141 would otherwise
                // print as 141 and shift the digits after it. As a two-byte code it prints as
                // 0141.
                std::snprintf(buffer, sizeof buffer, twobyte2 ? "%04X" : "%02X", twobyte2 ? v : v & 0xFF);
                s += buffer;
            } else {
                if (twobyte2) AppendLiteralByte(s, static_cast<uint8_t>(v >> 8));
                AppendLiteralByte(s, static_cast<uint8_t>(v & 0xFF));
            }
        }
        return s + (hexmet ? ">" : ")");
    };
    Finish(doc, *page, Rewrite(content, ranges, write), n, a.interpretnew);
    result.written = true;
    return result;
}

bool EditTextsBtnClick(DocumentState& doc, const TextDialogs& dialogs) {
    const int32_t n = CurrentPageNumber(doc);
    if (n < 1 || static_cast<uint32_t>(n) > doc.pages.count) return false;
    TextEditArgs a;
    a.editall = true;
    return EditTextFromTo(doc, a, dialogs).written;
}

bool EditTextFont(DocumentState& doc, const ttext& t, const FontDialogValues& v) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n, false);
    if (page == nullptr || !t.textobj || t.page != n) return false;
    const TMatrixx m = t.matrix0;
    const double rad = v.angle * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // The rotation is applied in front of the run's own matrix. For an identity matrix and 90
    // degrees this gives 0 1 -1 0, a counter-clockwise quarter turn.
    const double a1 = c * m[0] + s * m[2], b1 = c * m[1] + s * m[3];
    const double c1 = c * m[2] - s * m[0], d1 = c * m[3] - s * m[1];
    const double tx = std::tan(v.skewx * std::numbers::pi / 180.0), ty = std::tan(v.skewy * std::numbers::pi / 180.0);
    const double k = v.sizepercent / 100.0;
    // Each row takes a share of the other one as it was before skewing, hence the separate a1 to
    // d1. Identity with skewx 45 and 150 percent gives 1.5 1.5 0 1.5.
    const double a2 = (a1 + tx * c1) * k, b2 = (b1 + tx * d1) * k, c2 = (c1 + ty * a1) * k, d2 = (d1 + ty * b1) * k;
    const float size = t.fsizeisnegativ ? -t.textobj->fsizeTf : t.textobj->fsizeTf;
    const auto N = [](double x) { return FloatToStrFixed18(static_cast<float>(x)); };
    const float start = RunStart(t);
    const std::string font = v.resname.empty() ? "/Arial" : v.resname;
    // ET has to precede q, which PDF does not allow inside a text object. The new origin lies
    // start units along the old baseline: with start 10, m[0] 2 and m[4] 50, x is 70.
    const std::string prefix = " ET q BT " + N(a2) + " " + N(b2) + " " + N(c2) + " " + N(d2) + " " +
                               N(start * m[0] + m[4]) + " " + N(start * m[1] + m[5]) + " Tm\r" + N(v.charspace) +
                               " Tc\r" + N(v.wordspace) + " Tw\r" + N(v.scale) + " Tz\r0 TL\r" +
                               getColorCommand(doc, v.colour, false) + "\r" + font + " " + N(size) + " Tf\r";
    // Q brings back the font, spacing and colour from before the prefix, but the text matrix does
    // not outlive ET and is set again. The empty string with its number then moves the pen for the
    // text that follows.
    const std::string suffix = " ET Q BT " + N(m[0]) + " " + N(m[1]) + " " + N(m[2]) + " " + N(m[3]) + " " + N(m[4]) +
                               " " + N(m[5]) + " Tm\r[()" + N(RestoreJump(t)) + "]TJ\r";
    const int32_t from = t.streampos, too = t.streamend2;
    const std::span<const uint8_t> old = PageContent(*page);
    if (from < 0 || too < from || static_cast<size_t>(too) > old.size()) return false;
    const int32_t fontnr = t.fontnr, end = t.streamend;
    StoreContent(*page, WithInsertions(old, {{from, 0, prefix}, {too, 1, suffix}}));
    TextEditArgs a;
    // The prefix now lies in front of the run, so both ends move: 100..140 with a prefix of 120
    // bytes becomes 220..260. Without the shift the scanner would read the inserted operators.
    a.gfrom = from + static_cast<int32_t>(prefix.size());
    a.gtoo = end + static_cast<int32_t>(prefix.size());
    a.fontnr = fontnr;
    a.fontnr2 = v.fontnr2;
    a.zusammen = true;
    // The page is interpreted once, below, instead of also inside the call. That happens whether
    // or not strings were re-encoded, since the frame is already stored.
    a.interpretnew = false;
    a.nochange = true;
    EditTextFromTo(doc, a, {});
    InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    return true;
}

}  // namespace halvora
