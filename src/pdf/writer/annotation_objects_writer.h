// The annotation objects of a page in the save: every record that is new or that was read in
// full is written from the record under its own number, with its new appearance streams.
// Records of subtypes the writer does not know are copied whole as they were loaded.
#pragma once

#include "model/comment_record.h"

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPageRec;

// Whether the save writes the record from its fields (else the loaded object is copied).
bool WrittenFromRecord(const TComment& c);
// Whether the record stands in the page's /Annots array (parent fields do not).
bool ListedInAnnots(const TComment& c);

// The page top that record geometry is measured from (points).
float RecordPageTop(const TPageRec& page);

// "/Dest [ page gen R /XYZ x y null ]" of a link to a page of this document (linkmode 1).
void BuildLinkDest(const DocumentState& doc, TComment& c);

// Writes the records of page `page` written from their fields.
void WriteAnnotationObjects(DocumentState& doc, SaveInProgress& save, uint32_t page);

}  // namespace halvora
