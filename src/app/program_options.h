// The options file as the running program uses it: loading puts the stored settings where the
// document's code reads them, saving collects them from there first.
#pragma once

namespace halvora {

class DocumentState;

// Loads "zoroptions.dat" (nothing with "-noconfig" as the first parameter) and hands the settings
// that other parts of the document hold over to them.
void LoadProgramOptions(DocumentState& doc);
// Writes "zoroptions.dat"; silent on failure.
void SaveProgramOptions(DocumentState& doc);

}  // namespace halvora
