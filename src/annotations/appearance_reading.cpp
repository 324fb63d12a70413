// Reading appearance streams and interpreting them into display objects.
#include "annotations/appearance_reading.h"

#include "annotations/annotation_values.h"
#include "annotations/stream_bytes.h"
#include "foundation/utf.h"
#include "model/document_state.h"
#include "pdf/content/interpreter.h"
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/object_lookup.h"
#include "pdf/resources/content_renaming.h"
#include "pdf/resources/resource_merging.h"
#include "pdf/resources/resource_record_seam.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/content/font_record.h"
#include "pdf/resources/colour_space_record.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace halvora {

namespace {

// Pass 1: the stream's dictionary and its decoded bytes.
void ReadStreamDictionaryAndBytes(DocumentState& doc, TComAppearance& a) {
    const std::optional<int32_t> at = ObjectPosition(doc, a.obj, a.gen);
    if (!at) return;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(*at);
    ParsedObjectStack ps;
    for (const TDirEntry& e : ParseDictionaryEntries(ps, fb)) {
        if (e.tokens.empty()) continue;
        const std::string& key = e.tokens[0];
        if (key == "/Filter") {
            a.filters = EntryFilterNames(doc, e);
            a.filterssetted = true;
        } else if (key == "/Length") {
            if (const auto n = IntegerEntryValue(doc, e)) {
                a.length = *n;
                a.lengthsetted = true;
            }
        } else if (key == "/BBox" && e.tokens.size() > 6 && e.tokens[1] == "[") {
            for (size_t i = 0; i < 4; ++i) {
                if (const auto v = NumberOf(e.tokens[2 + i])) a.bbox[i] = static_cast<float>(*v);
            }
        } else if (key == "/Matrix" && e.tokens.size() > 8 && e.tokens[1] == "[") {
            std::array<float, 6> m{};
            bool ok = true;
            for (size_t i = 0; i < 6 && ok; ++i) {
                const auto v = NumberOf(e.tokens[2 + i]);
                ok = v.has_value();
                if (ok) m[i] = static_cast<float>(*v);
            }
            a.matrix = ok ? m : std::array<float, 6>{1, 0, 0, 1, 0, 0};
        } else if (key == "/Resources") {
            a.resources = EntryText(e);
            if (const auto p = EntryValuePosition(doc, e)) {
                a.respos = *p;
                a.respossetted = true;
            }
        }
    }
    if (a.lengthsetted && fb.ReadToken() == "stream") {
        std::vector<uint8_t> bytes = TakeStreamBytes(fb, a.length);
        const size_t raw = bytes.size();
        const FilterChainResult r = ApplyStreamFilters(bytes, a.filters);
        if (r.status == FilterChainStatus::Unsupported) {
            doc.services().progress.status(UnsupportedFilterLine(doc.translation.LanguageMessage(10), r.filter,
                                                                 doc.translation.LanguageMessage(24)));
        } else if (r.status == FilterChainStatus::Decoded && raw > 0 &&
                   bytes.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            a.length = static_cast<int32_t>(bytes.size());
            a.stream = std::move(bytes);
            a.streamsetted = true;
        }
    }
    a.filters.clear();
    a.filterssetted = false;
    fb.SetLexPos(saved);
}

// Pass 2: where the resource dictionary's sub-dictionaries lie.
void ReadResourcePositions(DocumentState& doc, TComAppearance& a) {
    const int32_t saved = doc.fb.GetLexPos();
    const bool er = doc.parse.er;
    const TResourceDictPositions p = ReadResourceDictPositions(doc, a.respos);
    doc.parse.er = er;
    doc.fb.SetLexPos(saved);
    a.fontpos = p.fontpos, a.fontpossetted = p.fontsetted;
    a.xobjectpos = p.objpos, a.xobjectpossetted = p.objsetted;
    a.colorspacepos = p.colorpos, a.colorspacepossetted = p.colorsetted;
    a.shadingpos = p.shadpos, a.shadingpossetted = p.shadsetted;
    a.patternpos = p.pattpos, a.patternpossetted = p.pattsetted;
    a.extgstatepos = p.extgpos, a.extgstatepossetted = p.extgsetted;
}

// The object (number, generation) a resource entry names, or kRessDirectValue and the position
// of a value written in place; graphics states are often dictionaries written so.
std::optional<std::pair<int32_t, int32_t>> ResourceEntryObject(const TDirEntry& e, int32_t kind) {
    if (IsReferenceEntry(e)) {
        const auto o = IntegerOf(e.tokens[1]);
        const auto g = IntegerOf(e.tokens[2]);
        if (!o || !g) return std::nullopt;
        return std::pair{*o, *g};
    }
    if (e.tokens.size() >= 2 && (e.tokens[1] != "<<" || (kind != kRessFont && kind != kRessXObject))) {
        return std::pair{kRessDirectValue, e.valuepos};
    }
    return std::nullopt;
}

// Patterns and shadings are found by name on every page, so an appearance's /P0 would stand in
// for the page's /P0: they join the lists under a name of their own, made from the resource's
// object (or the position of a value written in place), so that every stream naming the same
// object shares one record.
std::u16string AppearancePatternName(int32_t kind, int32_t obj, int32_t gen) {
    std::string name = kind == kRessPattern ? "/HvApPat" : "/HvApSh";
    name += obj == kRessDirectValue ? "At" + std::to_string(gen) : std::to_string(obj) + "_" + std::to_string(gen);
    return Latin1ToUtf16(name);
}

// One ressapp entry per entry of the sub-dictionary at pos, owned by pseudo page `owner`
// (kept in nrtoset).
void ReadAppearanceResources(DocumentState& doc, int32_t kind, int32_t pos, int32_t owner) {
    ParsedObjectStack ps;
    for (const TDirEntry& e : ParseDictionaryEntriesAt(ps, doc.fb, pos)) {
        const auto object = ResourceEntryObject(e, kind);
        if (!object) continue;
        TRessEntry* r = doc.merging.ressapp.Add();
        r->kind = kind;
        r->obj = object->first;
        r->gen = object->second;
        r->nrtoset = owner;
        r->oldname = Latin1ToUtf16(e.tokens[0]);
    }
}

// The stream's pattern and shading names with the names their records were given.
std::unordered_map<std::string, std::string> AppearancePatternNames(DocumentState& doc, const TComAppearance& a) {
    std::unordered_map<std::string, std::string> names;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    const bool er = doc.parse.er;
    for (const auto& [kind, setted, pos] : {std::tuple{kRessPattern, a.patternpossetted, a.patternpos},
                                            std::tuple{kRessShading, a.shadingpossetted, a.shadingpos}}) {
        if (!setted || pos < 0 || pos >= fb.flen) continue;
        ParsedObjectStack ps;
        for (const TDirEntry& e : ParseDictionaryEntriesAt(ps, fb, pos)) {
            const auto object = ResourceEntryObject(e, kind);
            if (!object) continue;
            const std::u16string name = AppearancePatternName(kind, object->first, object->second);
            names.emplace(e.tokens[0], Utf16ToLatin1(name));
        }
    }
    doc.parse.er = er;
    fb.SetLexPos(saved);
    return names;
}

// Pass 3: the resources of each stream under a pseudo page number of its own.
void NumberAppearance(DocumentState& doc, TComAppearance& a) {
    const int32_t owner = doc.flags.apppagenr;
    if (a.colorspacepossetted) ReadAppearanceResources(doc, kRessColorSpace, a.colorspacepos, owner);
    if (a.xobjectpossetted) ReadAppearanceResources(doc, kRessXObject, a.xobjectpos, owner);
    if (a.extgstatepossetted) ReadAppearanceResources(doc, kRessExtGState, a.extgstatepos, owner);
    if (a.fontpossetted) ReadAppearanceResources(doc, kRessFont, a.fontpos, owner);
    if (a.patternpossetted) ReadAppearanceResources(doc, kRessPattern, a.patternpos, owner);
    if (a.shadingpossetted) ReadAppearanceResources(doc, kRessShading, a.shadingpos, owner);
    a.pagenr = owner;
    if (doc.flags.apppagenr > std::numeric_limits<int32_t>::min()) --doc.flags.apppagenr;
}

std::optional<int32_t> ResourcePosition(DocumentState& doc, const TRessEntry& r) {
    if (r.obj == kRessDirectValue) {
        if (r.gen < 0 || r.gen >= doc.fb.flen) return std::nullopt;
        return r.gen;
    }
    return ObjectPosition(doc, r.obj, r.gen);
}

// The records of the page by the pseudo page numbers of their appearances.
using AppearanceOwners = std::map<int32_t, TComment*>;

// A font shared by many fields is read once and only gains a use; -1 when there is none yet.
int32_t SharedAppearanceFont(FontState& fs, const TRessEntry& r) {
    if (r.obj == kRessDirectValue) return -1;
    for (uint32_t i = 0; i < fs.fonts.count; ++i) {
        const TPDFFont& f = fs.fonts[i];
        if (f.fromappearance && f.resname == r.oldname && f.fontobj == r.obj && f.fontgen == r.gen) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void LoadAppearanceFont(DocumentState& doc, const AppearanceOwners& owners, const TRessEntry& r, int32_t pos) {
    FontState& fs = doc.fontrecords;
    int32_t index = SharedAppearanceFont(fs, r);
    if (index < 0) {
        index = static_cast<int32_t>(AddFontRecord(doc, r.oldname));
        TPDFFont& f = fs.fonts[static_cast<uint32_t>(index)];
        f.fontobj = r.obj;
        f.fontgen = r.gen;
        f.dictpos = pos;
        f.fromappearance = true;
        f.notpagefont = true;
    }
    TPDFFont& f = fs.fonts[static_cast<uint32_t>(index)];
    *f.respages.Add() = r.nrtoset;
    *f.resnames.Add() = r.oldname;
    // The font belongs to the record whose appearance names it.
    if (const auto owner = owners.find(r.nrtoset); owner != owners.end()) {
        owner->second->fontnrpreset = true;
        owner->second->fontnrpre = index;
    }
}

// Pass 4: the fonts and pictures of the entries not yet handled join the document's lists.
void LoadAppearanceResources(DocumentState& doc, const AppearanceOwners& owners) {
    TDynaArray<TRessEntry>& ress = doc.merging.ressapp;
    // Entries of earlier pages were handled with their page: start behind them.
    uint32_t& first = doc.form.ressapphandled;
    if (first > ress.count) first = 0;
    std::unordered_set<std::u16string> patterns;
    for (uint32_t i = first; i < ress.count; ++i, first = i) {
        if (ress[i].processed) continue;
        ress[i].processed = true;
        const TRessEntry r = ress[i];
        const std::optional<int32_t> pos = ResourcePosition(doc, r);
        if (!pos) continue;
        const ResourceRecordSeam& seam = ResourceRecords();
        if (r.kind == kRessExtGState || r.kind == kRessColorSpace) {
            // Valid on the stream's pseudo page only; read with the page's own ones later in the
            // opening.
            const auto add = r.kind == kRessExtGState ? seam.RegisterPageExtGState : seam.RegisterPageColorSpace;
            if (add) add(doc, r.nrtoset, r.oldname, *pos);
            continue;
        }
        if (r.kind == kRessPattern || r.kind == kRessShading) {
            // Read with the page's own ones later in the opening, once per resource of the page.
            const std::u16string name = AppearancePatternName(r.kind, r.obj, r.gen);
            if (!patterns.insert(name).second) continue;
            const auto add = r.kind == kRessPattern ? seam.AppendMergedPattern : seam.AppendMergedShading;
            if (add) add(doc, name, *pos);
            continue;
        }
        if (r.kind != kRessXObject && r.kind != kRessFont) continue;
        if (r.kind == kRessFont) {
            LoadAppearanceFont(doc, owners, r, *pos);
            continue;
        }
        TBild& b = doc.pictures.bilder[AddPictureRecord(doc)];
        *b.picpages.Add() = TPicPage{r.nrtoset, r.oldname};
        b.pos = *pos;
        b.obj = r.obj;
        b.gen = r.gen;
        b.invertccitt = false;
        const int32_t saved = doc.fb.GetLexPos();
        ReadInPicInfoDir(doc, b);
        doc.fb.SetLexPos(saved);
    }
}

}  // namespace

void ReadAppearanceStreams(DocumentState& doc, TPageRec& page) {
    for (TComment& c : page.comments) {
        for (TComAppearance& a : c.apps) {
            if (a.toread) ReadStreamDictionaryAndBytes(doc, a);
        }
    }
    for (TComment& c : page.comments) {
        for (TComAppearance& a : c.apps) {
            if (a.respossetted) ReadResourcePositions(doc, a);
        }
    }
    AppearanceOwners owners;
    for (TComment& c : page.comments) {
        for (TComAppearance& a : c.apps) {
            NumberAppearance(doc, a);
            owners.emplace(a.pagenr, &c);
        }
    }
    LoadAppearanceResources(doc, owners);
}

std::optional<std::array<float, 6>> InitialAppearanceMatrix(const TComment& c, const TComAppearance& a) {
    const auto& m = a.matrix;
    const auto& b = a.bbox;
    float minx = std::numeric_limits<float>::max(), miny = minx;
    float maxx = std::numeric_limits<float>::lowest(), maxy = maxx;
    for (const auto& [x, y] : {std::pair{b[0], b[1]}, std::pair{b[2], b[1]}, std::pair{b[0], b[3]}, std::pair{b[2], b[3]}}) {
        const float tx = m[0] * x + m[2] * y + m[4];
        const float ty = m[1] * x + m[3] * y + m[5];
        minx = std::min(minx, tx), maxx = std::max(maxx, tx);
        miny = std::min(miny, ty), maxy = std::max(maxy, ty);
    }
    const float w = maxx - minx, h = maxy - miny;
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    const float sx = (c.x2 - c.x1) * 72 / w;
    const float sy = (c.y2 - c.y1) * 72 / h;
    return std::array<float, 6>{m[0] * sx, m[1] * sy, m[2] * sx, m[3] * sy, m[4] * sx, m[5] * sy};
}

void InterpretAppearance(DocumentState& doc, const TComment& c, TComAppearance& a) {
    const std::optional<std::array<float, 6>> init = InitialAppearanceMatrix(c, a);
    if (!init || !a.streamsetted) return;
    bool& noundo = doc.interp.donotsaveundointerpret;
    const bool oldnoundo = noundo;
    noundo = true;
    std::vector<uint8_t> sbuf = a.stream;
    // The stream keeps the names of its resources (a save writes it back with them).
    if (a.patternpossetted || a.shadingpossetted) {
        RenameContentNames(sbuf, sbuf.size(), AppearancePatternNames(doc, a));
    }
    auto slen = static_cast<int32_t>(sbuf.size());
    const TMatrixx m = *init;
    try {
        InterPretPage(doc, sbuf, slen, a.pagenr + 1, false, true, &m, a.objects, doc.Ltexte, true, false, 0, 0);
    } catch (const std::exception&) {
        // A stream the interpreter cannot take leaves the annotation to be drawn without it.
        ClearTextList(a.objects);
    }
    noundo = oldnoundo;
}

void InterPretComAppearances(DocumentState& doc, TPageRec& page) {
    for (TComment& c : page.comments) {
        for (TComAppearance& a : c.apps) InterpretAppearance(doc, c, a);
    }
}

}  // namespace halvora
