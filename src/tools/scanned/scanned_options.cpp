/*
 * Loads and saves three menu switches as 12 bytes, in the same fixed order both ways.
 */
#include "tools/scanned/scanned_options.h"

#include "foundation/atomic_file.h"

#include <fstream>
#include <string>

namespace halvora {

ScannedOptions LoadScannedOptions(const std::filesystem::path& file) {
    ScannedOptions o;
    std::ifstream in(file, std::ios::binary);
    char b[12];
    // A file shorter than 12 bytes is dropped whole, so no switch is taken from a partial read.
    if (!in || !in.read(b, sizeof b)) return o;
    auto on = [&b](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(b + 4 * i);
        // Only the exact value 1 means on; 2 or 256 reads as off.
        return (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) == 1;
    };
    o.waitForSecondClick = on(0);
    o.hideBackground = on(1);
    o.noBuffer = on(2);
    return o;
}

bool SaveScannedOptions(const ScannedOptions& options, const std::filesystem::path& file) {
    std::string bytes;
    for (bool v : {options.waitForSecondClick, options.hideBackground, options.noBuffer}) {
        bytes.push_back(v ? 1 : 0);
        bytes.append(3, '\0');
    }
    return WriteFileAtomically(file, bytes);
}

}  // namespace halvora
