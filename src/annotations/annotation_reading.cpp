// The annotation steps of the opening in their reading-switched-off form: the page reader's
// records stay as they are, so that opening never depends on the annotation reader.
#include "annotations/annotation_reading.h"

namespace halvora {

void ReadPageAnnotations(DocumentState&) {}

void ReadAnnotationAppearances(DocumentState&) {}

void ReadAcroForm(DocumentState&) {}

}  // namespace halvora
