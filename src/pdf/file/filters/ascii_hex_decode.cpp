// The ASCIIHexDecode filter.
#include "pdf/file/filters/ascii_hex_decode.h"

#include <utility>

namespace halvora {

namespace {

int HexValue(uint8_t b) {
    if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

}  // namespace

void AsciiHEXdecode(std::vector<uint8_t>& sbuf) {
    std::vector<uint8_t> out;
    out.reserve(sbuf.size() / 2);
    int high = -1;
    for (uint8_t b : sbuf) {
        const int v = HexValue(b);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    sbuf = std::move(out);
}

}  // namespace halvora
