// /O, /U and the file key of an encrypted rewrite: RC4 (revision 2 with 40 bits, 3 with 128) or
// AES-256 (revision 6) with /OE, /UE and /Perms.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/md5.h"
#include "pdf/file/security/security_internal.h"
#include "pdf/file/security/standard_security.h"

#include <algorithm>
#include <random>

namespace halvora {
namespace {

using namespace security_detail;

std::string DigestText(const std::array<uint8_t, 16>& digest, size_t n) {
    return std::string(reinterpret_cast<const char*>(digest.data()), n);
}

std::string OwnerEntry(std::string_view userPassword, std::string_view ownerPassword, bool r3,
                       size_t n) {
    std::array<uint8_t, 16> digest = MD5Digest(Pad32(ownerPassword));
    if (r3) {
        for (int i = 0; i < 50; ++i) digest = MD5Digest(DigestText(digest, 16));
    }
    std::string key = DigestText(digest, n);
    std::string o = Pad32(userPassword);
    if (r3) {
        RC4TwentyPasses(key, o);
    } else {
        RC4Apply(U8(key), key.size(), U8(o), o.size());
    }
    Wipe(key);
    return o;
}

std::string RandomBytes(std::random_device& random, size_t n) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

}  // namespace

void PrepareRewriteEncryptionR6(EncryptionState& state, std::string_view userPassword,
                                std::string_view ownerPassword, int32_t P) {
    SecurityResults unused;
    ResetEncryptionState(state, unused);
    state.encrypted = true;
    state.V = 5;
    state.R = 6;
    state.n = 32;
    state.P = P;
    state.stringsAES = state.streamsAES = true;
    userPassword = userPassword.substr(0, kMaxPasswordBytes);
    if (ownerPassword.empty()) ownerPassword = userPassword;
    ownerPassword = ownerPassword.substr(0, kMaxPasswordBytes);
    std::random_device random;
    std::string key = RandomBytes(random, 32);
    std::copy(key.begin(), key.end(), state.fileKey.begin());
    const std::string userSalts = RandomBytes(random, 16), ownerSalts = RandomBytes(random, 16);
    // /U: the hash with the validation salt, then both salts; /UE: the file key under the hash
    // with the key salt. /O and /OE likewise with the owner password and /U appended.
    state.U = ComputeHashR6(userPassword, std::string_view(userSalts).substr(0, 8)) + userSalts;
    std::string wrap = ComputeHashR6(userPassword, std::string_view(userSalts).substr(8, 8));
    state.UE = AESEncrypt256CBC(key, U8(wrap));
    state.O = ComputeHashR6(ownerPassword, std::string_view(ownerSalts).substr(0, 8), state.U) + ownerSalts;
    wrap = ComputeHashR6(ownerPassword, std::string_view(ownerSalts).substr(8, 8), state.U);
    state.OE = AESEncrypt256CBC(key, U8(wrap));
    Wipe(wrap);
    // /Perms: P, four bytes of ones, "T" (metadata encrypted), "adb" and four random bytes, under the file key.
    const std::string block = LowBytesLE(uint32_t(P), 4) + std::string(4, '\xFF') + "Tadb" + RandomBytes(random, 4);
    state.Perms = AESEncrypt256CBC(block, U8(key));
    Wipe(key);
}

void PrepareRewriteEncryption(EncryptionState& state, std::string_view userPassword,
                              std::string_view ownerPassword, int32_t P, bool use128,
                              std::string_view idBytes) {
    SecurityResults unused;
    ResetEncryptionState(state, unused);
    const size_t n = use128 ? 16 : 5;
    state.encrypted = true;
    state.R = use128 ? 3 : 2;
    state.n = uint16_t(n);
    state.P = P;
    state.idBytes = idBytes;
    if (ownerPassword.empty()) ownerPassword = userPassword;
    state.O = OwnerEntry(userPassword, ownerPassword, use128, n);

    std::string material = Pad32(userPassword) + state.O + LowBytesLE(uint32_t(P), 4) + state.idBytes;
    std::array<uint8_t, 16> key = MD5Digest(material);
    Wipe(material);
    if (use128) {
        for (int i = 0; i < 50; ++i) key = MD5Digest(DigestText(key, 16));
    }
    std::copy(key.begin(), key.end(), state.fileKey.begin());
    std::string keyText = DigestText(key, n);
    if (use128) {
        const std::array<uint8_t, 16> seed =
            MD5Digest(std::string(reinterpret_cast<const char*>(kPadding), 32) + state.idBytes);
        state.U = DigestText(seed, 16);
        RC4TwentyPasses(keyText, state.U);
    } else {
        state.U.assign(reinterpret_cast<const char*>(kPadding), 32);
        RC4Apply(U8(keyText), n, U8(state.U), state.U.size());
    }
    Wipe(keyText);
}

}  // namespace halvora
