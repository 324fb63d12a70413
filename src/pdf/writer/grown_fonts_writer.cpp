/*
 * Puts loaded fonts whose embedded program gained glyphs into a save: the font, descendant and
 * descriptor dictionaries keep their loaded numbers, while the program and its companion streams
 * get new ones. Reserving comes first, then marking, then writing, and all three passes pick their
 * fonts through the same ForEachGrown filter. ObjectsOf derives the new numbers from programobj
 * when reserving and again when writing, so the font fields it reads must not change in between.
 * Dictionaries are parsed into token trees, edited by dropping and appending keys, and printed
 * again, which carries the other entries over.
 */
#include "pdf/writer/grown_fonts_writer.h"

#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "pdf/content/font_record.h"
#include "pdf/content/type1_program.h"
#include "pdf/file/xref_table.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/token_tree.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace halvora {

namespace {

// The records the save writes anew: loaded fonts whose program editing grew (embedfont set on
// a loaded font), with a font object of their own, each font object once.
template <typename F>
void ForEachGrown(DocumentState& doc, F each) {
    if (doc.saveinputs.removeallembeddedfonts) return;  // the programs leave the file anyway
    std::set<int32_t> seen;
    for (TPDFFont& f : doc.fontrecords.fonts) {
        // The insert stands last in the condition, so a record that fails an earlier test does not
        // claim the font object. Of several grown records sharing one object, the first stands for
        // all of them.
        if (f.newfont || !f.embedfont || f.fontobj <= 0 || !seen.insert(f.fontobj).second) continue;
        // A CID font needs a descendant and a descriptor object that can be written under their
        // own numbers; a simple font may hold its descriptor inline and then needs no descriptor
        // number.
        if (f.cidfont ? f.descendantobj <= 0 || f.descendantgen < 0 || f.descobj <= 0 : f.descisref && f.descobj <= 0) continue;
        each(f);
    }
}

// The new objects of a grown font, in the order of their numbers from programobj on.
struct GrownObjects {
    // A number of 0 means the font gets no such object; count includes the program itself.
    int32_t program = 0, tounicode = 0, cidtogid = 0, cidset = 0, count = 0;
};

// With programobj 40, a simple font with Unicode ranges gets program 40, tounicode 41 and count 2.
// The count does not depend on programobj, but the order of these lines must match the order in
// which WriteGrownFonts opens the objects.
GrownObjects ObjectsOf(const TPDFFont& f) {
    GrownObjects o;
    int32_t n = f.programobj;
    o.program = n++;
    if (f.unicoderanges.count > 0) o.tounicode = n++;
    if (f.cidfont && f.hascidtogid) o.cidtogid = n++;
    // A loaded CIDSet that was not read gets no new object; WriteCidFont then removes the key from
    // the descriptor.
    if (f.cidfont && f.hascidset && f.cidsetloaded) o.cidset = n++;
    o.count = n - f.programobj;
    return o;
}

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// Values within 0.0001 of a whole number are written as integers, others with up to three
// decimals: 512.5 is printed as "512.500" and cut to "512.5".
std::string Number(float v) {
    if (std::fabs(v - std::round(v)) < 1e-4f) return std::to_string(std::lround(v));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    return s;
}

// Keys are compared with their leading slash, as the tokens hold it.
bool IsKey(const TokenNode& node, const std::string& key) {
    return node.kind == TokenNode::Kind::Token && node.tokens.size() == 1 && node.tokens[0] == key;
}

// The value of key in a dictionary node; nullptr when absent.
const TokenNode* Value(const TokenNode& dict, const std::string& key) {
    // Items alternate between key and value, hence the step of two. The result points into dict,
    // so it must not be used after Drop or Append has changed that dictionary.
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        if (IsKey(dict.items[i], key)) return &dict.items[i + 1];
    }
    return nullptr;
}

