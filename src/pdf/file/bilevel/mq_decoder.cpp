// The MQ decoder in the form of T.88 E.3 (code register kept inverted), with the probability
// estimation table E.1.
#include "pdf/file/bilevel/mq_decoder.h"

namespace halvora {

const MqDecoder::QeEntry MqDecoder::kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

void MqDecoder::Start(std::span<const uint8_t> data) {
    data_ = data;
    pos_ = 0;
    filler_bytes_ = 0;
    c_ = static_cast<uint32_t>(ByteAt(0) ^ 0xFF) << 16;
    ByteIn();
    c_ <<= 7;
    ct_ -= 7;
    a_ = 0x8000;
}

void MqDecoder::ByteIn() {
    if (ByteAt(pos_) == 0xFF) {
        if (ByteAt(pos_ + 1) > 0x8F) {
            ct_ = 8;
            ++filler_bytes_;
        } else {
            ++pos_;
            c_ += 0xFE00 - (static_cast<uint32_t>(ByteAt(pos_)) << 9);
            ct_ = 7;
        }
    } else {
        ++pos_;
        c_ += 0xFF00 - (static_cast<uint32_t>(ByteAt(pos_)) << 8);
        ct_ = 8;
    }
}

int MqDecoder::MpsExchange(MqContext& cx) {
    const QeEntry& q = kQe[cx.index];
    int d;
    if (a_ < q.qe) {
        d = 1 - cx.mps;
        if (q.switch_mps) cx.mps = static_cast<uint8_t>(1 - cx.mps);
        cx.index = q.nlps;
    } else {
        d = cx.mps;
        cx.index = q.nmps;
    }
    Renormalize();
    return d;
}

int MqDecoder::LpsExchange(MqContext& cx) {
    const QeEntry& q = kQe[cx.index];
    c_ -= a_ << 16;
    int d;
    if (a_ < q.qe) {
        a_ = q.qe;
        d = cx.mps;
        cx.index = q.nmps;
    } else {
        a_ = q.qe;
        d = 1 - cx.mps;
        if (q.switch_mps) cx.mps = static_cast<uint8_t>(1 - cx.mps);
        cx.index = q.nlps;
    }
    Renormalize();
    return d;
}

}  // namespace halvora
