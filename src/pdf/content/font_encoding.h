// How a font record's encoding is read: the encoding and CMap names it knows, the code pages of
// the predefined CJK CMaps, /Differences, and the code-space test of an embedded CMap.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace halvora {

struct TPDFFont;

// Sets baseencoding / unicodecmap / encodingknown for a known encoding or CMap name (with its
// slash). /H and /V count only where withHV is set (the font dictionary's own /Encoding).
// Returns whether the name was known.
bool ApplyEncodingName(TPDFFont& font, std::string_view name, bool withHV);

// The Windows code page of a predefined CJK CMap name (with its slash); 0 for any other name.
int32_t CMapNameToCodePage(std::string_view name);

// Applies a /Differences array. tokens[0] is the key, tokens[1] "[", the last token "]".
void ApplyDifferences(TPDFFont& font, std::span<const std::string> tokens);

// The code-space test of a decoded embedded CMap: true unless a code space range between
// "begincodespacerange" and "endcodespacerange" has more than two hexadecimal digits.
bool CMapDeclaresOneByteCodes(std::span<const uint8_t> data);

}  // namespace halvora
