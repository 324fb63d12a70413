// Budget checks and lookups by segment number.
#include "pdf/file/bilevel/jbig2_state.h"

#include <algorithm>

namespace halvora {

namespace {

template <typename T>
const T* FindBySegment(const std::vector<T>& list, uint32_t segment) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->segment == segment) return &*it;
    }
    return nullptr;
}

}  // namespace

void Jbig2State::Spend(int64_t width, int64_t height) {
    if (!BilevelSizeAllowed(width, height)) throw Jbig2Corrupt("bitmap too large");
    // A side of 0 still costs a pass per row or column, so it counts as 1.
    const uint64_t pixels = static_cast<uint64_t>(std::max<int64_t>(width, 1)) * static_cast<uint64_t>(std::max<int64_t>(height, 1));
    if (pixels > max_bitmap_pixels) throw Jbig2Corrupt("bitmap too large");
    pixels_spent += pixels + kChargePerBitmap;
    if (pixels_spent > pixel_budget) throw Jbig2Corrupt("bitmaps too large in all");
}

void Jbig2State::Work(uint64_t pixels) {
    work_done += pixels;
    if (work_done > work_budget) throw Jbig2Corrupt("too much drawing");
}

const Jbig2SymbolDictionary* Jbig2State::FindSymbolDictionary(uint32_t segment) const {
    return FindBySegment(symbol_dictionaries, segment);
}
const Jbig2PatternDictionary* Jbig2State::FindPatternDictionary(uint32_t segment) const {
    return FindBySegment(pattern_dictionaries, segment);
}
const Jbig2Table* Jbig2State::FindTable(uint32_t segment) const { return FindBySegment(tables, segment); }
const Jbig2IntermediateRegion* Jbig2State::FindIntermediateRegion(uint32_t segment) const {
    return FindBySegment(intermediate_regions, segment);
}

}  // namespace halvora
