// The width readers of a font record: /Widths of a simple font and /W of a descendant CIDFont.
// The CID array is a small token state machine so that its two forms share one reading.
#pragma once

#include "model/font_record_lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvora {

// Reads the tokens of a /W array one by one into a CID width table.
class CIDWidthArrayReader {
public:
    // follow: for the form written in place, called when "c N G R" stands where a range's width
    // would; it returns the tokens of object N G up to "endobj" (empty when it is not found).
    using FollowReference = std::function<std::vector<std::string>(int32_t obj, int32_t gen)>;

    explicit CIDWidthArrayReader(TCIDWidths& table, FollowReference follow = nullptr)
        : table_(table), follow_(std::move(follow)) {}

    // Handles one token; next is the token after it ("" at the end).
    void Token(const std::string& token, const std::string& next);

    // Writes the ranges read into the table. A CID takes its width from the range that starts
    // last at or below it (of ranges starting alike, the one written last), and none when it lies
    // past that range's end, as readers look ranges up: an earlier range does not reach into a
    // later-starting one.
    void Finish();

private:
    struct Range {
        int64_t first, last;
        int16_t width;
    };
    void Store(int64_t first, int64_t last, int64_t width);
    void ReadReferencedWidths(int64_t obj, int64_t gen);

    TCIDWidths& table_;
    std::vector<Range> ranges_;
    FollowReference follow_;
    int32_t depth_ = 0;
    int32_t state_ = 0;
    int64_t cid_ = 0, first_ = 0, last_ = 0;
};

// Stores the widths of a /Widths array's elements from index 0 (elements past 256 ignored; one
// that does not convert leaves its entry and still counts).
void StoreWidthElements(std::array<float, 256>& widths, std::array<bool, 256>& defined,
                        const std::vector<std::string>& elements);

}  // namespace halvora
