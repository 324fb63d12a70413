// Per-object keys and the decryption of strings and streams of the object copies.
#include "pdf/file/pdf_string.h"
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/md5.h"
#include "pdf/file/security/security_internal.h"
#include "pdf/file/security/standard_security.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace halvora {
namespace {

using namespace security_detail;

size_t RC4ObjectKeyLength(const EncryptionState& state) {
    return std::min<size_t>(KeyLength(state) + 5, 16);
}

// AES plaintext of one string or stream: per-object key below revision 5, the file key above.
std::string AESDecryptData(const EncryptionState& state, std::string_view data, int32_t number,
                           int32_t generation) {
    if (state.R >= 5) return AESDecrypt256(data, false, state.fileKey.data());
    const std::array<uint8_t, 16> key = ObjectKey(state, number, generation, true);
    return AESDecryptObject(data, key.data());
}

}  // namespace

std::array<uint8_t, 16> ObjectKey(const EncryptionState& state, int32_t number, int32_t generation,
                                  bool aes) {
    std::string material(reinterpret_cast<const char*>(state.fileKey.data()), KeyLength(state));
    material += LowBytesLE(uint32_t(number), 3);
    material += LowBytesLE(uint32_t(generation), 2);
    if (aes) material += "sAlT";
    const std::array<uint8_t, 16> key = MD5Digest(material);
    Wipe(material);
    return key;
}

void RC4CryptObjectData(const EncryptionState& state, uint8_t* data, size_t length, int32_t number,
                        int32_t generation) {
    if (!state.encrypted || length == 0) return;
    const std::array<uint8_t, 16> key = ObjectKey(state, number, generation, false);
    RC4Apply(key.data(), RC4ObjectKeyLength(state), data, length);
}

std::string CryptObjectString(const EncryptionState& state, std::string_view bytes, int32_t number,
                              int32_t generation, bool hexMode) {
    if (bytes.empty()) return {};
    std::string plain(bytes);
    if (state.encrypted && !state.stringsIdentity) {
        if (state.stringsAES) {
            plain = AESDecryptData(state, bytes, number, generation);
        } else {
            RC4CryptObjectData(state, U8(plain), plain.size(), number, generation);
        }
    }
    return hexMode ? BytesToHex(plain) : EscapeLiteralA(plain);
}

size_t DecryptStreamData(const EncryptionState& state, uint8_t* data, size_t length, int32_t number,
                         int32_t generation, std::string_view objType) {
    return DecryptStreamDataWith(state, {}, data, length, number, generation, objType);
}

size_t DecryptStreamDataWith(const EncryptionState& state, std::string_view filterName, uint8_t* data,
                             size_t length, int32_t number, int32_t generation, std::string_view objType) {
    if (!state.encrypted || length == 0) return length;
    bool identity = state.streamsIdentity;
    bool aes = state.streamsAES;
    if (!filterName.empty()) {
        const TCryptFilterRec* rec = FindFilter(state, filterName);
        identity = IsIdentity(state, filterName, rec);
        aes = !identity && IsAES(rec);
    } else if (!state.EncryptMetadata && objType == "/Metadata") {
        return length;
    }
    if (identity) return length;
    if (!aes) {
        RC4CryptObjectData(state, data, length, number, generation);
        return length;
    }
    const std::string plain = AESDecryptData(
        state, std::string_view(reinterpret_cast<const char*>(data), length), number, generation);
    const size_t kept = std::min(plain.size(), length);
    std::memcpy(data, plain.data(), kept);
    std::memset(data + kept, ' ', length - kept);
    return kept;
}

std::string EncryptObjectData(const EncryptionState& state, std::string_view plain, int32_t number,
                              int32_t generation, bool stream, std::string_view objType) {
    std::string out(plain);
    if (!state.encrypted) return out;
    if (stream ? state.streamsIdentity : state.stringsIdentity) return out;
    if (stream && !state.EncryptMetadata && objType == "/Metadata") return out;
    if (!(stream ? state.streamsAES : state.stringsAES)) {
        RC4CryptObjectData(state, U8(out), out.size(), number, generation);
        return out;
    }
    uint8_t iv[16];
    std::random_device random;
    for (uint8_t& b : iv) b = static_cast<uint8_t>(random());
    if (state.R >= 5) return AESEncryptObject(plain, state.fileKey.data(), 32, iv);
    const std::array<uint8_t, 16> key = ObjectKey(state, number, generation, true);
    return AESEncryptObject(plain, key.data(), 16, iv);
}

std::string_view DefaultStreamFilter(const EncryptionState& state, std::string_view objType) {
    if (objType == "/EmbeddedFile" && !state.EFF.empty()) return state.EFF;
    return {};
}

}  // namespace halvora
