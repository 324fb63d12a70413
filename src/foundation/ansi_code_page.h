// The system's ANSI code page of the program: Windows-1252, in which DXF and some other
// exported texts are written.
#pragma once

#include <string>
#include <string_view>

namespace halvora {

// The Windows-1252 byte of a UTF-16 unit, or '?' (the page's replacement) when the page lacks it.
char ToCp1252(char16_t c);

// A UTF-16 text in Windows-1252; a surrogate pair becomes one '?'.
std::string UnicodeToAnsi(std::u16string_view text);

// Windows-1252 bytes as UTF-16; the page's five unassigned bytes stand for themselves.
std::u16string AnsiToUnicode(std::string_view bytes);

}  // namespace halvora
