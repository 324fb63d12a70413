// The interactive-form dictionary of the save with /Fields and /CO, the numbers of new
// annotation records, the references between records, and the loaded objects the annotation
// writer replaces.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;

// The save writes a form dictionary: the loaded one, or a new one for the widgets of kept pages.
bool FormDictionaryWritten(const DocumentState& doc);

// Numbering pass: the form dictionary (when it gets a new number) and one number per new record
// that the annotation writer writes (a new parent field once).
void ReserveFormAndAnnotationNumbers(DocumentState& doc, SaveInProgress& save);

// Copy pass: marks the loaded annotation objects written from their records, the loaded form
// dictionary, and appearance objects that rebuilt ones replace and nothing else uses.
void MarkAnnotationsWrittenAnew(DocumentState& doc, SaveInProgress& save);

// Writing pass: the form dictionary; then the reserved numbers are taken in their order.
void WriteFormDictionary(DocumentState& doc, SaveInProgress& save);

// Parent, popup and kid references named by record ids become object numbers.
void ResolveRecordLinks(DocumentState& doc);

}  // namespace halvora
