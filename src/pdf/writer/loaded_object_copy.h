// The copy pass of the save: every kept object of the loaded file is copied byte for byte from
// the file buffer under its own number and generation, with the insertions of the patch list.
// An object ends at its "endobj"; stream data is skipped by its /Length when that length is
// checked against the "endstream" after it, and by a search for "endstream" otherwise, so bytes
// inside the data never end an object. A /Length that does not lead to "endstream" is written
// as the count of the data copied: a wrong length is mended, never copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

class DocumentState;
class SaveInProgress;

// Where a loaded object's bytes are: body from after its header up to its end (just after
// "endobj"); terminated is false when the object had no "endobj" (then end is where the next
// object or the table begins, or the end of the buffer). streamdata/streamend: the stream's data
// and where "endstream" starts, -1 without a stream.
struct LoadedObjectExtent {
    int64_t body = 0;
    int64_t end = 0;
    bool terminated = false;
    int64_t streamdata = -1;
    int64_t streamend = -1;
    int64_t lengthkey = -1;       // position of the "/Length" key of the stream dictionary
    int64_t lengthvalueend = -1;  // end of its value: the integer, or the "R" of a reference
    int64_t gluedend = -1;        // "endobj" run into the value before it ("58endobj"), else -1
    int64_t checkedlength = -1;   // the stream's /Length when it leads to "endstream", else -1
};

// False when the object's header cannot be found.
bool FindLoadedObjectExtent(DocumentState& doc, int32_t objnr, LoadedObjectExtent& extent);

// The tokens of a found object's value, up to "endobj" or "stream" (a stream's data is not read).
std::vector<std::string> LoadedObjectTokens(DocumentState& doc, const LoadedObjectExtent& extent);

// Copies all kept objects (numbers 1 .. aobs - 1) and adds their cross-reference entries.
void CopyLoadedObjects(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
