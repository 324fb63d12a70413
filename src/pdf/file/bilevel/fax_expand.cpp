// The K > 0 fax decoder. Lines are held as run lengths; each line is repaired to exactly Columns
// pixels before it is drawn and becomes the next line's reference, and a line whose codes go
// astray is dropped up to the next EOL.
#include "pdf/file/bilevel/fax_expand.h"

#include "pdf/file/bilevel/bilevel_bitmap.h"
#include "pdf/file/bilevel/fax_bit_reader.h"
#include "pdf/file/bilevel/fax_codes.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

constexpr int32_t kMaxSide = 65535;
constexpr int kReturnToControl = 6;

class FaxExpander {
public:
    FaxExpander(std::span<const uint8_t> data, int32_t columns)
        : in_(data), columns_(columns), capacity_(static_cast<size_t>((columns + 5) & ~1)) {
        reference_ = {columns, 0};
    }

    // Finds the EOL before a line; false when the data ends or the return-to-control sequence
    // is met. one_dimensional receives the tag bit.
    bool FindLineStart(bool& one_dimensional);
    void DecodeLine(bool one_dimensional);
    void Draw(uint8_t* row, bool white_is_one) const;

private:
    enum class RunResult { Ok, Eol, Bad };

    int64_t Ref(size_t i) const { return i < reference_.size() ? reference_[i] : 0; }
    // run receives the pixels read so far, also when a make-up code was not followed by its
    // terminating code.
    RunResult DecodeRun(int colour, int64_t& run);
    // Ends the open run `delta` pixels past a0 (with any pixels passed over before it); false
    // when the line holds no more runs.
    bool Close(int64_t delta);
    void DecodeOneDim();
    void DecodeTwoDim();
    void Abandon();
    void Repair();

    FaxBitReader in_;
    int32_t columns_;
    size_t capacity_;
    std::vector<int32_t> current_, reference_;
    int64_t a0_ = 0;
    int64_t open_ = 0;       // pixels of the run still being built (make-up codes, pass modes)
    bool has_open_ = false;
    bool eol_met_ = false;   // the line ended in an EOL, which starts the next search
};

bool FaxExpander::FindLineStart(bool& one_dimensional) {
    if (!eol_met_) {
        while (!in_.AtEnd() && in_.Peek(11) == 0) in_.Skip(1);
    }
    eol_met_ = false;
    int eols = 0;
    for (;;) {
        while (in_.Remaining() >= 8 && in_.Peek(8) == 0) in_.Skip(8);
        while (!in_.AtEnd() && in_.Peek(1) == 0) in_.Skip(1);
        if (in_.AtEnd()) return false;
        in_.Skip(1);
        if (eols == 0) eols = 1;
        if (in_.AtEnd()) return false;
        one_dimensional = in_.Read(1) == 1;
        if (in_.Peek(11) != 0) return true;
        in_.Skip(11);
        if (++eols >= kReturnToControl) return false;
    }
}

FaxExpander::RunResult FaxExpander::DecodeRun(int colour, int64_t& run) {
    const auto& lookup = FaxRunLookup(colour);
    run = 0;
    for (;;) {
        const FaxRunEntry& e = lookup[in_.Peek(kFaxRunLookupBits)];
        if (e.length != 0) {
            in_.Skip(e.length);
            run = std::min<int64_t>(run + e.run, int64_t{1} << 40);
            if (e.run < 64) return RunResult::Ok;
            continue;
        }
        if (in_.Peek(11) == 0) {
            in_.Skip(11);
            return RunResult::Eol;
        }
        return RunResult::Bad;  // the extension code 000000001 or no code at all
    }
}

bool FaxExpander::Close(int64_t delta) {
    if (current_.size() + 2 >= capacity_) return false;  // room stays for the filler runs
    current_.push_back(static_cast<int32_t>(std::clamp<int64_t>(open_ + delta, 0, columns_ + 1)));
    a0_ += delta;
    open_ = 0;
    has_open_ = false;
    return true;
}

void FaxExpander::Abandon() {
    while (!in_.AtEnd() && in_.Peek(11) != 0) in_.Skip(1);
    in_.Skip(11);
}

void FaxExpander::DecodeOneDim() {
    int colour = kFaxWhite;
    while (a0_ < columns_) {
        int64_t run = 0;
        const RunResult r = DecodeRun(colour, run);
        if (r == RunResult::Eol) {
            if (run > 0) Close(run);  // a make-up code whose terminating code never came
            eol_met_ = true;
            return;
        }
        if (r == RunResult::Bad || !Close(run)) {
            Abandon();
            return;
        }
        colour ^= 1;
    }
}

