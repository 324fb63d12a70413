// Integer values as a sign, a prefix choosing the value range and the value bits, each decision
// coded in the context of the decisions before it.
#include "pdf/file/bilevel/jbig2_arith_int.h"

#include <algorithm>

namespace halvora {

std::optional<int32_t> ArithIntDecoder::Decode(MqDecoder& mq) {
    uint32_t prev = 1;
    auto bit = [&] {
        const int d = mq.Decode(contexts_[prev]);
        prev = prev < 256 ? (prev << 1 | static_cast<uint32_t>(d)) : (((prev << 1 | static_cast<uint32_t>(d)) & 511) | 256);
        return d;
    };
    const int sign = bit();
    int bits;
    int64_t offset;
    if (!bit()) {
        bits = 2, offset = 0;
    } else if (!bit()) {
        bits = 4, offset = 4;
    } else if (!bit()) {
        bits = 6, offset = 20;
    } else if (!bit()) {
        bits = 8, offset = 84;
    } else if (!bit()) {
        bits = 12, offset = 340;
    } else {
        bits = 32, offset = 4436;
    }
    int64_t v = 0;
    for (int i = 0; i < bits; ++i) v = v << 1 | bit();
    v += offset;
    if (sign && v == 0) return std::nullopt;
    if (sign) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

ArithIaidDecoder::ArithIaidDecoder(int code_length)
    : code_length_(std::clamp(code_length, 0, kMaxCodeLength)), contexts_(size_t{1} << code_length_) {}

uint32_t ArithIaidDecoder::Decode(MqDecoder& mq) {
    uint32_t prev = 1;
    for (int i = 0; i < code_length_; ++i) prev = prev << 1 | static_cast<uint32_t>(mq.Decode(contexts_[prev]));
    return prev - (1u << code_length_);
}

int CeilLog2(uint64_t n) {
    int bits = 0;
    while (bits < 64 && (uint64_t{1} << bits) < n) ++bits;
    return bits;
}

}  // namespace halvora
