// Marking of replaced objects and the insertion positions of the copy.
#include "pdf/writer/object_marking.h"

#include "model/document_state.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"
#include "pdf/writer/kept_page_labels.h"
#include "pdf/writer/outline_writer.h"
#include "pdf/writer/pending_save_steps.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/token_tree.h"
#include "pdf/file/xref_table.h"

#include <algorithm>

namespace halvora {

namespace {

void Mark(SaveInProgress& save, int32_t objnr) {
    if (objnr > 0 && static_cast<size_t>(objnr) < save.replaced.size()) save.replaced[static_cast<size_t>(objnr)] = 1;
}

// The array object a page's loaded /Annots names: the page writer writes the page's array anew,
// so the old one would be left in the file unreferenced, once more with every save.
void MarkAnnotsArray(SaveInProgress& save, const TPageRec& page) {
    for (const TDirEntry& e : page.entries) {
        if (e.tokens.empty() || e.tokens[0] != "/Annots" || !IsReferenceEntry(e)) continue;
        int32_t n = 0;
        if (TokenToInt(e.tokens[1], n)) Mark(save, n);
    }
}

bool ListsContent(const TPageRec& page, int32_t objnr) {
    for (const TContentRef& c : page.contents) {
        if (c.valid && c.obj == objnr) return true;
    }
    return false;
}

void AddPatch(SaveInProgress& save, int64_t pos, PatchKind kind, int32_t page = -1) {
    if (pos < 0) return;
    save.patchpositions.push_back({pos, kind, page, {}, 0});
}

void AddPagePatches(DocumentState& doc, SaveInProgress& save, uint32_t index) {
    const TPageRec& page = doc.pages[index];
    if (page.deleted || !page.hasres) return;
    const int32_t p = static_cast<int32_t>(index);
    // Positions inside the page object itself are never reached by the copy (page objects are
    // written anew, with the same insertions made by the page writer).
    AddPatch(save, DictionaryInsidePosition(doc, page.respos), PatchKind::ResourceDict, p);
    if (page.fontsetted) AddPatch(save, DictionaryInsidePosition(doc, page.fontpos), PatchKind::FontDict, p);
    if (page.xobjectsetted) AddPatch(save, DictionaryInsidePosition(doc, page.xobjectpos), PatchKind::XObjectDict, p);
    if (page.colorspacesetted) AddPatch(save, DictionaryInsidePosition(doc, page.colorspacepos), PatchKind::ColorSpaceDict, p);
    if (page.shadingsetted) AddPatch(save, DictionaryInsidePosition(doc, page.shadingpos), PatchKind::ShadingDict, p);
    if (page.patternsetted) AddPatch(save, DictionaryInsidePosition(doc, page.patternpos), PatchKind::PatternDict, p);
    if (page.extgstatesetted) AddPatch(save, DictionaryInsidePosition(doc, page.extgstatepos), PatchKind::ExtGStateDict, p);
}

// A save that leaves pages out or writes them in another order labels the pages it writes as
// they were: the catalog's tree is written anew for them and the loaded tree's objects are not
// copied.
void ReplacePageLabelsOfLeftOutOrMovedPages(DocumentState& doc, SaveInProgress& save) {
    bool leftout = false;
    for (const TPageRec& page : doc.pages) leftout |= page.deleted;
    const LoadedPageLabels labels = ReadPageLabels(doc);
    if (labels.entrypos < 0 || labels.ranges.empty()) return;
    const std::vector<int32_t> loaded = LoadedPlacesOfPages(doc);
    std::vector<int32_t> places;
    bool moved = false;
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (doc.pages[i].deleted) continue;
        moved |= loaded[i] != static_cast<int32_t>(places.size());
        places.push_back(loaded[i]);
    }
    if (!leftout && !moved) return;
    save.patchpositions.push_back({labels.entrypos, PatchKind::Literal, -1, KeptPageLabelsEntry(labels, places), labels.entrylen});
    for (const int32_t n : labels.objects) Mark(save, n);
}

void AddCatalogPatches(DocumentState& doc, SaveInProgress& save) {
    const CatalogState& c = doc.catalog;
    if (!c.pagessetted) return;
    // A key whose value is written anew is renamed, whatever form its old value had (a direct
    // dictionary, an empty one, a reference to nothing): the catalog never holds it twice.
    if (!save.metadataentry.empty()) {
        AddPatch(save, c.metadatainsertpos, PatchKind::MetadataEntry);
        AddPatch(save, c.metadatakeypos, PatchKind::RenameOldKey);
    }
    if (!save.acroformentry.empty()) {
        AddPatch(save, c.acroforminsertpos, PatchKind::AcroFormEntry);
        AddPatch(save, c.acroformkeypos, PatchKind::RenameOldKey);
    }
    if (!save.namesentry.empty()) {
        AddPatch(save, c.Namesinsertpos, PatchKind::NamesEntry);
        AddPatch(save, c.nameskeypos, PatchKind::RenameOldKey);
    }
    if (c.permsoverwritepossetted) AddPatch(save, c.permsoverwritepos, PatchKind::RenameOldKey);
    if (!save.outlinesentry.empty()) {
        AddPatch(save, c.outlinesinsertpos, PatchKind::OutlinesEntry);
        AddPatch(save, c.outlineskeypos, PatchKind::RenameOldKey);
    }
    if (c.outsetted && OutlineRootLeftOut(doc)) {
        save.patchpositions.push_back({c.outlinesentrypos, PatchKind::Literal, -1, " ", c.outlinesentrylen});
    }
    ReplacePageLabelsOfLeftOutOrMovedPages(doc, save);
    if (c.pagemodesetted) {
        AddPatch(save, c.pagemodeoverwritepos, PatchKind::PageModeOverwrite);
    } else {
        AddPatch(save, c.pagemodeinsertpos, PatchKind::PageModeInsert);
    }
}

}  // namespace

