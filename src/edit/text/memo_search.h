// "Find" of the content and text-block editors: the next occurrence of a search text in the
// edited text, without regard to case.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvora {

// The first occurrence of needle in text that starts at or after from, both sides compared
// upper-cased; nothing for an empty needle or when there is none (no wrapping to the start).
std::optional<size_t> FindInMemo(std::u16string_view text, std::u16string_view needle, size_t from);

}  // namespace halvora
