// The page records: one per leaf of the walked page tree, filled from the page object's boxes,
// resources, rotation and its content-stream and annotation references.
#include "model/document_state.h"
#include "model/page_first_use.h"
#include "model/parsed_dictionary_keys.h"
#include "foundation/utf.h"
#include "pdf/file/file_view.h"
#include "pdf/file/page_annotations.h"
#include "pdf/file/page_tree.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace halvora {

namespace {

bool IsReference(const KeptEntry& e) { return e.tokens.size() >= 4 && e.tokens[3] == "R"; }

// A page dictionary has a handful of entries and content streams: lists growing by the usual
// hundred records would hold kilobytes per page of a long document.
constexpr uint32_t kPageListStep = 8;

void ReadPageResourcesEntry(DocumentState& doc, const KeptEntry& e) {
    TPageRec& page = *doc.apage;
    if (!IsReference(e)) {
        page.respos = e.valuepos;
        page.hasres = true;
        page.ownres = true;
        return;
    }
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    if (FindReferencedObject(doc, e.tokens[1], e.tokens[2])) {
        page.respos = fb.GetLexPos();
        page.hasres = true;
        page.ownres = true;
    }
    fb.SetLexPos(saved);
}

void ReadPageRotate(DocumentState& doc, const KeptEntry& e) {
    std::string value;
    if (IsReference(e)) {
        FileBuffer& fb = doc.fb;
        const int32_t saved = fb.GetLexPos();
        if (FindReferencedObject(doc, e.tokens[1], e.tokens[2])) value = fb.ReadToken();
        fb.SetLexPos(saved);
    } else if (e.tokens.size() >= 2) {
        value = e.tokens[1];
    }
    int32_t r = 0;
    if (!TokenToInt(value, r)) return;
    doc.apage->rotate = NormalisedPageRotation(r);
}

void AddContentRef(TPageRec& page, std::string_view objtoken, std::string_view gentoken) {
    TContentRef& ref = page.contents.emplace_back();
    int32_t obj = 0;
    int32_t gen = 0;
    if (TokenToInt(objtoken, obj) && TokenToInt(gentoken, gen)) {
        ref.obj = obj;
        ref.gen = gen;
        ref.valid = true;
    }
}

// The /MediaBox of the page-tree root, copied into every page's entries so that a writer of the
// page keeps the box the page inherits.
std::optional<TDirEntry> RootMediaBoxEntry(DocumentState& doc) {
    std::optional<TDirEntry> found;
    if (!findobjstart(doc, doc.catalog.pagesobj, doc.catalog.pagesgen)) return found;
    // Only this entry is wanted: the root's /Kids of a long document are passed over, not copied.
    static constexpr std::string_view kKeys[] = {"/MediaBox"};
    ParsedObjectStack& parse = doc.parse;
    parse.FreeParsedObject();
    ParseDictionaryKeeping(parse, doc.fb, kKeys);
    for (const TDirEntry& e : parse.dirs) {
        if (!e.tokens.empty() && e.tokens[0] == "/MediaBox") {
            found = e;
            break;
        }
    }
    parse.FreeParsedObject();
    return found;
}

// Without a form a page's annotations stand alone, and a long document's pages leave them to
// their first use. A form's fields are read with every page at the opening: the calculation
// order, the fields' values and their checked states are found across all of them.
bool AnnotationsWaitForFirstUse(const DocumentState& doc) {
    const CatalogState& c = doc.catalog;
    return doc.form.readformfields && !c.acroformsetted && !c.acroformoverwritepossetted;
}

// The walk has just read the node's own /MediaBox and /Resources from these entries (the node then
// holds them): they are taken from it rather than read a second time.
void ReadOnePageObject(DocumentState& doc, const TPageNode& node, const KeptEntries& entries) {
    TPageRec& page = *doc.apage;
    if (node.ownres) {
        page.respos = node.respos;
        page.hasres = node.hasres;
        page.ownres = true;
    }
    for (const KeptEntry& e : entries.entries()) {
        if (e.tokens.empty()) continue;
        const std::string_view key = e.tokens[0];
        if (key == "/MediaBox") {
            // The walk read this entry into the node's box, which AddPageRecord gave the page.
        } else if (key == "/CropBox") {
            ReadPageCropBox(doc, e);
        } else if (key == "/Resources") {
            if (!node.ownres) ReadPageResourcesEntry(doc, e);
        } else if (key == "/Rotate") {
            ReadPageRotate(doc, e);
        } else if (key == "/Contents" && e.tokens.size() > 3) {
            ReadPageContentsList(doc, e);
        } else if (key == "/Annots" && e.tokens.size() >= 4) {
            // The first page is shown at once: its annotations are read with the opening.
            if (doc.pages.count > 1 && AnnotationsWaitForFirstUse(doc)) {
                page.annotspos = e.valuepos;
                page.commentspending = true;
            } else {
                ReadPageAnnotsList(doc, e);
            }
        }
    }
    page.pagebox = EffectivePageBox(page);
    // The entries themselves are copied when a writer first asks for them: most pages of a long
    // document are never saved from this opening.
    page.entriespending = true;
}

// Whether the document's resource records are all still to be made by the pages: a page read late
// then finds the records of the first page as the first of their objects.
bool NoResourceRecordsYet(const DocumentState& doc) {
    return doc.fontrecords.fonts.count == 0 && doc.pictures.bilder.count == 0 && doc.GStates.count == 0 &&
           doc.colour.colors.count == 0 && doc.properties.count == 0 && doc.shadings.count == 0 &&
           doc.patterns.count == 0;
}

// A long document whose pages all use the first page's resource dictionary registers the first
// page's resources at the opening and the others' uses of the same records on the pages' first
// use, in page order. The look-ups the others would make are the first page's, so what a look-up
// does to a damaged table still happens within the opening; a document whose pages differ reads
// them all, so that the records list their pages in page order however pages are used. The
// resource pass reads the waiting pages at once after all when the first page's records would not
// serve them (ReadPageResourcesAndAnnotations).
void LeaveSharedResourcesForFirstUse(DocumentState& doc) {
    if (doc.pages.count < 2 || !AnnotationsWaitForFirstUse(doc) || !InstalledPageFirstUseReaders().records) return;
    if (!NoResourceRecordsYet(doc)) return;
    const TPageRec& first = doc.pages[0];
    if (!first.hasres) return;
    for (const TPageRec& page : doc.pages) {
        if (page.hasres && page.respos != first.respos) return;
    }
    for (uint32_t i = 1; i < doc.pages.count; ++i) {
        if (doc.pages[i].hasres) doc.pages[i].recordpending = true;
    }
}

}  // namespace

