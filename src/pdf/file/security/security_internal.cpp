// The shared helpers of the security handler (padding, key length, string conversions).
#include "pdf/file/security/security_internal.h"

#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/security/cipher_primitives.h"

#include <algorithm>

namespace halvora::security_detail {

const uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                              0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                              0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string Pad32(std::string_view password) {
    std::string out(password.substr(0, 32));
    out.append(reinterpret_cast<const char*>(kPadding), 32 - out.size());
    return out;
}

size_t KeyLength(const EncryptionState& state) { return std::clamp<size_t>(state.n, 5, 16); }

std::string LowBytesLE(uint32_t value, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += char(uint8_t(value >> (8 * i)));
    return out;
}

void RC4TwentyPasses(std::string_view key, std::string& data) {
    std::string passKey(key);
    for (int i = 0; i < 20; ++i) {
        for (size_t k = 0; k < key.size(); ++k) passKey[k] = char(uint8_t(key[k]) ^ i);
        RC4Apply(U8(passKey), passKey.size(), U8(data), data.size());
    }
    Wipe(passKey);
}

// /O, /U, /UE and /ID go through the same codecs as every other string of the pre-pass; a NUL
// or backslash from a hexadecimal token survives the literal unescaping because the hex decoder
// escapes both first.
std::string StringTokenBytes(std::string_view token) {
    if (token.empty() || (token.front() != '<' && token.front() != '(')) return {};
    return UnescapeLiteralBytes(HexToCharsBackslashEscaped(token, StripLiteralParens(token)));
}

void Wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace halvora::security_detail
