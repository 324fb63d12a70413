// The readers that fill a font record's encodings, Unicode maps, widths and font programs. The
// reading pass over the font dictionaries calls them at fixed points.
#pragma once

#include "model/parsed_object_stack.h"

namespace halvora {

class DocumentState;
struct TPDFFont;

// Entries of a font dictionary: /Encoding and /Widths.
void ReadFontEncodingEntry(DocumentState& doc, TPDFFont& font, const TDirEntry& e);
void ReadFontWidthsEntry(DocumentState& doc, TPDFFont& font, const TDirEntry& e);
// /W of a descendant CIDFont dictionary.
void ReadCIDWidthArray(DocumentState& doc, TPDFFont& font, const TDirEntry& e);
// The glyph list of a descriptor's /CharSet (font.charsetstr, font.charsetcodes).
void ReadCharSetNames(DocumentState& doc, TPDFFont& font);

// Passes over every record whose readdone is false, in the reading pass's order.
void ReadToUnicodeMaps(DocumentState& doc);
void ReadCIDToGIDMapStream(DocumentState& doc);
void LoadEmbeddedFontData(DocumentState& doc);
void ReadFontEncodingObjects(DocumentState& doc);
void ApplyBase14Widths(DocumentState& doc);
// The Unicode text of codes the encoding names leave open (glyph names outside the glyph list,
// the program's own encoding, Symbol and ZapfDingbats) and of the CIDs of CID fonts.
void ReadFontCodeTexts(DocumentState& doc);

}  // namespace halvora
