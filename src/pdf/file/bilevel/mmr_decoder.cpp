// MMR is Group 4 coding without its end-of-data stop: the row count is known, so decoding goes on
// until every row exists.
#include "pdf/file/bilevel/mmr_decoder.h"

#include "pdf/file/bilevel/fax_group4_core.h"

namespace halvora {

namespace {

constexpr uint32_t kEofb = 0x001001;  // two EOL codes

}  // namespace

int32_t DecodeMmrBitmap(std::span<const uint8_t> data, std::vector<uint8_t>& output, int32_t columns, int32_t rows,
                        bool byte_align, size_t& consumed) {
    output.clear();
    consumed = 0;
    if (columns <= 0 || rows <= 0 || !BilevelSizeAllowed(columns, rows)) return 1;
    output.reserve(static_cast<size_t>(rows) * ((static_cast<size_t>(columns) + 7) / 8));
    Group4LineDecoder decoder(data, columns);
    int32_t counter = 1;
    while (counter <= rows) {
        if (decoder.DecodeRow() == Group4LineDecoder::RowEnd::Eol) continue;
        decoder.AppendRow(output);
        decoder.NextRow(byte_align);
        ++counter;
    }
    FaxBitReader& in = decoder.Input();
    if (in.Remaining() >= 24 && in.Peek(24) == kEofb) in.Skip(24);
    consumed = (in.BitPosition() + 7) / 8;
    return counter;
}

BilevelBitmap DecodeMmrToBitmap(std::span<const uint8_t> data, int32_t columns, int32_t rows, size_t& consumed) {
    consumed = 0;
    if (!BilevelSizeAllowed(columns, rows)) return {};
    BilevelBitmap bitmap(columns, rows, 0);
    if (columns == 0 || rows == 0) return bitmap;
    std::vector<uint8_t> packed;
    DecodeMmrBitmap(data, packed, columns, rows, false, consumed);
    if (packed.size() == bitmap.bits.size()) bitmap.bits.swap(packed);
    return bitmap;
}

}  // namespace halvora
