// Pages written as a user types them: "1-3, 5" for pages 1, 2, 3 and 5.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace halvora {

// The 1-based pages as runs: ascending runs of consecutive pages become "a-b".
QString PageRangeText(const std::vector<int32_t>& pages);

// The pages of a text of numbers and ranges separated by commas or blanks, in the order given,
// each once; nullopt when a part is no number or range, or a page lies outside 1..count.
std::optional<std::vector<int32_t>> ParsePageRange(const QString& text, int32_t count);

}  // namespace halvora
