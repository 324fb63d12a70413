// Raw stream data with a length from the file that must not be trusted.
#include "annotations/stream_bytes.h"

#include <algorithm>
#include <string_view>

namespace halvora {

std::vector<uint8_t> TakeStreamBytes(FileBuffer& fb, int64_t length) {
    const int64_t start = fb.GetLexPos();
    if (start < 0 || start >= fb.flen || length <= 0) return {};
    int64_t count = std::min<int64_t>(length, int64_t(fb.flen) - start);
    // A length that runs past "endstream" takes the next object's bytes: stop at the keyword.
    const std::string_view data(reinterpret_cast<const char*>(fb.fi + start), static_cast<size_t>(count));
    if (const size_t at = data.find("endstream"); at != std::string_view::npos) {
        int64_t end = static_cast<int64_t>(at);
        if (end > 0 && data[static_cast<size_t>(end) - 1] == '\n') --end;
        if (end > 0 && data[static_cast<size_t>(end) - 1] == '\r') --end;
        count = end;
    }
    std::vector<uint8_t> bytes(fb.fi + start, fb.fi + start + count);
    fb.SetLexPos(static_cast<int32_t>(start + count));
    return bytes;
}

}  // namespace halvora
