// How many records a content stream will give, counted before the run so that the record list
// is reserved once instead of growing (and moving every record) while the page is read.
#pragma once

#include <cstdint>

namespace halvora {

// The number of operator tokens in the content that make a record (painting, q, Q, BT, ET,
// text showing, Do, BI, sh). Tokens inside strings and inline data are counted too, so the
// figure is an upper bound of what the content itself gives (forms add their own).
uint32_t EstimatedRecords(const uint8_t* content, int32_t length);

}  // namespace halvora
