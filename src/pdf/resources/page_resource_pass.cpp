// The page resource pass: one loop over the pages per resource kind, in a fixed order.
#include "pdf/resources/page_resource_pass.h"

#include "model/document_state.h"
#include "model/progress_status.h"
#include "foundation/utf.h"
#include "pdf/content/font_record.h"
#include "pdf/file/appended_resources.h"
#include "pdf/file/dictionary_memo.h"
#include "pdf/file/file_view.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_content.h"
#include "pdf/file/page_cursor.h"
#include "pdf/file/page_resources.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/page_resource_indexes.h"
#include "pdf/resources/page_use_order.h"
#include "pdf/resources/resource_record_seam.h"
#include "pdf/resources/xobject_directory.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

namespace halvora {

void ForEachPageResourceEntry(DocumentState& doc, int32_t dictpos, int32_t& insertpos,
                              const std::function<void(const TDirEntry& e, int32_t objectpos)>& visit,
                              DictionaryMemo* memo) {
    DictionaryMemo fresh;
    // A damaged dictionary only yields fewer entries: the error flag stays as it was.
    const bool er = doc.parse.er;
    const std::vector<TDirEntry>& entries = (memo ? *memo : fresh).At(doc.parse, doc.fb, dictpos);
    doc.parse.er = er;
    insertpos = entries.empty() ? dictpos + 2 : entries[0].keypos;
    for (const TDirEntry& e : entries) {
        if (e.tokens.empty()) continue;
        int32_t objectpos = e.valuepos;
        if (IsReferenceEntry(e)) objectpos = ObjectPosition(doc, e.tokens[1], e.tokens[2]).value_or(0);
        visit(e, objectpos);
    }
}

namespace {

using Register = ResourceRecordSeam::Register;

void CollectWith(DocumentState& doc, Register reg, int32_t dictpos, int32_t& insertpos, int32_t pageindex,
                 DictionaryMemo* memo = nullptr) {
    ForEachPageResourceEntry(
        doc, dictpos, insertpos,
        [&](const TDirEntry& e, int32_t objectpos) {
            if (reg) reg(doc, pageindex, Latin1ToUtf16(e.tokens[0]), objectpos);
        },
        memo);
}

// The pages a pass visits, 0-based, both ends included (and below the page count): every page at
// the opening, the pages whose record waited when they are first used.
struct PageSpan {
    uint32_t first = 0;
    uint32_t last = 0;
};

// Registers the entries of one kind's sub-dictionary for every page of the span that has it, in
// page order.
void CollectKind(DocumentState& doc, PageSpan span, bool TPageRec::*setted, int32_t TPageRec::*pos,
                 int32_t TPageRec::*insertpos, Register reg) {
    DictionaryMemo memo;
    for (uint32_t i = span.first; i <= span.last && i < doc.pages.count; ++i) {
        TPageRec& page = *doc.pages.GetObject(i);
        if (page.*setted) CollectWith(doc, reg, page.*pos, page.*insertpos, static_cast<int32_t>(i), &memo);
    }
}

// A font that a graphics state selects (/Font [ref size]) gets a record of its own when no /Font
// entry names it, so that its glyphs are measured in it: a save keeps only the /Font names that
// Tf operators use, which leaves such a font known to the graphics state alone.
void CollectGraphicsStateFonts(DocumentState& doc) {
    std::set<std::pair<int32_t, int32_t>> known;
    for (const TPDFFont& f : doc.fontrecords.fonts) {
        if (f.fontobj > 0) known.emplace(f.fontobj, f.fontgen);
    }
    for (uint32_t i = 0; i < doc.GStates.count; ++i) {
        const auto font = ExtGStateFont(doc, static_cast<int32_t>(i + 1));
        if (!font || !known.emplace(font->obj, font->gen).second) continue;
        const auto pos = ObjectPosition(doc, font->obj, font->gen);
        if (!pos) continue;
        TPDFFont& f = doc.fontrecords.fonts[AddFontRecord(doc, u"")];
        f.dictpos = *pos;
        f.fontobj = font->obj;
        f.fontgen = font->gen;
    }
}

}  // namespace

void CollectPageShadings(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    CollectWith(doc, ResourceRecords().RegisterPageShading, page.shadingpos, page.shadinginsertpos, pageindex);
}

void CollectPagePatterns(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    CollectWith(doc, ResourceRecords().RegisterPagePattern, page.patternpos, page.patterninsertpos, pageindex);
}

void CollectPageExtGStates(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    CollectWith(doc, ResourceRecords().RegisterPageExtGState, page.extgstatepos, page.extgstateinsertpos,
                pageindex);
}

void CollectPageColorSpaces(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    CollectWith(doc, ResourceRecords().RegisterPageColorSpace, page.colorspacepos, page.colorspaceinsertpos,
                pageindex);
}

namespace {

void CollectPagePropertiesInto(DocumentState& doc, TPageRec& page, int32_t pageindex,
                               RecordKeyIndex<int32_t>& properties, DictionaryMemo* memo = nullptr) {
    ForEachPageResourceEntry(
        doc, page.propertiespos, page.propertiesinsertpos,
        [&](const TDirEntry& e, int32_t objectpos) {
            int32_t obj = 0, gen = 0;
            if (IsReferenceEntry(e) && !(TokenToInt(e.tokens[1], obj) && TokenToInt(e.tokens[2], gen))) {
                obj = gen = 0;
            }
            RegisterPageProperty(doc, pageindex, Latin1ToUtf16(e.tokens[0]), objectpos, obj, gen, properties);
        },
        memo);
}

void CollectPageColorSpacesInto(DocumentState& doc, TPageRec& page, int32_t pageindex,
                                RecordKeyIndex<int32_t>& colourspaces, DictionaryMemo* memo) {
    ForEachPageResourceEntry(
        doc, page.colorspacepos, page.colorspaceinsertpos,
        [&](const TDirEntry& e, int32_t objectpos) {
            RegisterPageColorSpace(doc, pageindex, Latin1ToUtf16(e.tokens[0]), objectpos, colourspaces);
        },
        memo);
}

// Runs collect for every page whose flag for the kind is set, in page order, with the pass's
// index of the kind's records and a memo of the sub-dictionary the previous page had.
template <typename Index, typename Collect>
void ForPagesWithIndex(DocumentState& doc, PageSpan span, bool TPageRec::*setted, Index& index, Collect collect) {
    DictionaryMemo memo;
    for (uint32_t i = span.first; i <= span.last && i < doc.pages.count; ++i) {
        TPageRec& page = *doc.pages.GetObject(i);
        if (page.*setted) collect(doc, page, static_cast<int32_t>(i), index, &memo);
    }
}

}  // namespace

void CollectPageProperties(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    RecordKeyIndex<int32_t> fresh;
    CollectPagePropertiesInto(doc, page, pageindex, fresh);
}

namespace {

void CollectPageExtGStatesInto(DocumentState& doc, TPageRec& page, int32_t pageindex, RecordKeyIndex<int32_t>& gstates,
                               DictionaryMemo* memo) {
    ForEachPageResourceEntry(
        doc, page.extgstatepos, page.extgstateinsertpos,
        [&](const TDirEntry& e, int32_t objectpos) {
            RegisterPageExtGState(doc, pageindex, Latin1ToUtf16(e.tokens[0]), objectpos, gstates);
        },
        memo);
}

// The kinds of the pass up to the fonts, for the pages of the span.
void CollectKindsThroughFonts(DocumentState& doc, PageSpan span, PageResourceIndexes& indexes) {
    const ResourceRecordSeam& records = ResourceRecords();
    CollectKind(doc, span, &TPageRec::shadingsetted, &TPageRec::shadingpos, &TPageRec::shadinginsertpos,
                records.RegisterPageShading);
    CollectKind(doc, span, &TPageRec::patternsetted, &TPageRec::patternpos, &TPageRec::patterninsertpos,
                records.RegisterPagePattern);
    ForPagesWithIndex(doc, span, &TPageRec::extgstatesetted, indexes.gstates, CollectPageExtGStatesInto);
    ForPagesWithIndex(doc, span, &TPageRec::propertiessetted, indexes.properties,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int32_t>& properties,
                         DictionaryMemo* memo) { CollectPagePropertiesInto(d, page, i, properties, memo); });
    ForPagesWithIndex(doc, span, &TPageRec::colorspacesetted, indexes.colourspaces, CollectPageColorSpacesInto);
    ForPagesWithIndex(doc, span, &TPageRec::fontsetted, indexes.fonts,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int64_t>& fonts,
                         DictionaryMemo* memo) { CollectPageFonts(d, page, i, fonts, memo); });
}

