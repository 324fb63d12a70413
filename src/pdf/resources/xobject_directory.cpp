// Collecting the pages' XObjects into the picture list.
#include "pdf/resources/xobject_directory.h"

#include "model/document_state.h"
#include "foundation/utf.h"
#include "pdf/file/object_lookup.h"
#include "pdf/file/xref_table.h"
#include "pdf/resources/page_resource_indexes.h"
#include "pdf/resources/page_resource_pass.h"

#include <string>

namespace halvora {

void CollectPageXObjects(DocumentState& doc, TPageRec& page, int32_t pageindex) {
    RecordKeyIndex<int32_t> fresh;
    CollectPageXObjects(doc, page, pageindex, fresh);
}

void CollectPageXObjects(DocumentState& doc, TPageRec& page, int32_t pageindex, RecordKeyIndex<int32_t>& pictures,
                         DictionaryMemo* memo) {
    TDynaArray<TBild>& bilder = doc.pictures.bilder;
    ForEachPageResourceEntry(doc, page.xobjectpos, page.xobjectinsertpos, [&](const TDirEntry& e, int32_t pos) {
        const std::u16string name = Latin1ToUtf16(e.tokens[0]);
        int32_t obj = 0, gen = 0;
        if (IsReferenceEntry(e) && !(TokenToInt(e.tokens[1], obj) && TokenToInt(e.tokens[2], gen))) obj = gen = 0;
        if (const auto* same = pictures.Find(bilder, pos, [](const TBild& b) { return b.pos; })) {
            for (const uint32_t i : *same) *bilder[i].picpages.Add() = TPicPage{pageindex, name};
            return;
        }
        TBild& b = bilder[AddPictureRecord(doc)];
        *b.picpages.Add() = TPicPage{pageindex, name};
        b.pos = pos;
        b.obj = obj;
        b.gen = gen;
    }, memo);
}

}  // namespace halvora
