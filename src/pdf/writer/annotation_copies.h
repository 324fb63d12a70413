// Annotation objects that several pages list. The first page keeps the loaded object; every later
// listing gets a copy of it under a number of its own, so each page owns the annotations it shows
// and an edit of one page's annotation cannot change another page.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;

// Numbering pass: reserves one number per later listing of a loaded annotation object (pages in
// order, annotations in order; deleted pages list nothing).
void CountNewAnnotations(DocumentState& doc, SaveInProgress& save);

// Writing pass: takes the reserved numbers in the same order.
void NumberAnnotationCopies(SaveInProgress& save);

// The number a page's /Annots array lists for its annotation `comment`: the copy's, when it has
// one, else 0.
int32_t AnnotationCopyNumber(const SaveInProgress& save, uint32_t page, uint32_t comment);

// Writes the copies of page `page` under their numbers.
void WriteAnnotationCopies(DocumentState& doc, SaveInProgress& save, uint32_t page);

}  // namespace halvora
