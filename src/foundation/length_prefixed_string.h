// The string record of the program's raw data files (options, "translate.dat", stamps): a
// little-endian int32 count, then that many bytes or UTF-16 code units, no terminator.
// Every transfer is checked; a failed or short one, or a count that cannot be right, throws
// IoError. Reading never asks for more memory than the stream actually delivers.
#pragma once

#include "foundation/io_error.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace halvora {

void BlockWriteAnsiString(std::ostream& out, std::string_view text);
std::string BlockReadAnsiString(std::istream& in);
void BlockWriteWideString(std::ostream& out, std::u16string_view text);
std::u16string BlockReadWideString(std::istream& in);

// The plain int32 fields that sit between the strings of the same files.
void WriteInt32LE(std::ostream& out, int32_t value);
int32_t ReadInt32LE(std::istream& in);

// The same fields read from bytes already in memory, without a stream: `in` moves past what was
// read, and the same checks throw IoError.
int32_t ReadInt32LE(std::span<const uint8_t>& in);
std::u16string BlockReadWideString(std::span<const uint8_t>& in);

}  // namespace halvora
