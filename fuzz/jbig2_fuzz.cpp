// Fuzz target for our JBIG2 decoder: any stream and any globals must decode, stop or be refused
// without reading or writing out of bounds, and a page it returns stays within the size limit.
#include "pdf/file/bilevel/jbig2_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first two bytes say where the globals end; the third picks the page.
    const size_t split = std::min<size_t>(size - 3, static_cast<size_t>(data[0]) << 8 | data[1]);
    const int32_t page = 1 + data[2] % 3;
    const std::span<const uint8_t> rest(data + 3, size - 3);
    // Smaller limits than real pages get, so that each input takes milliseconds, not seconds.
    halvora::Jbig2Limits limits;
    limits.max_bitmap_pixels = uint64_t{1} << 22;
    limits.pixel_budget = uint64_t{1} << 24;
    limits.work_budget = uint64_t{1} << 26;
    int32_t composed = 0;
    const auto bitmap = halvora::DecodeJbig2File(rest.subspan(split), rest.first(split), page, composed, limits);
    if (bitmap && uint64_t(bitmap->width) * uint64_t(bitmap->height) > limits.max_bitmap_pixels) std::abort();
    if (bitmap && bitmap->bits.size() != bitmap->stride * static_cast<size_t>(bitmap->height)) std::abort();
    return 0;
}
