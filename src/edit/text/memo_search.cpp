#include "edit/text/memo_search.h"

#include <cwctype>
#include <string>

namespace halvora {

namespace {

// Upper case of each UTF-16 unit by the current locale; surrogates stay as they are.
std::u16string Upper(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        if (c < 0xD800 || c > 0xDFFF) c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
    }
    return out;
}

}  // namespace

std::optional<size_t> FindInMemo(std::u16string_view text, std::u16string_view needle, size_t from) {
    if (needle.empty() || from > text.size()) return std::nullopt;
    const size_t at = Upper(text).find(Upper(needle), from);
    if (at == std::u16string::npos) return std::nullopt;
    return at;
}

}  // namespace halvora
