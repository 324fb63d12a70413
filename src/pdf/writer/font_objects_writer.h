// Font objects written on save: the two form fonts every file gets, and the fonts the editor
// added (Japanese, Identity-H and simple TrueType fonts) with their programs when embedded.
// The numbering pass reserves for each font exactly the objects its writer writes.
#pragma once

#include <cstdint>
#include <string>

namespace halvora {

class DocumentState;
class SaveInProgress;
struct TPDFFont;
struct TCIDWidths;

// The font program goes into the file: data present, and the user's choice, or PDF/A or
// "embed all" for a font that is not Type1.
bool FontEmbeddingRule(const DocumentState& doc, const TPDFFont& font);
// How many objects the font writer writes for an added font (the font object included).
int32_t FontObjectCount(const DocumentState& doc, const TPDFFont& font);

// The most frequent width in 0..10000 over all codes (the smaller one on a tie; 1000 when none).
int32_t CIDDefaultWidth(const TCIDWidths& widths);
// "/W[c [w w] c [w]]" for the codes whose width differs from dw; empty when there are none.
std::string CIDWidthArray(const TCIDWidths& widths, int32_t dw);

// Numbering pass: /Helv and /ZaDb; the added fonts with fontres.
void ReserveFormFonts(DocumentState& doc, SaveInProgress& save);
void BuildFontResources(DocumentState& doc, SaveInProgress& save);

// Writing pass.
void WriteFormFonts(DocumentState& doc, SaveInProgress& save);
void WriteFontObjects(DocumentState& doc, SaveInProgress& save);

}  // namespace halvora
