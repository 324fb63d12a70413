// The output intent of a PDF/A-1b file: an sRGB profile (ICC version 2, made by Little CMS) that
// the catalog names under /OutputIntents with the subtype /GTS_PDFA1.
#pragma once

#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;

// The sRGB profile with an ICC version 2 header and version 2 tag types; empty when Little CMS
// cannot make it.
std::string SrgbProfileV2();

// The output intent dictionary's entries naming the profile object profileobj.
std::string OutputIntentDictionary(int32_t profileobj);

// PDF/A saves: reserves the intent and profile objects (numbering pass), inserts /OutputIntents
// into the catalog and renames a loaded one (copy pass), and writes both objects (writing pass).
void ReserveOutputIntent(DocumentState& doc, SaveInProgress& save);
void CollectOutputIntentPatches(DocumentState& doc, SaveInProgress& save);
void WriteOutputIntent(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
