/*
 * Classifies content bytes one at a time, so they must be fed in order: the state kept between
 * calls tells an escaped or nested parenthesis from one that ends the string.
 */
#include "edit/text/string_scanner.h"

namespace halvora {

StringScanner::Step StringScanner::Feed(uint8_t c) {
    // The reset waits for the next byte so that kind() still names the construct that has just
    // closed.
    if (closing_) {
        closing_ = false;
        kind_ = Kind::None;
    }
    if (kind_ == Kind::None) {
        nesting_ = 0;
        escaped_ = false;
        justopened_ = true;
        if (c == '(') kind_ = Kind::Literal;
        if (c == '<') kind_ = Kind::Hex;
        if (c == '[' && arrays_) kind_ = Kind::Array;
        return kind_ == Kind::None ? Step::Outside : Step::Opens;
    }
    const bool first = justopened_;
    justopened_ = false;
    if (kind_ == Kind::Hex) {
        if (first && c == '<') {
            kind_ = Kind::None;
            return Step::Dictionary;
        }
        return c == '>' ? Close() : Step::Inside;
    }
    // Literal strings, and arrays with the literal strings inside them (nesting above 0).
    const bool instring = kind_ == Kind::Literal || nesting_ > 0;
    if (instring && escaped_) {
        escaped_ = false;
        return Step::Inside;
    }
    if (instring && c == '\\') {
        escaped_ = true;
        return Step::Inside;
    }
    if (c == '(') {
        ++nesting_;
        return Step::Inside;
    }
    if (c == ')') {
        // In (a(b)c) the first ")" only lowers the nesting from 1 to 0, and the second one closes
        // the string.
        if (kind_ == Kind::Literal && nesting_ == 0) return Close();
        if (nesting_ > 0) --nesting_;
        return Step::Inside;
    }
    // A "]" inside a string of the array has nesting above 0 and does not end it.
    if (kind_ == Kind::Array && c == ']' && nesting_ == 0) return Close();
    return Step::Inside;
}

}  // namespace halvora
