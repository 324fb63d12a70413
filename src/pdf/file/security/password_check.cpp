// Password tests and file-key derivation for revisions 2 to 6, and the password dialog loop.
#include "pdf/file/security/cipher_primitives.h"
#include "pdf/file/security/md5.h"
#include "pdf/file/security/security_internal.h"
#include "pdf/file/security/standard_security.h"

#include "foundation/ansi_code_page.h"
#include "foundation/utf.h"
#include "platform/services.h"

#include <algorithm>
#include <cstring>

namespace halvora {
namespace {

using namespace security_detail;

// Revisions below 5: the file key from the padded password, O, P, the ID and the metadata flag.
std::array<uint8_t, 16> FileKeyR4(const EncryptionState& state, std::string_view password) {
    MD5Context context;
    MD5Init(context);
    const std::string padded = Pad32(password);
    const std::string p = LowBytesLE(uint32_t(uint64_t(state.P)), 4);
    MD5Update(context, U8(padded), padded.size());
    MD5Update(context, U8(state.O), state.O.size());
    MD5Update(context, U8(p), p.size());
    MD5Update(context, U8(state.idBytes), state.idBytes.size());
    if (!state.EncryptMetadata) {
        static constexpr uint8_t kAllSet[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        MD5Update(context, kAllSet, 4);
    }
    std::array<uint8_t, 16> key{};
    MD5Final(context, key.data());
    if (state.R >= 3) {
        const size_t n = KeyLength(state);
        for (int i = 0; i < 50; ++i) {
            key = MD5Digest(std::string_view(reinterpret_cast<const char*>(key.data()), n));
        }
    }
    return key;
}

bool CheckR4(EncryptionState& state, std::string_view password) {
    const std::array<uint8_t, 16> key = FileKeyR4(state, password);
    const size_t n = KeyLength(state);
    const std::string_view keyBytes(reinterpret_cast<const char*>(key.data()), n);
    bool right = false;
    if (state.R >= 3) {
        if (state.U.size() < 16) return false;
        const std::array<uint8_t, 16> seed =
            MD5Digest(std::string(reinterpret_cast<const char*>(kPadding), 32) + state.idBytes);
        std::string check(reinterpret_cast<const char*>(seed.data()), 16);
        RC4TwentyPasses(keyBytes, check);
        right = std::memcmp(check.data(), state.U.data(), 16) == 0;
    } else {
        std::string check = state.U;
        RC4Apply(key.data(), 5, U8(check), check.size());
        right = check.size() == 32 && std::memcmp(check.data(), kPadding, 32) == 0;
    }
    if (right) {
        state.fileKey.fill(0);
        std::copy(key.begin(), key.end(), state.fileKey.begin());
    }
    return right;
}

// The 8 bytes of U from offset, or nothing when U is too short to hold them.
std::string_view USalt(const EncryptionState& state, size_t offset) {
    return state.U.size() >= offset + 8 ? std::string_view(state.U).substr(offset, 8)
                                         : std::string_view();
}

std::string HashR5orR6(const EncryptionState& state, std::string_view password, size_t saltOffset) {
    if (state.R >= 6) return ComputeHashR6(password, USalt(state, saltOffset));
    return SHA256Digest(std::string(password) + std::string(USalt(state, saltOffset)));
}

bool CheckR6(EncryptionState& state, std::string_view password) {
    password = password.substr(0, kMaxPasswordBytes);
    if (state.U.size() < 32 || state.UE.size() < 32) return false;
    std::string hash = HashR5orR6(state, password, 32);
    // No digest (the cipher library is missing) matches nothing.
    const bool right = hash.size() >= 32 && std::memcmp(hash.data(), state.U.data(), 32) == 0;
    Wipe(hash);
    if (!right) return false;
    std::string intermediate = HashR5orR6(state, password, 40);
    std::string key = AESDecrypt256(std::string_view(state.UE).substr(0, 32), true,
                                    U8(intermediate), /*keepPadding=*/true);
    Wipe(intermediate);
    if (key.size() != 32) return false;
    std::copy(key.begin(), key.end(), state.fileKey.begin());
    Wipe(key);
    return true;
}

}  // namespace

std::string PasswordToAnsiBytes(std::string_view typed) {
    std::u16string wide = FromUtf8(typed);
    std::string out;
    for (size_t i = 0; i < wide.size() && out.size() < security_detail::kMaxPasswordBytes; ++i) {
        const char16_t c = wide[i];
        // A surrogate pair is one character the page cannot hold.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) ++i;
        out += ToCp1252(c);
    }
    std::fill(wide.begin(), wide.end(), u'\0');
    return out;
}

bool CheckUserPassword(EncryptionState& state, std::string_view passwordBytes) {
    if (state.R >= 5) return CheckR6(state, passwordBytes);
    return CheckR4(state, passwordBytes);
}

bool AskForPassword(EncryptionState& state, Prompter& prompter, MessageSink& messages,
                    SecurityResults& results) {
    Wipe(results.userPassword);
    Wipe(results.ownerPassword);
    if (CheckUserPassword(state, {})) return true;
    bool firstDialog = true;
    for (;;) {
        if (!firstDialog) messages.show(MessageKind::Error, u"This password is wrong!");
        firstDialog = false;
        std::optional<std::string> typed = prompter.askPassword(u"Password:");
        if (!typed) return false;
        std::string bytes = PasswordToAnsiBytes(*typed);
        const bool right = CheckUserPassword(state, bytes);
        Wipe(bytes);
        if (right) {
            results.userPassword = std::move(*typed);
            return true;
        }
        Wipe(*typed);
    }
}

}  // namespace halvora
