// Reading a decimal number from a token without an exception, for readers that try an operand
// and go on when it is none: the same reading and error text as StrToFloatChecked (number_text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvora {

// The value StrToFloatChecked gives for text; nothing where it throws.
std::optional<double> ReadFloatText(std::string_view text);

// The text of the StrToFloatError that StrToFloatChecked throws for text at site.
std::string StrToFloatErrorText(std::string_view text, int site);

}  // namespace halvora
