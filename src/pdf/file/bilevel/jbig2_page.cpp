// The page: its information segment, end of stripe and end of page, and how region results
// reach it or wait as intermediate regions.
#include "pdf/file/bilevel/jbig2_compose.h"
#include "pdf/file/bilevel/jbig2_segments.h"

#include <algorithm>

namespace halvora {

namespace {

constexpr uint32_t kUnknownHeight = 0xFFFFFFFF;

bool IsIntermediate(int type) { return type == 4 || type == 20 || type == 36 || type == 40; }

// Grows a page of unknown height so that rows up to `rows` exist, filled with the default pixel.
void GrowPage(Jbig2State& state, int64_t rows) {
    Jbig2Page& page = *state.page;
    if (!page.unknown_height || rows <= page.bitmap.height) return;
    if (static_cast<uint64_t>(page.bitmap.width) * static_cast<uint64_t>(rows) > state.max_bitmap_pixels) {
        throw Jbig2Corrupt("page too large");
    }
    state.Spend(page.bitmap.width, rows - page.bitmap.height);
    BilevelBitmap grown(page.bitmap.width, static_cast<int32_t>(rows), page.default_pixel);
    std::copy(page.bitmap.bits.begin(), page.bitmap.bits.end(), grown.bits.begin());
    page.bitmap = std::move(grown);
}

}  // namespace

BilevelBitmap CropBitmap(const BilevelBitmap& src, int64_t x, int64_t y, int32_t w, int32_t h) {
    BilevelBitmap out(w, h, 0);
    Jbig2Compose(out, src, -x, -y, kCombineReplace);
    return out;
}

void StoreRegion(Jbig2State& state, const Jbig2SegmentHeader& h, const Jbig2RegionInfo& info, BilevelBitmap bitmap) {
    if (IsIntermediate(h.type)) {
        state.intermediate_regions.push_back({h.number, info, std::move(bitmap)});
        return;
    }
    if (!state.page) return;
    GrowPage(state, int64_t{info.y} + bitmap.height);
    state.Work(Jbig2ComposeWork(state.page->bitmap, bitmap));
    Jbig2Compose(state.page->bitmap, bitmap, info.x, info.y, info.combination);
}

void DecodePageInformation(Jbig2State& state, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const uint32_t width = in.U32();
    const uint32_t height = in.U32();
    in.U32();  // resolutions
    in.U32();
    const uint8_t flags = in.U8();
    if (state.page) ComposePage(state);  // a page that never got its end-of-page segment
    Jbig2Page page;
    page.unknown_height = height == kUnknownHeight;
    page.default_pixel = flags >> 2 & 1;
    const int64_t rows = page.unknown_height ? 0 : int64_t{height};
    state.Spend(width, rows);
    page.bitmap = BilevelBitmap(static_cast<int32_t>(width), static_cast<int32_t>(rows), page.default_pixel);
    state.page = std::move(page);
}

void DecodeEndOfStripe(Jbig2State& state, std::span<const uint8_t> data) {
    Jbig2Reader in(data);
    const uint32_t end_row = in.U32();
    if (state.page) GrowPage(state, int64_t{end_row} + 1);
}

void ComposePage(Jbig2State& state) {
    if (!state.page) return;
    ++state.pages_composed;
    if (state.pages_composed == state.wanted_page) state.result = std::move(state.page->bitmap);
    state.page.reset();
    state.intermediate_regions.clear();
}

void DecodeTableSegment(Jbig2State& state, const Jbig2SegmentHeader& h, std::span<const uint8_t> data) {
    std::optional<HuffmanTable> table = HuffmanTable::FromSegment(data);
    if (!table) throw Jbig2Corrupt("unusable table segment");
    state.Spend(0, static_cast<int64_t>(table->LineCount()));
    state.tables.push_back({h.number, std::move(*table)});
}

}  // namespace halvora
