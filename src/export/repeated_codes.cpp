#include "export/repeated_codes.h"

#include "model/page_object.h"

#include <cmath>

namespace halvora {

std::vector<bool> CodesRepeatedOnTheSameSpot(const ttextobj& o) {
    const size_t n = o.codetext.size();
    std::vector<bool> repeated(n, false);
    for (size_t k = 1; k < n && k <= o.wids.size() && k <= o.adds.size(); ++k) {
        if (o.codetext[k] != o.codetext[k - 1]) continue;
        const double width = o.wids[k - 1];
        // The move back may differ from the width by rounding in the file.
        repeated[k] = width > 0 && std::fabs(width + static_cast<double>(o.adds[k - 1])) <= 0.1 * width;
    }
    return repeated;
}

}  // namespace halvora
