// Unicode text by number (a glyph index or a CID): one code point for most numbers, a longer text
// for the few that stand for ligatures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvora {

class IndexedText {
public:
    // Gives index its text; an empty text leaves it without one.
    void Set(uint32_t index, std::u16string_view text);
    bool Has(uint32_t index) const { return index < points_.size() && points_[index] != 0; }
    // Appends the text of index; false when it has none.
    bool AppendTo(std::u16string& out, uint32_t index) const;
    std::u16string Text(uint32_t index) const;
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

private:
    static constexpr char32_t kLonger = 0x80000000u;  // the rest of the value indexes longer_
    std::vector<char32_t> points_;
    std::vector<std::u16string> longer_;
    size_t count_ = 0;
};

}  // namespace halvora
