// The FlateDecode filter and its tolerant fallback.
#include "pdf/file/filters/flate_decode.h"

#include "pdf/file/filters/inflate_buffer.h"

#include <span>
#include <utility>

namespace halvora {

namespace {

// Most streams inflate to less than ten times their size, so one block usually suffices.
size_t Estimate(size_t length) { return length * 10; }

}  // namespace

FilterResult FlateDecode(std::vector<uint8_t>& sbuf, size_t max_output) {
    std::vector<uint8_t> out;
    switch (InflateZlibStrict(sbuf, Estimate(sbuf.size()), out, max_output)) {
    case FilterResult::Decoded:
        sbuf = std::move(out);
        return FilterResult::Decoded;
    case FilterResult::TooLarge:
        return DiscardTooLarge(sbuf);
    case FilterResult::NotDecoded:
        break;
    }
    return FlateDecodeTolerant(sbuf, max_output);
}

FilterResult FlateDecodeTolerant(std::vector<uint8_t>& buf, size_t max_output) {
    const std::span<const uint8_t> whole(buf);
    for (const auto input : {whole, whole.first(whole.empty() ? 0 : whole.size() - 1)}) {
        if (input.empty()) continue;
        std::vector<uint8_t> out;
        const FilterResult result = InflateBuffer(input, Estimate(buf.size()), out, max_output);
        if (result == FilterResult::TooLarge) return DiscardTooLarge(buf);
        // An attempt that yields nothing is no decoding: the caller keeps its data.
        if (result == FilterResult::Decoded && !out.empty()) {
            buf = std::move(out);
            return FilterResult::Decoded;
        }
    }
    return FilterResult::NotDecoded;
}

}  // namespace halvora
