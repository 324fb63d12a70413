// The steps of the document save whose writers are not part of this build yet: form fonts and
// font objects, metadata, the interactive form, the name trees, embedded files, scripts,
// outlines, font programs and the information dictionary, and the annotation objects of a page.
// Each pair of a reserving step (numbering pass) and a writing step (writing pass) must give out
// and use the same numbers. Until a writer lands, its step reserves and writes nothing and the
// loaded objects it would replace are copied as they were loaded, so no data is lost.
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;

// Numbering pass, in the order of the save.
void ReserveFormFonts(DocumentState& doc, SaveInProgress& save);  // helvobj, zadbobj
void BuildFontResources(DocumentState& doc, SaveInProgress& save);
void ReserveMetadataEntry(DocumentState& doc, SaveInProgress& save);
void ReserveAcroFormEntry(DocumentState& doc, SaveInProgress& save);
void ReserveNamesEntry(DocumentState& doc, SaveInProgress& save);
void ReserveEmbeddedFiles(DocumentState& doc, SaveInProgress& save);
void ReserveJavaScripts(DocumentState& doc, SaveInProgress& save);
void ReserveOutlinesEntry(DocumentState& doc, SaveInProgress& save);
void ReserveFontPrograms(DocumentState& doc, SaveInProgress& save);

// Copy pass: marks (save.replaced) the loaded objects that a writer above writes anew (pictures,
// annotations, rebuilt appearances, outline items) and adds the patch positions those writers
// need (font-program references: TPatchPosition with PatchKind::Literal).
void MarkObjectsWrittenAnew(DocumentState& doc, SaveInProgress& save);
void CollectWriterPatchPositions(DocumentState& doc, SaveInProgress& save);
// A loaded object that is not copied because a writer writes it under its own number
// (information dictionary, outline root, names, form, metadata, name trees, scripts and
// embedded files deleted or rewritten).
bool LoadedObjectWrittenAnew(DocumentState& doc, const SaveInProgress& save, int32_t objnr);

// Writing pass, in the order of the save.
void WriteFormFonts(DocumentState& doc, SaveInProgress& save);
void WriteFontObjects(DocumentState& doc, SaveInProgress& save);
void WriteXMPMetadata(DocumentState& doc, SaveInProgress& save);
void WriteAcroForm(DocumentState& doc, SaveInProgress& save);  // numbers the annotation copies
void WriteNamesDictionary(DocumentState& doc, SaveInProgress& save);
void WriteEmbeddedFiles(DocumentState& doc, SaveInProgress& save);
void WriteJavaScripts(DocumentState& doc, SaveInProgress& save);
void ResolveAnnotationLinks(DocumentState& doc, SaveInProgress& save);
void WriteOutlines(DocumentState& doc, SaveInProgress& save);
void WriteFontFiles(DocumentState& doc, SaveInProgress& save);
void WriteInfoDictionary(DocumentState& doc, SaveInProgress& save);  // sets save.infopos

// The page writer's call for the new and changed annotation objects of page pageindex, after its
// /Annots array (so far the annotation copies). Numbers for objects not reserved come from
// save.NextUnreserved().
void WritePageAnnotations(DocumentState& doc, SaveInProgress& save, uint32_t pageindex);
// Whether the annotation writer writes the page's annotation records; until it does, the /Annots
// array lists the loaded annotations (by reference or as their loaded inline dictionaries).
bool AnnotationWriterPresent();

}  // namespace halvora
