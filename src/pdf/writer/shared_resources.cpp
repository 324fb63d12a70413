// Shared resource texts and the resources of rewritten pages.
#include "pdf/writer/shared_resources.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/writer/object_marking.h"
#include "pdf/writer/picture_xobject_writer.h"
#include "pdf/writer/plate_objects.h"
#include "pdf/content/resource_marking.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/token_tree.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace halvora {

namespace {
// The name regenerated PDF/A content selects its calibrated colour space by.
constexpr std::string_view kPdfaColourSpaceName = "/calrgb45643";
}  // namespace

namespace {

// The six kinds in the order pages write them, with the shared text of each.
struct Kind {
    std::string_view key;
    std::string SaveInProgress::*text;
};
constexpr std::array<Kind, 6> kKinds = {{{"/XObject", &SaveInProgress::xobjres},
                                         {"/ColorSpace", &SaveInProgress::csres},
                                         {"/Shading", &SaveInProgress::shadingres},
                                         {"/Pattern", &SaveInProgress::patternres},
                                         {"/ExtGState", &SaveInProgress::gsres},
                                         {"/Font", &SaveInProgress::fontres}}};

std::string* TextOfKind(SaveInProgress& save, int32_t kind) {
    switch (kind) {
        case kRessColorSpace: return &save.csres;
        case kRessXObject: return &save.xobjres;
        case kRessExtGState: return &save.gsres;
        case kRessFont: return &save.fontres;
        case kRessPattern: return &save.patternres;
        case kRessShading: return &save.shadingres;
        default: return nullptr;
    }
}

void AppendEntry(std::string& text, const std::string& entry) {
    if (!text.empty()) text += ' ';
    text += entry;
}

// A dictionary value as a tree: written in place, or the dictionary of the object it names.
TokenNode ResolvedDictionary(DocumentState& doc, const TokenNode& value) {
    if (value.kind != TokenNode::Kind::Reference) return value;
    const std::optional<int32_t> pos = ObjectPosition(doc, ReferenceNumber(value), ReferenceGeneration(value));
    if (!pos) return {};
    const std::vector<std::string> tokens = ValueTokensAt(doc.fb, *pos);
    size_t from = 0;
    return ParseTokenValue(tokens, from);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A name with its #xx escapes decoded: /I#6d2 in the content and /Im2 in the dictionary are one
// name.
std::string PlainName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '#' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 && HexValue(name[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::set<std::string> PlainNames(const std::set<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& n : names) out.insert(PlainName(n));
    return out;
}

// Appends "name value" for every entry of dict whose name content uses and that is not written
// yet; `used` and `written` hold plain names.
void AppendUsedEntries(const TokenNode& dict, const std::set<std::string>& used, std::set<std::string>& written,
                       std::string& out) {
    if (dict.kind != TokenNode::Kind::Dictionary) return;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        if (key.tokens.size() != 1) continue;
        const std::string name = PlainName(key.tokens[0]);
        if (!used.count(name) || !written.insert(name).second) continue;
        AppendTokenText(key, out);
        AppendTokenText(dict.items[i + 1], out);
    }
}

const Kind* KindOfKey(const TokenNode& key) {
    if (key.tokens.size() != 1) return nullptr;
    for (const Kind& k : kKinds) {
        if (key.tokens[0] == k.key) return &k;
    }
    return nullptr;
}

bool HasEntry(const TokenNode& dict, std::string_view key, std::string_view value = {}) {
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& k = dict.items[i];
        if (k.tokens.size() != 1 || k.tokens[0] != key) continue;
        const TokenNode& v = dict.items[i + 1];
        return value.empty() || (v.tokens.size() == 1 && v.tokens[0] == value);
    }
    return false;
}

// A form or the glyphs of a Type3 font draw with the resources of the page that places them when
// they have none of their own, and readers look up in the page's a name missing from their own:
// the names their content uses appear nowhere in the page's content.
bool DrawsWithThePagesResources(DocumentState& doc, const TokenNode& pageres, const std::set<std::string>& used) {
    for (size_t i = 0; i + 1 < pageres.items.size(); i += 2) {
        const TokenNode& key = pageres.items[i];
        if (key.tokens.size() != 1) continue;
        const bool xobjects = key.tokens[0] == "/XObject";
        if (!xobjects && key.tokens[0] != "/Font") continue;
        const TokenNode entries = ResolvedDictionary(doc, pageres.items[i + 1]);
        for (size_t k = 0; k + 1 < entries.items.size(); k += 2) {
            const TokenNode& name = entries.items[k];
            if (name.tokens.size() != 1 || !used.count(PlainName(name.tokens[0]))) continue;
            const TokenNode x = ResolvedDictionary(doc, entries.items[k + 1]);
            if (xobjects ? HasEntry(x, "/Subtype", "/Form") : HasEntry(x, "/Subtype", "/Type3")) return true;
        }
    }
    return false;
}

// Every name the page's own resource sub-dictionaries define.
void AddOwnNames(DocumentState& doc, const TokenNode& pageres, std::set<std::string>& used) {
    for (size_t i = 0; i + 1 < pageres.items.size(); i += 2) {
        if (!KindOfKey(pageres.items[i])) continue;
        const TokenNode sub = ResolvedDictionary(doc, pageres.items[i + 1]);
        for (size_t k = 0; k + 1 < sub.items.size(); k += 2) {
            if (sub.items[k].tokens.size() == 1) used.insert(PlainName(sub.items[k].tokens[0]));
        }
    }
}

// The index of page in the document's page list, or -1.
int32_t PageIndex(const DocumentState& doc, const TPageRec& page) {
    if (doc.pages.count == 0) return -1;
    const std::ptrdiff_t i = &page - &doc.pages[0];
    return i >= 0 && static_cast<uint32_t>(i) < doc.pages.count ? static_cast<int32_t>(i) : -1;
}

std::string RefText(int32_t obj, int32_t gen) { return " " + std::to_string(obj) + " " + std::to_string(gen) + " R"; }

// Names that editing gave a picture or font on a page whose content the save writes anew (a paste
// from another page): "name obj gen R" for the page's /XObject and /Font kinds. One pass over the
// pictures and fonts.
void CollectNamesGivenByEditing(DocumentState& doc, SaveInProgress& save) {
    const bool anychanged = std::any_of(doc.pages.begin(), doc.pages.end(),
                                        [&doc](const TPageRec& p) { return !p.deleted && PageContentChanged(doc, p); });
    if (!anychanged) return;
    const auto target = [&](int32_t index) -> TPageSaveFields* {
        if (index < 0 || static_cast<size_t>(index) >= save.pagefields.size()) return nullptr;
        const TPageRec& page = doc.pages[static_cast<size_t>(index)];
        if (page.deleted || !PageContentChanged(doc, page)) return nullptr;
        return &save.pagefields[static_cast<size_t>(index)];
    };
    for (const TBild& b : doc.pictures.bilder) {
        if (b.obj <= 0) continue;
        for (const TPicPage& p : b.picpages) {
            if (TPageSaveFields* f = target(p.page); f && !p.name.empty()) {
                AppendEntry(f->editedxobjects, Utf16ToLatin1(p.name) + RefText(b.obj, b.gen));
            }
        }
    }
    for (const TPDFFont& font : doc.fontrecords.fonts) {
        bool named = false;
        for (uint32_t i = 0; i < font.resnames.count && i < font.respages.count && !named; ++i) {
            named = target(font.respages[i]) != nullptr;
        }
        if (!named) continue;  // the value is read only for a page that takes it
        // A font written inline in a resource dictionary has no object: its dictionary is copied.
        std::string value;
        if (font.fontobj > 0) {
            value = RefText(font.fontobj, font.fontgen);
        } else if (!font.newfont && font.dictpos > 0) {
            for (const std::string& t : ValueTokensAt(doc.fb, font.dictpos)) AppendEntry(value, t);
            if (!value.empty()) value.insert(value.begin(), ' ');
        }
        if (value.empty()) continue;
        for (uint32_t i = 0; i < font.resnames.count && i < font.respages.count; ++i) {
            if (TPageSaveFields* f = target(font.respages[i])) {
                AppendEntry(f->editedfonts, Utf16ToLatin1(font.resnames[i]) + value);
            }
        }
    }
}

const std::string* NamesGivenByEditing(const SaveInProgress& save, int32_t index, std::string_view key) {
    if (index < 0 || static_cast<size_t>(index) >= save.pagefields.size()) return nullptr;
    const TPageSaveFields& f = save.pagefields[static_cast<size_t>(index)];
    if (key == "/XObject") return &f.editedxobjects;
    if (key == "/Font") return &f.editedfonts;
    return nullptr;
}

}  // namespace

