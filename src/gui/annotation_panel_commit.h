// The annotation window's side of the delayed commit: its value, name, colour, size, icon and
// text controls restart the commit's timer on each change, and the commit copies what the window
// holds into the annotation it shows.
#pragma once

#include "edit/gestures/annotation_commit.h"

namespace halvora {

class DelayedCommit;
class DocumentState;
class TAnnotationForm;

// What the window's controls hold; the size box counts only when heightchanged.
AnnotationWindowValues AnnotationPanelValues(const TAnnotationForm& panel, bool heightchanged);

// Connects the window's change handlers to commit and makes commit copy the window's values.
// Changes made while panel.dontchangenow is set (the window being filled) are ignored.
void ConnectDelayedCommit(TAnnotationForm& panel, DelayedCommit& commit, DocumentState& doc);

}  // namespace halvora
