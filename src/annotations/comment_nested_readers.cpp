// The nested readers of an annotation dictionary: appearance characteristics, border style and
// effect, choices, the appearance dictionary and the actions.
#include "annotations/action_scripts.h"
#include "annotations/annotation_values.h"
#include "annotations/comment_entries.h"
#include "annotations/mk_colours.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/pdf_string.h"

#include <algorithm>
#include <vector>

namespace halvora {

namespace {

const std::string& Tok(const std::vector<std::string>& t, size_t n) {
    static const std::string none;
    return n < t.size() ? t[n] : none;
}

// The value tokens of a dictionary entry (written in place, or the referenced dictionary's
// entries between "<<" and ">>"), key first as in the entry.
std::vector<std::string> DictionaryTokens(DocumentState& doc, const TDirEntry& e) {
    if (!IsReferenceEntry(e)) return e.tokens;
    std::vector<std::string> out{e.tokens[0], "<<"};
    if (const auto at = ObjectPosition(doc, e.tokens[1], e.tokens[2])) {
        ParsedObjectStack ps;
        for (const TDirEntry& inner : ParseDictionaryEntriesAt(ps, doc.fb, *at)) {
            out.insert(out.end(), inner.tokens.begin(), inner.tokens.end());
        }
    }
    out.emplace_back(">>");
    return out;
}

// A colour array of /MK at t[i] = "[": three components (RGB), one (grey), four (CMYK); the
// components truncated.
std::optional<uint32_t> MkColour(const DocumentState& doc, const std::vector<std::string>& t, size_t i) {
    if (Tok(t, i) != "[") return std::nullopt;
    auto b = [&](size_t k) -> std::optional<uint8_t> {
        const auto v = NumberOf(Tok(t, k));
        if (!v) return std::nullopt;
        return ComponentByte(*v, true);
    };
    if (Tok(t, i + 4) == "]") {
        const auto r = b(i + 1), g = b(i + 2), bl = b(i + 3);
        if (r && g && bl) return RgbColour(*r, *g, *bl);
    } else if (Tok(t, i + 2) == "]") {
        if (const auto g = b(i + 1)) return RgbColour(*g, *g, *g);
    } else if (Tok(t, i + 5) == "]") {
        const auto c = b(i + 1), m = b(i + 2), y = b(i + 3), k = b(i + 4);
        if (c && m && y && k) {
            uint8_t r = 0, g = 0, bl = 0;
            doc.colour.CMYKTORGB(*c, *m, *y, *k, r, g, bl);
            return RgbColour(r, g, bl);
        }
    }
    return std::nullopt;
}

// One appearance entry of /AP.
void AddAppearance(TComment& c, int32_t kind, std::u16string statename, int32_t obj, int32_t gen) {
    TComAppearance* a = c.apps.Add();
    a->kind = kind;
    a->statename = std::move(statename);
    a->obj = obj;
    a->gen = gen;
    a->oldobj = obj;
    a->toread = true;
}

// Whether the object at pos is a stream: its dictionary is followed by the "stream" keyword.
bool IsStreamObject(DocumentState& doc, int32_t pos) {
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    ParsedObjectStack ps;
    ps.ParseDictionary(fb);
    const bool dictionary = !ps.er;
    ps.FreeParsedObject();
    const bool stream = dictionary && fb.ReadToken() == "stream";
    fb.SetLexPos(saved);
    return stream;
}

// The state names and references of a dictionary of states, from its tokens between "<<" and
// ">>" (first is the index after "<<"); returns the index after its ">>".
size_t ReadStates(TComment& c, int32_t kind, const std::vector<std::string>& t, size_t first) {
    size_t i = first;
    int depth = 1;
    while (i < t.size()) {
        const std::string& tok = t[i];
        if (tok == "<<") ++depth;
        if (tok == ">>" && --depth == 0) return i + 1;
        if (depth == 1 && !tok.empty() && tok[0] == '/' && Tok(t, i + 3) == "R") {
            const auto obj = IntegerOf(Tok(t, i + 1));
            const auto gen = IntegerOf(Tok(t, i + 2));
            if (obj && gen) AddAppearance(c, kind, Latin1ToUtf16(tok), *obj, *gen);
            i += 4;
            continue;
        }
        ++i;
    }
    return i;
}

// The index after the value that starts at t[j]: a dictionary or array with everything inside,
// a reference "n g R", or one token.
size_t ValueEnd(const std::vector<std::string>& t, size_t j) {
    if (j >= t.size()) return j;
    if (t[j] == "<<" || t[j] == "[") {
        int depth = 0;
        for (; j < t.size(); ++j) {
            if (t[j] == "<<" || t[j] == "[") ++depth;
            if ((t[j] == ">>" || t[j] == "]") && --depth == 0) return j + 1;
        }
        return j;
    }
    if (j + 2 < t.size() && t[j + 2] == "R" && IntegerOf(t[j]) && IntegerOf(t[j + 1])) return j + 3;
    return j + 1;
}

// Calls take(key, index of its value) for each entry directly inside the dictionary of tokens
// (key, "<<", entries, ">>"). Every value is passed over whole, so that a name value that is also
// a key ("/S /S") or a nested dictionary's entries are never taken for keys of this one.
template <typename Take>
void ForEachEntry(const std::vector<std::string>& t, Take take) {
    if (t.size() < 3 || t[1] != "<<") return;
    const size_t last = t.size() - 1;  // the closing ">>"
    for (size_t i = 2; i < last;) {
        const std::string& key = t[i];
        const size_t end = std::min(ValueEnd(t, i + 1), last);
        if (!key.empty() && key[0] == '/') take(key, i + 1);
        i = std::max(end, i + 1);
    }
}

bool IsName(const std::string& s) { return s.size() > 1 && s[0] == '/'; }

// The value that starts at t[v] as written, its tokens separated by blanks.
std::u16string RawValue(const std::vector<std::string>& t, size_t v) {
    std::u16string out;
    for (size_t k = v; k < std::min(ValueEnd(t, v), t.size()); ++k) out += (k > v ? u" " : u"") + Latin1ToUtf16(t[k]);
    return out;
}

// The entries of an /MK dictionary's tokens other than the four the record takes apart, each
// token followed by a blank, so that the writer can give them back.
std::u16string OtherMkEntries(const std::vector<std::string>& t) {
    std::u16string out;
    ForEachEntry(t, [&](const std::string& key, size_t v) {
        if (key == "/R" || key == "/CA" || key == "/BC" || key == "/BG") return;
        out += Latin1ToUtf16(key) + u" ";
        const size_t end = std::min(ValueEnd(t, v), t.size() - 1);
        for (size_t k = v; k < end; ++k) out += Latin1ToUtf16(t[k]) + u" ";
    });
    return out;
}

}  // namespace

std::vector<std::string> ArrayTokens(DocumentState& doc, const TDirEntry& e) {
    if (Tok(e.tokens, 1) == "[") return {e.tokens.begin() + 1, e.tokens.end()};
    std::vector<std::string> out;
    if (!IsReferenceEntry(e)) return out;
    const auto at = ObjectPosition(doc, e.tokens[1], e.tokens[2]);
    if (!at) return out;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*at);
    int depth = 0;
    while (fb.GetLexPos() < fb.flen) {
        std::string t = fb.ReadToken();
        if (t == "endobj") break;
        if (t == "[") ++depth;
        const bool closes = t == "]" && --depth <= 0;
        out.push_back(std::move(t));
        if (closes) break;
    }
    fb.SetLexPos(saved);
    return out;
}

