// Plain text files of unknown encoding: the encoding is taken from a byte-order mark (UTF-8,
// UTF-16 little or big endian), else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The text of the bytes, without its byte-order mark.
std::u16string DecodeTextFile(std::string_view bytes);

// The lines of a text: CR LF, LF and a lone CR each end a line; a last line without an end still
// counts, an empty text has no lines.
std::vector<std::u16string> SplitTextLines(std::u16string_view text);

}  // namespace halvora