void CollectXObjects(DocumentState& doc, PageSpan span, PageResourceIndexes& indexes) {
    ForPagesWithIndex(doc, span, &TPageRec::xobjectsetted, indexes.pictures,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int32_t>& pictures,
                         DictionaryMemo* memo) { CollectPageXObjects(d, page, i, pictures, memo); });
}

bool AnyPageWaits(const DocumentState& doc) {
    return std::any_of(doc.pages.begin(), doc.pages.end(), [](const TPageRec& p) { return p.recordpending; });
}

// Whether the records the first page made serve the pages that share its resources as they are:
// a later page of the pass would only find them, and add its uses. The lists were empty before the
// pass (see LeaveSharedResourcesForFirstUse). Shadings and patterns get a record per page, and a
// font written in place or not found one per page too, not looked up by object.
bool FirstPageRecordsServeTheWaitingPages(const DocumentState& doc) {
    const auto& fonts = doc.fontrecords.fonts;
    return doc.shadings.count == 0 && doc.patterns.count == 0 &&
           std::all_of(fonts.begin(), fonts.end(), [](const TPDFFont& f) { return f.fontobj > 0; });
}

// The pages left to their first use are read now, as every page is read when they differ: their
// resource positions; returns the span they lie in.
PageSpan ReadWaitingPagesNow(DocumentState& doc) {
    PageSpan span{doc.pages.count, 0};
    DictionaryMemo memo;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        TPageRec& page = doc.pages[i];
        if (!page.recordpending) continue;
        page.recordpending = false;
        ReadPageResourceDict(doc, page, memo);
        span.first = std::min(span.first, i);
        span.last = i;
    }
    return span;
}

}  // namespace

