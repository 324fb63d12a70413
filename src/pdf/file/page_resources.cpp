// The resource dictionary of each page, looked into once: the position of every kind of
// sub-dictionary it holds.
#include "pdf/file/page_resources.h"

#include "model/document_state.h"
#include "pdf/file/dictionary_memo.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/page_tree.h"

#include <optional>

namespace halvora {

namespace {

// Each key selects a position and its flag as a pair, so the single look-up at the end serves them
// all; any other key returns before that look-up.
void RecordSubDictionary(DocumentState& doc, TPageRec& page, const TDirEntry& e) {
    const std::string& key = e.tokens[0];
    int32_t* pos = nullptr;
    bool* setted = nullptr;
    if (key == "/Shading") {
        pos = &page.shadingpos, setted = &page.shadingsetted;
    } else if (key == "/Pattern") {
        pos = &page.patternpos, setted = &page.patternsetted;
    } else if (key == "/ExtGState") {
        pos = &page.extgstatepos, setted = &page.extgstatesetted;
    } else if (key == "/Properties") {
        pos = &page.propertiespos, setted = &page.propertiessetted;
    } else if (key == "/Font") {
        pos = &page.fontpos, setted = &page.fontsetted;
    } else if (key == "/ColorSpace") {
        // The first /XObject whose position is found wins, since a later one falls through to the
        // return; for the other kinds a repeated key overwrites the earlier position.
        pos = &page.colorspacepos, setted = &page.colorspacesetted;
    } else if (key == "/XObject" && !page.xobjectsetted) {
        pos = &page.xobjectpos, setted = &page.xobjectsetted;
    } else {
        return;
    }
    // When no position comes back, position and flag both keep their former values.
    if (const std::optional<int32_t> p = EntryValuePosition(doc, e)) {
        *pos = *p;
        *setted = true;
    }
}

}  // namespace

void ReadPageResourceDict(DocumentState& doc, TPageRec& page, DictionaryMemo& memo) {
    if (!page.hasres) return;
    const std::vector<TDirEntry>& dirs = memo.At(doc.parse, doc.fb, page.respos);
    page.shadinginsertpos = page.patterninsertpos = page.extgstateinsertpos = -1;
    page.colorspaceinsertpos = page.xobjectinsertpos = page.fontinsertpos = -1;
    // An empty dictionary has no first key to point at, hence -1.
    page.resfirstkeypos = dirs.empty() ? -1 : dirs[0].keypos;
    for (const TDirEntry& e : dirs) {
        // RecordSubDictionary reads tokens[0] unchecked, so entries without tokens must be stopped
        // here.
        if (!e.tokens.empty()) RecordSubDictionary(doc, page, e);
    }
}

void ReadPageResourceDicts(DocumentState& doc) {
    // Pages of a long document mostly share one resource dictionary: it is parsed once.
    DictionaryMemo memo;
    // This moves the document's own cursor, doc.apage, without restoring it; a caller that needs
    // its current page must keep it, for instance with PageCursor.
    doc.pages.First();
    while (doc.pages.WhileNext()) {
        if (!doc.apage->recordpending) ReadPageResourceDict(doc, *doc.apage, memo);
    }
}

}  // namespace halvora
