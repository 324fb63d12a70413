// Two-dimensional coding of T.6: pass, horizontal and vertical modes chosen from the changing
// elements of the coding and reference rows.
#include "pdf/file/bilevel/fax_group4_encoder.h"

#include "pdf/file/bilevel/fax_codes.h"

namespace halvora {

namespace {

class BitWriter {
public:
    void Put(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>(acc_ << 1 | (code >> i & 1));
            if (++bits_ == 8) Flush();
        }
    }
    std::vector<uint8_t> Finish() {
        if (bits_ > 0) {
            acc_ = static_cast<uint8_t>(acc_ << (8 - bits_));
            Flush();
        }
        return std::move(out_);
    }

private:
    void Flush() {
        out_.push_back(acc_);
        acc_ = 0;
        bits_ = 0;
    }
    std::vector<uint8_t> out_;
    uint8_t acc_ = 0;
    int bits_ = 0;
};

// A row of the picture, or the imaginary white row above the first.
struct Row {
    const BilevelBitmap* bitmap = nullptr;
    int32_t y = -1;
    int Pixel(int32_t x) const { return y < 0 ? 0 : bitmap->Get(x, y); }
};

// The first position at or after from whose pixel is not `colour` (width when there is none).
int32_t EndOfSpan(const Row& row, int32_t from, int32_t width, int colour) {
    if (row.y < 0) return colour == 0 ? width : from;
    const uint8_t* bits = row.bitmap->Row(row.y);
    const uint8_t skip = colour ? 0xFF : 0x00;
    int32_t x = from;
    while (x < width) {
        // Whole bytes of the span's colour are passed at once.
        if ((x & 7) == 0 && x + 8 <= width && bits[x >> 3] == skip) {
            x += 8;
            continue;
        }
        if ((bits[x >> 3] >> (7 - (x & 7)) & 1) != colour) return x;
        ++x;
    }
    return width;
}

int32_t EndOfSpanFrom(const Row& row, int32_t from, int32_t width) {
    return from < width ? EndOfSpan(row, from, width, row.Pixel(from)) : width;
}

void PutRun(BitWriter& out, int32_t run, int colour) {
    const std::span<const FaxRunCode> codes = FaxRunCodes(colour);
    while (run >= 2624) {
        const FaxRunCode& c = codes[63 + 2560 / 64];
        out.Put(c.code, c.length);
        run -= 2560;
    }
    if (run >= 64) {
        const FaxRunCode& c = codes[static_cast<size_t>(63 + run / 64)];
        out.Put(c.code, c.length);
        run -= c.run;
    }
    const FaxRunCode& t = codes[static_cast<size_t>(run)];
    out.Put(t.code, t.length);
}

void EncodeRow(BitWriter& out, const Row& coding, const Row& reference, int32_t width) {
    // Vertical codes for b1 - a1 = -3 .. 3 (VR3 .. V0 .. VL3).
    static constexpr uint8_t kVertical[7][2] = {{0x03, 7}, {0x03, 6}, {0x03, 3}, {0x01, 1},
                                                 {0x02, 3}, {0x02, 6}, {0x02, 7}};
    int32_t a0 = 0;
    bool atStart = true;  // a0 still stands before the row's first pixel
    int32_t a1 = coding.Pixel(0) ? 0 : EndOfSpan(coding, 0, width, 0);
    int32_t b1 = reference.Pixel(0) ? 0 : EndOfSpan(reference, 0, width, 0);
    for (;;) {
        const int32_t b2 = EndOfSpanFrom(reference, b1, width);
        if (b2 >= a1) {
            const int32_t d = b1 - a1;
            if (d < -3 || d > 3) {
                const int32_t a2 = EndOfSpanFrom(coding, a1, width);
                out.Put(0x1, 3);  // horizontal mode
                const int colour = (atStart || coding.Pixel(a0) == 0) ? 0 : 1;
                PutRun(out, a1 - a0, colour);
                PutRun(out, a2 - a1, 1 - colour);
                a0 = a2;
            } else {
                out.Put(kVertical[d + 3][0], kVertical[d + 3][1]);
                a0 = a1;
            }
        } else {
            out.Put(0x1, 4);  // pass mode
            a0 = b2;
        }
        atStart = false;
        if (a0 >= width) break;
        const int colour = coding.Pixel(a0);
        a1 = EndOfSpan(coding, a0, width, colour);
        b1 = EndOfSpan(reference, a0, width, 1 - colour);
        b1 = EndOfSpan(reference, b1, width, colour);
    }
}

}  // namespace

std::vector<uint8_t> EncodeFaxGroup4(const BilevelBitmap& bitmap) {
    BitWriter out;
    const int32_t width = bitmap.width;
    if (width > 0) {
        for (int32_t y = 0; y < bitmap.height; ++y) {
            EncodeRow(out, Row{&bitmap, y}, Row{&bitmap, y - 1}, width);
        }
    }
    out.Put(0x001, 12);  // end of facsimile block: two EOL codes
    out.Put(0x001, 12);
    return out.Finish();
}

}  // namespace halvora
