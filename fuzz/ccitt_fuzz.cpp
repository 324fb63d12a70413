// Fuzz target for the fax decoders and the MMR decoder: any data with any sizes and flags must
// decode, stop or be refused without reading or writing out of bounds, and no output may pass
// the size it was given.
#include "pdf/file/bilevel/bilevel_filters.h"
#include "pdf/file/bilevel/fax_expand.h"
#include "pdf/file/bilevel/fax_group4.h"
#include "pdf/file/bilevel/fax_one_dim.h"
#include "pdf/file/bilevel/mmr_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Mostly small sizes, now and then a large or hostile one.
int32_t Size(uint8_t kind, uint8_t low) {
    switch (kind % 8) {
        case 0: return -static_cast<int32_t>(low);
        case 1: return 0x10000 + low;
        case 2: return 0x7FFFFFFF - low;
        default: return 1 + (kind / 8) * 64 + low;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int32_t columns = Size(data[0], data[1]);
    // Wide lines come with few rows, so that each input stays quick.
    const int32_t rows = Size(data[2], data[3]) % (columns > 4096 ? 16 : 3000);
    const bool align = data[4] & 1, invert = data[4] & 2;
    const std::vector<uint8_t> in(data + 5, data + size);
    const size_t row_bytes = columns > 0 ? (static_cast<size_t>(columns) + 7) / 8 : 0;

    switch (data[4] >> 2 & 3) {
        case 0: {
            const halvora::BilevelBitmap b = halvora::DecodeFaxOneDim(in, columns, rows, invert, align);
            if (b.bits.size() != b.stride * static_cast<size_t>(b.height)) std::abort();
            break;
        }
        case 1: {
            std::vector<uint8_t> out;
            const int32_t result = halvora::DecodeFaxGroup4(in, out, columns, rows, align);
            if (result < 1 || out.size() != static_cast<size_t>(result - 1) * row_bytes) std::abort();
            break;
        }
        case 2: {
            std::vector<uint8_t> out;
            int32_t stride = 0;
            halvora::ExpandFaxStream(in, columns, rows, invert, out, stride);
            if (!out.empty() && out.size() != static_cast<size_t>(stride) * static_cast<size_t>(rows)) std::abort();
            break;
        }
        default: {
            std::vector<uint8_t> out;
            size_t consumed = 0;
            halvora::DecodeMmrBitmap(in, out, columns, rows, align, consumed);
            if (consumed > in.size() + 3) std::abort();
            std::vector<uint8_t> buf = in;
            halvora::CcittFaxParams p;
            p.k = static_cast<int8_t>(data[1]);
            p.columns = columns;
            p.rows = rows;
            p.encoded_byte_align = align;
            p.black_is_1 = invert;
            if (halvora::CCITTFaxDecodeFilter(buf, p) == halvora::FilterResult::Decoded &&
                buf.size() != static_cast<size_t>(p.rows) * row_bytes) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
