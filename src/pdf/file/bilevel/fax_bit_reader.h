// Reads fax and MMR data most significant bit first. Bits past the end read as 0 (as if the
// data were followed by zero bytes), so a decoder may look ahead by a whole code without
// reading out of bounds; it asks Remaining() to tell real bits from that padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvora {

class FaxBitReader {
public:
    explicit FaxBitReader(std::span<const uint8_t> data) : data_(data), size_bits_(data.size() * 8) {}

    // The next n bits (n <= 24), most significant first.
    uint32_t Peek(int n) const {
        uint32_t v = 0;
        size_t byte = pos_ >> 3;
        for (int i = 0; i < 4; ++i, ++byte) v = v << 8 | (byte < data_.size() ? data_[byte] : 0);
        return (v << (pos_ & 7)) >> (32 - n);
    }
    uint32_t Read(int n) {
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    void Skip(size_t n) { pos_ = n >= size_bits_ - pos_ ? size_bits_ : pos_ + n; }
    size_t Remaining() const { return size_bits_ - pos_; }
    bool AtEnd() const { return pos_ >= size_bits_; }
    void ToEnd() { pos_ = size_bits_; }
    void AlignToByte() { Skip((8 - (pos_ & 7)) & 7); }
    size_t BitPosition() const { return pos_; }

private:
    std::span<const uint8_t> data_;
    size_t size_bits_;
    size_t pos_ = 0;
};

}  // namespace halvora
