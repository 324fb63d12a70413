// Counting the record-making operators of a content stream ahead of its run.
#include "pdf/content/interpreter_record_estimate.h"

#include <array>
#include <string_view>

namespace halvora {

namespace {

constexpr std::array<bool, 256> kSeparators = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view(" \t\r\n\f()<>[]{}/%")) table[static_cast<uint8_t>(c)] = true;
    table[0] = true;
    return table;
}();

bool IsSeparator(uint8_t c) { return kSeparators[c]; }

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

uint32_t EstimatedRecords(const uint8_t* content, int32_t length) {
    if (!content || length <= 0) return 0;
    uint32_t count = 0;
    int32_t i = 0;
    while (i < length) {
        while (i < length && IsSeparator(content[i])) {
            // A name is no operator, whatever its letters.
            if (content[i++] == '/') {
                while (i < length && !IsSeparator(content[i])) ++i;
            }
        }
        const int32_t start = i;
        while (i < length && !IsSeparator(content[i])) ++i;
        const int32_t size = i - start;
        if (size >= 1 && size <= 2 && MakesRecord(content + start, size)) ++count;
    }
    return count;
}

}  // namespace halvora
