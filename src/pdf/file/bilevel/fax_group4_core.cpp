// The mode-code line decoder of Group 4 fax and MMR. Every position it writes is clipped to the
// line, so runs that pass the end of the line or vertical codes that point before its start
// cannot reach outside the line arrays.
#include "pdf/file/bilevel/fax_group4_core.h"

#include "pdf/file/bilevel/fax_codes.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

constexpr uint32_t kEolBits = 1;  // the 12 bits 000000000001
constexpr int kEolLength = 12;
constexpr int64_t kRunCeiling = int64_t{1} << 40;  // far past any line; keeps sums from overflowing

}  // namespace

Group4LineDecoder::Group4LineDecoder(std::span<const uint8_t> data, int32_t columns)
    : in_(data), columns_(columns), coding_(static_cast<size_t>(columns) + 4, 0),
      reference_(static_cast<size_t>(columns) + 4, 0) {}

int32_t Group4LineDecoder::FindB1(int64_t a0) const {
    const int32_t a = static_cast<int32_t>(a0);
    int32_t i = a + 1;
    while (i <= columns_ && reference_[i] == reference_[a]) ++i;
    while (i <= columns_ && reference_[i] == coding_[a]) ++i;
    return i;
}

int32_t Group4LineDecoder::FindB2(int32_t b1, int colour) const {
    int32_t i = b1 + 1;
    while (i <= columns_ && reference_[i] != colour) ++i;
    return std::min(i, columns_ + 1);
}

void Group4LineDecoder::Fill(int64_t from, int64_t to, uint8_t colour) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, columns_ + 1);
    if (from < to) std::memset(coding_.data() + from, colour, static_cast<size_t>(to - from));
}

Group4LineDecoder::Step Group4LineDecoder::ReadRun(int colour, int64_t& run) {
    const auto& lookup = FaxRunLookup(colour);
    run = 0;
    for (;;) {
        const FaxRunEntry& e = lookup[in_.Peek(kFaxRunLookupBits)];
        if (e.length != 0 && e.length <= in_.Remaining()) {
            in_.Skip(e.length);
            run = std::min(run + e.run, kRunCeiling);
            if (e.run < 64) return Step::Ok;
            continue;
        }
        if (e.length == 0 && in_.Remaining() >= kEolLength && in_.Peek(kEolLength) == kEolBits) {
            in_.Skip(kEolLength);
            return Step::Eol;
        }
        // Out of data, or bits that can start no code: nothing after them can be trusted.
        in_.ToEnd();
        return Step::End;
    }
}

Group4LineDecoder::RowEnd Group4LineDecoder::DecodeRow() {
    int64_t a0 = 0;
    while (a0 >= 0 && a0 <= columns_) {
        const FaxModeEntry& m = FaxModeLookup()[in_.Peek(kFaxModeLookupBits)];
        if (m.mode != FaxMode::Invalid && m.length <= in_.Remaining()) {
            in_.Skip(m.length);
        } else if (m.mode == FaxMode::Invalid && in_.Remaining() >= kEolLength &&
                   in_.Peek(kEolLength) == kEolBits) {
            in_.Skip(kEolLength);
            return RowEnd::Eol;
        } else {
            in_.ToEnd();
            return RowEnd::EndOfData;
        }
        const uint8_t colour = coding_[static_cast<size_t>(a0)];
        switch (m.mode) {
            case FaxMode::Pass: {
                const int32_t b2 = FindB2(FindB1(a0), colour);
                Fill(a0 + 1, int64_t{b2} + 1, colour);
                a0 = b2;
                break;
            }
            case FaxMode::Horizontal: {
                int64_t first = 0, second = 0;
                Step s = ReadRun(colour, first);
                if (s == Step::Ok) s = ReadRun(colour ^ 1, second);
                if (s == Step::End) return RowEnd::EndOfData;
                if (s == Step::Eol) break;  // the step is dropped; the next mode code follows
                const int64_t start = a0 == 0 ? 1 : a0;
                Fill(start, start + first, colour);
                Fill(start + first, start + first + second, colour ^ 1);
                Put(start + first + second, colour);
                a0 = start + first + second;
                break;
            }
            case FaxMode::Extension:
                if (in_.Remaining() < 3) {
                    in_.ToEnd();
                    return RowEnd::EndOfData;
                }
                in_.Skip(3);
                break;
            default: {
                const int64_t a1 = int64_t{FindB1(a0)} + FaxVerticalOffset(m.mode);
                Fill(a0, a1, colour);
                Put(a1, colour ^ 1);
                a0 = a1;
                break;
            }
        }
    }
    return RowEnd::Decoded;
}

void Group4LineDecoder::AppendRow(std::vector<uint8_t>& out) const {
    const size_t row_bytes = (static_cast<size_t>(columns_) + 7) / 8;
    const size_t base = out.size();
    out.resize(base + row_bytes, 0);
    uint8_t* row = out.data() + base;
    const uint8_t* pixel = coding_.data() + 1;
    int32_t x = 0;
    for (; x + 8 <= columns_; x += 8, pixel += 8) {
        row[x >> 3] = static_cast<uint8_t>(pixel[0] << 7 | pixel[1] << 6 | pixel[2] << 5 | pixel[3] << 4 |
                                           pixel[4] << 3 | pixel[5] << 2 | pixel[6] << 1 | pixel[7]);
    }
    for (; x < columns_; ++x, ++pixel) {
        if (*pixel) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

void Group4LineDecoder::NextRow(bool byte_align) {
    coding_.swap(reference_);
    if (byte_align) in_.AlignToByte();
    coding_[0] = reference_[0] = 0;
}

}  // namespace halvora