// Rebuilds the dictionary from the pairs that stay, in their old order. Pointers obtained from
// Value before the call no longer refer to its entries.
void Drop(TokenNode& dict, const std::set<std::string>& keys) {
    TokenNode kept;
    kept.kind = TokenNode::Kind::Dictionary;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        if (key.kind == TokenNode::Kind::Token && key.tokens.size() == 1 && keys.count(key.tokens[0])) continue;
        kept.items.push_back(std::move(dict.items[i]));
        kept.items.push_back(std::move(dict.items[i + 1]));
    }
    dict = std::move(kept);
}

// The loaded object's dictionary; nothing when it cannot be read as a dictionary.
std::optional<TokenNode> LoadedDictionary(DocumentState& doc, int32_t objnr) {
    LoadedObjectExtent extent;
    // Stream objects are refused, since WriteDictionaryObject could only write their dictionary
    // and would lose the data.
    if (!FindLoadedObjectExtent(doc, objnr, extent) || extent.streamdata >= 0) return std::nullopt;
    const std::vector<std::string> tokens = LoadedObjectTokens(doc, extent);
    size_t from = 0;
    TokenNode dict = ParseTokenValue(tokens, from);
    // An odd number of items would leave a key without a value and shift the pairs that Value and
    // Drop step through.
    if (dict.kind != TokenNode::Kind::Dictionary || dict.items.size() % 2 != 0) return std::nullopt;
    return dict;
}

// The text may be more than one PDF token: references such as "12 0 R" and the finished /Widths
// array go in as one string. That suffices for printing, but kind checks do not see a Reference or
// an Array in such a node.
TokenNode Token(const std::string& text) {
    TokenNode n;
    n.tokens = {text};
    return n;
}

void Append(TokenNode& dict, const std::string& key, TokenNode value) {
    dict.items.push_back(Token(key));
    dict.items.push_back(std::move(value));
}

void Append(TokenNode& dict, const std::string& key, const std::string& value) { Append(dict, key, Token(value)); }

// Keeps the loaded number and generation, so references to the object from elsewhere in the file
// stay valid.
void WriteDictionaryObject(SaveInProgress& save, int32_t objnr, int32_t gen, const TokenNode& dict) {
    save.OpenObjectAs(objnr, gen);
    std::string text;
    AppendTokenText(dict, text);
    save.WritePDFLine(text);
    save.WritePDFLine("endobj");
}

// Codes 0..last that a ToUnicode range covers, in one pass over the ranges.
std::vector<bool> CoveredCodes(const TPDFFont& f, uint32_t last) {
    // Each range adds 1 at its first code and takes 1 off just after its last; the running sum is
    // the number of ranges covering a code. Codes 32 to 126 give +1 at 32 and -1 at 127. The extra
    // slot takes the -1 of a range that reaches last.
    std::vector<int32_t> starts(size_t{last} + 2, 0);
    for (const TToUnicodeRange& r : f.unicoderanges) {
        if (r.fromcode > r.tocode || r.fromcode > last) continue;
        ++starts[r.fromcode];
        --starts[std::min<uint32_t>(r.tocode, last) + 1];
    }
    std::vector<bool> covered(size_t{last} + 1);
    int32_t depth = 0;
    // Overlapping ranges raise depth above 1, so a code stays covered until the last of them has
    // ended.
    for (uint32_t c = 0; c <= last; ++c) covered[c] = (depth += starts[c]) > 0;
    return covered;
}

// A glyph name as written in /Differences; empty for one that needs escapes.
bool PlainName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_')) return false;
    }
    return true;
}

// The code -> name pairs of a /Differences array node.
std::map<int32_t, std::string> DifferenceNames(const TokenNode* array) {
    // A number sets the code and each name after it takes the next one: [65 /A /B 200 /C] gives 65
    // A, 66 B and 200 C. A name that cannot be decoded still uses up its code, or the names behind
    // it would shift.
    std::map<int32_t, std::string> names;
    if (!array || array->kind != TokenNode::Kind::Array) return names;
    int32_t code = 0;
    for (const TokenNode& item : array->items) {
        if (item.kind != TokenNode::Kind::Token || item.tokens.size() != 1) continue;
        const std::string& t = item.tokens[0];
        if (!t.empty() && t[0] == '/') {
            if (const auto name = DecodeNameHexEscapes(std::string_view(t).substr(1))) names[code] = *name;
            ++code;
        } else {
            TokenToInt(t, code);
        }
    }
    return names;
}

