// Counting the record-making operators of a content stream ahead of its run.
#include "pdf/content/interpreter_record_estimate.h"

#include <string_view>

namespace halvora {

namespace {

bool IsSeparator(uint8_t c) {
    switch (c) {
        case ' ': case '\t': case '\r': case '\n': case '\f': case '\0':
        case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
            return true;
        default:
            return false;
    }
}

bool MakesRecord(std::string_view op) {
    static constexpr std::string_view kOperators[] = {"q",  "Q",  "S",  "s",  "f",  "F",  "f*", "B",  "B*", "b",
                                                      "b*", "n",  "BT", "ET", "Tj", "TJ", "'",  "\"", "Do", "BI",
                                                      "sh"};
    for (const std::string_view k : kOperators) {
        if (op == k) return true;
    }
    return false;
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
        if (size >= 1 && size <= 2 && MakesRecord(std::string_view(reinterpret_cast<const char*>(content + start),
                                                                    static_cast<size_t>(size)))) {
            ++count;
        }
    }
    return count;
}

}  // namespace halvora
