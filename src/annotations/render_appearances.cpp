// The appearance pass of a save over every field of the document.
#include "annotations/render_appearances.h"

#include "annotations/appearance_choice.h"
#include "annotations/appearance_text.h"
#include "annotations/field_format.h"
#include "foundation/ansi_code_page.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "model/record_copy.h"

#include <cmath>
#include <optional>
#include <set>

namespace halvora {

namespace {

std::u16string U(const std::string& s) { return FromUtf8(s); }
std::u16string Int(int32_t v) { return U(std::to_string(v)); }

// What a widget's field says about its look: the widget's own entries, else those of the fields
// up its tree (a widget without a name of its own takes type, flags, /DA, /Q and /MaxLen from its
// field).
struct FieldLook {
    // Empty text and 0 both stand for "not given", which lets LookOf fill them from a field
    // further up.
    std::u16string formtype;
    std::u16string da;
    int32_t ffflags = 0;
    int32_t quadding = 0;
    int32_t maxlen = 0;
};

inline constexpr int32_t kFfComb = 0x1000000;

// /MaxLen of a record, which the reader keeps among the entries it writes back as they were
// ("/MaxLen" CR LF value CR LF); 0 without.
int32_t MaxLenOf(const TComment& c) {
    const std::u16string_view rest = c.dirrest;
    const size_t key = rest.find(u"/MaxLen");
    if (key == std::u16string_view::npos) return 0;
    // Seven is the length of the key. For "/MaxLen" CR LF "12" CR LF the blanks are skipped and
    // the digits give 1, then 12; anything but a digit at that place leaves 0.
    size_t at = key + 7;
    while (at < rest.size() && (rest[at] == u'\r' || rest[at] == u'\n' || rest[at] == u' ')) ++at;
    int32_t value = 0;
    // No further digit is taken once the value has reached 100000, so the result stays below
    // 1000000 and cannot overflow.
    for (; at < rest.size() && rest[at] >= u'0' && rest[at] <= u'9' && value < 100000; ++at) value = value * 10 + (rest[at] - u'0');
    return value;
}

bool IsListBox(const FieldLook& c) { return c.formtype == u"/Ch" && !(c.ffflags & kFfCombo); }
bool IsCombo(const FieldLook& c) { return c.formtype == u"/Ch" && (c.ffflags & kFfCombo); }
bool IsMultiLine(const FieldLook& c) { return c.formtype != u"/Ch" && (c.ffflags & kFfMultiline); }
// The comb flag counts only together with a positive maximum length, and the multi-line or
// password flag switches it off. A flagged field with maxlen 0 is therefore laid out as an
// ordinary single line.
bool IsComb(const FieldLook& c) {
    return c.formtype != u"/Ch" && (c.ffflags & kFfComb) && !(c.ffflags & (kFfMultiline | kFfPassword)) && c.maxlen > 0;
}
// The same test on the bare record, with nothing taken over from fields up the tree. The /DA texts
// use it to choose between size 12 and the automatic size 0.
bool IsListBox(const TComment& c) { return c.texts->formtype == u"/Ch" && !(c.ffflags & kFfCombo); }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Carries one run over the records. Visit sorts a record into new text appearance, push button,
// check box or radio button, rewrite, or nothing. Both text paths first settle /DA and /DR on the
// record and then meet in FieldText, which resolves look, value and size and hands them to the
// layout function for the field's kind. State runs from one field to the next through lastsize and
// the form's default resources, so the order of visits can change the result.
struct Pass {
    DocumentState& doc;
    int32_t helvobj, zadbobj;
    // Built at the first look-up: a save of a few pages of a large document rarely needs it.
    mutable std::optional<CommentLocator> locator;
    float lastsize = 0;  // the size in effect of the previous field
    bool preview = false;  // building for the view: the document's form entries stay as they are

    const CommentLocator* shared = nullptr;  // a caller's locator of the same document, used instead

    // A shared locator wins, and then the pass builds none of its own. Otherwise the first call
    // builds one and later calls reuse it, which is why the member is mutable.
    const CommentLocator& Locator() const {
        if (shared != nullptr) return *shared;
        if (!locator) locator.emplace(doc);
        return *locator;
    }

