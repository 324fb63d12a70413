// Opening a file of cross-reference streams or object streams in the classic reader itself: the
// cross-reference data is read where it stands and the file is not rewritten into a classic copy
// before it is read. An object stream is decoded when one of its objects is first asked for; its
// objects are then placed after the file's bytes as plain "n 0 obj ... endobj".
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;

// Replaces the table (and the trailer entries) with the file's cross-reference streams; the
// objects of object streams stay entries of kind 2, marked packed so that a save packs them
// again, until one of them is asked for. False, with the table emptied, when the file needs the
// whole pre-pass: encryption, a damaged or repaired table, a catalog given in place, or an object
// whose object stream is compressed itself or names no object.
bool ReadXRefStreamsInPlace(DocumentState& doc);

// Cuts the objects of object stream `stream` out, once: each object of the stream that the table
// gives to it becomes a plain entry after the file's bytes, and the stream goes out of use. An
// object the stream does not hold stays out of reach, as does every object of a stream that does
// not decode. False when the stream is not waiting to be cut or nothing could be placed.
bool CutObjectStream(DocumentState& doc, int32_t stream);

// Cuts every object stream still waiting, in the order of their numbers: before the whole table
// is walked (a save), so that each object of the file is where the walk looks.
void CutAllObjectStreams(DocumentState& doc);

}  // namespace halvora
