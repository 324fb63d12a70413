// The ciphers and SHA digests of the security handler, on nettle: RC4, AES-128/256 in CBC
// mode, SHA-256/384/512, and the hash of revision 6 that is built from them. nettle is opened at
// the first call; without it every cipher and digest below gives no bytes (RC4 leaves the data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvora {

// Whether nettle could be opened: an encrypted document cannot be read or written without it.
bool CiphersAvailable();

// RC4 over data in place with a key of 1 to 256 bytes (encrypting and decrypting are the same).
void RC4Apply(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length);

// AES-128-CBC decryption, the first 16 bytes of data being the vector. PKCS#7 padding is removed
// when it is well formed; a trailing part block is dropped. Input shorter than 17 bytes: empty.
std::string AESDecryptObject(std::string_view data, const uint8_t key[16]);

// AES-256-CBC decryption: the vector is the first 16 bytes, or with zeroVector 16 zero bytes and
// the whole data is cipher text. Padding as AESDecryptObject unless keepPadding (a wrapped key
// has none, and its last byte must not be taken for padding).
std::string AESDecrypt256(std::string_view data, bool zeroVector, const uint8_t key[32],
                          bool keepPadding = false);

// AES-128-CBC encryption without padding (length a multiple of 16).
std::string AESEncrypt128CBC(std::string_view data, const uint8_t key[16], const uint8_t iv[16]);

// AES-CBC encryption of a string or stream under a 16- or 32-byte key: the vector first, then
// the data padded as PKCS#7 asks (a whole block of padding when it is a multiple of 16).
std::string AESEncryptObject(std::string_view plain, const uint8_t* key, size_t keyLength, const uint8_t iv[16]);

// AES-256-CBC encryption without padding (length a multiple of 16), for the wrapped file key of
// revision 6; with a zero vector when iv is null. ECB of one block is CBC with a zero vector.
std::string AESEncrypt256CBC(std::string_view data, const uint8_t key[32], const uint8_t* iv = nullptr);

std::string SHA256Digest(std::string_view bytes);
std::string SHA384Digest(std::string_view bytes);
std::string SHA512Digest(std::string_view bytes);

// The revision-6 hash of a password (at most 127 bytes) with the 8-byte salt: 32 bytes. An owner
// password is hashed with the 48 bytes of /U as udata.
std::string ComputeHashR6(std::string_view password, std::string_view salt, std::string_view udata = {});

}  // namespace halvora