// The font's /Encoding with the names editing gave codes appended to its /Differences, inline;
// the value as it was when no name is new. Nothing when a referenced encoding cannot be read.
std::optional<TokenNode> GrownEncoding(DocumentState& doc, const TPDFFont& f, const TokenNode* encoding) {
    // The result is built inline even from a referenced encoding, so that other fonts sharing that
    // object keep theirs unchanged.
    TokenNode dict;
    dict.kind = TokenNode::Kind::Dictionary;
    if (encoding && encoding->kind == TokenNode::Kind::Reference) {
        std::optional<TokenNode> loaded = LoadedDictionary(doc, ReferenceNumber(*encoding));
        if (!loaded) return std::nullopt;
        dict = std::move(*loaded);
    } else if (encoding && encoding->kind == TokenNode::Kind::Dictionary) {
        dict = *encoding;
    } else if (encoding && encoding->kind == TokenNode::Kind::Token) {
        // A plain encoding name becomes the base of a new dictionary, so /WinAnsiEncoding turns
        // into a dictionary with that /BaseEncoding and the added /Differences.
        Append(dict, "/BaseEncoding", *encoding);
    }
    const TokenNode* old = Value(dict, "/Differences");
    TokenNode differences;
    differences.kind = TokenNode::Kind::Array;
    // Both this copy and the map below are taken before Drop, as old points into dict.
    if (old && old->kind == TokenNode::Kind::Array) differences = *old;
    const std::map<int32_t, std::string> had = DifferenceNames(old);
    bool added = false;
    for (int32_t c = 0; c < 256; ++c) {
        const std::string& name = f.glyphnames[static_cast<size_t>(c)];
        if (!f.glyphnamedefined[static_cast<size_t>(c)] || !PlainName(name)) continue;
        if (const auto it = had.find(c); it != had.end() && it->second == name) continue;
        // Every added name brings its own code, so it does not depend on where the old array
        // stopped counting, and standing last it overrides an older name for that code.
        differences.items.push_back(Token(std::to_string(c)));
        differences.items.push_back(Token("/" + name));
        added = true;
    }
    // The caller tells the two empty results apart by looking for /Encoding in the font: without
    // the key there is nothing to write, with it the encoding was unreadable and the save fails.
    if (!added) return encoding ? std::optional<TokenNode>(*encoding) : std::nullopt;
    Drop(dict, {"/Differences"});
    Append(dict, "/Differences", std::move(differences));
    return dict;
}

std::string ProgramKey(const TPDFFont& f) {
    return f.fontfilekind == 1 ? "/FontFile" : f.fontfilekind == 3 ? "/FontFile3" : "/FontFile2";
}

// The descriptor with the grown program (and CIDSet) in place of the old.
void GrowDescriptor(TokenNode& descriptor, const TPDFFont& f, const GrownObjects& o, bool dropcidset) {
    const std::string key = ProgramKey(f);
    // The old program entry must go before the new one is appended, or the dictionary would hold
    // the key twice.
    std::set<std::string> drop{key};
    if (dropcidset || o.cidset) drop.insert("/CIDSet");
    // A Type 1 program's list of glyph names would leave the added ones out: it goes.
    if (f.fontfilekind != 2) drop.insert("/CharSet");
    Drop(descriptor, drop);
    Append(descriptor, key, Ref(o.program, 0));
    if (o.cidset) Append(descriptor, "/CIDSet", Ref(o.cidset, 0));
}

