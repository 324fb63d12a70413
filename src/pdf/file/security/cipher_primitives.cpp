// nettle behind the handler's ciphers and digests; all buffers are byte strings. nettle is opened
// at the first call instead of at start-up, so runs on plain files never load it.
#include "pdf/file/security/cipher_primitives.h"

#include "platform/lazy_nettle.h"

#include <algorithm>
#include <cstring>

namespace halvora {
namespace {

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
// The string must already have its final size, since nettle writes through this pointer and cannot
// make the string grow.
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// Removes PKCS#7 padding only when it is well formed; anything else is kept as it is.
void StripPadding(std::string& plain) {
    // Padded plain text fills whole blocks, so any other size has no padding to look for; the test
    // for empty also keeps back() off an empty string.
    if (plain.empty() || plain.size() % 16 != 0) return;
    const size_t b = uint8_t(plain.back());
    // A last byte of 0 gets past this test but changes nothing: the loop has no byte to compare
    // and the resize keeps the full size.
    if (b > 16 || b > plain.size()) return;
    for (size_t i = plain.size() - b; i < plain.size(); ++i) {
        // Each of the last b bytes must equal b: a block ending in 03 03 03 loses three bytes, one
        // ending in 02 03 03 keeps all sixteen.
        if (uint8_t(plain[i]) != b) return;
    }
    plain.resize(plain.size() - b);
}

// CBC decryption of the whole blocks of cipher; a trailing part block is malformed and dropped.
// nettle's generic CBC takes an untyped cipher function; these adapt the typed ones to it.
void Aes128Decrypt(const void* c, size_t n, uint8_t* d, const uint8_t* s) {
    // The cast is unchecked, so the context passed along with this adapter must be an aes128_ctx
    // set up with the decryption key schedule.
    Nettle().aes128Decrypt(static_cast<const aes128_ctx*>(c), n, d, s);
}
void Aes256Decrypt(const void* c, size_t n, uint8_t* d, const uint8_t* s) {
    Nettle().aes256Decrypt(static_cast<const aes256_ctx*>(c), n, d, s);
}
void Aes128Encrypt(const void* c, size_t n, uint8_t* d, const uint8_t* s) {
    Nettle().aes128Encrypt(static_cast<const aes128_ctx*>(c), n, d, s);
}
void Aes256Encrypt(const void* c, size_t n, uint8_t* d, const uint8_t* s) {
    Nettle().aes256Encrypt(static_cast<const aes256_ctx*>(c), n, d, s);
}

std::string DecryptBlocks(const void* context, nettle_cipher_func* decrypt, std::string_view cipher,
                          const uint8_t vector[16], bool keepPadding = false) {
    // Integer division rounds down to whole blocks: 50 bytes of cipher text give 48 bytes of plain
    // text.
    const size_t whole = cipher.size() / 16 * 16;
    std::string plain(whole, '\0');
    uint8_t iv[16];
    // nettle overwrites the vector with the last cipher block as it goes, so it works on a copy
    // and the caller's bytes stay as they were.
    std::memcpy(iv, vector, 16);
    if (whole > 0) {
        Nettle().cbcDecrypt(context, decrypt, 16, iv, whole, Bytes(plain), Bytes(cipher));
    }
    // After a part block was dropped, the last byte left is not the end of the data that was
    // encrypted, so it is not read as a padding count.
    if (whole == cipher.size() && !keepPadding) StripPadding(plain);
    return plain;
}

}  // namespace

bool CiphersAvailable() { return Nettle().complete; }

void RC4Apply(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length) {
    if (keyLength == 0 || length == 0 || !Nettle().complete) return;
    arcfour_ctx context;
    // nettle takes RC4 keys of 1 to 256 bytes; the empty key has returned above, and of a longer
    // one only the first 256 bytes count.
    Nettle().arcfourSetKey(&context, std::min<size_t>(keyLength, ARCFOUR_MAX_KEY_SIZE), key);
    Nettle().arcfourCrypt(&context, length, data, data);
}

std::string AESDecryptObject(std::string_view data, const uint8_t key[16]) {
    if (data.size() < 16 || !Nettle().complete) return {};
    aes128_ctx context;
    Nettle().aes128SetDecryptKey(&context, key);
    // The vector is read straight from the front of data, and cipher text starts at byte 16.
    // Exactly 16 bytes are a vector with nothing behind it and give an empty string.
    return DecryptBlocks(&context, Aes128Decrypt, data.substr(16), Bytes(data));
}

std::string AESDecrypt256(std::string_view data, bool zeroVector, const uint8_t key[32],
                          bool keepPadding) {
    static constexpr uint8_t kZero[16] = {};
    // With zeroVector no vector is stored in data, so the minimum of 16 bytes applies only to the
    // other form.
    if ((!zeroVector && data.size() < 16) || !Nettle().complete) return {};
    aes256_ctx context;
    Nettle().aes256SetDecryptKey(&context, key);
    if (zeroVector) return DecryptBlocks(&context, Aes256Decrypt, data, kZero, keepPadding);
    return DecryptBlocks(&context, Aes256Decrypt, data.substr(16), Bytes(data), keepPadding);
}

std::string AESEncrypt128CBC(std::string_view data, const uint8_t key[16], const uint8_t iv[16]) {
    // Nothing is padded here, so bytes after the last whole block are left out: 40 bytes in give
    // 32 bytes out.
    const size_t whole = data.size() / 16 * 16;
    if (!Nettle().complete) return {};
    std::string out(whole, '\0');
    if (whole == 0) return out;
    aes128_ctx context;
    Nettle().aes128SetEncryptKey(&context, key);
    uint8_t chain[16];
    std::memcpy(chain, iv, 16);
    Nettle().cbcEncrypt(&context, Aes128Encrypt, 16, chain, whole, Bytes(out), Bytes(data));
    return out;
}

std::string AESEncryptObject(std::string_view plain, const uint8_t* key, size_t keyLength, const uint8_t iv[16]) {
    if (!Nettle().complete) return {};
    std::string padded(plain);
    // The count runs from 1 to 16, never 0, so a decryptor always finds padding to remove: 20
    // bytes get 12 more, 16 bytes get 16 more, and empty input becomes one block of padding.
    const size_t pad = 16 - padded.size() % 16;
    padded.append(pad, static_cast<char>(pad));
    std::string out(reinterpret_cast<const char*>(iv), 16);
    // The vector already fills the first 16 bytes; the resize makes room behind it, and dst must
    // be taken afterwards because resizing may move the buffer.
    out.resize(16 + padded.size());
    uint8_t chain[16];
    std::memcpy(chain, iv, 16);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data()) + 16;
    // Any length other than 32 takes the AES-128 branch, which reads 16 bytes from key.
    if (keyLength == 32) {
        aes256_ctx context;
        Nettle().aes256SetEncryptKey(&context, key);
        Nettle().cbcEncrypt(&context, Aes256Encrypt, 16, chain, padded.size(), dst, Bytes(padded));
    } else {
        aes128_ctx context;
        Nettle().aes128SetEncryptKey(&context, key);
        Nettle().cbcEncrypt(&context, Aes128Encrypt, 16, chain, padded.size(), dst, Bytes(padded));
    }
    return out;
}

