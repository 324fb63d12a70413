// The ASCII85Decode filter.
#include "pdf/file/filters/ascii85_decode.h"

#include <utility>

namespace halvora {

namespace {

// The bytes that hold data: up to the first "~>", else all but the last byte, after a leading
// "%" comment line.
std::pair<size_t, size_t> DataRange(const std::vector<uint8_t>& in) {
    size_t end = in.empty() ? 0 : in.size() - 1;
    for (size_t i = 0; i + 1 < in.size(); ++i) {
        if (in[i] == '~' && in[i + 1] == '>') {
            end = i;
            break;
        }
    }
    size_t begin = 0;
    if (!in.empty() && in[0] == '%') {
        while (begin < end && in[begin] != '\r' && in[begin] != '\n') ++begin;
    }
    return {begin, end};
}

void WriteGroup(std::vector<uint8_t>& out, const int (&digits)[5], int bytes) {
    uint64_t value = 0;
    for (int d : digits) value = value * 85 + static_cast<uint64_t>(d);
    const auto word = static_cast<uint32_t>(value);  // the low 32 bits, as written by others too
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(word >> (24 - 8 * i)));
}

}  // namespace

FilterResult Ascii85decode(std::vector<uint8_t>& sbuf, size_t max_output) {
    max_output = ClampFilterOutputLimit(max_output);
    const auto [begin, end] = DataRange(sbuf);
    std::vector<uint8_t> out;
    out.reserve(std::min(sbuf.size(), max_output));
    int digits[5] = {};
    int count = 0;
    for (size_t i = begin; i < end; ++i) {
        const uint8_t b = sbuf[i];
        if (b == 'z' && count == 0) {
            out.insert(out.end(), 4, 0);
        } else if ((b >= '!' && b <= 'u') || b == 'z') {
            digits[count++] = b - '!';
            if (count == 5) {
                WriteGroup(out, digits, 4);
                count = 0;
            }
        } else {
            continue;
        }
        if (out.size() > max_output) return DiscardTooLarge(sbuf);
    }
    if (count >= 2) {
        for (int k = count; k < 5; ++k) digits[k] = 84;
        WriteGroup(out, digits, count - 1);
        if (out.size() > max_output) return DiscardTooLarge(sbuf);
    }
    sbuf = std::move(out);
    return FilterResult::Decoded;
}

}  // namespace halvora
