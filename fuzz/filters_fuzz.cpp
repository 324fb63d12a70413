// Fuzz target for the stream filters and the predictors: any bytes, any chain of names and any
// decode parameters must decode, stop or be refused without reading or writing out of bounds,
// and no output may pass the limit.
#include "pdf/file/filters/filter_chain.h"
#include "pdf/file/filters/inflate_buffer.h"
#include "pdf/file/filters/predictor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Small enough that bombs are cut short quickly, large enough for real growth.
constexpr size_t kLimit = size_t{4} << 20;

const char* const kNames[] = {"/FlateDecode", "/Fl", "/LZWDecode", "/LZW", "/RunLengthDecode", "/RL",
                              "/ASCII85Decode", "/A85", "/ASCIIHexDecode", "/AHx", "/DCTDecode",
                              "/JBIG2Decode", "/CCITTFaxDecode"};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t Int() {
        // Mostly small values, sometimes any 32-bit value.
        const uint8_t kind = Byte();
        if (kind < 224) return kind % 20;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        int32_t s;
        std::memcpy(&s, &v, sizeof s);
        return s;
    }
    std::vector<uint8_t> Rest() { return {data_ + std::min(pos_, size_), data_ + size_}; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t control = in.Byte();
    std::vector<std::string> names;
    for (int i = 0, n = 1 + control % 4; i < n; ++i) names.push_back(kNames[in.Byte() % std::size(kNames)]);
    halvora::StreamFilterOptions options;
    options.early_change = (control & 0x10) ? in.Int() : 1;
    options.flate_retry = control & 0x20;
    options.max_output = kLimit;
    const int32_t predictor = (control & 0x40) ? in.Int() : 10 + in.Byte() % 8;
    const int32_t bits = in.Int(), columns = in.Int(), colors = in.Int();
    std::vector<uint8_t> buf = in.Rest();
    const std::vector<uint8_t> original = buf;

    halvora::ApplyStreamFilters(buf, names, options);
    if (buf.size() > kLimit) std::abort();
    const size_t length = buf.size();
    halvora::depredict(buf, predictor, bits, columns, colors);
    if (buf.size() != length) std::abort();

    if (control & 0x80) {
        std::vector<uint8_t> out;
        try {
            halvora::InflateRawBuffer(original, original.size(), out, kLimit);
        } catch (const halvora::EDecompressionError&) {
        }
        if (out.size() > kLimit) std::abort();
        halvora::InflateBuffer(original, 0, out, kLimit);
        if (out.size() > kLimit + 1) std::abort();
    }
    return 0;
}