bool PageContentChanged(const DocumentState& doc, const TPageRec& page) {
    return page.contentchanged || doc.saveinputs.contentchanged.count(page.obj) > 0;
}

namespace {

// A content stream whose dictionary makes it a form XObject as well may be drawn by a Do elsewhere:
// the changed content must not take its number.
bool ContentIsAlsoAForm(DocumentState& doc, const TContentRef& c) {
    if (!c.valid) return false;
    const std::optional<int32_t> pos = ObjectPosition(doc, c.obj, c.gen);
    if (!pos) return false;
    const std::vector<std::string> tokens = ValueTokensAt(doc.fb, *pos);
    size_t from = 0;
    const TokenNode dict = ParseTokenValue(tokens, from);
    if (dict.kind != TokenNode::Kind::Dictionary) return false;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        const TokenNode& value = dict.items[i + 1];
        if (key.tokens.size() == 1 && key.tokens[0] == "/Subtype" && value.tokens.size() == 1 && value.tokens[0] == "/Form")
            return true;
    }
    return false;
}

}  // namespace

void ReserveSharedContentNumbers(DocumentState& doc, SaveInProgress& save) {
    save.newcontentcount = 0;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        const TPageRec& page = doc.pages[i];
        if (page.deleted || !PageContentChanged(doc, page)) continue;
        // Content given to a page that had no stream needs a number of its own.
        bool shared = page.contents.empty();
        const int32_t first = shared ? 0 : page.contents[0].obj;
        for (uint32_t k = 0; k < doc.pages.count && !shared; ++k) {
            shared = k != i && !doc.pages[k].deleted && ListsContent(doc.pages[k], first);
        }
        if (!shared) shared = ContentIsAlsoAForm(doc, page.contents[0]);
        if (!shared) continue;
        // One number per changed page, however many pages share the stream: it writes one stream.
        TPageSaveFields& f = save.pagefields[i];
        f.sharedcontentnew = true;
        f.newcontentobj = save.Reserve();
        ++save.newcontentcount;
    }
}

bool WritesReachedObjectsOnly(const DocumentState& doc) { return !doc.saveinputs.parsed.empty(); }

void MarkReplacedObjects(DocumentState& doc, SaveInProgress& save) {
    const SaveInputs& in = doc.saveinputs;
    save.replaced.clear();
    save.replaced.resize(static_cast<size_t>(std::max(doc.xref.aobs(), 0)));
    for (const int32_t n : in.dels) Mark(save, n);
    for (const int32_t n : in.todellist) Mark(save, n);
    if (!in.parsed.empty()) {
        int32_t removed = 0;
        // Numbers in blocks the table never wrote hold no object. Both run in ascending order.
        auto reached = in.parsed.begin();
        for (int32_t n = doc.xref.Next(1); n < doc.xref.aobs(); n = doc.xref.Next(n + 1)) {
            while (reached != in.parsed.end() && *reached < n) ++reached;
            if (reached != in.parsed.end() && *reached == n) continue;
            Mark(save, n);
            ++removed;
        }
        doc.saveinputs.removedobjects = removed;
    }
    for (TPageRec& page : doc.pages) {
        Mark(save, page.obj);
        EnsurePageEntries(doc, page);
        MarkAnnotsArray(save, page);
        if (page.deleted || PageContentChanged(doc, page)) {
            for (const TContentRef& c : page.contents) {
                if (c.valid) Mark(save, c.obj);
            }
        }
    }
    MarkObjectsWrittenAnew(doc, save);
}

int64_t DictionaryInsidePosition(DocumentState& doc, int32_t pos) {
    FileBuffer& fb = doc.fb;
    if (pos < 0 || pos >= fb.flen) return -1;
    const int32_t saved = fb.GetLexPos();
    fb.SetLexPos(pos);
    const bool dict = fb.ReadToken() == "<<";
    const int64_t inside = dict ? fb.GetLexPos() : -1;
    fb.SetLexPos(saved);
    return inside;
}

void AppendKeptResourceEntries(const DocumentState& doc, const TokenNode& dict, std::string& out) {
    const SaveInputs& in = doc.saveinputs;
    for (size_t i = 0; i + 1 < dict.items.size(); i += 2) {
        const TokenNode& key = dict.items[i];
        const TokenNode& value = dict.items[i + 1];
        const int32_t n = ReferenceNumber(value);
        if (n >= 0 && std::find(in.todellist.begin(), in.todellist.end(), n) != in.todellist.end()) continue;
        if (!in.refnames.empty() && (key.tokens.empty() || !in.refnames.count(key.tokens[0]))) continue;
        AppendTokenText(key, out);
        AppendTokenText(value, out);
    }
}

void CollectPatchPositions(DocumentState& doc, SaveInProgress& save) {
    save.patchpositions.clear();
    CollectWriterPatchPositions(doc, save);
    for (uint32_t i = 0; i < doc.pages.count; ++i) AddPagePatches(doc, save, i);
    AddCatalogPatches(doc, save);
    // Sorted by position; a position met again keeps its first insertion of each kind (the catalog
    // entries all go in front of the /Pages key).
    std::stable_sort(save.patchpositions.begin(), save.patchpositions.end(),
                     [](const TPatchPosition& a, const TPatchPosition& b) { return a.pos < b.pos; });
    auto last = std::unique(save.patchpositions.begin(), save.patchpositions.end(),
                            [](const TPatchPosition& a, const TPatchPosition& b) { return a.pos == b.pos && a.kind == b.kind; });
    save.patchpositions.erase(last, save.patchpositions.end());
}

}  // namespace halvora
