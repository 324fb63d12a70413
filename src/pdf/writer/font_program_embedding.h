// Font programs the save embeds into fonts of the loaded file that have none (PDF/A and "embed
// all fonts"): the program data fetched from the installed fonts, the numbers and references of
// the program streams, and the streams themselves.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPDFFont;

// Plain TrueType data (the only kind a /FontFile2 stream can hold): a single-font sfnt whose
// version is 1.0 or "true".
bool IsTrueTypeProgram(std::string_view data);

// The installed font that stands for the record: its family (the default text font for a
// nameless record; "Courier" becomes "Courier New").
std::u16string SystemFontFamilyFor(const TPDFFont& font);

// Fills fontdata of the fonts without a face from the matching installed TrueType font and opens
// its face; a font whose data gives no face is marked so the fetch is not tried again. A face
// opened in place from an installed file gets that file's bytes, when it is still unchanged.
void TryToLoadAllFonts(DocumentState& doc);

// The font gets a program stream in this save (loaded font, no program of its own, not Type1).
bool FontProgramAdded(const DocumentState& doc, const TPDFFont& font);

// Numbering pass: programobj of each font that gets a program.
void ReserveFontPrograms(DocumentState& doc, SaveInProgress& save);
// Copy pass: "/FontFile2 n g R" into the loaded descriptors, and the removal of embedded
// program references when all embedded fonts are to be removed.
void CollectFontProgramPatchPositions(DocumentState& doc, SaveInProgress& save);
// Writing pass: the program streams, in the order of their numbers.
void WriteFontFiles(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