void ReadPageResourcesAndAnnotations(DocumentState& doc) {
    // Entries that many pages share find their records through these, not by a scan of every
    // record for every page.
    PageResourceIndexes indexes;
    const PageSpan all{0, doc.pages.count - 1};
    // Pages whose record waits for its first use have no resource positions yet: the pass passes
    // them over.
    CollectKindsThroughFonts(doc, all, indexes);
    if (AnyPageWaits(doc) && !FirstPageRecordsServeTheWaitingPages(doc)) {
        // Nothing but these kinds has been read since the first page's: the waiting pages' own
        // records and uses follow it in each list as when every page is read.
        const PageSpan waiting = ReadWaitingPagesNow(doc);
        if (waiting.first <= waiting.last) CollectKindsThroughFonts(doc, waiting, indexes);
    }
    CollectGraphicsStateFonts(doc);
    SetProStatus(doc, 0);
    doc.services().progress.status(doc.translation.LanguageMessage(16));
    CollectXObjects(doc, all, indexes);
    ReadAllPages(doc);
}

void ReadPendingPageRecords(DocumentState& doc, uint32_t through) {
    if (doc.pages.count == 0) return;
    through = std::min(through, doc.pages.count - 1);
    const FileView view(doc.fb);
    const PageCursor cursor(doc);
    const bool er = doc.parse.er;
    const std::array<uint32_t, 7> before = ResourceCounts(doc);
    // Pages are read in page order, each run of waiting pages as one pass of the opening.
    for (uint32_t first = 0; first <= through; ++first) {
        if (!doc.pages[first].recordpending) continue;
        PageSpan run{first, first};
        while (run.last < through && doc.pages[run.last + 1].recordpending) ++run.last;
        // Cleared first: the reading may ask for a page again.
        for (uint32_t i = run.first; i <= run.last; ++i) doc.pages[i].recordpending = false;
        DictionaryMemo memo;
        for (uint32_t i = run.first; i <= run.last; ++i) ReadPageResourceDict(doc, doc.pages[i], memo);
        // The pages find the records the first page made at the opening: records made since for
        // the same object (a merged form's copy, an annotation's font, a renamed font) came
        // after, and the opening's pass never gave those page uses. The graphics states' fonts
        // were read with the first page's, which are these pages' too.
        const PageUseCounts counts(doc);
        PageResourceIndexes firstrecords(RecordKeyMatches::First);
        CollectKindsThroughFonts(doc, run, firstrecords);
        CollectXObjects(doc, run, firstrecords);
        counts.PlaceNewUses(doc, static_cast<int32_t>(run.first));
        first = run.last;
    }
    if (ResourceCounts(doc) != before) ReadAppendedResources(doc, before[6]);
    doc.parse.er = er;
}

}  // namespace halvora
