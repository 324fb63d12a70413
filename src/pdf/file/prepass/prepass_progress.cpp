// The progress shown while the pre-pass and the rewriter walk the object table.
#include "pdf/file/prepass/prepass_steps.h"

#include <charconv>

namespace halvora {

void ShowLoopProgress(Progress& progress, std::u16string_view loop, int32_t s, int32_t count) {
    // The label changes for every object, so it is built without allocating.
    char16_t label[64];
    size_t n = std::min(loop.size(), size_t{32});
    loop.copy(label, n);
    auto append = [&](int32_t value) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (const char* p = digits; p < end; ++p) label[n++] = static_cast<char16_t>(*p);
    };
    append(s);
    label[n++] = u';';
    append(count);
    progress.label(std::u16string_view(label, n));
    if (s % 1000 != 0) return;
    // The bar runs to 1000 over the table; a table of one entry has nothing to divide by.
    const int64_t permille = count > 1 ? int64_t{s} * 1000 / (count - 1) : 1000;
    progress.step(static_cast<int>(permille / 10));
}

}  // namespace halvora
