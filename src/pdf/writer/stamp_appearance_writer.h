// The form XObject of a standard stamp's generated appearance, written on save.
#pragma once

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TComment;

// Writes the form XObject of the stamp under c.appobj.
void WriteStampAppearance(DocumentState& doc, SaveInProgress& save, const TComment& c);

}  // namespace halvora
