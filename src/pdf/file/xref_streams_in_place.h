// Opening a file of cross-reference streams or object streams in the classic reader itself: the
// cross-reference data is read where it stands, each object stream is decoded once and its
// objects are placed after the file's bytes as plain "n 0 obj ... endobj", so the file is not
// rewritten into a classic copy before it is read.
#pragma once

namespace halvora {

class DocumentState;

// Replaces the table (and the trailer entries) with the file's cross-reference streams and the
// file buffer with the file followed by the objects of its object streams, marked packed so that
// a save packs them again. False, with the table emptied, when the file needs the whole pre-pass:
// encryption, a damaged or repaired table, a catalog given in place, or an object stream that
// does not decode.
bool ReadXRefStreamsInPlace(DocumentState& doc);

}  // namespace halvora
