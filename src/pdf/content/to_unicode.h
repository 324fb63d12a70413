// ToUnicode maps: reading a font's ToUnicode stream into its range list.
#pragma once

#include "foundation/dyna_array.h"
#include "model/font_record_lists.h"

#include <cstdint>
#include <span>

namespace halvora {

// Scans a decoded ToUnicode CMap: each bfchar pair and bfrange triple becomes one range, in the
// order read; a bfrange whose target is an array gives one range per code. A predefined CMap
// named with usecmap adds its mappings after the map's own. Stops early when *cancel becomes
// true.
void ParseToUnicodeCMap(std::span<const uint8_t> data, TDynaArray<TToUnicodeRange>& ranges,
                        const bool* cancel = nullptr);

}  // namespace halvora