    // Starts from the record's own entries and climbs parent by parent, filling only what is still
    // empty or 0, so the nearest field that gives a value wins. With quadding 0 on the widget, 0
    // on its parent and 2 on the grandparent the result is 2. An entry once filled is not replaced
    // further up.
    FieldLook LookOf(const TComment& c) const {
        FieldLook look{c.texts->formtype, c.texts->dastring, c.ffflags, c.quadding, MaxLenOf(c)};
        // Records already seen end the climb, so parent links that form a ring cannot keep the
        // loop running.
        std::set<const TComment*> passed{&c};
        std::optional<CommentPos> up = c.parentsetted ? Locator().Parent(c) : std::nullopt;
        while (up) {
            const TComment& p = CommentAt(doc, *up);
            if (!passed.insert(&p).second) break;
            if (look.formtype.empty()) look.formtype = p.texts->formtype;
            if (look.da.empty()) look.da = p.texts->dastring;
            if (look.ffflags == 0) look.ffflags = p.ffflags;
            if (look.quadding == 0) look.quadding = p.quadding;
            if (look.maxlen == 0) look.maxlen = MaxLenOf(p);
            up = p.parentsetted ? Locator().Parent(p) : std::nullopt;
        }
        return look;
    }

    // Returns nothing when no font was chosen or the index lies outside the font records. The
    // negative test comes before the cast to unsigned, which would turn -1 into a huge index.
    const TPDFFont* ChosenFont(const TComment& c) const {
        if (!c.setfontforcom || c.fonttoset < 0 || static_cast<uint32_t>(c.fonttoset) >= doc.fontrecords.fonts.count) {
            return nullptr;
        }
        return &doc.fontrecords.fonts[static_cast<uint32_t>(c.fonttoset)];
    }

    // With font number 3 and font object 12 generation 0 this gives "/FontToUse3 12 0 R".
    // SetChosenFontTexts writes the same name into /DA, so the two must be changed together.
    std::u16string FontEntry(const TComment& c, const TPDFFont& f) const {
        return u"/FontToUse" + Int(c.fontnrtouse) + u" " + Int(f.fontobj) + u" " + Int(f.fontgen) + u" R";
    }

    // The field's chosen font entered into the document's default resources.
    void EnterFontInGlobalDR(const TComment& c) {
        const TPDFFont* f = ChosenFont(c);
        if (f == nullptr) return;
        // A reference, so the edits below go straight into the document's form entries.
        std::u16string& dr = doc.form.globaldr;
        const std::u16string entry = FontEntry(c, *f);
        if (dr.empty()) {
            dr = u"/DR<</Font<<" + entry + u">>>>";
            return;
        }
        const size_t font = dr.find(u"/Font");
        // Resources without a /Font entry are left alone, and a font that is already entered is
        // not entered twice, which matters because this runs for each visited record.
        if (font == std::u16string::npos || dr.find(entry) != std::u16string::npos) return;
        const size_t open = dr.find(u"<<", font);
        // The new font goes first in the dictionary: "/DR<</Font<</Helv 5 0 R>>>>" becomes
        // "/DR<</Font<</FontToUse3 12 0 R /Helv 5 0 R>>>>".
        if (open != std::u16string::npos) dr.insert(open + 2, entry + u" ");
    }

    // Replaces the record's /DR and /DA as a whole, so that the font name in one is found in the
    // other. Without a chosen font both stay as they are. Size 0 asks for the automatic size; a
    // list box gets a fixed 12. The text colour is written here too, so no later colour
    // replacement is needed.
    void SetChosenFontTexts(TComment& c) {
        const TPDFFont* f = ChosenFont(c);
        if (f == nullptr) return;
        c.texts.Edit().drstring = u"/DR<</Font<<" + FontEntry(c, *f) + u">>>>";
        c.texts.Edit().dastring = u"/DA(/FontToUse" + Int(c.fontnrtouse) + (IsListBox(c) ? u" 12 Tf " : u" 0 Tf ") +
                     U(AppColour(c.textcolor)) + u" rg )";
    }

