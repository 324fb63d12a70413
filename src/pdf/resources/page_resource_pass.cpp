// The page resource pass in its small form (see the header).
#include "pdf/resources/page_resource_pass.h"

#include "app/document_state.h"
#include "pdf/content/font_record.h"
#include "pdf/file/page_content.h"

namespace halvora {

namespace {

// The place where a new entry of the sub-dictionary at `position` goes: before its first key, or
// just behind its "<<" when it is empty.
int32_t FirstEntryPosition(DocumentState& doc, int32_t position) {
    ParsedObjectStack& parse = doc.parse;
    doc.fb.SetLexPos(position);
    parse.FreeParsedObject();
    parse.ParseDictionary(doc.fb);
    const int32_t first = parse.dirs.empty() ? position + 2 : parse.dirs[0].keypos;
    parse.FreeParsedObject();
    return first;
}

void SetInsertPositions(DocumentState& doc, bool TPageRec::*setted, int32_t TPageRec::*pos,
                        int32_t TPageRec::*insertpos) {
    doc.pages.First();
    while (doc.pages.WhileNext()) {
        TPageRec& page = *doc.apage;
        if (page.*setted) page.*insertpos = FirstEntryPosition(doc, page.*pos);
    }
}

}  // namespace

void ReadPageResourcesAndAnnotations(DocumentState& doc) {
    SetInsertPositions(doc, &TPageRec::shadingsetted, &TPageRec::shadingpos, &TPageRec::shadinginsertpos);
    SetInsertPositions(doc, &TPageRec::patternsetted, &TPageRec::patternpos, &TPageRec::patterninsertpos);
    SetInsertPositions(doc, &TPageRec::extgstatesetted, &TPageRec::extgstatepos, &TPageRec::extgstateinsertpos);
    SetInsertPositions(doc, &TPageRec::propertiessetted, &TPageRec::propertiespos,
                       &TPageRec::propertiesinsertpos);
    SetInsertPositions(doc, &TPageRec::colorspacesetted, &TPageRec::colorspacepos,
                       &TPageRec::colorspaceinsertpos);
    doc.pages.First();
    while (doc.pages.WhileNext()) {
        if (!doc.apage->fontsetted) continue;
        doc.parse.FreeParsedObject();
        CollectPageFonts(doc, *doc.apage, doc.pages.aobjnr - 1);
    }
    doc.services().progress.step(0);
    doc.services().progress.status(doc.translation.LanguageMessage(16));
    SetInsertPositions(doc, &TPageRec::xobjectsetted, &TPageRec::xobjectpos, &TPageRec::xobjectinsertpos);
    ReadAllPages(doc);
}

}  // namespace halvora
