// Reading encoding CMaps: code space ranges, cidrange and cidchar, usecmap.
#include "pdf/content/encoding_cmap.h"

#include "pdf/content/predefined_cmaps.h"
#include "model/file_buffer.h"
#include "pdf/file/xref_table.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace halvora {

namespace {

// A used CMap may use another; past this depth the chain is taken as a loop.
constexpr int kMaxUseDepth = 4;

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit, which HexBytes uses to drop
// the angle brackets and any white space.
int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a hexadecimal token <...>; nothing for more than four.
std::vector<uint8_t> HexBytes(const std::string& t) {
    // Filtering the digits first lets <81 40> and <8140> give the same two bytes.
    std::string digits;
    for (const char c : t) {
        if (HexDigitOf(c) >= 0) digits += c;
    }
    // An odd count is padded with a zero at the end, so <123> reads as the bytes 12 30.
    if (digits.size() % 2 != 0) digits += '0';
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(HexDigitOf(digits[i]) * 16 + HexDigitOf(digits[i + 1])));
    }
    // An empty result marks the operand as unusable; Read tests for it before it stores a range,
    // whose arrays hold four bytes.
    if (bytes.size() > 4) bytes.clear();
    return bytes;
}

// Big-endian: the bytes 81 40 give 0x8140. HexBytes returns at most four bytes, so nothing is
// shifted out of the 32 bits.
uint32_t Value(const std::vector<uint8_t>& bytes) {
    uint32_t v = 0;
    for (const uint8_t b : bytes) v = v << 8 | b;
    return v;
}

// The second character is tested so that the dictionary opener << is not taken for an operand.
bool IsHexToken(const std::string& t) { return t.size() > 1 && t[0] == '<' && t[1] != '<'; }

}  // namespace

std::shared_ptr<const EncodingCMap> EncodingCMap::Parse(std::span<const uint8_t> data) {
    auto cmap = std::make_shared<EncodingCMap>();
    cmap->Read(data, 0);
    if (cmap->spaces_.empty()) return nullptr;
    return cmap;
}

// The lock is held through the load, so two threads asking for one name do not both parse it.
// std::mutex is not recursive, so nothing called from here may come back to Predefined; Read
// fetches the bytes of a used CMap directly.
std::shared_ptr<const EncodingCMap> EncodingCMap::Predefined(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const EncodingCMap>, std::less<>> loaded;
    const std::lock_guard lock(mutex);
    if (const auto it = loaded.find(name); it != loaded.end()) return it->second;
    const std::vector<uint8_t> bytes = PredefinedCMapBytes(name);
    auto cmap = bytes.empty() ? nullptr : Parse(bytes);
    // A null result is stored as well, so a name that failed once is not looked for again.
    loaded.emplace(std::string(name), cmap);
    return cmap;
}

// Codes of one and two bytes go into direct tables, allocated at the first mapping of their
// length, where a later mapping overwrites an earlier one. With low 0x20 and cid 1, code 0x41 gets
// 1 + 0x21 = 34. CIDs above 0xFFFF are held at 0xFFFF to fit the entry.
void EncodingCMap::Map(const Mapping& m) {
    if (m.high < m.low) return;
    if (m.length == 1 || m.length == 2) {
        std::vector<uint16_t>& table = m.length == 1 ? one_ : two_;
        const uint32_t size = m.length == 1 ? 0x100 : 0x10000;
        if (table.empty()) table.assign(size, 0);
        for (uint32_t c = m.low; c <= m.high && c < size; ++c) {
            table[c] = static_cast<uint16_t>(std::min<uint32_t>(m.cid + (c - m.low), 0xFFFF));
        }
        return;
    }
    longer_.push_back(m);
}

