// Unicode text as the bytes of a Windows code page, through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// The iconv name of a Windows code page this program writes (932, 936, 949, 950, 1251, 1252);
// nullptr for any other.
const char* CodePageIconvName(int32_t codepage);

// One unit per byte (0 to 255) of text in the code page; a character the code page lacks is
// written as "?". Text unchanged for a code page without an iconv name.
std::u16string UnicodeToCodePageBytes(std::u16string_view text, int32_t codepage);

}  // namespace halvora
