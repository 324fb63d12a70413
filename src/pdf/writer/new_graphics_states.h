// The extended graphics states that editing made for new opacities: each one an object of its
// own, listed by its name in the /ExtGState resources of every page the save writes.
#pragma once

namespace halvora {

class DocumentState;
class SaveInProgress;

// Numbering pass: one number per new state, and the shared /ExtGState text (save.gsres) starts
// with their entries.
void ReserveNewGraphicsStates(DocumentState& doc, SaveInProgress& save);
// Writing pass: the states in the order they were reserved.
void WriteExtGStates(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
