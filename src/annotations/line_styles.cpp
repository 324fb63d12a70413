// The line-width hint.
#include "annotations/line_styles.h"

#include "foundation/length_units.h"

#include <cmath>
#include <cstdio>

namespace halvora {

std::string LineWidthHint(double points) {
    // A width that is not finite gives an empty hint.
    if (!std::isfinite(points)) return {};
    char buffer[64];
    // 72 points make an inch.
    std::snprintf(buffer, sizeof buffer, "%.4f mm", points * kMillimetresPerInch / 72);
    return buffer;
}

}  // namespace halvora
