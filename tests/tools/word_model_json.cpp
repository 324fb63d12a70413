// The JSON model: page, margins, header and footer stories, body paragraphs and tables,
// footnotes, frames and pictures. Absent keys keep the values of a new line or character.
#include "word_model_json.h"

#include "foundation/utf.h"
#include "integration/json_value.h"
#include "platform/dib/dib_library.h"

#include <cmath>
#include <stdexcept>

namespace halvora::word {

namespace {

using integration::JsonValue;

// Thrown anywhere below a Loader and caught in LoadModelJson, where its text becomes the caller's
// error. Other exception types are not caught there and pass through to the caller.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Both bounds are allowed values. The finite test is needed because NaN compares false with either
// bound and would slip through. Callers cast the result to narrow integers, so the bounds must fit
// the target type; a fraction is cut off there, so an "align" of 2.7 becomes 2.
double Number(const JsonValue& v, const std::string& what, double lo, double hi) {
    if (!v.IsNumber() || !std::isfinite(v.number) || v.number < lo || v.number > hi)
        throw Refused(what + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.number;
}

// The fallback is returned as it is, without a range check. A key that is present but holds
// something other than a number is refused, not replaced by the fallback.
double NumberOr(const JsonValue& o, const std::string& key, double fallback, double lo, double hi) {
    const JsonValue* v = o.Get(key);
    return v ? Number(*v, key, lo, hi) : fallback;
}

// Hands back the same object it was given, so callers can loop over the result's items directly;
// the JSON tree must outlive that use.
const JsonValue& ArrayOf(const JsonValue& v, const std::string& what, size_t minsize = 0, size_t maxsize = SIZE_MAX) {
    if (!v.IsArray() || v.items.size() < minsize || v.items.size() > maxsize) throw Refused(what + " must be an array of " + std::to_string(minsize) + " or more items");
    return v;
}

// Accepts exactly six hex digits of either case and swaps the outer bytes: "FF8000" is first
// gathered as 0xFF8000 and returned as 0x0080FF.
uint32_t Colour(const JsonValue& v, const std::string& what) {
    if (!v.IsString() || v.text.size() != 6) throw Refused(what + " must be a colour \"RRGGBB\"");
    uint32_t rgb = 0;
    for (const char c : v.text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
        if (d < 0) throw Refused(what + " must be a colour \"RRGGBB\"");
        // Six digits of four bits fill 24 bits, so the shift cannot overflow.
        rgb = rgb << 4 | static_cast<uint32_t>(d);
    }
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;  // red in the low byte
}

// An absent key and an explicit false give the same answer, so callers can use this to switch
// something on but not to tell "off" from "not said". Numbers from 0 to 1 are accepted too, and
// anything but 0 counts as true.
bool Flag(const JsonValue& o, const std::string& key) {
    const JsonValue* v = o.Get(key);
    if (!v) return false;
    if (v->kind == JsonValue::Kind::Bool) return v->boolean;
    return Number(*v, key, 0, 1) != 0;
}

// Writes a parsed model into the document piece by piece and throws Refused at the first bad
// value, which leaves the document partly filled. It must therefore work on a document that can be
// thrown away, as LoadModelJson arranges.
class Loader {
public:
    Loader(WordDocument& doc, const std::string& folder) : doc_(doc), folder_(folder) {}

    // The order of the blocks matters, not the order of keys in the JSON. Pictures come first
    // because picture runs are checked against the list loaded so far, and footnotes and frames
    // come last because they append areas behind the fixed ones.
    void Load(const JsonValue& root) {
        if (!root.IsObject()) throw Refused("the model must be a JSON object");
        if (const JsonValue* page = root.Get("page_mm")) {
            const JsonValue& a = ArrayOf(*page, "page_mm", 2, 2);
            doc_.pagewidthmm = Number(a.items[0], "page width", 20, 2000);
            doc_.pageheightmm = Number(a.items[1], "page height", 20, 2000);
            doc_.SetPrinterProps();
        }
        // Used only up to the body block. Footnote and Frames add areas afterwards, which may move
        // the elements and leave this reference dangling.
        TFeld& body = doc_.felder[0];
        if (const JsonValue* m = root.Get("margins")) {
            const JsonValue& a = ArrayOf(*m, "margins", 4, 4);
            body.randlinks = Number(a.items[0], "left margin", 0, 1000);
            body.randoben = Number(a.items[1], "top margin", 0, 1000);
            body.randrechts = Number(a.items[2], "right margin", 0, 1000);
            body.randunten = Number(a.items[3], "bottom margin", 0, 1000);
        }
        if (const JsonValue* pics = root.Get("pictures")) {
            for (const JsonValue& p : ArrayOf(*pics, "pictures").items) {
                if (!p.IsString()) throw Refused("pictures must be file names");
                // A leading slash marks an absolute path; other names are taken relative to the
                // folder, so "a.bmp" with folder "/m" opens "/m/a.bmp".
                const std::string path = !p.text.empty() && p.text[0] == '/' ? p.text : folder_ + "/" + p.text;
                dib picture;
                OpenDib(picture, path, 0);
                // One unreadable picture refuses the whole model instead of being skipped, because
                // runs name pictures by position and a gap would shift the later ones.
                if (!picture.poi) throw Refused("picture " + p.text + " cannot be read");
                doc_.Bilder.push_back(std::move(picture));
            }
        }
        if (const JsonValue* areas = root.Get("areas")) {
            if (!areas->IsObject()) throw Refused("areas must be an object");
            for (const auto& [key, area] : areas->members) {
                // The single digit is the area's index, so "3" fills felder[3]. Area 0 is left out
                // because it has its own key, "body". The index is used without a size check, so a
                // new document must already hold areas 0 to 6.
                if (key.size() != 1 || key[0] < '1' || key[0] > '6') throw Refused("areas are named \"1\" to \"6\"");
                const auto f = static_cast<size_t>(key[0] - '0');
                if (!area.IsObject()) throw Refused("area " + key + " must be an object");
                // The area's present value is the fallback, so a model without "onall" leaves it
                // unchanged.
                doc_.felder[f].onall = static_cast<uint8_t>(NumberOr(area, "onall", doc_.felder[f].onall, 0, 99));
                if (const JsonValue* ps = area.Get("paragraphs")) Paragraphs(f, *ps, "area " + key);
            }
        }
        if (const JsonValue* b = root.Get("body")) {
            // Lines are cleared only when the model has a "body"; without that key the new
            // document's own lines stay.
            body.zeilen.clear();
            for (const JsonValue& item : ArrayOf(*b, "body").items) {
                // A table item can add many lines and any other item adds one. Items that are not
                // objects also take the paragraph way, where ParagraphLine refuses them.
                if (const JsonValue* t = item.IsObject() ? item.Get("table") : nullptr) Table(*t);
                else Paragraph(0, item, "body paragraph");
            }
            if (body.zeilen.empty()) body.zeilen.push_back(TEinezeile{});
        }
        if (const JsonValue* notes = root.Get("footnotes")) {
            if (!notes->IsObject()) throw Refused("footnotes must be an object");
            for (const auto& [key, ps] : notes->members) {
                char* end = nullptr;
                // The end pointer shows whether the whole key was used: "12a" stops at the "a" and
                // is refused. A number too large for long comes back as LONG_MAX and fails the
                // upper limit, which is there because footnote numbers are stored in 16 bits.
                const long n = std::strtol(key.c_str(), &end, 10);
                if (key.empty() || *end != 0 || n < 1 || n > 65535) throw Refused("footnotes are numbered from 1");
                Footnote(static_cast<int32_t>(n), ps);
            }
        }
        if (const JsonValue* frames = root.Get("frames")) Frames(ArrayOf(*frames, "frames"));
        // The reader leaves the table widths for the first drawing to bring into millimetres.
        doc_.needRefreshTableWidths = true;
    }

private:
    // Starts from the document's default font and changes only what the model names; a null
    // pointer gives that default untouched. The style flags can add bold, italic or strike but
    // cannot remove a style the default already has.
    TMyFont Font(const JsonValue* f) {
        TMyFont font = doc_.DefaultFont();
        if (!f) return font;
        if (!f->IsObject()) throw Refused("a font must be an object");
        if (const JsonValue* n = f->Get("name")) {
            if (!n->IsString() || n->text.empty()) throw Refused("a font name must be a text");
            font.Name = FromUtf8(n->text);
        }
        font.Size = NumberOr(*f, "size", font.Size, 1, 1000);
        if (Flag(*f, "bold")) font.Style |= kBold;
        if (Flag(*f, "italic")) font.Style |= kItalic;
        if (Flag(*f, "strike")) font.Style |= kStrikeOut;
        if (const JsonValue* ops = f->Get("ops"))
            for (const JsonValue& bit : ArrayOf(*ops, "ops").items)
                SettingOps(font.ops, static_cast<int>(Number(bit, "an option bit", 0, 15)), true);
        if (const JsonValue* c = f->Get("color")) font.Color = Colour(*c, "color");
        if (const JsonValue* c = f->Get("background")) {
            font.bkcol = Colour(*c, "background");
            // A background colour also has to end the transparency; a font without the key keeps
            // the default's setting.
            font.transp = false;
        }
        return font;
    }

    // The text to measure is passed on its own because it can differ from the stored character: a
    // footnote reference is measured by its digits, which are not in ch.c. Rendering comes before
    // the push because the character is moved into the line.
    void AddChar(TEinezeile& line, Teinzeichen ch, std::u16string_view measured) {
        doc_.RenderChar(ch, false, measured);
        line.zeichen.push_back(std::move(ch));
    }

    // One paragraph as the characters and properties of a line (ending it is the caller's).
    TEinezeile ParagraphLine(const JsonValue& p, const std::string& what) {
        if (!p.IsObject()) throw Refused(what + " must be an object");
        TEinezeile line;
        // Table overwrites this for cells, so "end" has an effect only on paragraphs outside
        // tables.
        line.breakkind = static_cast<int32_t>(NumberOr(p, "end", 1, 0, 3));
        TAbsatz& a = line.Absatz;
        a.format = static_cast<uint8_t>(NumberOr(p, "align", 0, 0, 3));
        if (const JsonValue* s = p.Get("spacing")) {
            const JsonValue& v = ArrayOf(*s, "spacing", 2, 2);
            a.zeilenabtyp = static_cast<uint8_t>(Number(v.items[0], "spacing type", 0, 2));
            a.zeilenab = Number(v.items[1], "spacing value", 0, 1000);
        }
        a.abvor = NumberOr(p, "before", 0, 0, 1000);
        a.abnach = NumberOr(p, "after", 0, 0, 1000);
        if (const JsonValue* in = p.Get("indent")) {
            const JsonValue& v = ArrayOf(*in, "indent", 3, 3);
            a.ezlinks = Number(v.items[0], "left indent", -1000, 1000);
            a.ezrechts = Number(v.items[1], "right indent", -1000, 1000);
            a.ezlinksfl = Number(v.items[2], "first-line indent", -1000, 1000);
        }
        if (const JsonValue* tabs = p.Get("tabs")) {
            // More than kMaxTabs stops refuse the model; the surplus is not silently dropped.
            for (const JsonValue& t : ArrayOf(*tabs, "tabs", 0, kMaxTabs).items) {
                const JsonValue& v = ArrayOf(t, "a tab stop", 3, 3);
                a.tabs.push_back(TTab{Number(v.items[0], "tab position", 0, 2000),
                                      static_cast<int32_t>(Number(v.items[1], "tab kind", 0, 3)),
                                      static_cast<int32_t>(Number(v.items[2], "tab filling", 0, 3))});
            }
        }
        // The lower limit keeps the default tab distance above zero. Without the key, the value of
        // a new paragraph stays.
        a.sttab = NumberOr(p, "default_tab", a.sttab, 0.5, 1000);
        if (const JsonValue* l = p.Get("list")) {
            const JsonValue& v = ArrayOf(*l, "list", 4, 4);
            a.aufztyp = static_cast<uint8_t>(Number(v.items[0], "list kind", 0, 2));
            a.aufzez = Number(v.items[1], "list indent", 0, 1000);
            a.aufzprop = static_cast<uint8_t>(Number(v.items[2], "bullet code", 0, 255));
            // The array needs its fourth item even when no font is wanted; null then keeps the
            // font name of a new paragraph.
            if (!v.items[3].IsNull()) {
                if (!v.items[3].IsString()) throw Refused("the bullet font must be a name");
                a.aufzFontName = FromUtf8(v.items[3].text);
            }
        }
        if (const JsonValue* c = p.Get("columns")) {
            const JsonValue& v = ArrayOf(*c, "columns", 3, 3);
            line.anzspalten = static_cast<int32_t>(Number(v.items[0], "column count", 0, 20));
            line.spaltenabst = Number(v.items[1], "column gap", 0, 1000);
            line.spaltenprop = static_cast<int32_t>(Number(v.items[2], "column line", 0, 1));
        }
        line.Anker = static_cast<int32_t>(NumberOr(p, "anchor", 0, 0, 1e9));
        if (const JsonValue* runs = p.Get("runs")) {
            for (const JsonValue& run : ArrayOf(*runs, "runs").items) {
                if (!run.IsObject()) throw Refused("a run must be an object");
                Teinzeichen base;
                // The font is looked up once per run, and each character made from base shares its
                // index.
                base.font = doc_.GetNewFontIndex(Font(run.Get("font")));
                // The keys are tried in the order text, field, footnote, picture, and the first
                // one found decides; the others in the same run are ignored.
                if (const JsonValue* t = run.Get("text")) {
                    if (!t->IsString()) throw Refused("a run's text must be a text");
                    for (const char16_t c : FromUtf8(t->text)) {
                        // Code 13 is also what Table puts between the paragraphs of a cell,
                        // together with their properties in TempAbsatz. One coming from plain text
                        // would lack those properties.
                        if (c == 13 || c == 14 || c == 15) continue;  // line ends are the paragraph's
                        Teinzeichen ch = base;
                        ch.c = c;
                        AddChar(line, std::move(ch), std::u16string(1, c));
                    }
                } else if (const JsonValue* fl = run.Get("field")) {
                    if (!fl->IsString()) throw Refused("a field's formula must be a text");
                    Teinzeichen ch = base;
                    ch.typ = kCharField;
                    // The whole field is one character: a space that carries the formula and is
                    // measured as a space.
                    ch.c = u' ';
                    ch.field.emplace(FieldTexts{u"", FromUtf8(fl->text)});
                    AddChar(line, std::move(ch), u" ");
                } else if (const JsonValue* fn = run.Get("footnote")) {
                    Teinzeichen ch = base;
                    ch.typ = kCharFootnoteRef;
                    ch.footnote = static_cast<uint16_t>(Number(*fn, "footnote", 1, 65535));
                    ch.dispFootNote = ch.footnote;
                    const std::string n = std::to_string(ch.footnote);
                    // Decimal digits are ASCII, so widening them one by one gives correct UTF-16.
                    AddChar(line, std::move(ch), std::u16string(n.begin(), n.end()));
                } else if (const JsonValue* pic = run.Get("picture")) {
                    const JsonValue& v = ArrayOf(*pic, "picture", 3, 3);
                    Teinzeichen ch = base;
                    ch.typ = kCharPicture;
                    const double k = Number(v.items[0], "picture index", 0, 65535);
                    // The test runs on the number before it is cut to an integer. With two
                    // pictures listed, 0 and 1 pass, 1.5 passes and becomes 1, and 2 is refused.
                    if (k >= static_cast<double>(doc_.Bilder.size())) throw Refused("a picture run names no listed picture");
                    ch.bildindex = static_cast<uint16_t>(k);
                    ch.w = Number(v.items[1], "picture width", 0.1, 2000);
                    ch.h = Number(v.items[2], "picture height", 0.1, 2000);
                    // Pictures bypass AddChar because their width and height come from the model
                    // and need no measuring.
                    line.zeichen.push_back(std::move(ch));
                } else {
                    throw Refused("a run needs text, field, footnote or picture");
                }
            }
        }
        return line;
    }

    void Paragraph(size_t f, const JsonValue& p, const std::string& what) {
        doc_.felder[f].zeilen.push_back(ParagraphLine(p, what));
    }

    // Replaces the area's lines, unlike Paragraph, which appends. An empty array still leaves one
    // new line, and Footnote relies on that when it reads zeilen[0].
    void Paragraphs(size_t f, const JsonValue& ps, const std::string& what) {
        doc_.felder[f].zeilen.clear();
        for (const JsonValue& p : ArrayOf(ps, what + " paragraphs").items) Paragraph(f, p, what);
        if (doc_.felder[f].zeilen.empty()) doc_.felder[f].zeilen.push_back(TEinezeile{});
    }

    // Each cell becomes one body line, row after row and left to right. Rows of three and two
    // cells add five lines with Tablecol 0, 1, 2, 0, 1 and tablecols 3, 3, 3, 2, 2. Rows may
    // differ in length.
    void Table(const JsonValue& t) {
        if (!t.IsObject()) throw Refused("a table must be an object");
        const double start = NumberOr(t, "start", 0, 0, 1000);
        const double end = NumberOr(t, "end", 0, 0, 200000);
        const JsonValue* rows = t.Get("rows");
        if (!rows) throw Refused("a table needs rows");
        for (const JsonValue& row : ArrayOf(*rows, "rows", 1).items) {
            const JsonValue& cells = ArrayOf(row, "a table row", 1, 63);
            const auto n = static_cast<int32_t>(cells.items.size());
            for (int32_t k = 0; k < n; ++k) {
                const JsonValue& c = cells.items[static_cast<size_t>(k)];
                if (!c.IsObject()) throw Refused("a cell must be an object");
                TEinezeile line;
                if (const JsonValue* ps = c.Get("paragraphs")) {
                    bool first = true;
                    for (const JsonValue& p : ArrayOf(*ps, "cell paragraphs").items) {
                        TEinezeile part = ParagraphLine(p, "cell paragraph");
                        // The first paragraph becomes the cell's line itself; later ones are
                        // joined onto it behind a mark. Paragraphs "ab" and "c" give the four
                        // characters a, b, 13, c, which CaptureReadView reports as "ab c".
                        if (first) {
                            line = std::move(part);
                            first = false;
                            continue;
                        }
                        // Inside a cell a paragraph end is a character that carries what follows.
                        Teinzeichen mark;
                        mark.c = 13;
                        mark.w = mark.h = 0;
                        // The mark takes the font of the character before it, or the default font
                        // while the cell has no characters yet.
                        mark.font = line.zeichen.empty() ? doc_.GetNewFontIndex(doc_.DefaultFont()) : line.zeichen.back().font;
                        // Of a later paragraph only these properties and its characters survive;
                        // its own end, column and anchor values are dropped with part.
                        mark.TempAbsatz.emplace(part.Absatz);
                        line.zeichen.push_back(std::move(mark));
                        for (Teinzeichen& ch : part.zeichen) line.zeichen.push_back(std::move(ch));
                    }
                }
                // The table fields must be set after the paragraphs, since taking over the first
                // paragraph replaces the whole line, including anything set earlier.
                line.breakkind = 1;
                line.tabletop = line.tablebottom = line.tablemiddle = true;
                line.tablecols = n;
                line.Tablecol = k;
                line.tablewidthpro = NumberOr(c, "width", 1, 0.1, 2000);
                line.tablestartmm = start;
                line.tableendmm = end;
                // The standard design goes in first so that shade and borders override only what
                // the model gives.
                SetStandardCellDesign(line.design);
                if (const JsonValue* shade = c.Get("shade")) {
                    line.design.bkcolor = Colour(*shade, "shade");
                    line.design.transpbk = false;
                }
                if (const JsonValue* borders = c.Get("borders")) {
                    const JsonValue& b = ArrayOf(*borders, "borders", 4, 4);
                    // All four sides must be given, each as width, colour and on; the position in
                    // the array is the side's index in the design.
                    for (size_t side = 0; side < 4; ++side) {
                        const JsonValue& v = ArrayOf(b.items[side], "a border", 3, 3);
                        line.design.linew[side] = Number(v.items[0], "border width", 0, 100);
                        line.design.linec[side] = Colour(v.items[1], "border colour");
                        line.design.lineon[side] = v.items[2].kind == JsonValue::Kind::Bool ? v.items[2].boolean
                                                                                           : Number(v.items[2], "border on", 0, 1) != 0;
                    }
                }
                doc_.felder[0].zeilen.push_back(std::move(line));
            }
        }
    }

    void Footnote(int32_t n, const JsonValue& ps) {
        // The new area is expected at the end of felder, which is where the next line picks it up.
        doc_.NewPage(false);
        TFeld& note = doc_.felder.back();
        note.feldtyp = kFooterArea;
        note.fussnote = n;
        note.onall = 0;
        note.boxleft = 0, note.boxright = 0, note.rightfromright = 1;
        note.topfrombottom = note.bottomfrombottom = 1;
        note.randoben = 2, note.randunten = 0;
        const size_t f = doc_.felder.size() - 1;
        Paragraphs(f, ps, "footnote " + std::to_string(n));
        // The number goes in after Paragraphs, because that call clears the lines and would remove
        // it.
        TEinezeile& first = doc_.felder[f].zeilen[0];
        Teinzeichen number;
        number.typ = kCharFootnoteNumber;
        // The number matches the first character's font so that it looks like the note's text; an
        // empty note uses the default font.
        number.font = first.zeichen.empty() ? doc_.GetNewFontIndex(doc_.DefaultFont()) : first.zeichen[0].font;
        number.dispFootNote = static_cast<uint16_t>(n);
        // The width includes a following space: note 3 is measured as "3 ".
        const std::string text = std::to_string(n) + " ";
        doc_.RenderChar(number, false, std::u16string(text.begin(), text.end()));
        first.zeichen.insert(first.zeichen.begin(), std::move(number));
    }

    // Works in two passes, because a frame may name a later one as its next. The first creates the
    // areas and collects the "next" values; the second links them. Those values count frames from
    // 0, while the links hold area indexes: with firstframe 9, frame 0 naming 1 sets
    // felder[9].nachfolger to 10 and felder[10].vorgaenger to 9.
    void Frames(const JsonValue& frames) {
        const size_t firstframe = doc_.felder.size();
        std::vector<int32_t> nexts;
        for (const JsonValue& fr : frames.items) {
            if (!fr.IsObject()) throw Refused("a frame must be an object");
            doc_.NewPage(true);
            TFeld& frame = doc_.felder.back();
            // The last three arguments are fallback, lowest and highest: a frame without a type is
            // a kTextFrame, and the range runs from kLinkedFrame to kPictureFrame.
            frame.feldtyp = static_cast<uint8_t>(NumberOr(fr, "type", kTextFrame, kLinkedFrame, kPictureFrame));
            const JsonValue* box = fr.Get("box");
            if (!box) throw Refused("a frame needs a box");
            const JsonValue& b = ArrayOf(*box, "box", 4, 4);
            frame.boxleft = Number(b.items[0], "frame left", 0, 2000);
            frame.boxtop = Number(b.items[1], "frame top", 0, 2000);
            frame.boxright = Number(b.items[2], "frame right", 0, 2000);
            frame.boxbottom = Number(b.items[3], "frame bottom", 0, 2000);
            // Equal edges count as empty too, so a left and right of 10 are refused.
            if (frame.boxright <= frame.boxleft || frame.boxbottom <= frame.boxtop) throw Refused("a frame's box must not be empty");
            frame.rightfromright = frame.bottomfrombottom = frame.topfrombottom = 0;
            frame.randlinks = frame.randoben = frame.randrechts = frame.randunten = 1;
            frame.seite = static_cast<int32_t>(NumberOr(fr, "page", 0, 0, 100000));
            frame.onall = static_cast<uint8_t>(NumberOr(fr, "onall", 0, 0, 99));
            frame.umfliessen = Flag(fr, "flow") ? 1 : 0;
            frame.umflussart = static_cast<int32_t>(NumberOr(fr, "flowkind", 0, 0, 3));
            frame.ankerid = static_cast<int32_t>(NumberOr(fr, "anchor", 0, 0, 1e9));
            // Anchor 0 stands for no anchor, so this flag is derived from the id and cannot
            // contradict it.
            frame.verankert = frame.ankerid != 0 ? 1 : 0;
            frame.rahmenbreite = 1;
            // Every frame adds an entry, with -1 for no next frame, so that positions in nexts
            // match positions in the JSON array.
            nexts.push_back(static_cast<int32_t>(NumberOr(fr, "next", -1, -1, 1e6)));
            if (const JsonValue* ps = fr.Get("paragraphs")) Paragraphs(doc_.felder.size() - 1, *ps, "frame");
        }
        for (size_t i = 0; i < nexts.size(); ++i) {
            if (nexts[i] < 0) continue;
            if (static_cast<size_t>(nexts[i]) >= nexts.size() || static_cast<size_t>(nexts[i]) == i)
                throw Refused("a frame's next names no other frame");
            TFeld& from = doc_.felder[firstframe + i];
            TFeld& to = doc_.felder[firstframe + static_cast<size_t>(nexts[i])];
            // A value of 0 or more means another frame has already claimed this one. The test
            // depends on new frames starting with a negative vorgaenger.
            if (to.vorgaenger >= 0) throw Refused("two frames name the same next frame");
            from.nachfolger = static_cast<int32_t>(firstframe) + nexts[i];
            to.vorgaenger = static_cast<int32_t>(firstframe + i);
        }
        // A chain must end: follow each from its head.
        for (size_t i = 0; i < nexts.size(); ++i) {
            size_t steps = 0;
            // A chain without a circle visits each frame at most once, so more steps than frames
            // proves a circle. Two frames naming each other reach step 3 and are refused. The
            // indexes need no check here because the loop above has already refused those out of
            // range.
            for (int32_t k = static_cast<int32_t>(i); k >= 0 && steps <= nexts.size(); k = nexts[static_cast<size_t>(k)]) ++steps;
            if (steps > nexts.size()) throw Refused("frames are linked in a circle");
        }
    }

    WordDocument& doc_;
    std::string folder_;
};

}  // namespace

// Returns false with the reason in error when the text is not JSON or the model is refused, and
// doc is then unchanged. On success error is not touched, so callers must go by the return value.
bool LoadModelJson(WordDocument& doc, std::string_view text, const std::string& folder, std::string& error) {
    const std::optional<JsonValue> root = integration::ParseJson(text);
    if (!root) {
        error = "the model is not JSON";
        return false;
    }
    WordDocument& target = doc;
    try {
        // Fill a copy so that a refused model leaves the document as it was.
        WordDocument trial(doc.metrics(), doc.screendpi);
        Loader(trial, folder).Load(*root);
        // Areas, fonts and pictures have to move together, because the characters hold indexes
        // into the font and picture lists.
        target.felder = std::move(trial.felder);
        target.GlobalFonts = std::move(trial.GlobalFonts);
        target.Bilder = std::move(trial.Bilder);
        // A model without "page_mm" therefore gives the page size of a new document, not the one
        // the target had before.
        target.pagewidthmm = trial.pagewidthmm, target.pageheightmm = trial.pageheightmm;
        target.SetPrinterProps();
        target.needRefreshTableWidths = trial.needRefreshTableWidths;
        // Both positions go back to the start, because the content they referred to has just been
        // replaced.
        target.cfeld = target.czeile = target.cchar = 0;
        target.mfeld = target.mzeile = target.mchar = 0;
        return true;
    } catch (const Refused& e) {
        error = e.what();
        return false;
    }
}

}  // namespace halvora::word
