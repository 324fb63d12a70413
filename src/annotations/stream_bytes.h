// The raw data of a stream object of the file, for the annotation readers: the declared length,
// cut at the end of the buffer and at "endstream" when the length claims more.
#pragma once

#include "model/file_buffer.h"

#include <cstdint>
#include <vector>

namespace halvora {

// The lexer stands on the first data byte (after the "stream" keyword). Returns the bytes and
// leaves the lexer behind them.
std::vector<uint8_t> TakeStreamBytes(FileBuffer& fb, int64_t length);

}  // namespace halvora
