// The save steps of the interactive form and the annotation writer, and the least forms of the
// steps whose writers come later: they reserve nothing, write nothing and leave every loaded
// object to the copy, which keeps it as it was loaded.
#include "pdf/writer/pending_save_steps.h"

#include "pdf/writer/acroform_writer.h"
#include "pdf/writer/annotation_copies.h"
#include "pdf/writer/annotation_objects_writer.h"
#include "pdf/writer/font_program_embedding.h"
#include "pdf/writer/outline_writer.h"
#include "pdf/writer/output_intent.h"
#include "pdf/writer/picture_objects_writer.h"
#include "pdf/writer/save_in_progress.h"

namespace halvora {

void ReserveAcroFormEntry(DocumentState& doc, SaveInProgress& save) { ReserveFormAndAnnotationNumbers(doc, save); }

void MarkObjectsWrittenAnew(DocumentState& doc, SaveInProgress& save) {
    MarkOutlineItemsWrittenAnew(doc, save);
    MarkRewrittenPictures(doc, save);
    MarkAnnotationsWrittenAnew(doc, save);
}
void CollectWriterPatchPositions(DocumentState& doc, SaveInProgress& save) {
    CollectFontProgramPatchPositions(doc, save);
    CollectOutputIntentPatches(doc, save);
}

void WriteAcroForm(DocumentState& doc, SaveInProgress& save) {
    WriteFormDictionary(doc, save);
    NumberAnnotationCopies(save);
}
void ResolveAnnotationLinks(DocumentState& doc, SaveInProgress&) { ResolveRecordLinks(doc); }

void WritePageAnnotations(DocumentState& doc, SaveInProgress& save, uint32_t pageindex) {
    WriteAnnotationCopies(doc, save, pageindex);
    WriteAnnotationObjects(doc, save, pageindex);
}
bool AnnotationWriterPresent() { return true; }

}  // namespace halvora
