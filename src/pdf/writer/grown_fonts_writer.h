// Loaded TrueType fonts whose embedded program typing grew (embedfont set on a loaded font; the
// save reads that choice for added fonts only): the save writes the font dictionary and its
// descriptor anew under their loaded numbers, with the widths, the ToUnicode map and the program
// of the grown font as new objects (programobj and the number after it).
#pragma once

#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPDFFont;

// The ToUnicode CMap of a simple font: every one-byte code its Unicode ranges cover.
std::string SimpleFontToUnicodeCMap(const TPDFFont& font);

// Numbering pass: the program and ToUnicode numbers of each grown font (after the programs that
// ReserveFontPrograms gives, which leaves programobj 0 for fonts with a program of their own).
void ReserveGrownFonts(DocumentState& doc, SaveInProgress& save);
// Copy pass (after the replaced objects are marked): the loaded font and descriptor objects are
// not copied, as the writing pass writes them.
void MarkGrownFontsReplaced(DocumentState& doc, SaveInProgress& save);
// Writing pass, in the order of the reserved numbers.
void WriteGrownFonts(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