    // The fallback when neither the record nor a field above it gives a /DA; HelvDR supplies the
    // resource that makes the name /Helv known.
    std::u16string HelvDA(const TComment& c) const {
        return (IsListBox(c) ? u"/DA(/Helv 12 Tf " : u"/DA(/Helv 0 Tf ") + U(AppColour(c.textcolor)) + u" rg )";
    }
    std::u16string HelvDR() const { return u"/DR<</Font<</Helv " + Int(helvobj) + u" 0 R>>>>"; }

    // The value the field shows: its own or its parent's, line breaks as CR LF.
    std::u16string Value(CommentPos at) const {
        const TComment& c = CommentAt(doc, at);
        if (auto v = InheritedValue(doc, Locator(), at)) return *v;
        return NormaliseLineBreaks(c.text);
    }

    // Collects what the layout functions need. The size is the one FixDAFontSize reports for the
    // record's /DA, with requested as the size to put in; when it reports none, the size of the
    // previous field stays in effect through lastsize. The record's /DA must be settled before
    // this call.
    FieldTextInputs Inputs(const TComment& c, const FieldLook& look, const std::string& border, float w, float h,
                           float bboxwidth, float requested) {
        const FixedDA fixed = FixDAFontSize(c.texts->dastring, requested);
        if (fixed.size) lastsize = *fixed.size;
        FieldTextInputs in;
        in.border = border;
        in.innerda = InnerDA(fixed.da);
        in.size = lastsize;
        in.height = h;
        in.width = w;
        in.bboxwidth = bboxwidth;
        in.quadding = look.quadding;
        // Keeps a reference to the record, so the returned inputs must not outlive it.
        in.textwidth = [this, &c](std::u16string_view t, float size) { return FieldTextWidth(doc, c, t, size); };
        return in;
    }

    // The size an automatic /DA size ("0 Tf") takes: the Part's start size, made smaller until a
    // single line fits the field's width, or the wrapped lines of a multi-line field its height.
    float AutomaticSize(const TComment& c, const FieldLook& look, std::u16string_view v, float w, float h) const {
        // Multi-line fields and list boxes start at 12, the others from the height: a field 20
        // points high starts at 15.5.
        const float start = IsMultiLine(look) || IsListBox(look) ? 12.0f : h - 4.5f;
        // List boxes, combo boxes and comb fields are not shrunk to fit; they take the start size
        // as it is.
        if (IsListBox(look) || IsCombo(look) || IsComb(look)) return start;
        const auto width = [this, &c](std::u16string_view t, float size) { return FieldTextWidth(doc, c, t, size); };
        float size = std::max(start, 4.0f);
        if (!IsMultiLine(look)) {
            const float one = width(GetFirstLine(v), 1.0f);
            // The width is measured once at size 1 and scaled, on the footing that it grows in
            // proportion to the size. With a start size of 15.5, a width of 10 at size 1 and a
            // field 100 wide, 155 exceeds 96 and the size becomes 9.6. Empty text measures 0 and
            // keeps the start size, which also avoids dividing by zero.
            if (one > 0 && one * size > w - 4) size = (w - 4) / one;
            return std::max(size, 4.0f);
        }
        // The text is wrapped again at each size, since smaller letters can need fewer lines. Four
        // lines in a height of 52 take 57.6 at size 12 and 50.4 at 10.5, both above the limit of
        // 50; at size 10 they take 48 and the loop ends. Below 4 it does not go, even if the text
        // still overflows.
        while (size > 4.0f && static_cast<float>(WrapFieldLines(v, w - 4, size, width).size()) * size * 1.2f > h - 2) {
            size -= 0.5f;
        }
        return std::max(size, 4.0f);
    }

