// Hexadecimal helpers shared by the security tests.
#pragma once

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora::test {

inline std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

inline std::string Unhex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(value(hex[i]) * 16 + value(hex[i + 1]));
    return out;
}

inline const uint8_t* U8(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// AES-256-CBC encryption without padding, for building wrapped keys and streams in tests.
inline std::string Aes256CbcEncrypt(std::string_view plain, std::string_view key32,
                                    std::string_view iv16) {
    aes256_ctx context;
    aes256_set_encrypt_key(&context, U8(key32));
    uint8_t iv[16];
    for (int i = 0; i < 16; ++i) iv[i] = uint8_t(iv16[i]);
    std::string out(plain.size() / 16 * 16, '\0');
    auto encrypt = [](const void* c, size_t n, uint8_t* d, const uint8_t* s) {
        aes256_encrypt(static_cast<const aes256_ctx*>(c), n, d, s);
    };
    cbc_encrypt(&context, encrypt, 16, iv, out.size(), reinterpret_cast<uint8_t*>(out.data()),
                U8(plain));
    return out;
}

}  // namespace halvora::test
