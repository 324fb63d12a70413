// T.88 E.2: CODELPS, CODEMPS, RENORME, BYTEOUT and FLUSH.
#include "pdf/file/bilevel/mq_encoder.h"

#include "pdf/file/bilevel/mq_decoder.h"

namespace halvora {

namespace {

const MqDecoder::QeEntry* const kTable = MqDecoder::kQe;

}  // namespace

void MqEncoder::Encode(Context& cx, int d) {
    if (cx.index > 46) cx.index = 0;
    const MqDecoder::QeEntry& q = kTable[cx.index];
    a_ -= q.qe;
    if (d != cx.mps) {  // CODELPS
        if (a_ < q.qe) {
            c_ += q.qe;
        } else {
            a_ = q.qe;
        }
        if (q.switch_mps) cx.mps ^= 1;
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
