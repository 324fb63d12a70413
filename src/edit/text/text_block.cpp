/*
 * Turns the runs of a text block into tagged text for a dialog and turns the edited text back into
 * page content. EditTextBlock drives the path: it checks the range and records, has BuildBlockText
 * make the lines, parses the answer with ReadBlockText, and splices the output of
 * BlockContentLines over the old bytes. Builder and reader both start from a default
 * BlockTagState, which is why unchanged values need no tag. The page is read again at the end, so
 * record indexes and offsets held from before the edit no longer apply.
 */
#include "edit/text/text_block.h"

#include "pdf/content/colour_command.h"
#include "pdf/content/content_splice.h"
#include "pdf/content/code_page.h"
#include "edit/text/new_font.h"
#include "edit/text/text_unicode.h"
#include "foundation/number_text.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/modified_state.h"
#include "pdf/content/char_code.h"
#include "pdf/file/pdf_string.h"
#include "pdf/writer/pdf_string_encoders.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <numbers>

namespace halvora {

namespace {

// Where StrToFloatChecked was called from, in its error text.
constexpr int kTagValueSite = 1104;

std::u16string Num(float v) { return Latin1ToUtf16(FloatToStrPlain(v)); }

// The sign is tested first, because a negative number cast to unsigned would become a huge index.
bool ValidFont(const DocumentState& doc, int32_t fontnr) {
    return fontnr >= 0 && static_cast<uint32_t>(fontnr) < doc.fontrecords.fonts.count;
}

// The line a run stands on: the bottom of its box.
float LinePosition(const ttext& t) { return t.yp - t.hoch; }

// The bound lies below the largest float (about 3.4e38), so the narrowing cast is always defined.
// Infinity and NaN are refused along with text that does not convert.
std::optional<float> RealValue(const std::u16string& value) {
    try {
        const double v = StrToFloatChecked(ToUtf8(value), kTagValueSite);
        if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return std::nullopt;
        return static_cast<float>(v);
    } catch (const StrToFloatError&) {
        return std::nullopt;
    }
}

// Surrounding spaces are allowed, but the rest must be one whole decimal number: "255 0" and "+5"
// are refused. Negative values down to INT32_MIN pass and keep their bit pattern, so "-1" becomes
// 0xFFFFFFFF.
std::optional<uint32_t> IntegerValue(const std::u16string& value) {
    std::string s = ToUtf8(value);
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    s = s.substr(first, last - first + 1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// Changes one field of the state. "x" and "y" set a position, while "deltax" and "deltay" move
// from the current one. A positive deltay goes down the page: y 700 with "<deltay:14>" gives 686.
// The font name is taken as typed and is resolved only when the content is written.
void ApplyTag(BlockTagState& st, const std::u16string& name, const std::u16string& value) {
    if (name == u"fon") {
        st.font = value;
        return;
    }
    if (name == u"col") {
        if (const auto v = IntegerValue(value)) st.colour = *v;
        return;
    }
    // The delta names get a target too, although they are applied separately below. A null target
    // therefore means an unknown name, which is dropped before its value is converted.
    float* target = nullptr;
    if (name == u"deltax" || name == u"x") target = &st.x;
    if (name == u"deltay" || name == u"y") target = &st.y;
    if (name == u"siz") target = &st.size;
    if (name == u"rot") target = &st.rot;
    if (target == nullptr) return;
    const std::optional<float> v = RealValue(value);
    if (!v) return;
    if (name == u"deltax") {
        st.x += *v;
    } else if (name == u"deltay") {
        st.y -= *v;
    } else {
        *target = *v;
    }
}

// The font a block names on page index pageindex: a per-page name of that page, a name of a
// font usable on all pages, or the own name of a font without per-page names; the last match
// in the list wins. -1 when none matches.
int32_t BlockFont(const DocumentState& doc, const std::u16string& name, int32_t pageindex) {
    int32_t found = -1;
    const auto& fonts = doc.fontrecords.fonts;
    for (uint32_t i = 0; i < fonts.count; ++i) {
        const TPDFFont& f = fonts[i];
        bool match = f.resnames.count == 0 && f.resname == name;
        if (f.newfont && f.resname == name) match = true;
        for (uint32_t j = 0; j < f.resnames.count && !match; ++j) {
            if (f.resnames[j] != name) continue;
            // A per-page name counts only on the page stored at the same index of respages; a name
            // without such an entry matches only for a new font, which is usable on every page.
            if (f.newfont || (j < f.respages.count && f.respages[j] == pageindex)) match = true;
        }
        if (match) found = static_cast<int32_t>(i);
    }
    return found;
}

// A name token: "/" and the name's characters, those outside 33 .. 126, the delimiters and "#"
// written as "#" and two hexadecimal digits, so that no text can end the token.
std::string NameToken(std::u16string_view name) {
    // The leading slash is optional in the input. It is removed here because the loop would
    // otherwise escape it as "#2F".
    if (!name.empty() && name.front() == u'/') name.remove_prefix(1);
    std::string out = "/";
    const std::string bytes = ToUtf8(name);
    static constexpr std::string_view kDelimiters = "()<>[]{}/%#";
    for (const char ch : bytes) {
        // The unsigned value is needed for the range test and the table indexes, since char may be
        // signed. "My Font" becomes "/My#20Font", and a character beyond ASCII is escaped byte by
        // byte from its UTF-8 form.
        const auto b = static_cast<uint8_t>(ch);
        if (b < 33 || b > 126 || kDelimiters.find(ch) != std::string_view::npos) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '#';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The string operand and operator of a run's text in font f.
std::string ShowText(const TPDFFont& f, const std::u16string& text) {
    if (f.cidfont) {
        const std::u16string codes = ProcessFROMUnicode(&f, text);
        // Text that yields no codes still gets an empty string operand, because Tj must have one.
        if (codes.empty()) return "() Tj";
        std::string hex;
        for (const char16_t c : EncodePDFStringHex(codes)) hex += static_cast<char>(c);
        return "<" + hex + "> Tj";
    }
    std::string bytes;
    if (f.fontcodepage > 0) {
        bytes = Utf16ToLatin1(UnicodeToCodePageBytes(text, f.fontcodepage));
    } else {
        for (const char16_t c : UnicodeToCodes(&f, text)) bytes += c > 255 ? '?' : static_cast<char>(c == 0xFFFF ? 0 : c);
    }
    return "(" + EscapeLiteralA(bytes) + ") Tj";
}

// An empty string is blank as well, so "<fon:>" leads to the default font name in
// BlockContentLines.
bool Blank(const std::u16string& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
}

}  // namespace

std::vector<std::u16string> BuildBlockText(DocumentState& doc, int32_t fobj, int32_t tobj) {
    std::vector<std::u16string> lines;
    // The last run is record tobj - 2. An empty or out-of-range span gives no lines, and fobj of
    // at least 1 makes the index casts below valid.
    if (fobj < 1 || tobj - 2 < fobj || static_cast<uint32_t>(tobj - 2) >= doc.texte.count) return lines;
    std::vector<size_t> order;
    for (auto i = static_cast<size_t>(fobj); i <= static_cast<size_t>(tobj - 2); ++i) {
        if (doc.texte[i].objtyp == kObjText && doc.texte[i].textobj) order.push_back(i);
    }
    // The first run keeps its place; the others by line from the top, then from the left.
    if (order.size() > 2) {
        std::stable_sort(order.begin() + 1, order.end(), [&doc](size_t a, size_t b) {
            const ttext& ta = doc.texte[a];
            const ttext& tb = doc.texte[b];
            if (LinePosition(ta) != LinePosition(tb)) return LinePosition(ta) > LinePosition(tb);
            return ta.xp < tb.xp;
        });
    }
    BlockTagState st;
    for (const size_t i : order) {
        const ttext& t = doc.texte[i];
        const bool valid = ValidFont(doc, t.fontnr);
        // A run with an invalid font number is labelled /Arial, and its raw codes are shown
        // further down, as there is no font to decode them with.
        const std::u16string font = valid ? doc.fontrecords.fonts[static_cast<size_t>(t.fontnr)].resname : u"/Arial";
        const float line = LinePosition(t);
        std::u16string tags;
        if (t.xp != st.x) tags += u"<deltax:" + Num(t.xp - st.x) + u">";
        if (line != st.y) tags += u"<deltay:" + Num(st.y - line) + u">";
        if (font != st.font) tags += u"<fon:" + font + u">";
        if (t.fsize != st.size) tags += u"<siz:" + Num(t.fsize) + u">";
        if (t.col2 != st.colour) tags += u"<col:" + Latin1ToUtf16(std::to_string(t.col2)) + u">";
        if (t.alpha != st.rot) tags += u"<rot:" + Num(t.alpha) + u">";
        if (!tags.empty()) lines.push_back(tags);
        const std::u16string& codes = t.textobj->codetext;
        lines.push_back(valid ? MakeUpStr2tt2W(doc, t.fontnr, codes, false) : codes);
        // The state takes the start of this run, not its end, so the next deltax is measured from
        // start to start.
        st.x = t.xp;
        st.y = line;
        st.font = font;
        st.size = t.fsize;
        st.colour = t.col2;
        st.rot = t.alpha;
    }
    return lines;
}

// Walks the text once, switching between plain text, tag name and tag value. The state carries
// over from run to run and is not advanced by the text itself: "<x:10>A<y:5>B" gives A at (10, 0)
// and B at (10, 5).
std::vector<BlockRun> ReadBlockText(std::u16string_view text) {
    enum class Mode { Text, Name, Value };
    std::vector<BlockRun> runs;
    BlockTagState st;
    std::u16string run, name, value;
    Mode mode = Mode::Text;
    // The run is stored with a copy of the state before the coming tag can change it. Empty runs
    // are skipped, so several tags in a row produce nothing by themselves.
    auto flush = [&] {
        if (!run.empty()) runs.push_back({run, st});
        run.clear();
    };
    for (const char16_t c : text) {
        // Line ends separate nothing: lines without a tag between them are one run.
        if (c == u'\r' || c == u'\n') continue;
        switch (mode) {
            case Mode::Text:
                if (c == u'<') {
                    flush();
                    name.clear();
                    mode = Mode::Name;
                } else {
                    run += c;
                }
                break;
            case Mode::Name:
                if (c == u':') {
                    value.clear();
                    mode = Mode::Value;
                } else {
                    name += c;
                }
                break;
            case Mode::Value:
                if (c == u'>') {
                    ApplyTag(st, name, value);
                    mode = Mode::Text;
                } else {
                    value += c;
                }
                break;
        }
    }
    // The last run has no tag after it to end it. A tag still open at the end of the text is
    // dropped without effect.
    flush();
    return runs;
}

std::vector<std::string> BlockContentLines(DocumentState& doc, const std::vector<BlockRun>& runs, int32_t pagenr,
                                           float scale, std::vector<std::u16string>& missing) {
    if (scale == 0 || !std::isfinite(scale)) scale = 1;
    std::vector<std::string> lines = {"BT"};
    for (const BlockRun& r : runs) {
        const BlockTagState& st = r.state;
        const std::u16string name = Blank(st.font) ? u"/Arial" : st.font;
        // The page number is 1-based here, while respages holds 0-based page indexes.
        int32_t nr = BlockFont(doc, name, pagenr - 1);
        const bool found = nr >= 0;
        if (!found) {
            // The page has no such font: the run is written in the default font for new text,
            // so that the content never names a resource the page lacks.
            if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
            nr = AddNewFontNow(doc);
        }
        // No usable font came back, so the run is left out. The references below are taken only
        // after AddNewFontNow, which may have added to the font list.
        if (!ValidFont(doc, nr)) continue;
        const TPDFFont& named = doc.fontrecords.fonts[static_cast<size_t>(nr)];
        // A name that was found is written as typed, since it may be a per-page name that differs
        // from the record's own resname.
        const std::u16string& written = found ? name : named.resname;
        float factor = named.bboxheight;
        if (factor == 0 || !std::isfinite(factor)) factor = 1;
        int32_t enc = nr;
        // Tf names the font itself, but a borrowed font's text is encoded through the font it was
        // borrowed from.
        if (named.borrowed && ValidFont(doc, named.borrowedfrom)) enc = named.borrowedfrom;
        const TPDFFont& encoding = doc.fontrecords.fonts[static_cast<size_t>(enc)];
        // Divides out the scaling that will be applied on drawing: size 12 with factor 1 and scale
        // 2 writes 6. Both divisors were replaced by 1 above if zero or not finite.
        lines.push_back(NameToken(written) + " " + FloatToStrPlain(st.size / factor / scale) + " " + " Tf");
        const double a = static_cast<double>(st.rot) * std::numbers::pi / 180.0;
        const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // Tm sets the whole text matrix rather than adding to it, so each run stands at its own
        // absolute position whatever the run before did. A rotation of 30 degrees writes about
        // "0.866 0.5 -0.5 0.866" before x and y.
        lines.push_back(FloatToStrPlain(c) + " " + FloatToStrPlain(s) + " " + FloatToStrPlain(-s) + " " +
                        FloatToStrPlain(c) + " " + FloatToStrPlain(st.x) + " " + FloatToStrPlain(st.y) + " " + " Tm");
        lines.push_back(getColorCommand(doc, st.colour, false));
        lines.push_back(ShowText(encoding, r.text));
    }
    lines.push_back("ET");
    return lines;
}

bool EditTextBlock(DocumentState& doc, int32_t from, int32_t too, int32_t fobj, int32_t tobj,
                   const BlockTextDialog& dialog) {
    const int32_t n = CurrentPageNumber(doc);
    TPageRec* page = PageToEdit(doc, n);
    if (page == nullptr) return false;
    const auto size = static_cast<int32_t>(PageContent(*page).size());
    // The end marker's offset may lie one past the last byte when "ET" ends the content.
    too = std::min(too, size - 1);
    if (from < 0 || too < from || fobj < 1 || tobj - 2 < fobj ||
        static_cast<uint32_t>(tobj - 2) >= doc.texte.count)
        return false;
    const ttext& bt = doc.texte[static_cast<size_t>(fobj - 1)];
    // The first and last records must both belong to the current page, because from and too are
    // offsets into that page's content.
    if (bt.page != n || doc.texte[static_cast<size_t>(tobj - 2)].page != n) return false;
    // The scale is copied out now, before the dialog runs and the page is read again. A record
    // that is no BT marker, or one with a zero height, counts as scale 1.
    const float scale = bt.objtyp != kObjBeginText || bt.yh == 0 ? 1 : bt.yh;
    // Without a dialog function the call ends like a cancelled one, before the content is touched.
    const std::optional<std::u16string> edited = dialog ? dialog(BuildBlockText(doc, fobj, tobj)) : std::nullopt;
    if (!edited) return false;

    std::vector<std::u16string> missing;
    const std::vector<std::string> lines = BlockContentLines(doc, ReadBlockText(*edited), n, scale, missing);
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    // The page is fetched again because the dialog has run and a font may have been added since
    // the first pointer was taken.
    page = PageToEdit(doc, n);
    if (page == nullptr) return false;
    // Both ends are inclusive. Text edited down to nothing still leaves an empty BT and ET pair in
    // place of the block.
    StoreContent(*page, WithReplacements(PageContent(*page), {{from, too, text}}));
    InterpretAndPaint(doc, n);
    SetStateToModified(doc);
    // The warnings come last, when the new content is already stored and painted.
    for (const std::u16string& name : missing) {
        doc.services().messages.show(MessageKind::Warning, doc.translation.LanguageMessage(165) + u" " + name);
    }
    return true;
}

}  // namespace halvora