    // The field text T of a text or choice field (empty for a combo box without a match).
    std::string FieldText(const TComment& c, CommentPos at, const std::string& border, float w, float h,
                          float bboxwidth, bool formatted) {
        // The steps depend on each other: the value is masked, cut to its first line and formatted
        // before the automatic size is taken, because the size must fit the text that is finally
        // shown. Formatting applies only to single-line and comb text with a format script, and
        // only when the caller asks for it.
        const FieldLook look = LookOf(c);
        std::u16string v = Value(at);
        // A password is never shown: one asterisk per character.
        if (!IsListBox(look) && !IsCombo(look) && (look.ffflags & kFfPassword)) v = std::u16string(GetFirstLine(v).size(), u'*');
        if (!IsMultiLine(look) && !IsListBox(look) && !IsCombo(look)) {
            v = GetFirstLine(v);
            if (formatted && !c.texts->fscript.empty()) v = FormatFFString(v, c.texts->fscript);
        }
        const FieldTextInputs in = Inputs(c, look, border, w, h, bboxwidth, AutomaticSize(c, look, v, w, h));
        // The choice kinds come first, then multi-line, then comb; what is left is a single line.
        // ListsOf gives the options a choice field is laid out from.
        if (IsCombo(look)) return ComboFieldText(in, v, ListsOf(c).opts);
        if (IsListBox(look)) return ListFieldText(in, v, ListsOf(c).opts);
        if (IsMultiLine(look)) return MultiLineFieldText(in, v);
        if (IsComb(look)) return CombFieldText(in, v, look.maxlen);
        return SingleLineFieldText(in, v);
    }

    // Rectangles are kept in inches; 72 turns them into points, and the absolute value allows for
    // corners given in either order.
    static float W(const TComment& c) { return std::fabs(c.x2 - c.x1) * 72; }
    static float H(const TComment& c) { return std::fabs(c.y2 - c.y1) * 72; }

    // A new entry with the rules every new appearance follows.
    static TComAppearance& NewEntry(TComment& c) {
        TComAppearance& a = *c.apps.Add();
        a.matrix = {1, 0, 0, 1, 0, 0};
        const float w = W(c), h = H(c);
        a.bbox = {0, 0, w, h};
        if (c.oh != 0 && h != 0) a.bbox = {0, 0, w / h * static_cast<float>(c.oh), static_cast<float>(c.oh)};
        return a;
    }
    // Stores the text as the stream and keeps length in step with it. The mark rebuilt is what
    // DropLoaded looks at later, and the old objects are cleared because they belonged to the
    // previous stream. The kind becomes kAppAll, so a caller that wants another kind must set it
    // afterwards.
    static void Finish(TComAppearance& a, const std::string& text) {
        a.kind = kAppAll;
        a.toread = false;
        a.rebuilt = true;
        a.objects.Clear();
        a.stream = Bytes(text);
        a.length = static_cast<int32_t>(a.stream.size());
        a.streamsetted = true;
    }

    static BorderLook Look(const TComment& c) { return {c.lw, c.bccolor, c.bgcolor, c.bccolorsetted, c.bgcolorsetted}; }

    // Heights and widths of the field's text area: a quarter turn exchanges them.
    static std::pair<float, float> TextArea(const TComment& c) {
        if (c.rotate == 90 || c.rotate == 270) return {std::fabs(c.x2 - c.x1) * 72, (c.y2 - c.y1) * 72};
        return {std::fabs(c.y2 - c.y1) * 72, (c.x2 - c.x1) * 72};
    }

    // A text or choice field without appearance gets one, the rotation inside its stream.
    void NewTextAppearance(TComment& c, CommentPos at) {
        SetChosenFontTexts(c);
        if (c.texts->dastring.empty()) c.texts.Edit().dastring = LookOf(c).da;
        if (c.texts->dastring.empty()) {
            // A /DA that names /Helv is paired with HelvDR below and not with the form's
            // resources; a /DA that came from the file or the tree gets the form's resources,
            // where its font name is looked up.
            c.texts.Edit().dastring = HelvDA(c);
        } else if (c.texts->drstring.empty() && !doc.form.globaldr.empty()) {
            c.texts.Edit().drstring = doc.form.globaldr;
        }
        if (c.texts->drstring.empty()) c.texts.Edit().drstring = HelvDR();
        TComAppearance& a = NewEntry(c);
        WriteNewTextStream(c, at, a);
    }

    void WriteNewTextStream(TComment& c, CommentPos at, TComAppearance& a) {
        // Swaps the three letters "/DR" for "/Resources" and keeps the dictionary behind them. The
        // limit on the start keeps substr from throwing on a shorter text.
        a.resources = u"/Resources" + c.texts->drstring.substr(std::min<size_t>(3, c.texts->drstring.size()));
        std::string b = BorderText(Look(c), a.bbox);
        const std::string w = AppNumber(a.bbox[2]), h = AppNumber(a.bbox[3]);
        // Here the turn is part of the stream and the box and matrix stay unturned, unlike the
        // splice in RewriteTextAppearances. At 90 degrees a point (x, y) lands on (w - y, x),
        // which brings the turned text back inside the box.
        if (c.rotate == 270) b += " 0 -1 1 0 0 " + h + " cm ";
        if (c.rotate == 90) b += " 0 1 -1 0 " + w + " 0 cm ";
        if (c.rotate == 180) b += " -1 0 0 -1 " + w + " " + h + " cm ";
        const auto [hh, ww] = TextArea(c);
        Finish(a, FieldText(c, at, b, ww, hh, a.bbox[2], false));
    }

