// Placeholders of the encoding, Unicode-map, width and font-program readers: they change
// nothing yet, so the records keep what the dictionary pass read.
#include "pdf/content/font_detail_readers.h"

namespace halvora {

void ReadFontEncodingEntry(DocumentState&, TPDFFont&, const TDirEntry&) {}
void ReadFontWidthsEntry(DocumentState&, TPDFFont&, const TDirEntry&) {}
void ReadCIDWidthArray(DocumentState&, TPDFFont&, const TDirEntry&) {}
void ReadCharSetNames(DocumentState&, TPDFFont&) {}

void ReadToUnicodeMaps(DocumentState&) {}
void ReadCIDToGIDMapStream(DocumentState&) {}
void LoadEmbeddedFontData(DocumentState&) {}
void ReadFontEncodingObjects(DocumentState&) {}
void ApplyBase14Widths(DocumentState&) {}

}  // namespace halvora
