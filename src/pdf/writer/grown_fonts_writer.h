// Loaded TrueType fonts whose embedded program typing grew (embedfont set on a loaded font; the
// save reads that choice for added fonts only): the save writes the font dictionary, its
// descriptor and a CID font's CIDFont dictionary anew under their loaded numbers, with the
// widths, new /Differences names and the grown font's program, ToUnicode map, CID-to-glyph map
// and CIDSet as new objects (programobj and the numbers after it).
#pragma once

#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPDFFont;

// The ToUnicode CMap of a font: every code its Unicode ranges cover, one byte for a simple font
// and two for a CID font.
std::string FontToUnicodeCMap(const TPDFFont& font);

// Numbering pass: the numbers of each grown font's new objects (after the programs that
// ReserveFontPrograms gives, which leaves programobj 0 for fonts with a program of their own).
void ReserveGrownFonts(DocumentState& doc, SaveInProgress& save);
// Copy pass (after the replaced objects are marked): the loaded font, CIDFont and descriptor
// objects are not copied, as the writing pass writes them.
void MarkGrownFontsReplaced(DocumentState& doc, SaveInProgress& save);
// Writing pass, in the order of the reserved numbers.
void WriteGrownFonts(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
