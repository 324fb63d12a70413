// Object streams of an encrypted rewrite. When the plain copy came out of object streams, the
// encrypted file keeps them, as the plain save does: the members are written into compressed
// object streams (their strings are not encrypted one by one, the object stream is encrypted as a
// whole) and listed by a cross-reference stream, which is never encrypted.
#pragma once

#include "pdf/file/security/standard_security.h"
#include "pdf/file/xref_stream_rows.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

inline constexpr size_t kMembersPerObjectStream = 100;

// The body of an object copy between its "n g obj" header and "endobj"; none when the copy is not
// framed that way or holds a stream (a stream cannot go into an object stream).
std::optional<std::string_view> PackableBody(const std::vector<uint8_t>& copy);

struct PackedMember {
    int32_t number = 0;
    std::string_view body;
};

// Object number as an object stream of the members: "n 0 obj", its dictionary, the compressed
// (and, when the state encrypts, encrypted) data and "endobj".
std::string ObjectStreamObject(const EncryptionState& security, int32_t number, std::span<const PackedMember> members);

// Object number as a cross-reference stream of rows (ascending numbers, its own row included) with
// /Size one above the highest number and the trailer's entries, each a line such as "/Root 1 0 R".
std::string XRefStreamObject(int32_t number, const std::vector<XRefStreamRow>& rows,
                             const std::vector<std::string>& trailer);

}  // namespace halvora
