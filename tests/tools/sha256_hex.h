// The SHA-256 of bytes as 64 lower-case hexadecimal digits, for test tools and tests that compare
// content.
#pragma once

#include <nettle/sha2.h>

#include <cstdint>
#include <span>
#include <string>

namespace halvora::testing {

inline std::string Sha256Hex(std::span<const uint8_t> data) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    if (!data.empty()) sha256_update(&ctx, data.size(), data.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace halvora::testing
