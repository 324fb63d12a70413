// The page resource pass: one loop over the pages per resource kind, in a fixed order.
#include "pdf/resources/page_resource_pass.h"

#include "model/document_state.h"
#include "model/progress_status.h"
#include "foundation/utf.h"
#include "pdf/content/font_record.h"
#include "pdf/file/dictionary_memo.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_content.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/colour_space_record.h"
#include "pdf/resources/ext_gstate_reader.h"
#include "pdf/resources/optional_content_property_reader.h"
#include "pdf/resources/page_resource_indexes.h"
#include "pdf/resources/resource_record_seam.h"
#include "pdf/resources/xobject_directory.h"
#include "pdf/resources/colour_space_record.h"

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

// Registers the entries of one kind's sub-dictionary for every page that has it, in page order.
void CollectKind(DocumentState& doc, bool TPageRec::*setted, int32_t TPageRec::*pos, int32_t TPageRec::*insertpos,
                 Register reg) {
    DictionaryMemo memo;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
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
void ForPagesWithIndex(DocumentState& doc, bool TPageRec::*setted, Index& index, Collect collect) {
    DictionaryMemo memo;
    for (uint32_t i = 0; i < doc.pages.count; ++i) {
        TPageRec& page = *doc.pages.GetObject(i);
        if (page.*setted) collect(doc, page, static_cast<int32_t>(i), index, &memo);
    }
}

}  // namespace

void CollectPageProperties(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    RecordKeyIndex<int32_t> fresh;
    CollectPagePropertiesInto(doc, page, pageindex, fresh);
}

void ReadPageResourcesAndAnnotations(DocumentState& doc) {
    // Entries that many pages share find their records through these, not by a scan of every
    // record for every page.
    PageResourceIndexes indexes;
    const ResourceRecordSeam& records = ResourceRecords();
    CollectKind(doc, &TPageRec::shadingsetted, &TPageRec::shadingpos, &TPageRec::shadinginsertpos,
                records.RegisterPageShading);
    CollectKind(doc, &TPageRec::patternsetted, &TPageRec::patternpos, &TPageRec::patterninsertpos,
                records.RegisterPagePattern);
    CollectKind(doc, &TPageRec::extgstatesetted, &TPageRec::extgstatepos, &TPageRec::extgstateinsertpos,
                records.RegisterPageExtGState);
    ForPagesWithIndex(doc, &TPageRec::propertiessetted, indexes.properties,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int32_t>& properties,
                         DictionaryMemo* memo) { CollectPagePropertiesInto(d, page, i, properties, memo); });
    ForPagesWithIndex(doc, &TPageRec::colorspacesetted, indexes.colourspaces, CollectPageColorSpacesInto);
    ForPagesWithIndex(doc, &TPageRec::fontsetted, indexes.fonts,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int64_t>& fonts,
                         DictionaryMemo* memo) { CollectPageFonts(d, page, i, fonts, memo); });
    CollectGraphicsStateFonts(doc);
    SetProStatus(doc, 0);
    doc.services().progress.status(doc.translation.LanguageMessage(16));
    ForPagesWithIndex(doc, &TPageRec::xobjectsetted, indexes.pictures,
                      [](DocumentState& d, TPageRec& page, int32_t i, RecordKeyIndex<int32_t>& pictures,
                         DictionaryMemo* memo) { CollectPageXObjects(d, page, i, pictures, memo); });
    ReadAllPages(doc);
}

}  // namespace halvora
