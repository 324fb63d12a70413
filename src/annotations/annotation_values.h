// Small conversions the annotation readers share: entry texts, numbers and points of a parsed
// entry, the colour of a default-appearance text and the date of an /M string.
#pragma once

#include "model/parsed_object_stack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvora {

class DocumentState;

// The tokens of an entry, key first, each followed by `separator`.
std::string JoinedTokens(const TDirEntry& e, std::string_view separator);
// The tokens of an entry, key first, each followed by CR LF; one character per byte.
std::u16string EntryText(const TDirEntry& e);
// The tokens of an entry, key first, each followed by a blank.
std::u16string BlankSeparatedText(const TDirEntry& e);

// A number token (the program's tolerant number reading); nothing when it does not convert.
std::optional<double> NumberOf(std::string_view token);
// A whole-number token; nothing when it is not one.
std::optional<int32_t> IntegerOf(std::string_view token);

// A colour component 0..1 as a byte: rounded (/C, /IC, /DA) or truncated (/MK), clamped.
uint8_t ComponentByte(double c, bool truncate);
uint32_t RgbColour(uint8_t r, uint8_t g, uint8_t b);

// The colour that the last g, rg or k operator of a default-appearance text sets; black when it
// has none.
uint32_t DefaultAppearanceColour(DocumentState& doc, std::u16string_view da);

// A string token read as a PDF text string: UTF-16BE or UTF-8 after its byte-order mark, else
// PDFDocEncoding (Latin-1 but for 0x18-0x1F and 0x80-0xA0). A zero byte becomes U+FFFF.
std::u16string DecodeTextString(std::string_view token);

// The TDateTime of a PDF date string's content ("D:YYYYMMDDHHmmSS..."); nothing when a component
// is missing or the date is not valid.
std::optional<double> PdfDateToDateTime(std::u16string_view s);

}  // namespace halvora