std::string AESEncrypt256CBC(std::string_view data, const uint8_t key[32], const uint8_t* iv) {
    const size_t whole = data.size() / 16 * 16;
    if (!Nettle().complete) return {};
    std::string out(whole, '\0');
    if (whole == 0) return out;
    aes256_ctx context;
    Nettle().aes256SetEncryptKey(&context, key);
    // The zero fill serves as the vector when iv is null.
    uint8_t chain[16] = {};
    if (iv != nullptr) std::memcpy(chain, iv, 16);
    Nettle().cbcEncrypt(&context, Aes256Encrypt, 16, chain, whole, Bytes(out), Bytes(data));
    return out;
}

std::string SHA256Digest(std::string_view bytes) {
    if (!Nettle().complete) return {};
    sha256_ctx context;
    Nettle().sha256Init(&context);
    Nettle().sha256Update(&context, bytes.size(), Bytes(bytes));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    Nettle().sha256Digest(&context, SHA256_DIGEST_SIZE, Bytes(digest));
    return digest;
}

std::string SHA384Digest(std::string_view bytes) {
    if (!Nettle().complete) return {};
    sha384_ctx context;
    Nettle().sha384Init(&context);
    Nettle().sha512Update(&context, bytes.size(), Bytes(bytes));  // SHA-384 is SHA-512's update
    std::string digest(SHA384_DIGEST_SIZE, '\0');
    Nettle().sha384Digest(&context, SHA384_DIGEST_SIZE, Bytes(digest));
    return digest;
}

std::string SHA512Digest(std::string_view bytes) {
    if (!Nettle().complete) return {};
    sha512_ctx context;
    Nettle().sha512Init(&context);
    Nettle().sha512Update(&context, bytes.size(), Bytes(bytes));
    std::string digest(SHA512_DIGEST_SIZE, '\0');
    Nettle().sha512Digest(&context, SHA512_DIGEST_SIZE, Bytes(digest));
    return digest;
}

std::string ComputeHashR6(std::string_view password, std::string_view salt, std::string_view udata) {
    if (!Nettle().complete) return {};
    std::string k = SHA256Digest(std::string(password) + std::string(salt) + std::string(udata));
    int rounds = 0;
    std::string e;
    // The byte test is reached only after 64 rounds, so e is never empty there. After round 64 a
    // last byte of 32 or less ends the loop, and the limit rises by one with each further round;
    // since a byte is at most 255, round 287 is the latest possible end.
    while (rounds < 64 || int(uint8_t(e.back())) > rounds - 32) {
        std::string once = std::string(password) + k + std::string(udata);
        std::string k1;
        k1.reserve(once.size() * 64);
        for (int i = 0; i < 64; ++i) k1 += once;
        // The 64 repeats make the length a multiple of 16, so no byte is dropped. The first 16
        // bytes of k are the key and the next 16 the vector; k has 32, 48 or 64 bytes, enough for
        // both.
        e = AESEncrypt128CBC(k1, Bytes(k), Bytes(k) + 16);
        unsigned sum = 0;
        // The first 16 bytes stand for one big-endian number modulo 3. As 256 leaves remainder 1
        // when divided by 3, adding up the bytes gives the same remainder without big-number
        // arithmetic.
        for (int i = 0; i < 16; ++i) sum += uint8_t(e[i]);
        switch (sum % 3) {
            case 0: k = SHA256Digest(e); break;
            case 1: k = SHA384Digest(e); break;
            default: k = SHA512Digest(e); break;
        }
        ++rounds;
    }
    // The last round may have left 48 or 64 bytes in k; the result is cut to 32 whichever digest
    // came last.
    return k.substr(0, 32);
}

}  // namespace halvora
