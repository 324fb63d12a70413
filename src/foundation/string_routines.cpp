#include "foundation/string_routines.h"

namespace halvora {

std::string PadToFourDigits(std::string_view text) {
    std::string out(text);
    if (out.size() < 4) out.insert(0, 4 - out.size(), '0');
    return out;
}

std::string CommaToPoint(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',') c = '.';
    }
    return out;
}

std::string SwapCommaPoint(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',') c = '.';
        else if (c == '.') c = ',';
    }
    return out;
}

std::string WideToByteString(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

}  // namespace halvora