    // The field's resources with its default resources' fonts in them.
    void MergeResources(const TComment& c, TComAppearance& a) {
        std::u16string res = a.resources;
        const size_t nonblank = res.find_first_not_of(u" \r\n\t");
        if (nonblank == std::u16string::npos || Trim(res) == u"/Resources") {
            std::u16string dr = c.texts->drstring;
            // The search goes on ten characters later, which is the length of the "/Resources"
            // just put in.
            for (size_t p = dr.find(u"/DR"); p != std::u16string::npos; p = dr.find(u"/DR", p + 10)) dr.replace(p, 3, u"/Resources");
            a.resources = dr;
            return;
        }
        const size_t open = res.find(u"<<");
        if (open == std::u16string::npos) return;  // a referenced dictionary stays as it is
        const size_t font = FontToken(res);
        if (font != std::u16string::npos) {
            const TPDFFont* f = ChosenFont(c);
            if (f == nullptr) return;
            const std::u16string entry = FontEntry(c, *f);
            const size_t fontopen = res.find(u"<<", font);
            if (fontopen != std::u16string::npos && res.find(entry) == std::u16string::npos) res.insert(fontopen + 2, entry + u" ");
        } else {
            const size_t dropen = c.texts->drstring.find(u"<<");
            const size_t drclose = c.texts->drstring.rfind(u">>");
            if (dropen != std::u16string::npos && drclose != std::u16string::npos && drclose > dropen) {
                // Takes what stands between the outer brackets of /DR, so
                // "/Resources<</ProcSet[/PDF]>>" with "/DR<</Font<</Helv 5 0 R>>>>" becomes
                // "/Resources<</Font<</Helv 5 0 R>>/ProcSet[/PDF]>>".
                res.insert(open + 2, c.texts->drstring.substr(dropen + 2, drclose - dropen - 2));
            }
        }
        a.resources = res;
    }

    // A changed text or choice field: its field text replaces the marked part of every stream;
    // a stream without that part gets a new stream.
    void RewriteTextAppearances(TComment& c, CommentPos at) {
        // The field's own /DA, else the one its field up the tree gives, else the form's.
        if (c.texts->dastring.empty()) c.texts.Edit().dastring = LookOf(c).da;
        if (c.texts->dastring.empty()) c.texts.Edit().dastring = doc.form.globalda;
        if (c.texts->drstring.empty()) c.texts.Edit().drstring = doc.form.globaldr;
        if (c.texts->dastring.empty()) {
            c.texts.Edit().dastring = HelvDA(c);
        } else if (!c.setfontforcom) {
            // With a chosen font the colour is already in the new /DA, so only a kept /DA needs
            // its colour replaced.
            c.texts.Edit().dastring = ReplaceDAColour(c.texts->dastring, c.textcolor);
        }
        if (c.texts->drstring.empty()) c.texts.Edit().drstring = HelvDR();
        for (TComAppearance& a : c.apps) {
            // Has to come before the entry is marked rebuilt, or the object it was loaded from
            // would not be recorded.
            DropLoaded(a);
            const std::string old(a.stream.begin(), a.stream.end());
            const size_t tx = old.find("/Tx BMC");
            // A missing "/Tx BMC" makes emc npos as well, so the one test below covers both
            // markers.
            const size_t emc = tx == std::string::npos ? tx : old.find("EMC", tx);
            if (emc == std::string::npos) {
                // WriteNewTextStream ends in Finish, which overwrites the kind; it is kept here
                // and put back so that the entry still serves the state it was made for.
                const int32_t kind = a.kind;
                a.resources.clear();
                a.matrix = {1, 0, 0, 1, 0, 0};
                a.bbox = NewEntryBox(c);
                WriteNewTextStream(c, at, a);
                a.kind = kind;
                continue;
            }
            MergeResources(c, a);
            const float w = W(c), h = H(c);
            a.bbox = {0, 0, w, h};
            // This path turns through the matrix and leaves the stream upright. For 144 by 18
            // points at 90 degrees the box becomes 18 by 144, and the matrix takes its far corner
            // (18, 144) to (0, 18), so the result covers the 144 by 18 rectangle.
            switch (c.rotate) {
                case 90: a.matrix = {0, 1, -1, 0, w, 0}; break;
                case 180: a.matrix = {-1, 0, 0, -1, w, h}; break;
                case 270: a.matrix = {0, -1, 1, 0, 0, h}; break;
                default: a.matrix = {1, 0, 0, 1, 0, 0}; break;
            }
            if (c.rotate == 90 || c.rotate == 270) a.bbox = {0, 0, h, w};
            const std::string b = BorderText(Look(c), a.bbox);
            const auto [hh, ww] = TextArea(c);
            const std::string t = FieldText(c, at, b, ww, hh, a.bbox[2], true);
            // Everything before "/Tx BMC" and after the three letters of "EMC" is kept byte for
            // byte; the markers themselves are cut out with the old text.
            const std::string spliced = old.substr(0, tx) + t + old.substr(emc + 3);
            a.stream = Bytes(spliced);
            a.length = static_cast<int32_t>(a.stream.size());
            a.streamsetted = true;
            a.toread = false;
            a.rebuilt = true;
            a.objects.Clear();
        }
    }

