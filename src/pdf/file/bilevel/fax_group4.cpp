// The K < 0 fax decoder: row after row against the previous row until Rows rows or the end of
// the data.
#include "pdf/file/bilevel/fax_group4.h"

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/fax_group4_core.h"

namespace halvora {

int32_t DecodeFaxGroup4(std::span<const uint8_t> data, std::vector<uint8_t>& output, int32_t columns, int32_t rows,
                        bool encoded_byte_align) {
    output.clear();
    if (columns <= 0 || !BilevelSizeAllowed(columns, 1)) return 1;
    const int64_t max_rows = static_cast<int64_t>(kMaxBilevelPixels / static_cast<uint64_t>(columns));
    Group4LineDecoder decoder(data, columns);
    int64_t counter = 1;
    while (counter <= max_rows) {
        const Group4LineDecoder::RowEnd end = decoder.DecodeRow();
        if (end == Group4LineDecoder::RowEnd::EndOfData) break;
        if (end == Group4LineDecoder::RowEnd::Eol) continue;
        decoder.AppendRow(output);
        decoder.NextRow(encoded_byte_align);
        ++counter;
        if (counter > rows) break;
    }
    return static_cast<int32_t>(counter);
}

}  // namespace halvora
