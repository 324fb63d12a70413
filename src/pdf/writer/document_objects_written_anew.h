// Which loaded objects the copy of the save leaves out because a document-level writer writes
// them under their own number (information dictionary, metadata, outline root, names
// dictionary and name trees, scripts) or drops them (deleted embedded files).
#pragma once

#include <cstdint>

namespace halvora {

class DocumentState;
class SaveInProgress;

bool LoadedObjectWrittenAnew(DocumentState& doc, const SaveInProgress& save, int32_t objnr);

}  // namespace halvora
