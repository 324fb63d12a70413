// Deep copies of annotation records and the emptying of the object clipboard. Records own their
// strings and lists, so a copy and its source can be changed and released independently.
#pragma once

#include "model/comment_record.h"

namespace halvora {

class DocumentState;

// Makes newcom a copy of com with copies of all its lists. withapptexte: also copy the
// interpreted objects of the appearance entries (the undo ring leaves them out; they are rebuilt
// from the appearance streams).
void CopyComment(const TComment& com, TComment& newcom, bool withapptexte);

// Whether a and b agree on everything CopyComment copies when it leaves out the interpreted
// objects of the appearance entries: two undo states whose records all agree can share one list.
bool SameWithoutAppearanceObjects(const TComment& a, const TComment& b);

// Empties the object clipboard and disables the paste actions.
void ClearCopyTexte(DocumentState& doc);

}  // namespace halvora