void AddPageRecord(DocumentState& doc, const TPageNode& node, const KeptEntries* parsed) {
    TPageRec* page = doc.pages.Add();
    page->entries.buffersize = kPageListStep;
    if (node.hasmediabox) {
        page->mediabox = node.mediabox;
        page->pagebox = node.mediabox;
    }
    if (node.hasrotate) page->rotate = node.rotate;
    page->obj = node.obj;
    page->gen = node.gen;
    if (!node.ownres) {
        page->entries.Add()->tokens = node.resources;
        page->respos = node.respos;
        page->hasres = node.hasres;
    }
    if (parsed) ReadOnePageObject(doc, node, *parsed);
}

TPageBox EffectivePageBox(const TPageRec& page) {
    if (!page.croppresent) return page.mediabox;
    TPageBox b = page.cropbox;
    const TPageBox& m = page.mediabox;
    b.x1 = std::max(b.x1, std::min(m.x1, m.x2));
    b.y1 = std::max(b.y1, std::min(m.y1, m.y2));
    b.x2 = std::min(b.x2, std::max(m.x1, m.x2));
    b.y2 = std::min(b.y2, std::max(m.y1, m.y2));
    return b;
}

void ReadPageCropBox(DocumentState& doc, const KeptEntry& e) {
    TPageBox box;
    if (!ReadBoxValue(doc, e.tokens, box)) return;
    doc.apage->cropbox = box;
    doc.apage->croppresent = true;
}

void ReadPageContentsList(DocumentState& doc, const KeptEntry& e) {
    const auto& t = e.tokens;
    TPageRec& page = *doc.apage;
    if (t[1] == "[") {
        // Room for the listed streams only, not the list's step of them: the pages of a long
        // document then keep their lists in a few pages of memory, each fresh one costly to touch.
        size_t listed = 0;
        for (size_t i = 2; i + 2 < t.size() && t[i] != "]"; i += 3) ++listed;
        page.contents.reserve(page.contents.size() + listed);
        for (size_t i = 2; i + 2 < t.size() && t[i] != "]"; i += 3) AddContentRef(page, t[i], t[i + 1]);
        return;
    }
    if (t[3] != "R") return;
    FileBuffer& fb = doc.fb;
    const int32_t saved = fb.GetLexPos();
    if (FindReferencedObject(doc, t[1], t[2])) {
        if (fb.ReadToken() != "[") {
            AddContentRef(page, t[1], t[2]);
        } else {
            while (fb.GetLexPos() <= fb.flen) {
                const std::string first = fb.ReadToken();
                if (first == "]") break;
                const std::string second = fb.ReadToken();
                const std::string third = fb.ReadToken();
                if (second == "]" || third == "]") break;
                AddContentRef(page, first, second);
            }
        }
    }
    fb.SetLexPos(saved);
}

void ReadPageAnnotsList(DocumentState& doc, const KeptEntry& e) { ReadAnnotsListAt(doc, *doc.apage, e.valuepos); }

void ReadPageObjects(DocumentState& doc) {
    doc.services().progress.status(doc.translation.LanguageMessage(6) + Latin1ToUtf16(std::to_string(doc.pages.count)));
    doc.pagetree.rootmediabox = RootMediaBoxEntry(doc);
    LeaveSharedResourcesForFirstUse(doc);
}

void EnsurePageEntries(DocumentState& doc, TPageRec& page) {
    if (!page.entriespending) return;
    page.entriespending = false;
    FileBuffer& fb = doc.fb;
    const FileView view(fb);
    const bool er = doc.parse.er;
    // A stack of its own: the caller may be in the middle of a parse.
    ParsedObjectStack parse;
    if (findobjstart(doc, page.obj, page.gen)) {
        parse.ParseDictionary(fb);
        page.entries.Reserve(page.entries.count + parse.dirs.count + 1);
        for (TDirEntry& e : parse.dirs) *page.entries.Add() = std::move(e);
        if (doc.pagetree.rootmediabox) *page.entries.Add() = *doc.pagetree.rootmediabox;
    }
    doc.parse.er = er;
}

}  // namespace halvora
