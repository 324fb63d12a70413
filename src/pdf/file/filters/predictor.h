// Undoing the /DecodeParms predictors of Flate and LZW pictures: TIFF predictor 2 and the PNG
// predictors 10 to 15, in place.
#pragma once

#include <cstdint>
#include <span>

namespace halvora {

// Works in place on sbuf; its length does not change. PNG rows lose their tag bytes and move
// together to the front; bytes behind the last whole row keep their old contents. The caller
// supplies the /DecodeParms defaults. Unknown predictors and unusable sizes leave sbuf as it is.
// Returns how many bytes at the front are the data (all of sbuf unless PNG rows were undone):
// the rest is to be dropped.
size_t depredict(std::span<uint8_t> sbuf, int32_t predictor, int32_t prebits, int32_t precolumns,
                 int32_t precolors);

}  // namespace halvora