void ReadAppearanceCharacteristics(DocumentState& doc, TComment& c, const TDirEntry& e) {
    const std::vector<std::string> t = DictionaryTokens(doc, e);
    ForEachEntry(t, [&](const std::string& key, size_t v) {
        if (key == "/R") {
            const auto n = NumberOf(Tok(t, v));
            c.rotate = n ? static_cast<int32_t>(*n) : 0;
        } else if (key == "/CA") {
            c.texts.Edit().ca = InterPretString(Tok(t, v));
        } else if (key == "/BC") {
            if (const auto col = MkColour(doc, t, v)) {
                c.bccolor = *col;
                c.bccolorsetted = true;
            }
        } else if (key == "/BG") {
            if (const auto col = MkColour(doc, t, v)) {
                c.bgcolor = *col;
                c.bgcolorsetted = true;
            }
        }
    });
    // The colours as written lead the kept entries, so that the writer can give back the file's
    // numbers and colour space while the record's colour is still the one read.
    std::u16string bc, bg;
    ForEachEntry(t, [&](const std::string& key, size_t v) {
        if ((key == "/BC" || key == "/BG") && MkColour(doc, t, v)) (key == "/BC" ? bc : bg) = Latin1ToUtf16(key) + u" " + RawValue(t, v) + u" ";
    });
    c.texts.Edit().mkrest = bc + bg + OtherMkEntries(t);
    c.mkicon = c.texts->mkrest.find(u"/I ") != std::u16string::npos;
}

