// The key table of an annotation dictionary: each entry's effect on the record.
#include "annotations/comment_entries.h"

#include "annotations/action_scripts.h"
#include "annotations/annotation_values.h"
#include "foundation/string_routines.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"

#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halvora {

namespace {

// Turns the entries of one annotation dictionary into fields of a record, one entry per call of
// ReadCommentEntry. That function handles /V, /T and /Kids itself and sends other keys through the
// table in Rows(), whose readers write to ctx.c. All entries but those three also have their bytes
// added to ctx.withoutkids, and keys without a row go to ctx.rest too. Coordinates become inches
// measured down from the page top, so ctx.top must be set before /Rect, /L, /InkList, /Vertices or
// /QuadPoints is read.
const std::string& Tok(const TDirEntry& e, size_t n) { return EntryToken(e, n); }

float InchX(double x) { return static_cast<float>(x / 72.0); }
// PDF y grows upwards and the record's y downwards: with top 792, a y of 720 becomes 1.0 inch.
float InchY(const CommentReadContext& ctx, double y) { return static_cast<float>((ctx.top - y) / 72.0); }

// A colour array of /C or /IC: one number grey, three RGB, four CMYK; other lengths set nothing.
std::optional<uint32_t> ColourArray(DocumentState& doc, const TDirEntry& e) {
    // An array given by reference stops here too, as its first value token is an object number.
    if (Tok(e, 1) != "[") return std::nullopt;
    std::vector<double> v;
    // The end of the tokens closes the array as well as "]" does, so a missing bracket loses no
    // colour.
    for (size_t i = 2; i < e.tokens.size() && e.tokens[i] != "]"; ++i) {
        const auto n = NumberOf(e.tokens[i]);
        // One unreadable component drops the whole colour, since the count of numbers picks the
        // colour space.
        if (!n) return std::nullopt;
        v.push_back(*n);
    }
    auto b = [](double c) { return ComponentByte(c, false); };
    switch (v.size()) {
        case 1: return RgbColour(b(v[0]), b(v[0]), b(v[0]));
        case 3: return RgbColour(b(v[0]), b(v[1]), b(v[2]));
        case 4: {
            uint8_t r = 0, g = 0, bl = 0;
            doc.colour.CMYKTORGB(b(v[0]), b(v[1]), b(v[2]), b(v[3]), r, g, bl);
            return RgbColour(r, g, bl);
        }
        // An empty array, /C [], ends here, so the caller leaves the colour and its present flag
        // alone.
        default: return std::nullopt;
    }
}

// Takes a reference, an array or a direct token. Where vraw is stored, vrawshown gets the text
// shown for it at that moment: the raw form stands for the value only as long as text still equals
// vrawshown, which ChosenValues checks.
void ReadValue(CommentReadContext& ctx, const TDirEntry& e) {
    TComment& c = ctx.c;
    if (IsReferenceEntry(e)) {
        FileBuffer& fb = ctx.doc.fb;
        if (const auto at = ObjectPosition(ctx.doc, e.tokens[1], e.tokens[2])) {
            // The referenced object is read through the same lexer the dictionary comes from, so
            // its position is put back before anything else is read.
            const int32_t saved = fb.GetLexPos();
            fb.SetLexPos(*at);
            const std::string token = fb.ReadToken();
            fb.SetLexPos(saved);
            // "<<" needs its own test because it begins with "<" just as a hexadecimal string
            // does; the empty test must come before token[0].
            if (token.empty() || token == "<<" || (token[0] != '(' && token[0] != '<')) {
                // Not a text (a signature's dictionary, a name): no text, the reference is kept.
                c.text.clear();
                c.texts.Edit().vraw = Latin1ToUtf16(e.tokens[1] + " " + e.tokens[2] + " R");
                c.texts.Edit().vrawshown = c.text;
            } else {
                c.text = DecodeTextString(token);
            }
        }
    } else if (Tok(e, 1) == "[") {
        // Several choices: the first one is shown, the array itself is kept.
        std::u16string raw;
        // Each token is followed by one blank, so the raw text starts with "[ ", the prefix
        // ChosenValues looks for: [(A)(B)] becomes "[ (A) (B) ] ".
        for (size_t i = 1; i < e.tokens.size(); ++i) raw += Latin1ToUtf16(e.tokens[i]) + u" ";
        // The key and the two brackets make three tokens, so a first choice exists only from four
        // on; /V [] shows an empty text.
        c.text = e.tokens.size() > 3 ? DecodeTextString(Tok(e, 2)) : std::u16string();
        c.texts.Edit().vraw = std::move(raw);
        c.texts.Edit().vrawshown = c.text;
    } else {
        const std::string& token = Tok(e, 1);
        c.text = DecodeTextString(token);
        // A value nobody changes is written back as the file has it.
        if (!token.empty() && (token[0] == '(' || token[0] == '<')) {
            c.texts.Edit().vraw = Latin1ToUtf16(token);
            c.texts.Edit().vrawshown = c.text;
        }
    }
    // Set even when the reference led nowhere: the record then counts as having its own value and
    // the search up the tree stops at it.
    c.textsetted = true;
}

// Expects the key, "[", three tokens for each kid and "]". Two kids make n = 9 and (9 - 3) / 3 =
// 2; kid k has its object at 3k - 1, its generation at 3k and its "R" at 3k + 1, so the second
// uses tokens 5, 6 and 7.
void ReadKids(TComment& c, const TDirEntry& e) {
    if (Tok(e, 1) != "[") return;
    const size_t n = e.tokens.size();
    if (n >= 3) ReserveExactly(EditLists(c).ckids, (n - 3) / 3);
    // n is unsigned, so n >= 3 is tested before n - 3 can wrap round to a huge count.
    for (size_t k = 1; n >= 3 && k <= (n - 3) / 3; ++k) {
        if (e.tokens[3 * k + 1] != "R") continue;
        const auto obj = IntegerOf(e.tokens[3 * k - 1]);
        const auto gen = IntegerOf(e.tokens[3 * k]);
        if (!obj || !gen) continue;
        TComKid* kid = EditLists(c).ckids.Add();
        kid->obj = *obj;
        kid->gen = *gen;
    }
}

void ReadRect(CommentReadContext& ctx, const TDirEntry& e) {
    if (Tok(e, 1) != "[") return;
    // All four numbers or none: a damaged rectangle leaves the record's as it was.
    const auto a = NumberOf(Tok(e, 2)), b = NumberOf(Tok(e, 3)), c = NumberOf(Tok(e, 4)), d = NumberOf(Tok(e, 5));
    if (!a || !b || !c || !d) return;
    TComment& r = ctx.c;
    r.x1 = InchX(*a);
    r.x2 = InchX(*c);
    // The larger PDF y is the upper edge and so gives y1. With top 792, [72 700 144 720] becomes
    // x1 = 1, x2 = 2, y1 = 1 and y2 = 1.28 inches.
    r.y1 = InchY(ctx, *d);
    r.y2 = InchY(ctx, *b);
    // A file may name any two opposite corners; after the swaps x1 <= x2 and y1 <= y2 hold.
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    r.rectraw = BlankSeparatedText(e);
    // Taken after the swaps, so it equals the four fields exactly until one of them is changed.
    r.rectread = {r.x1, r.y1, r.x2, r.y2};
}

void ReadLine(CommentReadContext& ctx, const TDirEntry& e) {
    // Seven tokens are the key, both brackets and four numbers.
    if (e.tokens.size() < 7 || Tok(e, 1) != "[") return;
    const auto a = NumberOf(Tok(e, 2)), b = NumberOf(Tok(e, 3)), c = NumberOf(Tok(e, 4)), d = NumberOf(Tok(e, 5));
    if (!a || !b || !c || !d) return;
    // The end points keep the file's order, unlike the corners in ReadRect, as a line has a start
    // and an end.
    ctx.c.lline = {InchX(*a), InchY(ctx, *b), InchX(*c), InchY(ctx, *d)};
}

// Serves both /InkList and /Vertices. Brackets at any depth are skipped, so the points of nested
// arrays end up in one flat list. The list is emptied first, which ReserveExactly also needs, as
// it does nothing on a filled list.
void ReadInk(CommentReadContext& ctx, const TDirEntry& e) {
    TComment& c = ctx.c;
    EditLists(c).ink.Clear();
    const size_t n = e.tokens.size();
    // An upper bound, since the key and the brackets are counted too: [[1 2 3 4]] has nine tokens,
    // giving room for four points, of which two are used.
    ReserveExactly(EditLists(c).ink, n / 2);
    for (size_t i = 1; i < n;) {
        const std::string& t = e.tokens[i];
        if (t == "[" || t == "]") {
            ++i;
            continue;
        }
        const auto x = NumberOf(t);
        const auto y = NumberOf(Tok(e, i + 1));
        if (x && y) {
            TInkPoint* p = EditLists(c).ink.Add();
            p->x = InchX(*x);
            p->y = InchY(ctx, *y);
        }
        // Steps over both tokens even when the pair was unreadable, so that later numbers keep
        // their x and y roles.
        i += 2;
    }
}

void ReadQuads(CommentReadContext& ctx, const TDirEntry& e) {
    if (Tok(e, 1) != "[") return;
    const size_t n = e.tokens.size();
    // Read whole first: the list then holds just its quadrilaterals.
    std::vector<TTextMark> read;
    // i + 8 <= n ensures that eight tokens are there. One quadrilateral has n = 11: i = 2 passes,
    // and the next i = 10 fails.
    for (size_t i = 2; i + 8 <= n && e.tokens[i] != "]"; i += 8) {
        float v[8];
        bool numbers = true;
        for (size_t k = 0; k < 8 && numbers; ++k) {
            const auto num = NumberOf(e.tokens[i + k]);
            numbers = num.has_value();
            if (numbers) v[k] = k % 2 == 0 ? InchX(*num) : InchY(ctx, *num);
        }
        // A bad number ends the reading, but the quadrilaterals completed before it are kept.
        if (!numbers) break;
        read.push_back(TTextMark{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    }
    ReserveExactly(ctx.c.quads, read.size());
    for (const TTextMark& q : read) *ctx.c.quads.Add() = q;
}

void ReadParent(CommentReadContext& ctx, const TDirEntry& e) {
    TComment& c = ctx.c;
    // The first usable /Parent wins; a later one is ignored.
    if (c.parentsetted || !IsReferenceEntry(e)) return;
    const auto obj = IntegerOf(e.tokens[1]);
    const auto gen = IntegerOf(e.tokens[2]);
    if (!obj || !gen) return;
    c.parentobj = *obj;
    // parentobj is already stored here, but parentsetted stays false, so the link searches do not
    // follow it.
    if (*obj == ctx.doc.catalog.pagesobj) return;  // a page's /Parent, not a field's
    c.parentgen = *gen;
    c.parentsetted = true;
    ctx.parent = std::make_pair(*obj, *gen);
}

void ReadDate(TComment& c, const TDirEntry& e) {
    if (e.tokens.size() < 2) return;
    if (const auto d = PdfDateToDateTime(InterPretString(e.tokens[1]))) c.date = *d;
}

// Leaves the field as it was when the token is no integer, whereas the /Ff row falls back to 0.
void SetInteger(int32_t& field, const TDirEntry& e) {
    if (const auto v = IntegerOf(Tok(e, 1))) field = *v;
}

using EntryReader = std::function<void(CommentReadContext&, const TDirEntry&)>;

// The rows from /DA down; /V, /T and /Kids are read before them and kept out of dirwokids.
const std::unordered_map<std::string_view, EntryReader>& Rows() {
    // Built once, on the first call. The keys are views of string literals, which last as long as
    // the program, so a new key must be a literal too.
    static const std::unordered_map<std::string_view, EntryReader> rows = {
        {"/DA", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().dastring = BlankSeparatedText(e); }},
        {"/DR", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().drstring = BlankSeparatedText(e); }},
        {"/MK", [](CommentReadContext& x, const TDirEntry& e) { ReadAppearanceCharacteristics(x.doc, x.c, e); }},
        {"/FT", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().formtype = Latin1ToUtf16(Tok(e, 1)); }},
        {"/Opt", [](CommentReadContext& x, const TDirEntry& e) { ReadOptions(x.doc, x.c, e); }},
        {"/OH", [](CommentReadContext& x, const TDirEntry& e) { SetInteger(x.c.oh, e); }},
        {"/F", [](CommentReadContext& x, const TDirEntry& e) { SetInteger(x.c.flags, e); }},
        {"/Q", [](CommentReadContext& x, const TDirEntry& e) { SetInteger(x.c.quadding, e); }},
        {"/Ff", [](CommentReadContext& x, const TDirEntry& e) { x.c.ffflags = IntegerOf(Tok(e, 1)).value_or(0); }},
        {"/Name",
         [](CommentReadContext& x, const TDirEntry& e) {
             // A negative number means no known icon, and the record keeps the name it had.
             if (const int32_t n = IconNameNumber(Tok(e, 1)); n >= 0) x.c.name = n;
         }},
        {"/Subtype",
         [](CommentReadContext& x, const TDirEntry& e) {
             // A /C read before /Subtype /Widget stays: the border colour of the widget is kept.
             x.c.subtype = Latin1ToUtf16(Tok(e, 1));
             x.c.kind = SubtypeNumber(Tok(e, 1));
         }},
        {"/CA",
         [](CommentReadContext& x, const TDirEntry& e) {
             if (e.tokens.size() > 1) {
                 if (const auto v = NumberOf(e.tokens[1])) {
                     x.c.caalpha = static_cast<float>(*v);
                     x.c.caalphapresent = true;
                 }
             }
             // The one row that also adds its entry to rest, even though caalpha holds the number.
             x.rest += EntryText(e);
         }},
        {"/Open",
         [](CommentReadContext& x, const TDirEntry& e) {
             std::string v = Tok(e, 1);
             for (char& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             // Compared in upper case, so "true" and "True" both count; any other value leaves
             // openit unchanged.
             if (v == "TRUE") x.c.openit = true;
         }},
        {"/Contents",
         [](CommentReadContext& x, const TDirEntry& e) {
             // Shares text and textsetted with /V, so where a dictionary has both, the later entry
             // can replace the text of the earlier.
             x.c.text = InterPretString(Tok(e, 1));
             x.c.textsetted = true;
         }},
        {"/Dest", [](CommentReadContext& x, const TDirEntry& e) { x.c.dest = EntryText(e); }},
        {"/AA", [](CommentReadContext& x, const TDirEntry& e) { ReadAdditionalActions(x.doc, x.c, e); }},
        {"/A", [](CommentReadContext& x, const TDirEntry& e) { ReadAction(x.doc, x.c, e); }},
        {"/PA", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().paction = EntryText(e); }},
        {"/AP", [](CommentReadContext& x, const TDirEntry& e) { ReadAppearanceDictionary(x.doc, x.c, e); }},
        {"/L", ReadLine},
        {"/AS", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().appearstate = EntryText(e); }},
        {"/InkList", ReadInk},
        {"/Vertices", ReadInk},
        {"/IT", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().it = EntryText(e); }},
        {"/LL", [](CommentReadContext& x, const TDirEntry& e) { x.c.ll = static_cast<float>(NumberOf(CommaToPoint(Tok(e, 1))).value_or(0)); }},
        {"/LLO", [](CommentReadContext& x, const TDirEntry& e) { x.c.llo = static_cast<float>(NumberOf(CommaToPoint(Tok(e, 1))).value_or(0)); }},
        {"/LLE", [](CommentReadContext& x, const TDirEntry& e) { x.c.lle = static_cast<float>(NumberOf(CommaToPoint(Tok(e, 1))).value_or(0)); }},
        {"/LE", [](CommentReadContext& x, const TDirEntry& e) { x.c.texts.Edit().le = EntryText(e); }},
        {"/BS", [](CommentReadContext& x, const TDirEntry& e) { ReadBorderStyle(x.doc, x.c, e); }},
        {"/BE", [](CommentReadContext& x, const TDirEntry& e) { ReadBorderEffect(x.doc, x.c, e); }},
        {"/Border", [](CommentReadContext& x, const TDirEntry& e) { x.c.border = EntryText(e); }},
        {"/Popup",
         [](CommentReadContext& x, const TDirEntry& e) {
             // Four tokens are the key, object, generation and "R". As with /Parent, the first
             // usable reference wins.
             if (x.c.popupsetted || e.tokens.size() < 4 || e.tokens[3] != "R") return;
             const auto obj = IntegerOf(e.tokens[1]);
             const auto gen = IntegerOf(e.tokens[2]);
             if (!obj || !gen) return;
             x.c.popupobj = *obj;
             x.c.popupgen = *gen;
             x.c.popupsetted = true;
         }},
        {"/Parent", ReadParent},
        {"/Rect", ReadRect},
        {"/C",
         [](CommentReadContext& x, const TDirEntry& e) {
             if (const auto col = ColourArray(x.doc, e)) {
                 x.c.color = *col;
                 // Tells a colour of 0, which is black, from no colour at all.
                 x.c.colorpresent = true;
             }
         }},
        {"/IC",
         [](CommentReadContext& x, const TDirEntry& e) {
             if (const auto col = ColourArray(x.doc, e)) {
                 x.c.icolor = *col;
                 x.c.icolorpresent = true;
             }
         }},
        {"/M", [](CommentReadContext& x, const TDirEntry& e) { ReadDate(x.c, e); }},
        {"/QuadPoints", ReadQuads},
        {"/Type", [](CommentReadContext&, const TDirEntry&) {}},
    };
    return rows;
}

