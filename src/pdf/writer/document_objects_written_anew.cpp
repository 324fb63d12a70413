// The loaded objects that the document-level writers of the save replace.
#include "pdf/writer/document_objects_written_anew.h"

#include "model/document_state.h"
#include "pdf/writer/info_writer.h"
#include "pdf/writer/name_trees_writer.h"
#include "pdf/writer/save_in_progress.h"
#include "pdf/writer/xmp_writer.h"

namespace halvora {

bool LoadedObjectWrittenAnew(DocumentState& doc, const SaveInProgress&, int32_t objnr) {
    if (objnr <= 0) return false;
    const CatalogState& c = doc.catalog;
    if (InfoDictionaryWrittenAnew(doc) && objnr == doc.xref.infoobj) return true;
    if (c.metadatasetted && objnr == c.metadataobj && !LoadedMetadataKept(doc)) return true;
    if (c.outsetted && objnr == c.outobj) return true;
    return NameTreeObjectWrittenAnew(doc, objnr);
}

}  // namespace halvora