std::set<std::string> ContentResourceNames(const TPageRec& page) {
    const size_t length = std::min(page.content.size(), static_cast<size_t>(std::max(page.contentlen, 0)));
    return ResourceNamesUsed(page.content.data(), static_cast<int32_t>(length));
}

const std::set<std::string>& ContentResourceNames(const DocumentState& doc, SaveInProgress& save,
                                                  const TPageRec& page) {
    static const std::set<std::string> none;
    const int32_t index = PageIndex(doc, page);
    if (index < 0 || static_cast<size_t>(index) >= save.pagefields.size()) return none;
    TPageSaveFields& f = save.pagefields[static_cast<size_t>(index)];
    if (f.contentnamesof != page.content.data() || f.contentnameslength != page.contentlen) {
        f.contentnames = ContentResourceNames(page);
        f.contentnamesof = page.content.data();
        f.contentnameslength = page.contentlen;
    }
    return f.contentnames;
}

void BuildOtherResources(DocumentState& doc, SaveInProgress& save) {
    save.csres.clear();
    save.shadingres.clear();
    save.patternres.clear();
    // Only the content the save writes anew names resources by their new names; an entry that no
    // such content uses any more (its object was deleted after the split) is not written.
    std::set<std::string> used;
    for (const TPageRec& page : doc.pages) {
        if (page.deleted || !PageContentChanged(doc, page)) continue;
        const std::set<std::string>& names = ContentResourceNames(doc, save, page);
        used.insert(names.begin(), names.end());
    }
    // Without rewritten content nothing is used (a part of unchanged pages of a large document).
    for (const TRessEntry& r : doc.merging.ress) {
        if (used.empty()) break;
        if (r.duplicate) continue;
        const std::string name = Utf16ToLatin1(r.newname);
        std::string* text = TextOfKind(save, r.kind);
        if (text == nullptr || !used.count(name)) continue;
        if (r.obj == kRessDirectValue) {
            std::string value;
            for (const std::string& t : ValueTokensAt(doc.fb, r.gen)) AppendEntry(value, t);
            if (!value.empty()) AppendEntry(*text, name + " " + value);
        } else if (r.obj > 0) {
            AppendEntry(*text, name + " " + std::to_string(r.obj) + " " + std::to_string(r.gen) + " R");
        }
    }
    CollectNamesGivenByEditing(doc, save);
    // PDF/A content is regenerated in the one calibrated space. The spaces content still names
    // (inline pictures, patterns) stay: without them the file would not draw.
    if (doc.saveinputs.createpdfa && save.csres.find(std::string(kPdfaColourSpaceName) + " ") == std::string::npos) {
        AppendEntry(save.csres, std::string(kPdfaColourSpaceName) + " " + std::string(kCalRgbSpace));
    }
    // A plate's content selects uncoloured tiling patterns in grey by this space.
    if (PlateOfFlags(doc.objectedit) >= 0) {
        AppendEntry(save.csres, std::string(kPlatePatternSpaceName) + " " + std::string(kPlatePatternSpace));
    }
}

