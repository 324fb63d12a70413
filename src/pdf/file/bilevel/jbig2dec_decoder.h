// The outside JBIG2 decoder (jbig2dec), tried where our own reports damage, behind the same
// in-memory form.
#pragma once

#include "pdf/file/bilevel/bilevel_bitmap.h"

#include <cstdint>
#include <optional>
#include <span>

namespace halvora {

// True when the program was built with jbig2dec and the library can be loaded.
bool Jbig2decAvailable();

// Decodes the first page of an embedded JBIG2 stream with its global segments (may be empty).
// Returns the page with 1 = black, or nullopt when jbig2dec is missing, reports a fatal error,
// composes no page, or would need more memory than the decoders' limits allow.
std::optional<BilevelBitmap> DecodeJbig2WithJbig2dec(std::span<const uint8_t> stream, std::span<const uint8_t> globals);

}  // namespace halvora