    static std::array<float, 4> NewEntryBox(const TComment& c) {
        const float w = W(c), h = H(c);
        if (c.oh != 0 && h != 0) return {0, 0, w / h * static_cast<float>(c.oh), static_cast<float>(c.oh)};
        return {0, 0, w, h};
    }

    static std::u16string Trim(std::u16string_view s) {
        const size_t b = s.find_first_not_of(u" \r\n\t");
        if (b == std::u16string_view::npos) return {};
        const size_t e = s.find_last_not_of(u" \r\n\t");
        return std::u16string(s.substr(b, e - b + 1));
    }

    // The first "/Font" name token of a resources text (not /FontFile or the like).
    static size_t FontToken(const std::u16string& s) {
        // The character after the name decides: a blank, a delimiter or the end of the text
        // completes the token, while "/FontFile" and "/FontToUse3" go on with a letter and are
        // passed over.
        for (size_t p = s.find(u"/Font"); p != std::u16string::npos; p = s.find(u"/Font", p + 1)) {
            const size_t after = p + 5;
            if (after >= s.size()) return p;
            const char16_t c = s[after];
            if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'<' || c == u'/' || c == u'[' || c == u'(') return p;
        }
        return std::u16string::npos;
    }

    // Notes the object number of an appearance that came from the file and is about to be
    // replaced. Entries already rebuilt or without an object number are not noted, and a preview
    // notes nothing because it must leave the document as it is.
    void DropLoaded(const TComAppearance& a) {
        if (preview) return;
        if (!a.rebuilt && a.oldobj > 0) doc.form.droppedappearances.push_back(a.oldobj);
    }

    void PushButton(TComment& c) {
        // All loaded appearances are noted before Clear removes the entries that hold their object
        // numbers. A single new entry then takes the place of them all.
        for (const TComAppearance& a : c.apps) DropLoaded(a);
        c.apps.Clear();
        TComAppearance& a = NewEntry(c);
        a.resources = u"/Resources << /Font << /Helv " + Int(helvobj) + u" 0 R >> /ProcSet[/PDF/Text]>>";
        const float t = FieldTextWidth(doc, c, c.texts->ca, 8);
        Finish(a, PushButtonText(BorderText(Look(c), a.bbox), c.texts->ca, (c.x2 - c.x1) * 72, (c.y2 - c.y1) * 72, t, c.textcolor));
    }

    char RandomLetter() {
        // Draws from the generator kept in the document, so each call moves its state on.
        std::uniform_int_distribution<int> letter(0, 25);
        return static_cast<char>('a' + letter(doc.form.flexrandom));
    }

