// The integer and symbol-ID arithmetic decoders of JBIG2 (T.88 A.2 and A.3).
#pragma once

#include "pdf/file/bilevel/mq_decoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

// One integer decoder (IADH, IADW, IAEX, ...) with its 512 contexts.
class ArithIntDecoder {
public:
    // nullopt is the out-of-band value. Values beyond 32 bits are clamped to the 32-bit range;
    // the callers check every value against the sizes it may take.
    std::optional<int32_t> Decode(MqDecoder& mq);
    void Reset() { contexts_.fill({}); }

private:
    std::array<MqContext, 512> contexts_{};
};

// The symbol-ID decoder: codes of a fixed length with 2^length contexts, sized from the length
// so that no code can reach past the table.
class ArithIaidDecoder {
public:
    // Longest code accepted: a million symbols, two megabytes of contexts.
    static constexpr int kMaxCodeLength = 20;

    explicit ArithIaidDecoder(int code_length = 0);
    uint32_t Decode(MqDecoder& mq);
    int CodeLength() const { return code_length_; }

private:
    int code_length_;
    std::vector<MqContext> contexts_;
};

// ceil(log2(n)), 0 for n <= 1.
int CeilLog2(uint64_t n);

}  // namespace halvora
