/*
 * Turns object copies into the packed form of an encrypted rewrite. PackableBody cuts the body out
 * of a copy, ObjectStreamObject joins such bodies into one compressed object, and XRefStreamObject
 * formats the rows that say where each object went. They share no state and only return text,
 * which the caller writes at the offset it noted. The bodies are views, so the copies must outlive
 * the joining.
 */
#include "pdf/file/prepass/rewrite_object_streams.h"

#include "foundation/zlib_compress.h"

#include <algorithm>

namespace halvora {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves past blanks and then past one unsigned integer; false when there is none.
bool SkipNumber(std::string_view text, size_t& at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at > start;
}

}  // namespace

std::optional<std::string_view> PackableBody(const std::vector<uint8_t>& copy) {
    const std::string_view text(reinterpret_cast<const char*>(copy.data()), copy.size());
    size_t at = 0;
    if (!SkipNumber(text, at) || !SkipNumber(text, at)) return std::nullopt;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (text.substr(at, 3) != "obj") return std::nullopt;
    at += 3;
    size_t end = text.size();
    while (end > at && IsBlank(text[end - 1])) --end;
    constexpr std::string_view kEnd = "endobj";
    // The length test comes first: it keeps the subtraction from wrapping and "endobj" from
    // overlapping the header.
    if (end - at < kEnd.size() || text.substr(end - kEnd.size(), kEnd.size()) != kEnd) return std::nullopt;
    end -= kEnd.size();
    const std::string_view body = text.substr(at, end - at);
    // The word counts anywhere, even inside a string; such an object is then written whole.
    if (body.find("endstream") != std::string_view::npos) return std::nullopt;
    return body;
}

std::string ObjectStreamObject(const EncryptionState& security, int32_t number, std::span<const PackedMember> members) {
    std::string offsets, bodies;
    for (const PackedMember& m : members) {
        // The offset is taken before the body is added. Bodies "<<>>" of object 7 and "[1]" of
        // object 9 give "7 0 9 5 ", as the first takes five bytes with its line end.
        offsets += std::to_string(m.number) + " " + std::to_string(bodies.size()) + " ";
        bodies += m.body;
        bodies += '\n';
    }
    // Swapping the last space keeps the length, which is also /First: 8 in that example.
    if (!offsets.empty()) offsets.back() = '\n';
    // Compressed before encrypting, since a reader decrypts first and then applies /Filter.
    const std::string data = EncryptObjectData(security, ZlibCompress(offsets + bodies), number, 0, true);
    std::string out = std::to_string(number) + " 0 obj\r<< /Type /ObjStm /N " + std::to_string(members.size()) +
                      " /First " + std::to_string(offsets.size()) + " /Length " + std::to_string(data.size()) +
                      " /Filter /FlateDecode >>\rstream\r\n";
    out += data;
    out += "\rendstream\rendobj\r";
    return out;
}

std::string XRefStreamObject(int32_t number, const std::vector<XRefStreamRow>& rows,
                             const std::vector<std::string>& trailer) {
    const XRefStreamRows formatted = FormatXRefStreamRows(rows);
    const std::string z = ZlibCompress(formatted.data);
    // Only the last row is looked at, so unsorted rows could make /Size too small.
    const int32_t size = rows.empty() ? number + 1 : std::max(number, rows.back().number) + 1;
    std::string out = std::to_string(number) + " 0 obj\r<< /Type /XRef /W [1 " + std::to_string(formatted.w2) + " " +
                      std::to_string(formatted.w3) + "] /Index [" + formatted.index + "] /Size " +
                      std::to_string(size) + "\r";
    for (const std::string& line : trailer) out += line + "\r";
    out += "/Length " + std::to_string(z.size()) + " /Filter /FlateDecode >>\rstream\r\n";
    out += z;
    out += "\rendstream\rendobj\r";
    return out;
}

}  // namespace halvora
