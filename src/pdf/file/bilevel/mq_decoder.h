// The MQ arithmetic decoder of JBIG2 (T.88 Annex E) over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvora {

struct MqContext {
    uint8_t index = 0;  // state in the probability table, 0..46
    uint8_t mps = 0;
};

class MqDecoder {
public:
    MqDecoder() = default;
    // Starts decoding at the first byte of data. Past its end the decoder reads as if it had
    // met a marker: 1 bits for ever, without moving.
    explicit MqDecoder(std::span<const uint8_t> data) { Start(data); }
    void Start(std::span<const uint8_t> data);

    // The common case (a more probable symbol without renormalization) stays inline; the
    // exchanges live in the source file.
    int Decode(MqContext& cx) {
        if (cx.index > 46) cx.index = 0;
        a_ -= kQe[cx.index].qe;
        if ((c_ >> 16) < a_) {
            if (a_ & 0x8000) return cx.mps;
            return MpsExchange(cx);
        }
        return LpsExchange(cx);
    }

    // Bytes taken from the data so far.
    size_t Consumed() const { return pos_ < data_.size() ? pos_ + 1 : data_.size(); }
    // True once the decoder has been fed well past a marker or the end of the data. Real data
    // never needs that many filler bytes, so loops whose length a file sets stop here.
    bool Exhausted() const { return filler_bytes_ > kFillerLimit; }

    // T.88 Table E.1, which the encoder shares.
    struct QeEntry {
        uint16_t qe;
        uint8_t nmps, nlps, switch_mps;
    };
    static const QeEntry kQe[47];

private:
    static constexpr uint32_t kFillerLimit = 256;

    int MpsExchange(MqContext& cx);
    int LpsExchange(MqContext& cx);

    uint8_t ByteAt(size_t i) const { return i < data_.size() ? data_[i] : 0xFF; }
    void ByteIn();
    void Renormalize() {
        do {
            if (ct_ == 0) ByteIn();
            a_ <<= 1;
            c_ <<= 1;
            --ct_;
        } while ((a_ & 0x8000) == 0);
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    uint32_t a_ = 0, c_ = 0;
    int ct_ = 0;
    uint32_t filler_bytes_ = 0;
};

}  // namespace halvora
