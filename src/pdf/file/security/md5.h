// The MD5 digest (RFC 1321) of the security handler: file keys, object keys and the document ID.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvora {

struct MD5Context {
    uint32_t state[4];
    uint32_t count[2];  // number of bits hashed, low word first
    uint8_t buffer[64];
};

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, const uint8_t* bytes, size_t count);
// Writes the digest and then wipes the whole context.
void MD5Final(MD5Context& context, uint8_t digest[16]);

// One-shot digest of a byte string.
std::array<uint8_t, 16> MD5Digest(std::string_view bytes);

}  // namespace halvora
