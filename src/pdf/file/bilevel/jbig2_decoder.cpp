// The segment loop: segment headers in stream order, each segment's data handed to its handler,
// and the page composed at its end.
#include "pdf/file/bilevel/jbig2_decoder.h"

#include "pdf/file/bilevel/jbig2_segments.h"
#include "pdf/file/bilevel/jbig2_state.h"

#include <algorithm>
#include <cstring>

namespace halvora {

namespace {

constexpr size_t kShortestSegmentHeader = 11;
constexpr uint8_t kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

enum SegmentType : int {
    kSymbolDictionary = 0,
    kIntermediateText = 4,
    kImmediateText = 6,
    kImmediateLosslessText = 7,
    kPatternDictionary = 16,
    kIntermediateHalftone = 20,
    kImmediateHalftone = 22,
    kImmediateLosslessHalftone = 23,
    kIntermediateGeneric = 36,
    kImmediateGeneric = 38,
    kImmediateLosslessGeneric = 39,
    kIntermediateRefinement = 40,
    kImmediateRefinement = 42,
    kImmediateLosslessRefinement = 43,
    kPageInformation = 48,
    kEndOfPage = 49,
    kEndOfStripe = 50,
    kTables = 53,
};

bool IsGenericRegion(int type) {
    return type == kIntermediateGeneric || type == kImmediateGeneric || type == kImmediateLosslessGeneric;
}

void HandleSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data,
                   std::optional<uint32_t> rows) {
    switch (h.type) {
        case kSymbolDictionary: DecodeSymbolDictionarySegment(state, h, data); break;
        case kIntermediateText:
        case kImmediateText:
        case kImmediateLosslessText: DecodeTextRegionSegment(state, h, data); break;
        case kPatternDictionary: DecodePatternDictionarySegment(state, h, data); break;
        case kIntermediateHalftone:
        case kImmediateHalftone:
        case kImmediateLosslessHalftone: DecodeHalftoneRegionSegment(state, h, data); break;
        case kIntermediateGeneric:
        case kImmediateGeneric:
        case kImmediateLosslessGeneric: DecodeGenericRegionSegment(state, h, data, rows); break;
        case kIntermediateRefinement:
        case kImmediateRefinement:
        case kImmediateLosslessRefinement: DecodeRefinementRegionSegment(state, h, data); break;
        case kPageInformation: DecodePageInformation(state, data); break;
        case kEndOfPage: ComposePage(state); break;
        case kEndOfStripe: DecodeEndOfStripe(state, data); break;
        case kTables: DecodeTableSegment(state, h, data); break;
        default: break;  // end of file, profiles, extensions and unknown types carry no pixels
    }
}

// Where the segments begin: behind the file header when the data starts with one.
size_t FirstSegment(std::span<const uint8_t> data) {
    if (data.size() < 9 || std::memcmp(data.data(), kFileId, sizeof kFileId) != 0) return 0;
    const uint8_t flags = data[8];
    return (flags & 2) ? 9 : 13;  // the page count is there unless the flags call it unknown
}

void DecodeSegments(Jbig2State& state, std::span<const uint8_t> data) {
    size_t pos = FirstSegment(data);
    while (pos < data.size()) {
        std::optional<Jbig2SegmentHeader> h = ReadSegmentHeader(data, pos);
        if (!h) {
            // A few bytes after the last segment (a line end before endstream) are no damage.
            state.damaged = state.damaged || data.size() - pos >= kShortestSegmentHeader;
            break;
        }
        const size_t available = data.size() - h->data_start;
        std::optional<uint32_t> rows;
        uint64_t length = h->data_length;
        if (length == kJbig2UnknownLength && IsGenericRegion(h->type)) {
            if (const auto end = FindGenericRegionEnd(data.subspan(h->data_start))) {
                length = end->data_length;
                rows = end->rows;
            }
        }
        const std::span<const uint8_t> segment_data = data.subspan(h->data_start, std::min<uint64_t>(length, available));
        try {
            HandleSegment(state, *h, segment_data, rows);
        } catch (const Jbig2DataEnd&) {
            // the segment is dropped; later segments may still stand on their own
            state.damaged = true;
        } catch (const Jbig2Corrupt&) {
            state.damaged = true;
        }
        if (length > available) {
            state.damaged = true;
            break;
        }
        pos = h->data_start + static_cast<size_t>(length);
    }
}

}  // namespace

std::optional<BilevelBitmap> DecodeJbig2File(std::span<const uint8_t> file, std::span<const uint8_t> globals,
                                             int32_t page_number, int32_t& pages_composed,
                                             const Jbig2Limits& limits, bool* damaged) {
    Jbig2State state;
    state.max_bitmap_pixels = std::min(limits.max_bitmap_pixels, kMaxBilevelPixels);
    state.pixel_budget = limits.pixel_budget;
    state.work_budget = limits.work_budget;
    state.wanted_page = page_number;
    DecodeSegments(state, globals);
    // Pages belong to the stream; anything the globals started is not one of them.
    state.page.reset();
    state.intermediate_regions.clear();
    DecodeSegments(state, file);
    if (state.pages_composed == 0) ComposePage(state);
    pages_composed = state.pages_composed;
    if (damaged != nullptr) *damaged = state.damaged || !state.result;
    return std::move(state.result);
}

}  // namespace halvora