void AppendRewrittenResources(DocumentState& doc, SaveInProgress& save, const TPageRec& page, const TokenNode& res,
                              std::string& out) {
    const TokenNode dict = ResolvedDictionary(doc, res);
    if (dict.kind != TokenNode::Kind::Dictionary) {
        AppendTokenText(res, out);
        return;
    }
    std::set<std::string> used = PlainNames(ContentResourceNames(doc, save, page));
    if (DrawsWithThePagesResources(doc, dict, used)) AddOwnNames(doc, dict, used);
    out += " <<";
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        if (KindOfKey(dict.items[i])) continue;
        AppendTokenText(dict.items[i], out);
        AppendTokenText(dict.items[i + 1], out);
    }
    for (const Kind& kind : kKinds) {
        std::string entries;
        std::set<std::string> written;
        const std::vector<std::string> sharedTokens = TextTokens("<< " + save.*kind.text + " >>");
        size_t from = 0;
        AppendUsedEntries(ParseTokenValue(sharedTokens, from), used, written, entries);
        for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
            const Kind* k = KindOfKey(dict.items[i]);
            if (k == &kind) AppendUsedEntries(ResolvedDictionary(doc, dict.items[i + 1]), used, written, entries);
        }
        // Last, so that a name the page's own resources define keeps its object.
        if (const std::string* given = NamesGivenByEditing(save, PageIndex(doc, page), kind.key)) {
            const std::vector<std::string> givenTokens = TextTokens("<< " + *given + " >>");
            from = 0;
            AppendUsedEntries(ParseTokenValue(givenTokens, from), used, written, entries);
        }
        if (entries.empty()) continue;
        out += " " + std::string(kind.key) + " << " + entries + " >>";
    }
    out += " >>";
}

}  // namespace halvora