    // A state name no other kid of the radio button's parent on this page shows.
    std::u16string RadioStateName(const TDynaArray<TComment>& coms, uint32_t index) {
        std::u16string name = u"/";
        name += static_cast<char16_t>(RandomLetter());
        const TComment& c = coms[index];
        if (!c.parentsetted) return name;
        const auto parent = Locator().Parent(c);
        if (!parent) return name;
        const TComment& p = CommentAt(doc, *parent);
        // A clash makes the name one letter longer and all kids are checked again, for instance
        // "/k" and then "/kq". The name grows with each round, so it ends up longer than any name
        // in use and the loop ends.
        for (bool clash = true; clash;) {
            clash = false;
            for (const TComment& w : coms) {
                bool kid = false;
                // A kid is linked either by flex or by object and generation number, and byflex
                // says which of the two to compare.
                for (const TComKid& k : ListsOf(p).ckids) kid = kid || (k.byflex ? w.flex == k.flex : w.comobj == k.obj && w.comgen == k.gen);
                if (!kid) continue;
                for (const TComAppearance& a : w.apps) clash = clash || a.statename == name;
            }
            if (clash) name += static_cast<char16_t>(RandomLetter());
        }
        return name;
    }

    void CheckOrRadio(TDynaArray<TComment>& coms, uint32_t index, int32_t btntype) {
        TComment& c = coms[index];
        const bool radio = btntype == kRadioButton || btntype == kRadioNoToggleOff;
        // A button that is on keeps the on state its file named; others get a new one.
        const bool named = c.ischecked && c.checkedstate.size() > 1;
        const std::u16string name = named ? c.checkedstate : radio ? RadioStateName(coms, index) : u"/Yes";
        // Only radio buttons have their name stored back on the record; a check box without a
        // named on state uses the fixed "/Yes".
        if (radio) c.checkedstate = name;
        TComAppearance& a = NewEntry(c);
        a.statename = name;
        a.resources = u"/Resources << /Font << /ZaDb " + Int(zadbobj) + u" 0 R >> /ProcSet[/PDF/Text]>>";
        const char glyph = radio ? 'l' : doc.viewoptions.crossincheckboxes ? '5' : '4';
        Finish(a, DingbatText(glyph, a.bbox[3], c.textcolor));
        a.statename = name;
    }

    void Visit(uint32_t p, uint32_t k, const ListParents& parents, bool needappearances) {
        TDynaArray<TComment>& coms = doc.pages[p].comments;
        TComment& c = coms[k];
        // Done for each visited record, ahead of the tests below, so a chosen font reaches the
        // form's resources even when the appearance stays.
        EnterFontInGlobalDR(c);
        const int32_t btn = GetBtnType(coms, parents, k);
        // Takes widgets that have no appearance, and push buttons even when they have one, unless
        // an icon is kept. What BuildsNewAppearance turns down is left untouched and does not
        // reach the rewrite below.
        if (c.kind == kAnnotWidget && !KeepsIconAppearance(c, btn) && (c.apps.count == 0 || btn == kPushButton)) {
            if (!BuildsNewAppearance(c, needappearances)) return;
            if (btn == kNotAButton) {
                NewTextAppearance(c, {p, k});
            } else if (btn == kPushButton) {
                PushButton(c);
            } else {
                CheckOrRadio(coms, k, btn);
            }
            return;
        }
        // Other annotations keep the appearances of their own; buttons keep their states.
        if (!c.comchanged || c.kind != kAnnotWidget || btn != kNotAButton) return;
        // Must come before the rewrite, which fills in /DA and /DR only where they are empty and
        // leaves the colour alone when a font was chosen.
        if (c.setfontforcom) SetChosenFontTexts(c);
        RewriteTextAppearances(c, {p, k});
    }
};

}  // namespace

bool FormNeedsAppearances(const DocumentState& doc) {
    const std::u16string& rest = doc.form.acroformrest;
    const size_t key = rest.find(u"/NeedAppearances");
    if (key == std::u16string::npos) return false;
    // Sixteen is the length of the key. Blanks between key and value are skipped, and a missing
    // value counts as false.
    const size_t value = rest.find_first_not_of(u" \r\n\t", key + 16);
    return value != std::u16string::npos && rest.compare(value, 4, u"true") == 0;
}

