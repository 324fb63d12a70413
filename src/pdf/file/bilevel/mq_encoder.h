// The MQ arithmetic encoder of JBIG2 (T.88 Annex E.2), the counterpart of MqDecoder.
#pragma once

#include <cstdint>
#include <vector>

namespace halvora {

class MqEncoder {
public:
    struct Context {
        uint8_t index = 0, mps = 0;
    };

    void Encode(Context& cx, int d);
    // Flushes and ends the data with the marker 0xFF 0xAC.
    std::vector<uint8_t> Finish();

private:
    void Renormalize();
    void ByteOut();
    void Put(int shift);

    uint32_t a_ = 0x8000, c_ = 0;
    int ct_ = 12;
    std::vector<uint8_t> out_{0};  // the byte before the first, which the data does not include
};

}  // namespace halvora