void FaxExpander::DecodeTwoDim() {
    int64_t b1 = Ref(0);
    size_t pb = 1;
    auto check_b1 = [&] {
        if (current_.empty()) return;
        while (b1 <= a0_ && b1 < columns_) {
            b1 += Ref(pb) + Ref(pb + 1);
            pb += 2;
        }
    };
    auto rest_as_one_run = [&] { Close(columns_ - a0_); };
    while (a0_ < columns_) {
        if (in_.Peek(kFaxModeLookupBits) == 0) {  // the start of an EOL
            in_.Skip(kFaxModeLookupBits);
            rest_as_one_run();
            if (in_.Peek(4) != 0) in_.Skip(4);
            eol_met_ = true;
            return;
        }
        const FaxModeEntry& m = FaxModeLookup()[in_.Peek(kFaxModeLookupBits)];
        if (m.mode == FaxMode::Invalid) {
            Abandon();
            return;
        }
        in_.Skip(m.length);
        switch (m.mode) {
            case FaxMode::Extension:
                rest_as_one_run();
                while (!in_.AtEnd() && in_.Peek(11) != 0) in_.Skip(1);
                return;
            case FaxMode::Pass: {
                check_b1();
                const int64_t b2 = b1 + Ref(pb++);
                open_ += b2 - a0_;
                has_open_ = true;
                a0_ = b2;
                b1 = b2 + Ref(pb++);
                break;
            }
            case FaxMode::Horizontal: {
                check_b1();
                const int first = (current_.size() & 1) ? kFaxBlack : kFaxWhite;
                for (const int colour : {first, first ^ 1}) {
                    int64_t run = 0;
                    if (DecodeRun(colour, run) != RunResult::Ok || !Close(run)) {
                        Abandon();
                        return;
                    }
                }
                check_b1();
                break;
            }
            default: {
                check_b1();
                const int offset = FaxVerticalOffset(m.mode);
                if (b1 + offset < a0_ || (offset < 0 && pb == 0) || !Close(b1 + offset - a0_)) {
                    Abandon();
                    return;
                }
                if (offset < 0) {
                    b1 -= Ref(--pb);
                } else {
                    b1 += Ref(pb++);
                }
                break;
            }
        }
    }
}

void FaxExpander::DecodeLine(bool one_dimensional) {
    current_.clear();
    a0_ = 0;
    open_ = 0;
    has_open_ = false;
    if (one_dimensional) {
        DecodeOneDim();
    } else {
        DecodeTwoDim();
    }
    if (has_open_) Close(0);
    Repair();
    reference_.swap(current_);
}

void FaxExpander::Repair() {
    int64_t total = 0;
    for (const int32_t r : current_) total += r;
    while (total > columns_) {
        total -= current_.back();
        current_.pop_back();
    }
    if (total < columns_) {
        if (current_.size() & 1) current_.push_back(0);
        current_.push_back(static_cast<int32_t>(columns_ - total));
    }
    current_.push_back(0);
}

// Draws the line just decoded (now held as the reference line).
void FaxExpander::Draw(uint8_t* row, bool white_is_one) const {
    int32_t x = 0;
    for (size_t i = 0; i < reference_.size() && x < columns_; ++i) {
        const int32_t end = std::min(columns_, x + reference_[i]);
        const bool black = i & 1;
        if (black != white_is_one) {
            for (int32_t p = x; p < end; ++p) row[p >> 3] |= static_cast<uint8_t>(0x80 >> (p & 7));
        }
        x = end;
    }
}

}  // namespace

void ExpandFaxStream(std::span<const uint8_t> data, int32_t columns, int32_t rows, bool white_is_one,
                     std::vector<uint8_t>& output, int32_t& row_bytes) {
    output.clear();
    row_bytes = 0;
    if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide || !BilevelSizeAllowed(columns, rows)) return;
    row_bytes = (columns + 31) / 32 * 4;
    output.assign(static_cast<size_t>(rows) * static_cast<size_t>(row_bytes), 0);
    FaxExpander expander(data, columns);
    for (int32_t line = 0; line < rows; ++line) {
        bool one_dimensional = true;
        if (!expander.FindLineStart(one_dimensional)) break;
        expander.DecodeLine(one_dimensional);
        expander.Draw(output.data() + static_cast<size_t>(rows - 1 - line) * static_cast<size_t>(row_bytes),
                      white_is_one);
    }
}

}  // namespace halvora