bool BuildsNewAppearance(const TComment& c, bool needappearances) {
    // A new or changed record is built whatever the form asks; the form's wish matters only for an
    // unchanged record without appearances.
    if (!c.readed || c.comchanged) return true;
    return c.apps.count == 0 && needappearances;
}

bool KeepsIconAppearance(const TComment& c, int32_t btntype) {
    return btntype == kPushButton && c.mkicon && c.apps.count > 0;
}

// Adds up the font's own widths, character by character, and falls back to Helvetica when no font
// is set, the index is out of range, or the font is a CID font, whose codes do not fit this
// one-byte table.
float FieldTextWidth(const DocumentState& doc, const TComment& c, std::u16string_view text, float size) {
    int32_t nr = -1;
    if (c.setfontforcom) {
        nr = c.fonttoset;
    } else if (c.fontnrpreset) {
        nr = c.fontnrpre;
    }
    const auto& fonts = doc.fontrecords.fonts;
    if (nr < 0 || static_cast<uint32_t>(nr) >= fonts.count) return HelveticaTextWidth(text, size);
    const TPDFFont& f = fonts[static_cast<uint32_t>(nr)];
    if (f.cidfont) return HelveticaTextWidth(text, size);
    float sum = 0;
    for (const char16_t ch : text) {
        const int32_t code = static_cast<uint8_t>(ToCp1252(ch));
        // The table starts at the font's first character: with firstchar 32, code 65 reads index
        // 33. A character outside it or without a width is measured in Helvetica alone, and the
        // sum goes on.
        const int32_t i = code - f.firstchar;
        if (i >= 0 && i < 256 && f.widthdefined[static_cast<size_t>(i)]) {
            // Widths count in thousandths of the size, so 556 at size 10 adds 5.56; a Type 3 font
            // uses the horizontal scale of its own matrix when it has one.
            const float scale = f.type3 ? (f.hasfontmatrix ? f.fontmatrix[0] : 0.001f) : 0.001f;
            sum += f.widths[static_cast<size_t>(i)] * scale * size;
        } else {
            sum += HelveticaTextWidth(std::u16string_view(&ch, 1), size);
        }
    }
    return sum;
}

std::optional<TComAppearance> FieldAppearanceAsSaved(DocumentState& doc, CommentPos at, const CommentLocator* locator) {
    TComment copy;
    CopyComment(CommentAt(doc, at), copy, false);
    if (copy.kind != kAnnotWidget) return std::nullopt;
    // A form without /Helv of its own gets the one the save writes: no object yet.
    Pass pass{doc, 0, 0, std::nullopt};
    // Set before any building starts, since DropLoaded would otherwise write to the document's
    // list.
    pass.preview = true;
    pass.shared = locator;
    // Follows the two text paths of Visit but leaves out EnterFontInGlobalDR, which would change
    // the form's resources.
    if (copy.apps.count == 0) {
        pass.NewTextAppearance(copy, at);
    } else {
        if (copy.setfontforcom) pass.SetChosenFontTexts(copy);
        pass.RewriteTextAppearances(copy, at);
    }
    const TComAppearance* normal = NormalAppearanceToPaint(copy);
    if (normal == nullptr) return std::nullopt;
    TComAppearance out;
    // Copies the fields out, because the record copy that normal was taken from ends with this
    // function.
    static_cast<TComAppearanceFields&>(out) = *normal;
    return out;
}

void RenderFieldAppearances(DocumentState& doc, int32_t helvobj, int32_t zadbobj) {
    // Emptied first, so the list holds what this pass replaces and nothing from an earlier one.
    doc.form.droppedappearances.clear();
    // One Pass serves all pages, which carries lastsize and the locator across them.
    Pass pass{doc, helvobj, zadbobj, std::nullopt};
    const bool needappearances = FormNeedsAppearances(doc);
    for (uint32_t p = 0; p < doc.pages.count; ++p) {
        if (doc.pages[p].deleted) continue;
        // Appearances are made anew here, but no record is added or linked anew.
        const ListParents parents(doc.pages[p].comments);
        for (uint32_t k = 0; k < doc.pages[p].comments.count; ++k) pass.Visit(p, k, parents, needappearances);
    }
}

}  // namespace halvora
