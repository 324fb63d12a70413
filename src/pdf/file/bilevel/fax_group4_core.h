// The two-dimensional line decoder shared by the Group 4 fax decoder and the MMR decoder of
// JBIG2: mode codes against a reference line, rows kept as colour arrays.
#pragma once

#include "pdf/file/bilevel/fax_bit_reader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

class Group4LineDecoder {
public:
    enum class RowEnd { Decoded, Eol, EndOfData };

    // columns must be at least 1 and at most kMaxBilevelPixels.
    Group4LineDecoder(std::span<const uint8_t> data, int32_t columns);

    // Decodes one coding line against the reference line. Decoded: the row is complete (a0 left
    // the line). Eol: an EOL stood in place of a mode code; the row starts again. EndOfData:
    // the data ended (or went astray) inside the row.
    RowEnd DecodeRow();
    // Appends the coding line's pixels as packed bits, 1 = black.
    void AppendRow(std::vector<uint8_t>& out) const;
    // The row just decoded becomes the reference line.
    void NextRow(bool byte_align);

    FaxBitReader& Input() { return in_; }

private:
    enum class Step { Ok, Eol, End };

    int32_t FindB1(int64_t a0) const;
    int32_t FindB2(int32_t b1, int colour) const;
    void Fill(int64_t from, int64_t to, uint8_t colour);  // [from, to), clipped to pixels 0..columns
    void Put(int64_t at, uint8_t colour) { Fill(at, at + 1, colour); }
    Step ReadRun(int colour, int64_t& run);

    FaxBitReader in_;
    int32_t columns_;
    std::vector<uint8_t> coding_, reference_;  // index 0: the white pixel before the line
};

}  // namespace halvora
