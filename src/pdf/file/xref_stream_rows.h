// The rows of a cross-reference stream as its /W, /Index and binary data give them: the form both
// the save and the encrypted rewrite of the pre-pass write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvora {

// One row: type 0 free, 1 at an offset, 2 in an object stream.
struct XRefStreamRow {
    int32_t number = 0;
    uint8_t type = 1;
    int64_t field2 = 0;  // next free number, offset, or the object stream's number
    int64_t field3 = 0;  // generation, or the index in the object stream
};

// Rows in ascending numbers as the stream holds them: /Index pairs for each run of consecutive
// numbers, and field widths wide enough for every value.
struct XRefStreamRows {
    std::string index;  // "first count first count ..."
    int w2 = 1, w3 = 1;
    std::string data;
};
XRefStreamRows FormatXRefStreamRows(const std::vector<XRefStreamRow>& rows);

}  // namespace halvora