// A token loop with one state, the open block. Hexadecimal operands gather in codes until the
// token that completes an entry arrives; tokens that fit no case only become previous.
void EncodingCMap::Read(std::span<const uint8_t> data, int depth) {
    if (data.empty()) return;
    FileBuffer fb;
    fb.Point(data.data(), static_cast<int32_t>(std::min<size_t>(data.size(), FileBuffer::kMaxLength)));
    enum class Block { None, Space, Range, Char } block = Block::None;
    std::vector<std::vector<uint8_t>> codes;  // the hexadecimal operands of the current line
    std::string previous;
    while (fb.fpos < fb.flen) {
        const std::string t = fb.ReadToken();
        if (t == "begincodespacerange") {
            block = Block::Space;
            codes.clear();
        } else if (t == "begincidrange") {
            block = Block::Range;
            codes.clear();
        } else if (t == "begincidchar") {
            block = Block::Char;
            codes.clear();
        } else if (t == "endcodespacerange" || t == "endcidrange" || t == "endcidchar") {
            block = Block::None;
        } else if (t == "usecmap") {
            // The name stands before its operator, as in "/Name usecmap". The used CMap is read
            // into this same object at this point, so mappings that follow override the ones it
            // brought.
            if (depth < kMaxUseDepth && previous.size() > 1 && previous[0] == '/') {
                Read(PredefinedCMapBytes(std::string_view(previous).substr(1)), depth + 1);
            }
        } else if (block != Block::None && IsHexToken(t)) {
            codes.push_back(HexBytes(t));
            // Only the newest operands are kept, two for a range and one for a char, so surplus
            // codes do not shift the entries after them.
            if (block == Block::Range && codes.size() > 2) codes.erase(codes.begin());
            if (block == Block::Char && codes.size() > 1) codes.erase(codes.begin());
            if (block == Block::Space && codes.size() == 2) {
                const auto& lo = codes[0];
                const auto& hi = codes[1];
                // Both ends must have the same byte count, because ranges are compared byte by
                // byte.
                if (!lo.empty() && lo.size() == hi.size()) {
                    Space s{static_cast<int>(lo.size()), {}, {}};
                    std::copy(lo.begin(), lo.end(), s.low.begin());
                    std::copy(hi.begin(), hi.end(), s.high.begin());
                    spaces_.push_back(s);
                }
                codes.clear();
            }
        } else if ((block == Block::Range && codes.size() == 2) || (block == Block::Char && codes.size() == 1)) {
            int32_t cid = 0;
            const auto& lo = codes.front();
            const auto& hi = codes.back();
            if (TokenToInt(t, cid) && cid >= 0 && !lo.empty() && lo.size() == hi.size()) {
                Map({Value(lo), Value(hi), static_cast<uint32_t>(cid), static_cast<int>(lo.size())});
            }
            codes.clear();
        }
        previous = t;
    }
}

// Each byte is tested against its own bounds, not the code as one number: in <8140> to <9FFC> the
// code 0x8220 is outside, since 0x20 is below 0x40.
EncodingCMap::Code EncodingCMap::NextCode(std::span<const uint8_t> bytes) const {
    for (int length = 1; length <= 4 && static_cast<size_t>(length) <= bytes.size(); ++length) {
        for (const Space& s : spaces_) {
            if (s.length != length) continue;
            bool inside = true;
            for (int i = 0; i < length && inside; ++i) inside = bytes[i] >= s.low[i] && bytes[i] <= s.high[i];
            if (!inside) continue;
            uint32_t v = 0;
            for (int i = 0; i < length; ++i) v = v << 8 | bytes[i];
            return {v, length};
        }
    }
    int length = 1;
    // Among ranges that share the first byte, the one read first decides. In the example above
    // 0x8220 is still consumed as two bytes.
    for (const Space& s : spaces_) {
        if (!bytes.empty() && bytes[0] >= s.low[0] && bytes[0] <= s.high[0]) {
            length = s.length;
            break;
        }
    }
    // A code cut off by the end of the string takes only the bytes left; the returned length is
    // still at least 1, so a caller that advances by it makes progress.
    length = static_cast<int>(std::min<size_t>(static_cast<size_t>(length), bytes.size()));
    uint32_t v = 0;
    for (int i = 0; i < length; ++i) v = v << 8 | bytes[i];
    return {v, std::max(length, 1)};
}

bool EncodingCMap::Holds(std::span<const uint8_t> code) const {
    for (const Space& s : spaces_) {
        if (static_cast<size_t>(s.length) != code.size()) continue;
        bool inside = true;
        for (size_t i = 0; i < code.size() && inside; ++i) inside = code[i] >= s.low[i] && code[i] <= s.high[i];
        if (inside) return true;
    }
    return false;
}

uint32_t EncodingCMap::Cid(Code code) const {
    if (code.length == 1) return one_.empty() ? 0 : one_[code.value & 0xFF];
    if (code.length == 2) return two_.empty() ? 0 : two_[code.value & 0xFFFF];
    // Searched from the back so that the last mapping read wins, as overwriting does in the two
    // tables.
    for (auto it = longer_.rbegin(); it != longer_.rend(); ++it) {
        if (it->length == code.length && code.value >= it->low && code.value <= it->high) return it->cid + (code.value - it->low);
    }
    return 0;
}

}  // namespace halvora
