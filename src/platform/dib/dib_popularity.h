// The most frequent colours of a picture, counted on 5 bits per channel, for optimised palettes.
#pragma once

#include "platform/dib/dib.h"

#include <cstdint>
#include <span>
#include <vector>

namespace halvora {

// Sorts counts ascending over lo..hi with index moving along: Hoare's quicksort with the middle
// element as pivot, so equal counts keep the order this exact procedure gives them.
void SortColorCounts(std::span<uint16_t> counts, std::span<uint16_t> index, int32_t lo, int32_t hi);

// The 32,768 counters of a 24- or 8-bit picture's colours (8-bit: palette colours), each channel
// shifted right by shift; a counter at 65,535 halves every counter before counting on.
std::vector<uint16_t> CountColoursByCell(const dib& d, int32_t shift);

// The n most frequent cells' colours, most frequent first: (cell >> 10 & 31) << shift and so on.
std::vector<PALETTEENTRY> PopularColours(const dib& d, int32_t n, int32_t shift);

}  // namespace halvora
