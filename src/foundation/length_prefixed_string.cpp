#include "foundation/length_prefixed_string.h"

#include <algorithm>
#include <limits>

namespace halvora {

namespace {

// Strings are read in parts of this size, so memory follows the bytes actually present.
constexpr uint64_t kReadPart = 64 * 1024;

void WriteExactly(std::ostream& out, const char* data, size_t n) {
    if (n != 0) out.write(data, static_cast<std::streamsize>(n));
    if (!out) throw IoError("write failed");
}

void ReadExactly(std::istream& in, char* data, size_t n) {
    if (n == 0) return;
    in.read(data, static_cast<std::streamsize>(n));
    if (static_cast<size_t>(in.gcount()) != n) throw IoError("unexpected end of file");
}

// Bytes between the read position and the end, when the stream can tell; -1 otherwise.
int64_t BytesLeft(std::istream& in) {
    if (!in) return -1;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (!in || end == std::istream::pos_type(-1)) {
        in.clear();
        in.seekg(here);
        return -1;
    }
    return static_cast<int64_t>(end - here);
}

std::string ReadCountedBytes(std::istream& in, uint64_t n) {
    const int64_t left = BytesLeft(in);
    if (left >= 0 && n > static_cast<uint64_t>(left)) throw IoError("string runs past the end of the file");
    std::string out;
    while (out.size() < n) {
        const size_t part = static_cast<size_t>(std::min(kReadPart, n - out.size()));
        const size_t done = out.size();
        out.resize(done + part);
        ReadExactly(in, out.data() + done, part);
    }
    return out;
}

int32_t CheckedCount(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw IoError("string too long for its record");
    return static_cast<int32_t>(n);
}

uint64_t ReadCount(std::istream& in) {
    const int32_t count = ReadInt32LE(in);
    if (count < 0) throw IoError("negative string length");
    return static_cast<uint64_t>(count);
}

}  // namespace

void WriteInt32LE(std::ostream& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    WriteExactly(out, bytes, 4);
}

int32_t ReadInt32LE(std::istream& in) {
    unsigned char bytes[4];
    ReadExactly(in, reinterpret_cast<char*>(bytes), 4);
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

void BlockWriteAnsiString(std::ostream& out, std::string_view text) {
    WriteInt32LE(out, CheckedCount(text.size()));
    WriteExactly(out, text.data(), text.size());
}

std::string BlockReadAnsiString(std::istream& in) { return ReadCountedBytes(in, ReadCount(in)); }

void BlockWriteWideString(std::ostream& out, std::u16string_view text) {
    WriteInt32LE(out, CheckedCount(text.size()));
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    WriteExactly(out, bytes.data(), bytes.size());
}

std::u16string BlockReadWideString(std::istream& in) {
    const std::string bytes = ReadCountedBytes(in, ReadCount(in) * 2);
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return text;
}

int32_t ReadInt32LE(std::span<const uint8_t>& in) {
    if (in.size() < 4) throw IoError("unexpected end of file");
    const auto value = static_cast<int32_t>(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                                            uint32_t(in[3]) << 24);
    in = in.subspan(4);
    return value;
}

std::u16string BlockReadWideString(std::span<const uint8_t>& in) {
    const int32_t count = ReadInt32LE(in);
    if (count < 0) throw IoError("negative string length");
    const auto units = static_cast<size_t>(count);
    if (units > in.size() / 2) throw IoError("string runs past the end of the file");
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    in = in.subspan(2 * units);
    return text;
}

}  // namespace halvora
