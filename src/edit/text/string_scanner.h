// The state machine that finds string operands in content bytes: literal strings with their
// backslash escapes and nested parentheses, hex strings, and (when asked) whole TJ arrays. A "<"
// right after the "<" that opened a hex string makes a dictionary's "<<", which is no string.
#pragma once

#include <cstdint>

namespace halvora {

class StringScanner {
public:
    enum class Kind : uint8_t { None, Literal, Hex, Array };
    // What a byte is: outside any string, the opening byte, inside, the closing byte, or the
    // second "<" of a dictionary (the first was reported as opening a hex string).
    enum class Step : uint8_t { Outside, Opens, Inside, Closes, Dictionary };

    explicit StringScanner(bool arrays = false) : arrays_(arrays) {}

    Step Feed(uint8_t c);
    // The construct that is open, or that the last byte opened or closed.
    Kind kind() const { return kind_; }

private:
    Step Close() {
        closing_ = true;
        return Step::Closes;
    }

    bool arrays_;
    Kind kind_ = Kind::None;
    int32_t nesting_ = 0;
    bool escaped_ = false;
    bool justopened_ = false;
    bool closing_ = false;
};

}  // namespace halvora
