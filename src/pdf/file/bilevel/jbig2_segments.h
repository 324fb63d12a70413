// The handlers of the JBIG2 segment types: each reads one segment's data and updates the
// decoding state. They throw Jbig2DataEnd or Jbig2Corrupt for data they cannot use; the segment
// loop then drops that segment.
#pragma once

#include "pdf/file/bilevel/jbig2_segment.h"
#include "pdf/file/bilevel/jbig2_state.h"

#include <cstdint>
#include <optional>
#include <span>

namespace halvora {

void DecodeSymbolDictionarySegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
void DecodeTextRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
void DecodePatternDictionarySegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
void DecodeHalftoneRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
// rows: the row count found behind the data of a region of unknown length.
void DecodeGenericRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data,
                                std::optional<uint32_t> rows);
void DecodeRefinementRegionSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
void DecodePageInformation(Jbig2State& state, std::span<const uint8_t> data);
void DecodeEndOfStripe(Jbig2State& state, std::span<const uint8_t> data);
void DecodeTableSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data);
// Ends the page: counts it, keeps its bitmap when it is the page asked for, and forgets it and
// its intermediate regions.
void ComposePage(Jbig2State& state);

// For a generic region of unknown data length: the length of its data up to and including the
// row count behind the end marker, and that row count; nullopt when no marker is found.
struct Jbig2UnknownLengthEnd {
    uint32_t data_length;
    uint32_t rows;
};
std::optional<Jbig2UnknownLengthEnd> FindGenericRegionEnd(std::span<const uint8_t> data);

// Where a region segment's result goes: kept as an intermediate region, or drawn on the page.
void StoreRegion(Jbig2State& state, const Jbig2SegmentHeader& h, const Jbig2RegionInfo& info, BilevelBitmap bitmap);

// The part of src at (x, y) of size w x h; pixels outside src are 0.
BilevelBitmap CropBitmap(const BilevelBitmap& src, int64_t x, int64_t y, int32_t w, int32_t h);

}  // namespace halvora