void ReadBorderStyle(DocumentState& doc, TComment& c, const TDirEntry& e) {
    c.bspresent = true;
    c.lw = 1;
    const std::vector<std::string> t = DictionaryTokens(doc, e);
    ForEachEntry(t, [&](const std::string& key, size_t v) {
        if (key == "/W") {
            if (const auto n = NumberOf(Tok(t, v))) c.lw = static_cast<float>(*n);
        } else if (key == "/S") {
            if (IsName(Tok(t, v))) c.style = Latin1ToUtf16(Tok(t, v));
        } else if (key == "/D" && Tok(t, v) == "[") {
            c.dcount = 0;
            for (size_t i = v + 1; i < t.size() && t[i] != "]"; ++i) {
                const auto n = NumberOf(t[i]);
                if (n && c.dcount < static_cast<int32_t>(c.d.size())) c.d[static_cast<size_t>(c.dcount++)] = static_cast<float>(*n);
            }
        }
    });
}

void ReadBorderEffect(DocumentState& doc, TComment& c, const TDirEntry& e) {
    const std::vector<std::string> t = DictionaryTokens(doc, e);
    ForEachEntry(t, [&](const std::string& key, size_t v) {
        if (key == "/S") {
            if (IsName(Tok(t, v))) c.texts.Edit().bes = Latin1ToUtf16(Tok(t, v));
        } else if (key == "/I") {
            if (const auto n = NumberOf(Tok(t, v))) c.bei = static_cast<float>(*n);
        }
    });
}

void ReadOptions(DocumentState& doc, TComment& c, const TDirEntry& e) {
    const std::vector<std::string> t = ArrayTokens(doc, e);
    if (t.empty() || t.front() != "[") return;
    ReserveExactly(EditLists(c).opts, t.size() - 1);
    auto isString = [](const std::string& s) { return !s.empty() && (s[0] == '(' || (s[0] == '<' && s != "<<")); };
    for (size_t i = 1; i < t.size() && t[i] != "]"; ++i) {
        if (isString(t[i])) {
            TComOpt* o = EditLists(c).opts.Add();
            o->value = DecodeTextString(t[i]);
            o->text = o->value;
        } else if (t[i] == "[") {
            std::vector<std::u16string> pair;
            for (++i; i < t.size() && t[i] != "]"; ++i) {
                if (isString(t[i])) pair.push_back(DecodeTextString(t[i]));
            }
            if (pair.size() == 2) {
                TComOpt* o = EditLists(c).opts.Add();
                o->value = std::move(pair[0]);
                o->text = std::move(pair[1]);
            }
        }
    }
}

