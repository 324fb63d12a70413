// The K = 0 fax decoder: run codes of alternating colour drawn pixel run by pixel run, lines
// ending by pixel count rather than by EOL.
#include "pdf/file/bilevel/fax_one_dim.h"

#include "pdf/file/bilevel/fax_bit_reader.h"
#include "pdf/file/bilevel/fax_codes.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr int kMaxMisses = 6;  // the return-to-control sequence is six EOLs
constexpr int64_t kEolRun = 65535;

enum class CodeKind { Failed, Eol, Run };

struct Code {
    CodeKind kind;
    int64_t run;
};

// One run code of the colour. Fill zeros before an EOL are absorbed however many there are; a
// bit pattern that starts no code can never match, so it uses up the input like a code the
// input ends in.
Code ReadCode(FaxBitReader& in, int colour) {
    if (in.AtEnd()) return {CodeKind::Failed, 0};
    const FaxRunEntry& e = FaxRunLookup(colour)[in.Peek(kFaxRunLookupBits)];
    if (e.length != 0) {
        if (e.length > in.Remaining()) {
            in.ToEnd();
            return {CodeKind::Failed, 0};
        }
        in.Skip(e.length);
        return {CodeKind::Run, e.run};
    }
    if (in.Peek(11) == 0) {
        while (!in.AtEnd() && in.Peek(1) == 0) in.Skip(1);
        if (in.AtEnd()) return {CodeKind::Failed, 0};
        in.Skip(1);
        return {CodeKind::Eol, kEolRun};
    }
    in.ToEnd();
    return {CodeKind::Failed, 0};
}

}  // namespace

BilevelBitmap DecodeFaxOneDim(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool inversion,
                              bool encoded_byte_align) {
    if (columns <= 0 || rows <= 0 || !BilevelSizeAllowed(columns, rows)) return {};
    BilevelBitmap out(columns, rows, 0);
    const int pixel_of[2] = {inversion ? 0 : 1, inversion ? 1 : 0};  // white, black
    FaxBitReader in(data);
    int32_t x = 0, y = 0;
    int colour = kFaxWhite;
    int misses = 0;
    while (!in.AtEnd() && misses < kMaxMisses && y < rows) {
        Code code = ReadCode(in, colour);
        if (code.kind != CodeKind::Run) {
            ++misses;
            continue;
        }
        misses = 0;
        int64_t run = code.run;
        bool input_ended = false;
        while (code.run >= 64) {
            code = ReadCode(in, colour);
            if (code.kind == CodeKind::Failed) {
                input_ended = true;
                break;
            }
            run += code.run;
        }
        if (input_ended) break;
        const int drawn = colour;
        colour ^= 1;
        // A run longer than the rest of the line goes on at the start of the next line.
        while (run > 0 && y < rows) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(run, columns - x));
            out.FillSpan(y, x, x + n, pixel_of[drawn]);
            x += n;
            run -= n;
            if (x == columns) {
                x = 0;
                ++y;
                colour = kFaxWhite;
                if (encoded_byte_align) in.AlignToByte();
            }
        }
    }
    return out;
}

}  // namespace halvora
