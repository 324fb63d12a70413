// The picture step of the save: which pictures are written anew and how (numbering pass), the
// marking of loaded pictures written again under their own numbers (copy pass), and the writing
// of every planned picture object (writing pass).
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;

// Numbering pass: decodes pictures that a compression mode or the shrink asks to rewrite, marks
// them changed, fills xobjres with the added pictures and plans every picture object with its
// numbers (a JBIG2 picture reserves one more for its globals). A picture that serves as a mask
// of another is never rewritten: its pixels are not a colour picture.
void BuildPictureResources(DocumentState& doc, SaveInProgress& save);

// Copy pass: loaded pictures that are written anew are not copied.
void MarkRewrittenPictures(const DocumentState& doc, SaveInProgress& save);

// Writing pass: every planned picture in list order, under its planned numbers.
void WritePictureObjects(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
