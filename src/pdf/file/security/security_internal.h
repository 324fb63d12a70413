// Pieces shared by the files of the security handler: the padding string, key length, byte
// helpers and the decoding of string tokens.
#pragma once

#include "pdf/file/security/standard_security.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvora::security_detail {

// The 32-byte padding string of the standard security handler.
extern const uint8_t kPadding[32];

// The password cut to 32 bytes or completed with the first bytes of the padding string.
std::string Pad32(std::string_view password);

// Revisions 5 and 6 hash at most this many password bytes.
constexpr size_t kMaxPasswordBytes = 127;

// Key bytes used below revision 5: n, kept inside 5..16 so no key read leaves the 16-byte digest.
size_t KeyLength(const EncryptionState& state);

std::string LowBytesLE(uint32_t value, int count);
inline const uint8_t* U8(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline uint8_t* U8(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

// RC4 with key, then 19 more passes keyed with every key byte XOR i (i = 1..19).
void RC4TwentyPasses(std::string_view key, std::string& data);

// Bytes of a string token as the lexer delivers it: "<hex>" or "(literal with escapes)";
// anything else gives no bytes.
std::string StringTokenBytes(std::string_view token);

// The /CF filter of that name ("/StdCF"); nullptr when the dictionary has none.
const TCryptFilterRec* FindFilter(const EncryptionState& state, std::string_view name);
bool IsAES(const TCryptFilterRec* rec);
// Whether data under the named filter is stored in clear: /Identity, a filter whose method is
// /None, or no name at all from revision 4 on.
bool IsIdentity(const EncryptionState& state, std::string_view name, const TCryptFilterRec* rec);

// Overwrites a byte string before it is released.
void Wipe(std::string& s);

}  // namespace halvora::security_detail
