// zlib inflate into a growing buffer: the strict form used first, the tolerant form that keeps
// what a truncated stream yields, and the raw-deflate form for pictures inside Word documents.
#pragma once

#include "pdf/file/filters/filter_result.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace halvora {

// Raised by InflateRawBuffer; its text is the one the callers show.
class EDecompressionError : public std::runtime_error {
public:
    EDecompressionError() : std::runtime_error("Error ") {}
};

// Strict inflate of a whole zlib stream (header, data, Adler-32). Decoded only when the stream
// ends properly; any zlib error or input that stops early gives NotDecoded. estimate sizes the
// first output block. out receives the trimmed output when Decoded.
FilterResult InflateZlibStrict(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                               size_t max_output = kDefaultFilterOutputLimit);

// Tolerant inflate of a zlib stream: Decoded when zlib ends with stream end, ok, need-dictionary
// or buffer error (so truncated input keeps the bytes inflated so far), NotDecoded after a data
// or stream error, TooLarge past max_output or when memory runs out. out holds whatever was
// inflated, also on NotDecoded; it is empty after TooLarge.
FilterResult InflateBuffer(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                           size_t max_output = kDefaultFilterOutputLimit);

// Strict inflate of raw deflate data (no header or checksum). Every failure, including input
// that ends early or output past max_output, raises EDecompressionError.
void InflateRawBuffer(std::span<const uint8_t> in, size_t estimate, std::vector<uint8_t>& out,
                      size_t max_output = kDefaultFilterOutputLimit);

}  // namespace halvora
