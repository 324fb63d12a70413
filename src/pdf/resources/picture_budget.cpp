// The memory budget of one picture decoding.
#include "pdf/resources/picture_budget.h"

#include "pdf/resources/picture_decoding.h"
#include "platform/dib/dib_budget.h"

#include <algorithm>

namespace halvora {

bool PictureOverBudget(int32_t width, int32_t height, int32_t components, int32_t bpp, int32_t filter, int64_t coded) {
    if (width <= 0 || height <= 0) return false;
    const auto w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    const auto comps = static_cast<uint64_t>(std::clamp(components, 1, 32));
    const auto bits = static_cast<uint64_t>(std::clamp(bpp, 1, 16));
    const uint64_t samples = (w * comps * bits + 7) / 8 * h;
    const uint64_t bitmap = bits == 1 && comps == 1 ? (w + 7) / 8 * h : w * h * 3;
    if (samples > kPictureMemoryBudget || bitmap > kPictureMemoryBudget - samples) return true;
    // Short data in a small picture is only filled with zeros; in a large one it is a false claim.
    constexpr uint64_t kSmall = uint64_t{16} << 20;
    return filter == kImageFilterFlate && samples > kSmall &&
           samples > MostInflatedFrom(static_cast<uint64_t>(std::max<int64_t>(coded, 0)));
}

}  // namespace halvora
