// The filter forms of the bi-level decoders: each decoder's own layout and pixel sense turned
// into the rows a PDF picture expects.
#include "pdf/file/bilevel/bilevel_filters.h"

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/fax_expand.h"
#include "pdf/file/bilevel/fax_group4.h"
#include "pdf/file/bilevel/fax_one_dim.h"
#include "pdf/file/bilevel/jbig2_compose.h"
#include "pdf/file/bilevel/jbig2_decoder.h"
#include "pdf/file/bilevel/jbig2dec_decoder.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

void InvertRows(BilevelBitmap& b) {
    for (uint8_t& v : b.bits) v = static_cast<uint8_t>(~v);
    b.ClearPadding();
}

}  // namespace

FilterResult CCITTFaxDecodeFilter(std::vector<uint8_t>& sbuf, const CcittFaxParams& p) {
    if (p.columns <= 0 || p.rows <= 0 || !BilevelSizeAllowed(p.columns, p.rows)) return FilterResult::NotDecoded;
    BilevelBitmap out;
    if (p.k == 0) {
        out = DecodeFaxOneDim(sbuf, p.columns, p.rows, p.black_is_1, p.encoded_byte_align);
    } else if (p.k < 0) {
        std::vector<uint8_t> rows;
        const int32_t result = DecodeFaxGroup4(sbuf, rows, p.columns, p.rows, p.encoded_byte_align);
        out = BilevelBitmap(p.columns, p.rows, 0);  // rows the data does not reach stay white
        const size_t decoded = std::min(static_cast<size_t>(std::max(result - 1, 0)), static_cast<size_t>(p.rows));
        std::copy_n(rows.begin(), std::min(rows.size(), decoded * out.stride), out.bits.begin());
        if (!p.black_is_1) InvertRows(out);
    } else {
        if (p.columns > 65535 || p.rows > 65535) return FilterResult::NotDecoded;
        std::vector<uint8_t> block;
        int32_t row_bytes = 0;
        ExpandFaxStream(sbuf, p.columns, p.rows, !p.black_is_1, block, row_bytes);
        out = BilevelBitmap(p.columns, p.rows, 0);
        for (int32_t y = 0; y < p.rows && row_bytes > 0; ++y) {
            std::memcpy(out.Row(y), block.data() + static_cast<size_t>(p.rows - 1 - y) * static_cast<size_t>(row_bytes),
                        out.stride);
        }
        out.ClearPadding();
    }
    sbuf.swap(out.bits);
    return FilterResult::Decoded;
}

FilterResult JBIG2DecodeFilter(std::vector<uint8_t>& sbuf, std::span<const uint8_t> globals, int32_t width,
                               int32_t height) {
    if (width <= 0 || height <= 0 || !BilevelSizeAllowed(width, height)) return FilterResult::NotDecoded;
    // Our decoder first; jbig2dec only where ours reports damage.
    int32_t composed = 0;
    bool damaged = false;
    std::optional<BilevelBitmap> page = DecodeJbig2File(sbuf, globals, 1, composed, {}, &damaged);
    if (damaged) {
        if (std::optional<BilevelBitmap> theirs = DecodeJbig2WithJbig2dec(sbuf, globals)) page = std::move(theirs);
    }
    if (!page) return FilterResult::NotDecoded;
    BilevelBitmap out(width, height, 0);
    Jbig2Compose(out, *page, 0, 0, kCombineReplace);
    InvertRows(out);
    sbuf.swap(out.bits);
    return FilterResult::Decoded;
}

}  // namespace halvora
