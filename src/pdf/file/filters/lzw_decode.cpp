// The LZWDecode filter. The decoder state lives in one object per call, so decodes may nest.
#include "pdf/file/filters/lzw_decode.h"

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace halvora {

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr int kMaxCodeSize = 12;

// Reads codes most significant bit first; a code cut off by the end of the input is no code.
class CodeReader {
public:
    explicit CodeReader(std::span<const uint8_t> in) : in_(in) {}
    std::optional<int> Read(int bits) {
        if (bit_pos_ + static_cast<size_t>(bits) > in_.size() * 8) return std::nullopt;
        int code = 0;
        for (int i = 0; i < bits; ++i, ++bit_pos_) {
            const int bit = in_[bit_pos_ / 8] >> (7 - bit_pos_ % 8) & 1;
            code = code << 1 | bit;
        }
        return code;
    }

private:
    std::span<const uint8_t> in_;
    size_t bit_pos_ = 0;
};

class LzwDecoder {
public:
    LzwDecoder(std::span<const uint8_t> in, int32_t early_change, size_t max_output)
        : codes_(in), early_change_(early_change), max_output_(ClampFilterOutputLimit(max_output)) {}

    // Decodes everything; false when the output passed the limit.
    bool Run(std::vector<uint8_t>& out) {
        if (!ReadLiteralAfterClear(out)) return true;
        for (;;) {
            const std::optional<int> code = codes_.Read(code_size_);
            if (!code || *code == kEndCode) return true;
            if (*code == kClearCode) {
                if (!ReadLiteralAfterClear(out)) return true;
            } else {
                EmitString(*code, out);
            }
            if (out.size() > max_output_) return false;
        }
    }

private:
    void ResetTable() {
        code_size_ = 9;
        threshold_ = 512;
        next_ = kFirstFree;
    }

    // Reads past clear codes; the first other code is a literal with no table entry. False at
    // the end of the data.
    bool ReadLiteralAfterClear(std::vector<uint8_t>& out) {
        ResetTable();
        std::optional<int> code;
        do {
            code = codes_.Read(code_size_);
        } while (code && *code == kClearCode);
        if (!code || *code == kEndCode) return false;
        const int literal = *code > kEndCode ? 0 : *code;
        previous_ = literal;
        first_byte_ = static_cast<uint8_t>(literal);
        out.push_back(first_byte_);
        return true;
    }

    void EmitString(int code, std::vector<uint8_t>& out) {
        stack_.clear();
        const bool beyond_table = code > next_;
        int walk = code;
        if (code >= next_) {
            // A code defined by this very step: the previous string plus its own first byte.
            stack_.push_back(first_byte_);
            walk = previous_;
        }
        // Every entry's prefix is an older code, so the walk ends; the bound only guards that.
        while (walk >= 256 && stack_.size() <= kTableSize) {
            stack_.push_back(suffix_[walk]);
            walk = prefix_[walk];
        }
        first_byte_ = static_cast<uint8_t>(walk);
        out.push_back(first_byte_);
        out.insert(out.end(), stack_.rbegin(), stack_.rend());
        AddEntry();
        previous_ = beyond_table ? 0 : code;
    }

    void AddEntry() {
        if (next_ >= kTableSize) return;
        prefix_[next_] = previous_;
        suffix_[next_] = first_byte_;
        ++next_;
        if (int64_t{next_} >= int64_t{threshold_} - early_change_ && code_size_ < kMaxCodeSize) {
            ++code_size_;
            threshold_ *= 2;
        }
    }

    CodeReader codes_;
    int32_t early_change_;
    size_t max_output_;
    int code_size_ = 9;
    int threshold_ = 512;
    int next_ = kFirstFree;
    int previous_ = 0;
    uint8_t first_byte_ = 0;
    std::array<int, kTableSize> prefix_{};
    std::array<uint8_t, kTableSize> suffix_{};
    std::vector<uint8_t> stack_;
};

}  // namespace

FilterResult LzwDecodeBuffer(std::vector<uint8_t>& buf, int32_t early_change, size_t max_output) {
    std::vector<uint8_t> out;
    out.reserve(1024);
    LzwDecoder decoder(buf, early_change, max_output);
    if (!decoder.Run(out)) return DiscardTooLarge(buf);
    buf = std::move(out);
    return FilterResult::Decoded;
}

}  // namespace halvora
