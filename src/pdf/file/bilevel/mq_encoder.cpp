// T.88 E.2: CODELPS, CODEMPS, RENORME, BYTEOUT and FLUSH.
#include "pdf/file/bilevel/mq_encoder.h"

namespace halvora {

namespace {

struct Qe {
    uint16_t qe;
    uint8_t nmps, nlps, sw;
};

// T.88 Table E.1.
constexpr Qe kTable[47] = {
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

}  // namespace

void MqEncoder::Encode(Context& cx, int d) {
    if (cx.index > 46) cx.index = 0;
    const Qe& q = kTable[cx.index];
    a_ -= q.qe;
    if (d != cx.mps) {  // CODELPS
        if (a_ < q.qe) {
            c_ += q.qe;
        } else {
            a_ = q.qe;
        }
        if (q.sw) cx.mps ^= 1;
        cx.index = q.nlps;
        Renormalize();
    } else if ((a_ & 0x8000) == 0) {  // CODEMPS with renormalization
        if (a_ < q.qe) {
            a_ = q.qe;
        } else {
            c_ += q.qe;
        }
        cx.index = q.nmps;
        Renormalize();
    } else {
        c_ += q.qe;
    }
}

std::vector<uint8_t> MqEncoder::Finish() {
    const uint32_t temp = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= temp) c_ -= 0x8000;
    c_ <<= ct_;
    ByteOut();
    c_ <<= ct_;
    ByteOut();
    if (out_.back() != 0xFF) out_.push_back(0xFF);
    out_.push_back(0xAC);
    return std::vector<uint8_t>(out_.begin() + 1, out_.end());
}

void MqEncoder::Renormalize() {
    do {
        a_ <<= 1;
        c_ <<= 1;
        if (--ct_ == 0) ByteOut();
    } while ((a_ & 0x8000) == 0);
}

void MqEncoder::ByteOut() {
    if (out_.back() == 0xFF) {
        Put(20);
    } else if (c_ < 0x8000000) {
        Put(19);
    } else {
        ++out_.back();
        if (out_.back() == 0xFF) {
            c_ &= 0x7FFFFFF;
            Put(20);
        } else {
            Put(19);
        }
    }
}

void MqEncoder::Put(int shift) {
    out_.push_back(static_cast<uint8_t>(c_ >> shift));
    c_ &= (1u << shift) - 1;
    ct_ = shift == 20 ? 7 : 8;
}

}  // namespace halvora
