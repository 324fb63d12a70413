// The steps of the document opening that read annotations and the interactive form. Until the
// annotation reader is built they keep what the page reader recorded, as when reading of form
// fields and annotations is switched off: each record knows its object or its position only.
#pragma once

namespace halvora {

class DocumentState;

// Reads the annotation dictionaries of the current page (doc.apage) into its records.
void ReadPageAnnotations(DocumentState& doc);
// Reads the appearance streams of the current page's annotations into their apps lists.
void ReadAnnotationAppearances(DocumentState& doc);
// Reads the catalog's /AcroForm dictionary.
void ReadAcroForm(DocumentState& doc);

}  // namespace halvora