// The CIDs an inline /W array gives widths to; nothing when it holds anything else.
std::optional<std::vector<bool>> CidsOfWidthArray(const TokenNode& array) {
    // Handles both forms of /W entries: [10 [500 600] 20 22 700] marks CIDs 10 and 11 from the
    // list and 20 to 22 from the range. Nothing is returned for other content, and the caller then
    // writes all widths itself.
    std::vector<bool> cids(65536);
    const auto number = [](const TokenNode& n, int32_t& v) {
        return n.kind == TokenNode::Kind::Token && n.tokens.size() == 1 && TokenToInt(n.tokens[0], v);
    };
    const auto mark = [&](int64_t from, int64_t to) {
        // The bounds are 64-bit and clipped to 0..65535, so a huge or negative CID in the file
        // neither overflows nor indexes outside the vector.
        for (int64_t c = std::max<int64_t>(from, 0); c <= std::min<int64_t>(to, 65535); ++c) cids[static_cast<size_t>(c)] = true;
    };
    for (size_t i = 0; i < array.items.size();) {
        int32_t first = 0, last = 0;
        if (!number(array.items[i], first) || i + 1 >= array.items.size()) return std::nullopt;
        if (array.items[i + 1].kind == TokenNode::Kind::Array) {
            mark(first, int64_t{first} + static_cast<int64_t>(array.items[i + 1].items.size()) - 1);
            i += 2;
        } else if (number(array.items[i + 1], last) && i + 2 < array.items.size()) {
            mark(first, last);
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return cids;
}

// /W for the CIDs the loaded array leaves out (all of them when it cannot be read): runs of
// consecutive CIDs as "c [w ...]".
void AppendWidthRuns(const TPDFFont& f, const std::vector<bool>& had, TokenNode& array) {
    for (uint32_t c = 0; c < 65536;) {
        if (!f.cidwidths->present[c] || had[c]) {
            ++c;
            continue;
        }
        TokenNode run;
        run.kind = TokenNode::Kind::Array;
        array.items.push_back(Token(std::to_string(c)));
        // This loop moves c on for the outer one, which has no step of its own. If CIDs 5 to 7
        // have widths and the loaded array already has 6, the runs are "5 [w]" and "7 [w]".
        for (; c < 65536 && f.cidwidths->present[c] && !had[c]; ++c) run.items.push_back(Token(std::to_string(f.cidwidths->widths[c])));
        array.items.push_back(std::move(run));
    }
}

// What a program stream's dictionary says of the program besides its filter and length.
std::optional<std::string> ProgramEntries(const TPDFFont& f) {
    if (f.fontfilekind == 1) {
        // A Type 1 program is described by the lengths of its three parts; if they cannot be
        // determined, the caller fails the save.
        const std::optional<std::array<size_t, 3>> l = Type1Lengths(f.fontdata);
        if (!l) return std::nullopt;
        return "/Length1 " + std::to_string((*l)[0]) + " /Length2 " + std::to_string((*l)[1]) + " /Length3 " +
               std::to_string((*l)[2]);
    }
    if (f.fontfilekind == 3) {
        // Only bare CFF programs grow: CID-keyed ones carry the ROS operator in their top dictionary.
        return std::string(f.cidfont ? "/Subtype /CIDFontType0C" : "/Subtype /Type1C");
    }
    // The length is that of the program before compression, which is why it is taken from
    // fontdata.
    return "/Length1 " + std::to_string(f.fontdata.size());
}

void Fail(SaveInProgress& save) {
    save.failed = true;
    // The first message is kept, so a later failure does not hide the original cause.
    if (save.failure.empty()) save.failure = u"a font that typing added glyphs to could not be written";
}

void WriteSimpleFont(DocumentState& doc, SaveInProgress& save, const TPDFFont& f, const GrownObjects& o) {
    // Finds the outermost defined widths. The indexes count from f.firstchar: with firstchar 32
    // and widths at 1 and 3, the font gets /FirstChar 33, /LastChar 35 and three widths, the
    // middle one 0.
    int32_t first = 256, last = -1;
    for (int32_t k = 0; k < 256; ++k) {
        if (!f.widthdefined[static_cast<size_t>(k)]) continue;
        first = std::min(first, k);
        last = k;
    }
    std::optional<TokenNode> font = LoadedDictionary(doc, f.fontobj);
    if (!font || last < 0) return Fail(save);
    // Has to run before Drop, because Value returns a pointer into the font dictionary.
    std::optional<TokenNode> encoding = GrownEncoding(doc, f, Value(*font, "/Encoding"));
    const TokenNode* inlinedescriptor = f.descisref ? nullptr : Value(*font, "/FontDescriptor");
    // The inline descriptor is copied out before Drop rebuilds the font dictionary; from there on
    // inlinedescriptor only tells whether the descriptor goes back inside the font or into its own
    // object.
    std::optional<TokenNode> descriptor =
        inlinedescriptor ? std::optional<TokenNode>(*inlinedescriptor) : LoadedDictionary(doc, f.descobj);
    // All checks come before the first write, so a font that fails here leaves no half of its
    // dictionaries in the file.
    if (!descriptor || descriptor->kind != TokenNode::Kind::Dictionary || (Value(*font, "/Encoding") && !encoding)) {
        return Fail(save);
    }
    GrowDescriptor(*descriptor, f, o, false);
    std::string widths = "[";
    for (int32_t k = first; k <= last; ++k) {
        widths += (k > first ? " " : "") + Number(f.widthdefined[static_cast<size_t>(k)] ? f.widths[static_cast<size_t>(k)] : 0);
    }
    std::set<std::string> drop{"/FirstChar", "/LastChar", "/Widths", "/Encoding"};
    if (o.tounicode) drop.insert("/ToUnicode");
    if (inlinedescriptor) drop.insert("/FontDescriptor");
    Drop(*font, drop);
    Append(*font, "/FirstChar", std::to_string(f.firstchar + first));
    Append(*font, "/LastChar", std::to_string(f.firstchar + last));
    Append(*font, "/Widths", widths + "]");
    if (encoding) Append(*font, "/Encoding", std::move(*encoding));
    if (o.tounicode) Append(*font, "/ToUnicode", Ref(o.tounicode, 0));
    if (inlinedescriptor) Append(*font, "/FontDescriptor", std::move(*descriptor));
    WriteDictionaryObject(save, f.fontobj, f.fontgen, *font);
    if (!inlinedescriptor) WriteDictionaryObject(save, f.descobj, f.descgen, *descriptor);
}

void WriteCidFont(DocumentState& doc, SaveInProgress& save, const TPDFFont& f, const GrownObjects& o) {
    std::optional<TokenNode> font = LoadedDictionary(doc, f.fontobj);
    std::optional<TokenNode> cidfont = LoadedDictionary(doc, f.descendantobj);
    std::optional<TokenNode> descriptor = LoadedDictionary(doc, f.descobj);
    // The font is written only if all three dictionaries and the widths are there.
    if (!font || !cidfont || !descriptor || !f.cidwidths) return Fail(save);
    Drop(*font, {"/ToUnicode"});
    Append(*font, "/ToUnicode", Ref(o.tounicode, 0));
    // New CIDs are appended to an inline /W; any other is written whole from the widths read.
    TokenNode widths;
    widths.kind = TokenNode::Kind::Array;
    // While had stays all false, as for a missing, referenced or unreadable /W, AppendWidthRuns
    // writes every width present.
    std::vector<bool> had(65536);
    if (const TokenNode* w = Value(*cidfont, "/W"); w && w->kind == TokenNode::Kind::Array) {
        if (std::optional<std::vector<bool>> cids = CidsOfWidthArray(*w)) {
            widths = *w;
            had = std::move(*cids);
        }
    }
    AppendWidthRuns(f, had, widths);
    // /CIDToGIDMap is replaced only when a new map object was reserved; otherwise the loaded entry
    // stays.
    Drop(*cidfont, o.cidtogid ? std::set<std::string>{"/W", "/CIDToGIDMap"} : std::set<std::string>{"/W"});
    Append(*cidfont, "/W", std::move(widths));
    if (o.cidtogid) Append(*cidfont, "/CIDToGIDMap", Ref(o.cidtogid, 0));
    // A CIDSet that was not read cannot be brought up to date: it goes.
    GrowDescriptor(*descriptor, f, o, true);
    WriteDictionaryObject(save, f.fontobj, f.fontgen, *font);
    WriteDictionaryObject(save, f.descendantobj, f.descendantgen, *cidfont);
    WriteDictionaryObject(save, f.descobj, f.descgen, *descriptor);
}

}  // namespace

std::string FontToUnicodeCMap(const TPDFFont& f) {
    const bool twobyte = f.cidfont;
    const std::vector<bool> covered = CoveredCodes(f, twobyte ? 0xFFFF : 0xFF);
    std::vector<std::string> entries;
    for (uint32_t code = 0; code < covered.size(); ++code) {
        if (!covered[code]) continue;
        // Each covered code is mapped by itself, and one without text gets no entry. Text of
        // several UTF-16 units is written in one target: code 1 standing for "fi" gives <01>
        // <00660069> in a simple font.
        const std::u16string text = ProcessToUnicode(&f, std::u16string(1, static_cast<char16_t>(code)));
        if (text.empty()) continue;
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, twobyte ? "<%04X> <" : "<%02X> <", code);
        std::string entry = buffer;
        for (const char16_t u : text) {
            std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(u));
            entry += buffer;
        }
        entries.push_back(entry + ">");
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
    cmap += twobyte ? "<0000> <FFFF>\n" : "<00> <FF>\n";
    cmap += "endcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 entries become blocks of 100, 100 and
    // 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) cmap += entries[k] + "\n";
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void ReserveGrownFonts(DocumentState& doc, SaveInProgress& save) {
    ForEachGrown(doc, [&](TPDFFont& f) {
        f.programobj = save.Reserve();
        f.programgen = 0;
        // The remaining numbers must follow the program's directly, as ObjectsOf counts on from
        // programobj; no other reservation may come in between.
        for (int32_t k = 1; k < ObjectsOf(f).count; ++k) save.Reserve();
    });
}

void MarkGrownFontsReplaced(DocumentState& doc, SaveInProgress& save) {
    ForEachGrown(doc, [&](TPDFFont& f) {
        // A font without a reserved number is not marked here and is skipped by WriteGrownFonts as
        // well, so its loaded objects are not lost from the file.
        if (f.programobj <= 0) return;
        // A 0 stands for an object the font does not have, such as an inline descriptor, and is
        // passed over below.
        for (const int32_t n : {f.fontobj, f.descisref ? f.descobj : 0, f.cidfont ? f.descendantobj : 0}) {
            if (n > 0 && static_cast<size_t>(n) < save.replaced.size()) save.replaced[static_cast<size_t>(n)] = 1;
        }
    });
}

void WriteGrownFonts(DocumentState& doc, SaveInProgress& save) {
    ForEachGrown(doc, [&](TPDFFont& f) {
        if (f.programobj <= 0) return;
        const GrownObjects o = ObjectsOf(f);
        // WriteCidFont always refers to a ToUnicode object, so a CID font without Unicode ranges
        // cannot be written.
        if (f.cidfont && !o.tounicode) return Fail(save);
        if (f.cidfont) {
            WriteCidFont(doc, save, f, o);
        } else {
            WriteSimpleFont(doc, save, f, o);
        }
        if (save.failed) return;
        // The dictionaries already name the reserved numbers, so an object opened under another
        // number would leave them pointing at the wrong one; the save is marked as failed instead.
        const auto next = [&](int32_t expected) {
            if (save.OpenObject() != expected) {
                save.failed = true;
                if (save.failure.empty()) save.failure = u"a grown font was written under another number than reserved";
            }
        };
        next(o.program);
        const std::optional<std::string> entries = ProgramEntries(f);
        if (!entries) return Fail(save);
        WriteFontProgramStream(save, {reinterpret_cast<const char*>(f.fontdata.data()), f.fontdata.size()}, *entries);
        // The streams follow in the order of ObjectsOf, and one without a number must not be
        // opened, or all numbers after it would shift.
        if (o.tounicode) {
            next(o.tounicode);
            WriteFlateStream(save, FontToUnicodeCMap(f));
        }
        if (o.cidtogid) {
            next(o.cidtogid);
            WriteFlateStream(save, {reinterpret_cast<const char*>(f.cidtogiddata.data()), f.cidtogiddata.size()});
        }
        if (o.cidset) {
            next(o.cidset);
            WriteFlateStream(save, {reinterpret_cast<const char*>(f.cidsetdata.data()), f.cidsetdata.size()});
        }
    });
}

}  // namespace halvora
