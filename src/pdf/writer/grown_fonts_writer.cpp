#include "pdf/writer/grown_fonts_writer.h"

#include "model/document_state.h"
#include "pdf/content/char_code.h"
#include "pdf/writer/flate_stream_writer.h"
#include "pdf/writer/loaded_object_copy.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/token_tree.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace halvora {

namespace {

// The records the save writes anew: loaded fonts whose program editing grew (embedfont set on
// a loaded font), with objects of their own, each font object once.
template <typename F>
void ForEachGrown(DocumentState& doc, F each) {
    if (doc.saveinputs.removeallembeddedfonts) return;  // the programs leave the file anyway
    std::set<int32_t> seen;
    for (TPDFFont& f : doc.fontrecords.fonts) {
        if (f.newfont || !f.embedfont || f.fontobj <= 0 || f.descobj <= 0 || !seen.insert(f.fontobj).second) continue;
        each(f);
    }
}

std::string Ref(int32_t obj, int32_t gen) { return std::to_string(obj) + " " + std::to_string(gen) + " R"; }

std::string Number(float v) {
    if (std::fabs(v - std::round(v)) < 1e-4f) return std::to_string(std::lround(v));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    return s;
}

// The loaded object's dictionary with the entries of `drop` left out; nothing when it cannot be
// read as a dictionary.
std::optional<TokenNode> LoadedDictionary(DocumentState& doc, int32_t objnr, const std::set<std::string>& drop) {
    LoadedObjectExtent extent;
    if (!FindLoadedObjectExtent(doc, objnr, extent) || extent.streamdata >= 0) return std::nullopt;
    const std::vector<std::string> tokens = LoadedObjectTokens(doc, extent);
    size_t from = 0;
    TokenNode dict = ParseTokenValue(tokens, from);
    if (dict.kind != TokenNode::Kind::Dictionary || dict.items.size() % 2 != 0) return std::nullopt;
    TokenNode kept;
    kept.kind = TokenNode::Kind::Dictionary;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        if (key.kind == TokenNode::Kind::Token && key.tokens.size() == 1 && drop.count(key.tokens[0])) continue;
        kept.items.push_back(dict.items[i]);
        kept.items.push_back(dict.items[i + 1]);
    }
    return kept;
}

void Append(TokenNode& dict, const std::string& key, const std::string& value) {
    TokenNode k, v;
    k.tokens = {key};
    v.tokens = {value};
    dict.items.push_back(std::move(k));
    dict.items.push_back(std::move(v));
}

void WriteDictionaryObject(SaveInProgress& save, int32_t objnr, int32_t gen, const TokenNode& dict) {
    save.OpenObjectAs(objnr, gen);
    std::string text;
    AppendTokenText(dict, text);
    save.WritePDFLine(text);
    save.WritePDFLine("endobj");
}

bool Covered(const TPDFFont& f, uint32_t code) {
    for (const TToUnicodeRange& r : f.unicoderanges) {
        if (r.fromcode <= code && code <= r.tocode) return true;
    }
    return false;
}

}  // namespace

std::string SimpleFontToUnicodeCMap(const TPDFFont& f) {
    std::vector<std::string> entries;
    for (uint32_t code = 0; code < 256; ++code) {
        if (!Covered(f, code)) continue;
        const std::u16string text = ProcessToUnicode(&f, std::u16string(1, static_cast<char16_t>(code)));
        if (text.empty()) continue;
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "<%02X> <", code);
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
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) cmap += entries[k] + "\n";
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void ReserveGrownFonts(DocumentState& doc, SaveInProgress& save) {
    // The program's number, and the ToUnicode map's right after it.
    ForEachGrown(doc, [&](TPDFFont& f) {
        f.programobj = save.Reserve();
        f.programgen = 0;
        save.Reserve();
    });
}

void MarkGrownFontsReplaced(DocumentState& doc, SaveInProgress& save) {
    ForEachGrown(doc, [&](TPDFFont& f) {
        if (f.programobj <= 0) return;
        for (const int32_t n : {f.fontobj, f.descobj}) {
            if (static_cast<size_t>(n) < save.replaced.size()) save.replaced[static_cast<size_t>(n)] = 1;
        }
    });
}

void WriteGrownFonts(DocumentState& doc, SaveInProgress& save) {
    ForEachGrown(doc, [&](TPDFFont& f) {
        if (f.programobj <= 0) return;
        int32_t first = 256, last = -1;
        for (int32_t k = 0; k < 256; ++k) {
            if (!f.widthdefined[static_cast<size_t>(k)]) continue;
            first = std::min(first, k);
            last = k;
        }
        std::optional<TokenNode> font = LoadedDictionary(doc, f.fontobj, {"/FirstChar", "/LastChar", "/Widths", "/ToUnicode"});
        std::optional<TokenNode> descriptor = LoadedDictionary(doc, f.descobj, {"/FontFile2"});
        if (!font || !descriptor || last < 0) {
            save.failed = true;
            save.failure = u"a font that typing added glyphs to could not be written";
            return;
        }
        std::string widths = "[";
        for (int32_t k = first; k <= last; ++k) {
            widths += (k > first ? " " : "") + Number(f.widthdefined[static_cast<size_t>(k)] ? f.widths[static_cast<size_t>(k)] : 0);
        }
        Append(*font, "/FirstChar", std::to_string(f.firstchar + first));
        Append(*font, "/LastChar", std::to_string(f.firstchar + last));
        Append(*font, "/Widths", widths + "]");
        Append(*font, "/ToUnicode", Ref(f.programobj + 1, 0));
        Append(*descriptor, "/FontFile2", Ref(f.programobj, 0));
        WriteDictionaryObject(save, f.fontobj, f.fontgen, *font);
        WriteDictionaryObject(save, f.descobj, f.descgen, *descriptor);
        if (save.OpenObject() != f.programobj) save.failed = true;
        WriteFontProgramStream(save, {reinterpret_cast<const char*>(f.fontdata.data()), f.fontdata.size()});
        if (save.OpenObject() != f.programobj + 1) save.failed = true;
        WriteFlateStream(save, SimpleFontToUnicodeCMap(f));
        if (save.failed && save.failure.empty()) save.failure = u"a grown font was written under another number than reserved";
    });
}

}  // namespace halvora
