// The page content as editable text and back: bytes a text box cannot show or keep become "#"
// and three octal digits, "#" itself "##", so any byte string survives the way through the box.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

// An inclusive byte range of the content (the operators of one inline image).
struct ContentByteRange {
    int32_t from = 0, to = 0;
};

// The literal strings "(...)" of the content, each from its "(" to its ")" (or to the end of a
// string left open), and the data of inline images from "ID" to before "EI", also of images the
// reading could not make a picture of: their line-end bytes are data that a line end of the text
// box would change (a two-byte code 000A must not come back as 000D 0A). Comments and the ranges
// in `skip` (the inline images read) hold none.
std::vector<ContentByteRange> LiteralDataRanges(std::span<const uint8_t> content,
                                                std::span<const ContentByteRange> skip);

// Control bytes other than CR and LF, and every control byte inside the ranges, are escaped;
// bytes 128 to 255 become the characters U+0080 to U+00FF.
std::u16string ContentToEditText(std::span<const uint8_t> content, std::span<const ContentByteRange> keep);

// The text of a plain-text box as the editor hands it back: every line, the last included,
// ended by CR LF, whatever line ends it had (a final line end adds no empty line).
std::u16string WithCrLfLines(std::u16string_view text);

// Decodes the escapes; characters above U+00FF keep their low byte, an escape cut short by the
// end of the text gives nothing.
std::vector<uint8_t> EditTextToContent(std::u16string_view text);

}  // namespace halvora
