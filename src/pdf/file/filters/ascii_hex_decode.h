// The ASCIIHexDecode filter: pairs of hexadecimal digits become bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace halvora {

// Replaces sbuf with the decoded bytes. Every byte is examined (">" does not end the data);
// bytes that are not hexadecimal digits are skipped and a final unpaired digit is dropped.
void AsciiHEXdecode(std::vector<uint8_t>& sbuf);

}  // namespace halvora
