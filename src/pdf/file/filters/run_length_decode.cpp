// The RunLengthDecode filter.
#include "pdf/file/filters/run_length_decode.h"

#include <utility>

namespace halvora {

FilterResult RunLengthdecode(std::vector<uint8_t>& sbuf, size_t max_output) {
    max_output = ClampFilterOutputLimit(max_output);
    std::vector<uint8_t> out;
    const size_t length = sbuf.size();
    size_t pos = 0;
    while (pos < length) {
        const uint8_t b = sbuf[pos];
        if (b == 128) break;
        if (b < 128) {
            const size_t first = pos + 1;
            const size_t last = std::min(first + b + 1, length);
            out.insert(out.end(), sbuf.begin() + static_cast<ptrdiff_t>(first),
                       sbuf.begin() + static_cast<ptrdiff_t>(last));
            pos += size_t{b} + 2;
        } else {
            if (pos + 1 >= length) break;  // the byte to repeat is missing
            out.insert(out.end(), size_t{257} - b, sbuf[pos + 1]);
            pos += 2;
        }
        if (out.size() > max_output) return DiscardTooLarge(sbuf);
    }
    sbuf = std::move(out);
    return FilterResult::Decoded;
}

}  // namespace halvora
