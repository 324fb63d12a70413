// Reads the fields and the Huffman-coded bits of a JBIG2 segment's data. Reading past the end of
// the data throws Jbig2DataEnd, which ends the segment (and the decoding) without reading out of
// bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace halvora {

struct Jbig2DataEnd : std::runtime_error {
    Jbig2DataEnd() : std::runtime_error("JBIG2 data ends early") {}
};

class Jbig2Reader {
public:
    explicit Jbig2Reader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t U8() { Need(1); AlignToByte(); return data_[byte_++]; }
    uint16_t U16() { const uint16_t hi = U8(); return static_cast<uint16_t>(hi << 8 | U8()); }
    uint32_t U32() { const uint32_t hi = U16(); return hi << 16 | U16(); }
    int8_t S8() { return static_cast<int8_t>(U8()); }
    int32_t S32() { return static_cast<int32_t>(U32()); }

    // n bits (0..32), most significant first.
    uint32_t Bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | Bit();
        return v;
    }
    uint32_t Bit() {
        if (byte_ >= data_.size()) throw Jbig2DataEnd();
        const uint32_t b = data_[byte_] >> (7 - bit_) & 1;
        if (++bit_ == 8) bit_ = 0, ++byte_;
        return b;
    }
    // Moves to the next byte boundary (Huffman data ends there when whole bytes follow).
    void AlignToByte() {
        if (bit_ != 0) bit_ = 0, ++byte_;
    }
    // The next n whole bytes; throws when fewer remain.
    std::span<const uint8_t> Bytes(size_t n) {
        AlignToByte();
        Need(n);
        const std::span<const uint8_t> s = data_.subspan(byte_, n);
        byte_ += n;
        return s;
    }
    // Everything from the next byte boundary to the end.
    std::span<const uint8_t> Rest() {
        AlignToByte();
        return byte_ < data_.size() ? data_.subspan(byte_) : std::span<const uint8_t>();
    }
    void SkipBytes(size_t n) { byte_ = n > Remaining() ? data_.size() : byte_ + n; }
    size_t Remaining() const { return byte_ < data_.size() ? data_.size() - byte_ : 0; }
    size_t Position() const { return byte_; }

private:
    void Need(size_t n) const {
        const size_t at = byte_ + (bit_ ? 1 : 0);
        if (at > data_.size() || data_.size() - at < n) throw Jbig2DataEnd();
    }

    std::span<const uint8_t> data_;
    size_t byte_ = 0;
    int bit_ = 0;
};

}  // namespace halvora
