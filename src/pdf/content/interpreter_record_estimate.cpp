// Counting the record-making operators of a content stream ahead of its run.
#include "pdf/content/interpreter_record_estimate.h"

#include <array>
#include <string_view>

namespace halvora {

namespace {

// The byte classes of the scan, one look-up per byte: a separator (white space, a delimiter, the
// comment sign, NUL), the slash that opens a name, and a letter an operator that makes a record
// starts with.
constexpr uint8_t kSeparator = 1, kNameStart = 2, kOperatorStart = 4;
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> table{};
    for (const char c : std::string_view(" \t\r\n\f()<>[]{}/%")) table[static_cast<uint8_t>(c)] = kSeparator;
    table[0] = kSeparator;
    table['/'] |= kNameStart;
    for (const char c : std::string_view("qQSsfFBbn'\"TDE")) table[static_cast<uint8_t>(c)] = kOperatorStart;
    return table;
}();

bool IsSeparator(uint8_t c) { return (kClasses[c] & kSeparator) != 0; }

// The painting, marker, showing and placing operators, of one or two characters.
bool MakesRecord(const uint8_t* op, int32_t size) {
    const char a = static_cast<char>(op[0]);
    if (size == 1) {
        switch (a) {
            case 'q': case 'Q': case 'S': case 's': case 'f': case 'F': case 'B': case 'b': case 'n':
            case '\'': case '"':
                return true;
            default:
                return false;
        }
    }
    const char b = static_cast<char>(op[1]);
    switch (a) {
        case 'f': case 'b': return b == '*';
        case 'B': return b == '*' || b == 'T' || b == 'I';
        case 'T': return b == 'j' || b == 'J';
        case 'D': return b == 'o';
        case 'E': return b == 'T';
        case 's': return b == 'h';
        default: return false;
    }
}

}  // namespace

// A token is a run of bytes between separators; one that follows a slash is a name. Only a token
// whose first letter can start such an operator is looked at, so numbers pass at one look-up a
// byte.
uint32_t EstimatedRecords(const uint8_t* content, int32_t length) {
    if (!content || length <= 0) return 0;
    const auto n = static_cast<size_t>(length);
    uint32_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!(kClasses[content[i]] & kOperatorStart)) continue;
        // The token starts here: the first byte, or after a separator that opens no name.
        if (i > 0 && kClasses[content[i - 1]] != kSeparator) continue;
        int32_t size = 1;
        if (i + 1 < n && !IsSeparator(content[i + 1])) {
            if (i + 2 < n && !IsSeparator(content[i + 2])) continue;
            size = 2;
        }
        if (MakesRecord(content + i, size)) ++count;
    }
    return count;
}

}  // namespace halvora
