// Least forms of the save steps whose writers come later: they reserve nothing, write nothing and
// leave every loaded object to the copy, which keeps it as it was loaded.
#include "pdf/writer/pending_save_steps.h"

#include "pdf/writer/annotation_copies.h"
#include "pdf/writer/font_program_embedding.h"
#include "pdf/writer/outline_writer.h"
#include "pdf/writer/picture_objects_writer.h"
#include "pdf/writer/save_in_progress.h"

namespace halvora {

void ReserveAcroFormEntry(DocumentState&, SaveInProgress&) {}

void MarkObjectsWrittenAnew(DocumentState& doc, SaveInProgress& save) {
    MarkOutlineItemsWrittenAnew(doc, save);
    MarkRewrittenPictures(doc, save);
}
void CollectWriterPatchPositions(DocumentState& doc, SaveInProgress& save) { CollectFontProgramPatchPositions(doc, save); }

void WriteAcroForm(DocumentState&, SaveInProgress& save) { NumberAnnotationCopies(save); }
void ResolveAnnotationLinks(DocumentState&, SaveInProgress&) {}

void WritePageAnnotations(DocumentState& doc, SaveInProgress& save, uint32_t pageindex) {
    WriteAnnotationCopies(doc, save, pageindex);
}
bool AnnotationWriterPresent() { return false; }

}  // namespace halvora