void ReadAppearanceDictionary(DocumentState& doc, TComment& c, const TDirEntry& e) {
    c.appear = EntryText(e);
    const std::vector<std::string> t = DictionaryTokens(doc, e);
    // Room for one entry per reference: a widget keeps two or three streams, and a whole step of
    // entries for each of thousands of widgets would outweigh the records.
    ReserveExactly(c.apps, std::max<size_t>(1, static_cast<size_t>(std::count(t.begin(), t.end(), "R"))));
    // Walk the keys of the appearance dictionary (depth 1).
    size_t i = 2;
    while (i < t.size()) {
        const std::string& key = t[i];
        const int32_t kind = key == "/N" ? kAppNormal : key == "/R" ? kAppRollover : key == "/D" ? kAppDown : -1;
        if (kind < 0 || key.empty()) {
            if (key == "<<") {
                // A value dictionary of an unknown key: skip it whole.
                int depth = 0;
                do {
                    if (t[i] == "<<") ++depth;
                    if (t[i] == ">>") --depth;
                    ++i;
                } while (i < t.size() && depth > 0);
                continue;
            }
            ++i;
            continue;
        }
        if (Tok(t, i + 1) == "<<") {
            i = ReadStates(c, kind, t, i + 2);
        } else if (Tok(t, i + 3) == "R") {
            const auto obj = IntegerOf(Tok(t, i + 1));
            const auto gen = IntegerOf(Tok(t, i + 2));
            i += 4;
            if (!obj || !gen) continue;
            const auto at = ObjectPosition(doc, *obj, *gen);
            if (at && !IsStreamObject(doc, *at)) {
                // A dictionary of states stored as an object of its own.
                ParsedObjectStack ps;
                std::vector<std::string> states{"<<"};
                for (const TDirEntry& inner : ParseDictionaryEntriesAt(ps, doc.fb, *at)) {
                    states.insert(states.end(), inner.tokens.begin(), inner.tokens.end());
                }
                states.emplace_back(">>");
                ReadStates(c, kind, states, 1);
            } else {
                AddAppearance(c, kind, {}, *obj, *gen);
            }
        } else {
            ++i;
        }
    }
    // The on state of a check box or radio button: the last state name that is not /Off.
    c.checkedstate = u"/Yes";
    for (const TComAppearance& a : c.apps) {
        if (!a.statename.empty() && a.statename != u"/Off") c.checkedstate = a.statename;
    }
}

void ReadAdditionalActions(DocumentState& doc, TComment& c, const TDirEntry& e) {
    const std::string text = ResolveEntryText(doc, e);
    c.texts.Edit().aactions = Latin1ToUtf16(text);
    // The trigger entries of the dictionary; their actions are resolved against the file.
    std::vector<TDirEntry> triggers;
    {
        const LexerRedirect view(doc.fb, reinterpret_cast<const uint8_t*>(text.data()),
                                 static_cast<int32_t>(std::min<size_t>(text.size(), FileBuffer::kMaxLength)));
        ParsedObjectStack ps;
        triggers = ParseDictionaryEntries(ps, doc.fb);
    }
    for (const TDirEntry& trigger : triggers) {
        if (trigger.tokens.empty()) continue;
        const std::string& key = trigger.tokens[0];
        if (key != "/C" && key != "/K" && key != "/F") continue;
        TCommentTexts& texts = c.texts.Edit();
        std::u16string& script = key == "/C" ? texts.cscript : key == "/K" ? texts.kscript : texts.fscript;
        script = ScriptOfAction(doc, ResolveEntryText(doc, trigger));
    }
    c.cscriptissimple = c.texts->cscript.find(u"AFSimple_Calculate") != std::u16string::npos;
}

void ReadAction(DocumentState& doc, TComment& c, const TDirEntry& e) { c.action = Latin1ToUtf16(ResolveEntryText(doc, e)); }

LoadedMkColours SplitLoadedMkColours(std::u16string_view mkrest) {
    LoadedMkColours out;
    for (;;) {
        std::u16string* slot = mkrest.starts_with(u"/BC [") ? &out.bc : mkrest.starts_with(u"/BG [") ? &out.bg : nullptr;
        const size_t close = mkrest.find(u"] ");
        if (slot == nullptr || close == std::u16string_view::npos || !slot->empty()) break;
        *slot = std::u16string(mkrest.substr(4, close + 1 - 4));
        mkrest.remove_prefix(close + 2);
    }
    out.rest = std::u16string(mkrest);
    return out;
}

std::optional<uint32_t> MkColourOf(const DocumentState& doc, std::u16string_view array) {
    std::vector<std::string> t;
    std::string token;
    for (const char16_t ch : array) {
        if (ch > 0x7F) return std::nullopt;
        if (ch != u' ') {
            token += static_cast<char>(ch);
        } else if (!token.empty()) {
            t.push_back(std::move(token));
            token.clear();
        }
    }
    if (!token.empty()) t.push_back(std::move(token));
    return MkColour(doc, t, 0);
}

}  // namespace halvora
