// The opening's collection of page fonts into the font records and its reading pass over the
// font dictionaries.
#pragma once

#include "model/font_state.h"
#include "pdf/content/encoding_cmap.h"
#include "model/parsed_object_stack.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;

namespace halvora {

class DocumentState;
struct TPageRec;

// Appends a record with the lists and defaults of a newly met font (PDFDoc base encoding, a
// 1 x 1 bounding box). Returns its index.
uint32_t AddFontRecord(DocumentState& doc, std::u16string_view resname);

// Adds the /Font resources of a page (the sub-dictionary at page.fontpos) to the font list:
// a font object met before gets the page and name appended, any other entry a new record.
// pageindex is the page's 0-based index. Sets page.fontinsertpos.
void CollectPageFonts(DocumentState& doc, TPageRec& page, int32_t pageindex);

// Reads every record not yet read from its font dictionary, descendant font and descriptor,
// drives the readers of Unicode maps, widths, encodings and font programs, and marks the
// records read.
void ReadInFonts(DocumentState& doc);

// Entry handlers of the font-dictionary pass: /BaseFont and /DescendantFonts of font.
void ReadBaseFontName(DocumentState& doc, TPDFFont& font, const TDirEntry& e);
void ReadDescendantFontsRef(DocumentState& doc, TPDFFont& font, const TDirEntry& e);
// The passes over all unread records: descendant CIDFont dictionaries and font descriptors.
void ReadDescendantFont(DocumentState& doc);
void ReadFontDescriptors(DocumentState& doc);

// Replaces each "#xy" of a name by the character with that hexadecimal code; an escape cut off
// by the end of the name is dropped. Nothing when the two characters are not hexadecimal digits.
std::optional<std::string> DecodeNameHexEscapes(std::string_view s);

}  // namespace halvora
