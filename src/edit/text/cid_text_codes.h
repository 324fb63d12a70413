// The text of a CID font shown through an Identity CMap without a ToUnicode map, both ways: its
// codes (the CIDs) read as the text its character collection or font program gives each CID, and
// new text written back as the CIDs whose text each character is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvora {

struct TPDFFont;

// Whether the font's codes are read through its CID texts.
bool ReadsCidTexts(const TPDFFont* f);

// The text of the codes; a code without a text stays as it is, and so do the string marks.
std::u16string CidCodesToText(const TPDFFont& f, std::u16string_view codes, char16_t mark);

// The codes of the text, marks kept; nothing when a character has no CID of its own in the font.
std::optional<std::u16string> TextToCidCodes(const TPDFFont& f, std::u16string_view text, char16_t mark);

}  // namespace halvora