// The bytes of EntryText(e) appended to out without a string of their own: a page of thousands of
// links reads every entry this way.
void AppendEntryBytes(std::string& out, const TDirEntry& e) {
    // Each token ends with CR LF, so /F 4 adds "/F", CR LF, "4", CR LF. This has to stay in step
    // with EntryText.
    for (const std::string& t : e.tokens) {
        out += t;
        out += "\r\n";
    }
}

}  // namespace

void ReadCommentEntry(CommentReadContext& ctx, const TDirEntry& e) {
    if (e.tokens.empty()) return;
    const std::string& key = e.tokens[0];
    if (key == "/V") return ReadValue(ctx, e);
    if (key == "/T") {
        ctx.c.caption = DecodeTextString(Tok(e, 1));
        ctx.c.captionsetted = true;
        return;
    }
    if (key == "/Kids") return ReadKids(ctx.c, e);
    // Marks where this entry's bytes begin, so that an unknown key can copy just its own part into
    // rest without building the text again.
    const size_t start = ctx.withoutkids.size();
    AppendEntryBytes(ctx.withoutkids, e);
    const auto& rows = Rows();
    if (const auto it = rows.find(key); it != rows.end()) {
        it->second(ctx, e);
    } else {
        ctx.rest += Latin1ToUtf16(std::string_view(ctx.withoutkids).substr(start));
    }
}

}  // namespace halvora
