// A page's annotation list: the references and inline dictionaries of its /Annots value, and the
// reading of a page's annotations that the opening left to the page's first use.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
struct TPageRec;

// Appends a record to page.comments for each entry of the /Annots value at valuepos (a direct
// array, or a reference to an array object), in array order: a referenced annotation with its
// object number, an inline dictionary with its position. The dictionaries themselves are read
// by the annotation readers. Leaves the lexer where it was.
void ReadAnnotsListAt(DocumentState& doc, TPageRec& page, int32_t valuepos);

// For a page whose annotations wait for their first use: looks up, at the opening, each object
// of the list that the table does not hold, so that what such a look-up does to a damaged table
// (a rebuild by scanning) happens within the opening, as when the annotations were read there.
// Objects the table holds are not touched. Leaves the lexer where it was.
void LookUpAnnotationsMissingFromTable(DocumentState& doc, const TPageRec& page);

// Reads the annotations of a page the opening left (commentspending already cleared), as the
// opening reads every page's: the records, their appearance streams with the fonts, pictures and
// other resources those bring, the checked states of buttons, and the appearances interpreted.
// Leaves the lexer, its buffer, the parse-error flag and the page cursor as they were.
void ReadPendingPageAnnotations(DocumentState& doc, TPageRec& page);

}  // namespace halvora
